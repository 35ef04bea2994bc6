// The configuration frames of TemplateFinder and DovrelTemplateFinder: search area, templates
// taught in a mask view (image, mask, centre, sub-image, name and thresholds), decimation and
// the constraints on matches.  The frame edits copies of the templates; the tool changes only
// when the frame is applied.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikRecords.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;

namespace zyl {

class TMaskImage;
class TOverlayColorSelector;

class TTemplateFinderConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TTemplateFinderConfig(QWidget* parent = nullptr) : TTemplateFinderConfig(parent, false) {}
  ~TTemplateFinderConfig() override;
  bool Sizeable() const override { return true; }

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // One template as the frame edits it.
  struct TSlot {
    bool Active = true;
    std::string Name;
    std::string Threshold = "100";  // a number or a result's display name
    bool SubActive = false;
    std::string SubThreshold = "100";
    bool InvSubThreshold = false;
    Box2i SubBox{{0, 0}, {0, 0}};
    std::unique_ptr<TBitmap> Bitmap;
    std::unique_ptr<TBitmap> Mask;
    XYf Center{0, 0};
  };
  const std::vector<TSlot>& Slots() const { return slots_; }
  int TemplateIndex() const;

  // Handlers, public so that hosts and tests drive them like the user.
  void AddClick();
  void DeleteClick();
  void TemplateTabControlChanging();
  void TemplateTabControlChange();
  void RoiShapeClick();
  void bPasteROIClick();
  void bCopyROIClick();
  void OpenClick();
  void PasteClick();
  void ClipboardChanged();
  void UpdateMaskLabels();
  void SelectImage(int index);

  // Controls (defined names).
  QComboBox* cbReference;
  QRadioButton *rbRect, *rbCirc;
  QLineEdit *eCenterX, *eCenterY, *edx, *edy, *eAngle, *eRadius;
  QLabel *lRadius, *lAngle, *ldx, *ldy;
  QPushButton *bPasteROI, *bCopyROI;
  QTabBar* TemplateTabControl;
  QToolButton *bOpen, *bPaste, *bAdd, *bDelete;
  TMaskImage* PaintBox;
  QLabel *HeightLabel, *WidthLabel, *MaskedLabel;
  QCheckBox* cbTemplateActive;
  QLineEdit* eTemplateName = nullptr;
  QLineEdit* eThreshold;
  QPushButton* bBrowseThresholdVID;
  QCheckBox* cbSubActive = nullptr;
  QLineEdit* eSubThreshold = nullptr;
  QPushButton* bBrowseSubThresholdVID = nullptr;
  QCheckBox* cbInvSubThreshold = nullptr;
  std::vector<QToolButton*> BrushButtons;  // Image1x1 … Image9x9 in their order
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
  TOverlayColorSelector* OverlayColorSelector;

 protected:
  TTemplateFinderConfig(QWidget* parent, bool reduced);

 private:
  template <class T>
  void ShowTool(T& t);
  template <class T>
  void WriteTool(T& t);
  void EnableAll();
  void ShowSlot(int index);
  TVectorItem* LinkOf(const QString& text) const;
  QString LinkText(const TVectorItem* link, double value, int decimals) const;

  bool reduced_;
  std::vector<TSlot> slots_;
  std::vector<std::unique_ptr<TBitmap>> brushes_;
  int shown_ = -1;  // the slot the controls show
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
