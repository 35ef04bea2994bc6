// deps: zyl_toolui zyl_tools_data Qt6::Widgets
// Filling the tool list view with a 500-tool set against a bare QTreeWidget fill of the same
// rows (the same eight texts per row), and a row refresh of every tool while the list runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "tools/data/DataToolsRegistration.h"
#include "toolui/CheckerToolModel.h"
#include "toolui/CheckerToolView.h"

namespace {

using namespace zyl;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

TChecker& List() {
  static TChecker list;
  if (list.Count() == 0) {
    RegisterDataTools();
    for (int i = 0; i < 500; ++i)
      list.AddTool(i, i % 2 ? "TDummyTool" : "TExternalScalar", "Tool" + std::to_string(i));
  }
  return list;
}

// The view's fill: rows built and every visible cell painted once.
void BM_ViewFill(benchmark::State& state) {
  App();
  TChecker& list = List();
  TCheckerToolView view;
  view.resize(900, 600);
  view.show();
  for (auto _ : state) {
    view.SetChecker(nullptr);
    view.SetChecker(&list);
    view.ListView()->viewport()->repaint();
  }
}
BENCHMARK(BM_ViewFill)->Unit(benchmark::kMillisecond);

// The bare job: the same texts into a QTreeWidget.
void BM_TreeWidgetFill(benchmark::State& state) {
  App();
  TChecker& list = List();
  QTreeWidget tree;
  tree.setColumnCount(TCheckerToolModel::colCount);
  tree.resize(900, 600);
  tree.show();
  for (auto _ : state) {
    tree.clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i) {
      auto* item = new QTreeWidgetItem;
      for (int c = 0; c < TCheckerToolModel::colCount; ++c)
        item->setText(c, TCheckerToolModel::CellText(*list.GetTool(i), c));
      items.push_back(item);
    }
    tree.addTopLevelItems(items);
    tree.viewport()->repaint();
  }
}
BENCHMARK(BM_TreeWidgetFill)->Unit(benchmark::kMillisecond);

// Executing the list with the view bound: each tool's change reaches its row only.
void BM_ExecuteWithView(benchmark::State& state) {
  App();
  TChecker& list = List();
  TCheckerToolView view;
  view.resize(900, 600);
  view.show();
  view.SetChecker(&list);
  for (auto _ : state) {
    list.ExecuteAll(-2);
    for (int i = 0; i < list.Count(); ++i) list.NotifyToolChanged(*list.GetTool(i));
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ExecuteWithView)->Unit(benchmark::kMillisecond);

// The run alone with the view bound: the rows are only marked, the repaint waits for the loop.
void BM_ExecuteWithViewNoPaint(benchmark::State& state) {
  App();
  TChecker& list = List();
  TCheckerToolView view;
  view.resize(900, 600);
  view.show();
  view.SetChecker(&list);
  for (auto _ : state) {
    list.ExecuteAll(-2);
    for (int i = 0; i < list.Count(); ++i) list.NotifyToolChanged(*list.GetTool(i));
  }
  QCoreApplication::processEvents();
}
BENCHMARK(BM_ExecuteWithViewNoPaint)->Unit(benchmark::kMillisecond);

void BM_ExecuteBare(benchmark::State& state) {
  App();
  TChecker& list = List();
  for (auto _ : state) {
    list.ExecuteAll(-2);
    for (int i = 0; i < list.Count(); ++i) list.NotifyToolChanged(*list.GetTool(i));
  }
}
BENCHMARK(BM_ExecuteBare)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
