// The window that shows one tool's results ("Results for <name>").  The tool keeps it; the
// user-interface layer makes it through the factory installed here.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace zyl {

class TCustomCheckerTool;

class IToolResultDialog {
 public:
  virtual ~IToolResultDialog() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  // Shows the window and repaints its rows.
  virtual void Show() = 0;
  // Hides the window (its position is stored into the tool's ResultPositions).
  virtual void Close() = 0;
  virtual bool IsVisible() const = 0;
  // Refreshes the rows from the tool's results.
  virtual void Update() = 0;
  virtual void BringToFront() = 0;
  // The window; none once it is gone.
  virtual QWidget* Widget() const = 0;
};

// (tool, owner window): a new dialog over the tool's results, placed from its ResultPositions.
using TToolResultDialogFactory =
    std::function<std::unique_ptr<IToolResultDialog>(TCustomCheckerTool& tool, QWidget* owner)>;
void SetToolResultDialogFactory(TToolResultDialogFactory factory);
const TToolResultDialogFactory& ToolResultDialogFactory();

}  // namespace zyl
