// The configuration frame of the external reference: six point pairs, their links and
// imports.
#pragma once

#include <array>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/ArrBinding.h"

namespace zyl {

class TExternalReference;
class TOverlayColorSelector;

class TExternalReferenceConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  static constexpr int N = 6;
  explicit TExternalReferenceConfig(QWidget* parent = nullptr);
  ~TExternalReferenceConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void bImportClick();
  void PastePoint(int pair);
  void CopyPoint(int pair);
  void bPastePointsClick();
  void bCopyPointsClick();
  // Puts the first points (at most six) into the local edits of pairs 1, 2, … and checks
  // exactly those pairs; false for fewer than four points.
  bool SetLocalPoints(const XYfArr& points);
  void UpdateLinkRules();
  void ShowWorstPair();

  QWidget *tsSetup, *tsImports, *tsVisualisation;
  QComboBox* cbReference;
  std::array<QLineEdit*, N> eExtX, eExtY, eLocX, eLocY;
  std::array<QPushButton*, N> bBrowseExtX, bBrowseExtY, bBrowseLocX, bBrowseLocY, bPaste, bCopy;
  std::array<QCheckBox*, N> cbPairActive;
  std::array<QLabel*, N> lMaxDev;
  QPushButton *bImport, *bPastePoints, *bCopyPoints;
  std::array<QComboBox*, N> cbImportTool, cbImportResult;
  std::array<QCheckBox*, N> cbImportActive;
  TOverlayColorSelector* OverlayColorSelector;

 private:
  TExternalReference* Ext() const;
  bool IsLinkText(const QLineEdit* e) const;
  void ShowCoordinate(QLineEdit* e, TVectorItem* link, float value);
};

}  // namespace zyl
