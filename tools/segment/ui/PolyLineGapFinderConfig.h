// The configuration frame of the polyline gap finder: its search settings, the search lines
// in the polygon editor (with their own gap settings through the "Polygon properties"
// dialog), the definition file, the samples dialog of chosen search lines and the polygon
// adjustment, run on every new clipboard polygon with "Autofit polygons".
#pragma once

#include <memory>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/segment/PolyLineGapFinder.h"
#include "tools/segment/ui/SegmentFrameParts.h"

class QGroupBox;

namespace zyl {

class ISampleChart;
class ITF3SampleChart;
class TOverlayColorSelector;
class TStrArrEdit4;

class TPolyLineGapFinderConfig : public TCustomCheckerToolConfig, public IGapFinderFrame {
  Q_OBJECT

 public:
  explicit TPolyLineGapFinderConfig(QWidget* parent = nullptr);
  ~TPolyLineGapFinderConfig() override;
  bool Sizeable() const override { return true; }

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // IGapFinderFrame
  bool RoiPageShowing() const override { return IsSearchLinesPage(); }
  bool PasteToActive() override;
  void ShowTool() override;
  bool WizardSettings(TGapWizardSettings& s) const override;
  void PostAdjusted() override;

  bool IsSearchLinesPage() const;
  void ClipboardChanged();
  // The posted message's handler: the adjusted polygon to the clipboard.
  void UpdateClip();
  void bBrowseFilenameClick();
  void bLoadClick();
  void bSaveClick();
  bool StrArrEditApply();
  void StrArrEditCustom(const std::string& current, std::string& result);
  // The default custom text: the tool's constant settings.
  std::string DefaultGapText() const;
  void bShowTraceClick();
  QDialog* SampleDlg() const;

  segmentui::TKeyControls K;
  QComboBox* cbReference = nullptr;
  TStrArrEdit4* StrArrEdit = nullptr;
  QPushButton *bBrowseFilename = nullptr, *bLoad = nullptr, *bSave = nullptr, *bShowTrace = nullptr;
  QWidget* gbOffset = nullptr;
  QWidget* gbAutofit = nullptr;
  TOverlayColorSelector* OverlayColorSelector = nullptr;

 private:
  TPolyLineGapFinder* Finder() const;
  void SpecialSwitches();
  // A blob count's edit and "..." (its own box's handler, and the short search's click).
  void EnableBlobCount(const std::string& edit, bool on);
  std::unique_ptr<ISampleChart> sample_;
  std::unique_ptr<ITF3SampleChart> chart_;
};

}  // namespace zyl
