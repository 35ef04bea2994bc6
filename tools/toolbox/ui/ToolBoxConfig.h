// The toolbox's frame: the inner tool list, the exports, the placement of the toolbox's
// system and the pass/error visualisation; while it is open commands reach the selected
// inner tool.
#pragma once

#include <memory>

#include "checker/ui/CustomCheckerToolConfig.h"

namespace zyl {

class IToolListView;
class TOverlayColorSelector;
class TParameterAliasView;
class TToolBox;
class TZylCmd;

class TToolBoxConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TToolBoxConfig(QWidget* parent = nullptr);
  ~TToolBoxConfig() override;
  bool Sizeable() const override { return true; }
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;
  void Update() override;
  // Frame commands first: true when handled.
  bool ExecuteFrameCmd(TZylCmd& cmd, std::string& answer);
  // The inner list's value picker: "TOOLBOX.<result>" for the toolbox's own results, then
  // "<tool>.<result>" of every inner tool in list order; on OK the chosen name in `text`.
  bool BrowseToolBoxValue(std::string& text);

  void bPasteROIClick();
  void bCopyROIClick();
  void bPasteVisOffsetClick();
  void bCopyVisOffsetClick();
  // The "Defaults" of the alias view: local "Pass" (Logic) and "Description" (Text).
  void AddDefaultAliases();
  bool RememberedShowToolbox() const { return showToolbox_; }

  QWidget* tsToolbox;
  // The embedded tool list view (none when no view is registered).
  IToolListView* CheckerToolView() const { return view_.get(); }
  QTabWidget* pcSetup;
  QWidget* tsExports;
  QWidget* tsPlacement;
  QWidget* tsSetupVisualisation;
  TParameterAliasView* ParameterAliasView;
  QCheckBox* cbResetExported;
  QComboBox* cbReference;
  QComboBox* cbOutReference;
  QGroupBox* gbReferences;
  QGroupBox* gbReferenceSystem;
  QLineEdit *eOrigoX, *eOrigoY, *eOrigoZ, *eRotationX, *eRotationY, *eRotationZ;
  QPushButton* bPasteROI;
  QPushButton* bCopyROI;
  QCheckBox* cbShowToolbox;
  QLineEdit *eAxisX, *eAxisY, *eAxisZ;
  QComboBox* cbVisLocation;
  QLineEdit *ePass, *ePassDesc, *eErrDesc, *eVisOffsetX, *eVisOffsetY, *eVisOffsetZ;
  QPushButton* bPasteVisOffset;
  QPushButton* bCopyVisOffset;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  TToolBox* Box() const;
  QLineEdit* AddDynEdit(QWidget* group, const char* name, const QString& caption, int row, int column);
  void Unhook();
  std::unique_ptr<IToolListView> view_;
  bool remembered_ = false;
  bool showToolbox_ = true;
};

}  // namespace zyl
