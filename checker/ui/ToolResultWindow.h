// The result dialog of a tool: a result window over the tool's results that remembers its
// place in the tool's ResultPositions.  Loading this library installs it as the tools'
// result dialog factory.
#pragma once

#include <QPointer>

#include "checker/ToolResultDialog.h"
#include "foundation/ui/ResultView.h"

namespace zyl {

class TToolResultWindow : public TVectorDescriptorResultDialog {
  Q_OBJECT
 public:
  TToolResultWindow(QWidget* owner, TCustomCheckerTool& tool);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TCustomCheckerTool& tool_;
};

class TToolResultDialog : public IToolResultDialog {
 public:
  TToolResultDialog(TCustomCheckerTool& tool, QWidget* owner);
  ~TToolResultDialog() override;
  void SetCaption(const std::string& caption) override;
  void Show() override;
  void Close() override;
  bool IsVisible() const override;
  void Update() override;
  void BringToFront() override;
  QWidget* Widget() const override { return window_.data(); }
  TToolResultWindow* Window() const { return window_.data(); }

 private:
  QPointer<TToolResultWindow> window_;
};

// Installs the factory (done once when the library loads; harmless to repeat).
bool RegisterToolResultDialogs();

}  // namespace zyl
