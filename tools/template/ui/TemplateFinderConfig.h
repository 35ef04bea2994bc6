// The configuration frames of TemplateFinder and DovrelTemplateFinder: search area, templates
// taught in a mask view (image, mask, centre, sub-image, name and thresholds), decimation and
// the constraints on matches.  The frame edits copies of the templates; the tool changes only
// when the frame is applied.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/template/ui/TemplateFrameBase.h"

class QRadioButton;
class QTabBar;

namespace zyl {

class TTemplateFinderConfig : public TTemplateFrameBase {
  Q_OBJECT

 public:
  explicit TTemplateFinderConfig(QWidget* parent = nullptr) : TTemplateFinderConfig(parent, false) {}
  ~TTemplateFinderConfig() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // One template as the frame edits it.
  struct TSlot : TTemplateSlot {
    std::string Threshold = "100";  // a number or a result's display name
    Box2i SubBox{{0, 0}, {0, 0}};
  };
  const std::vector<TSlot>& Slots() const { return slots_; }
  int TemplateIndex() const;

  // Handlers, public so that hosts and tests drive them like the user.
  void AddClick() override;
  void DeleteClick() override;
  void TemplateTabControlChanging();
  void TemplateTabControlChange();
  void RoiShapeClick();
  void bPasteROIClick();
  void bCopyROIClick();
  void OpenClick();
  void PasteClick();
  void ClipboardChanged();
  void UpdateMaskLabels();

  // Controls (defined names); the reduced frame has no name and no sub-image.
  QRadioButton *rbRect, *rbCirc;
  QLineEdit *eCenterX, *eCenterY, *edx, *edy, *eAngle, *eRadius;
  QLabel *lRadius, *lAngle, *ldx, *ldy;
  QTabBar* TemplateTabControl;
  QToolButton *bOpen, *bPaste;
  QLabel *HeightLabel, *WidthLabel, *MaskedLabel;
  QLineEdit* eThreshold;
  QPushButton* bBrowseThresholdVID;
  QPushButton* bBrowseSubThresholdVID = nullptr;
  QCheckBox* cbDecimate;
  QLabel* lDecimateFactor;
  QLineEdit* eDecimateFactor;
  QPushButton* bBrowseDecimateFactorVID;
  QRadioButton *rbEliminate, *rbSmooth;
  // Constraints; the reduced frame has no max count and no minimum distance.
  QCheckBox* cbMaxCountActive = nullptr;
  QLineEdit* eMaxCount = nullptr;
  QPushButton* bBrowseMaxCountVID = nullptr;
  QCheckBox* cbMinAcceptActive;
  QLineEdit* eMinAccept;
  QPushButton* bBrowseMinAcceptVID;
  QCheckBox* cbMinDistActive = nullptr;
  QLineEdit* eMinDist = nullptr;
  QPushButton* bBrowseMinDistVID = nullptr;
  QRadioButton *rbDistRef = nullptr, *rbDistPix = nullptr;
  QCheckBox *cbMinIntensActive, *cbMaxIntensActive, *cbMinSTDActive, *cbMaxSTDActive;
  QLineEdit *eMinIntens, *eMaxIntens, *eMinSTD, *eMaxSTD;
  QPushButton *bBrowseMinIntensVID, *bBrowseMaxIntensVID, *bBrowseMinSTDVID, *bBrowseMaxSTDVID;

 protected:
  TTemplateFinderConfig(QWidget* parent, bool reduced);

 private:
  template <class T>
  void ShowTool(T& t);
  template <class T>
  void WriteTool(T& t);
  void EnableAll();
  void ShowSlot(int index);

  bool reduced_;
  std::vector<TSlot> slots_;
};

// The reduced frame of DovrelTemplateFinder.
class TDovrelTemplateFinderConfig : public TTemplateFinderConfig {
  Q_OBJECT

 public:
  explicit TDovrelTemplateFinderConfig(QWidget* parent = nullptr) : TTemplateFinderConfig(parent, true) {}
};

// Registers both frames with the tool registry (once); true when done.
bool RegisterTemplateToolFrames();

}  // namespace zyl
