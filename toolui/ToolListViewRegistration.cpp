/*
 * Wraps the tool list view in the interface that view frames embed and installs a factory for it.
 * The factory is set once, either by the static initialiser at load or by an earlier explicit
 * call.
 */
#include "toolui/ToolListViewRegistration.h"

#include "checker/ui/ToolListViewFactory.h"
#include "toolui/CheckerToolView.h"

namespace zyl {

namespace {

class TToolListViewAdapter : public IToolListView {
 public:
  explicit TToolListViewAdapter(QWidget* parent) : view_(new TCheckerToolView(parent)) {
    view_->setObjectName("CheckerToolView");
    // The callback captures the adapter, so the destructor has to detach it from a view that may
    // live longer.
    view_->OnViewChanged = [this](TCheckerToolView&) {
      if (OnViewChanged) OnViewChanged();
    };
  }
  ~TToolListViewAdapter() override {
    if (view_) view_->OnViewChanged = nullptr;
  }
  QWidget* Widget() const override { return view_; }
  void SetChecker(TChecker* list) override {
    if (view_) view_->SetChecker(list);
  }
  TCustomCheckerTool* SelectedTool() const override { return view_ ? view_->SelectedTool() : nullptr; }
  void SelectTool(TCustomCheckerTool* tool) override {
    if (view_) view_->SelectTool(tool);
  }
  bool EditTool(TCustomCheckerTool& tool) override { return view_ && view_->EditTool(tool); }
  bool IsDialogOpen() const override { return view_ && view_->IsDialogOpen(); }
  void RefreshList() override {
    if (view_) view_->RefreshList();
  }
  void Update() override {
    if (view_) view_->Update();
  }
  QTreeView* ListView() const override { return view_ ? view_->ListView() : nullptr; }

 private:
  // Becomes null when the Qt parent deletes the view first, hence the tests in the methods.
  QPointer<TCheckerToolView> view_;
};

const bool registered = RegisterToolListView();

}  // namespace

bool RegisterToolListView() {
  // The local static makes repeated calls harmless and does not depend on the initialisation order
  // of other files.
  static const bool once = [] {
    SetToolListViewFactory([](QWidget* parent) { return std::make_unique<TToolListViewAdapter>(parent); });
    return true;
  }();
  return once;
}

}  // namespace zyl
