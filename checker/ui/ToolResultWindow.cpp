/*
 * Connects a tool's result window with the IToolResultDialog interface. TToolResultDialog creates
 * the window and reaches it through a QPointer, so its calls do nothing once Qt has destroyed the
 * window. The tool must outlive the window, which writes its position back to it on closing.
 */
#include "checker/ui/ToolResultWindow.h"

#include <QCloseEvent>

#include "checker/CustomCheckerTool.h"
#include "foundation/ui/FormUtils.h"

namespace zyl {

TToolResultWindow::TToolResultWindow(QWidget* owner, TCustomCheckerTool& tool)
    : TVectorDescriptorResultDialog(owner, &tool.Results()), tool_(tool) {
  setObjectName("ResultDialog");
  setProperty("zylResultOf", QString::fromStdString(tool.GetName()));
  RestoreFormPosition(tool.ResultPositions, this);
}

void TToolResultWindow::closeEvent(QCloseEvent* event) {
  // Stored before the base class handles the event, so the position does not depend on what
  // closing does to the window.
  StoreFormPosition(tool_.ResultPositions, this);
  TVectorDescriptorResultDialog::closeEvent(event);
}

TToolResultDialog::TToolResultDialog(TCustomCheckerTool& tool, QWidget* owner)
    : window_(new TToolResultWindow(owner, tool)) {}

// If the window is already gone, the QPointer reads null and delete does nothing.
TToolResultDialog::~TToolResultDialog() { delete window_.data(); }

void TToolResultDialog::SetCaption(const std::string& caption) {
  if (window_) window_->setWindowTitle(QString::fromStdString(caption));
}

void TToolResultDialog::Show() {
  if (!window_) return;
  window_->show();
  window_->Update();
  // Paints at once, so the results appear even if the caller keeps the event loop waiting.
  window_->repaint();
}

void TToolResultDialog::Close() {
  if (window_) window_->close();
}

bool TToolResultDialog::IsVisible() const { return window_ && window_->isVisible(); }

void TToolResultDialog::Update() {
  if (window_) window_->Update();
}

void TToolResultDialog::BringToFront() {
  if (!window_) return;
  window_->raise();
  window_->activateWindow();
}

bool RegisterToolResultDialogs() {
  static const bool once = [] {
    SetToolResultDialogFactory([](TCustomCheckerTool& tool, QWidget* owner) -> std::unique_ptr<IToolResultDialog> {
      return std::make_unique<TToolResultDialog>(tool, owner);
    });
    return true;
  }();
  return once;
}

namespace {
const bool registered = RegisterToolResultDialogs();
}  // namespace

}  // namespace zyl
