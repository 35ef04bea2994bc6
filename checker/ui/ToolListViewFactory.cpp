/*
 * Holds the registered factory in a function-local static, so it exists whenever it is first used;
 * while it is empty, creation answers null.
 */
#include "checker/ui/ToolListViewFactory.h"

namespace zyl {

namespace {
TToolListViewFactory& Factory() {
  static TToolListViewFactory factory;
  return factory;
}
}  // namespace

void SetToolListViewFactory(TToolListViewFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<IToolListView> CreateToolListView(QWidget* parent) {
  return Factory() ? Factory()(parent) : nullptr;
}

}  // namespace zyl
