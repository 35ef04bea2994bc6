// A seam through which frames embed a tool list view (frames of tools that hold a tool list
// of their own): the tool management UI registers the view, frames create it here.
#pragma once

#include <functional>
#include <memory>

class QTreeView;
class QWidget;

namespace zyl {

class TChecker;
class TCustomCheckerTool;

class IToolListView {
 public:
  virtual ~IToolListView() = default;
  // The view's widget (owned by the parent given at creation).
  virtual QWidget* Widget() const = 0;
  virtual void SetChecker(TChecker* list) = 0;
  virtual TCustomCheckerTool* SelectedTool() const = 0;
  virtual void SelectTool(TCustomCheckerTool* tool) = 0;
  // Opens the tool's configuration dialog; false when it could not open.
  virtual bool EditTool(TCustomCheckerTool& tool) = 0;
  virtual bool IsDialogOpen() const = 0;
  virtual void RefreshList() = 0;
  virtual void Update() = 0;
  // The list of rows (its columns carry the stored widths); none when the view has none.
  virtual QTreeView* ListView() const = 0;
  // Told when a setting of the view changed (columns, filters ...).
  std::function<void()> OnViewChanged;
};

using TToolListViewFactory = std::function<std::unique_ptr<IToolListView>(QWidget* parent)>;
void SetToolListViewFactory(TToolListViewFactory factory);
// A new view as a child of parent; none while no view is registered.
std::unique_ptr<IToolListView> CreateToolListView(QWidget* parent);

}  // namespace zyl
