// The configuration frame of TemplateFinder2: search area, templates taught in a mask view
// (image, mask, centre, sub box, angle, name, thresholds), matching, decimation, template
// rotation and scaling, descriptions, sort order, constraints, the resampled ROI image and the
// overlay colours.  The frame edits copies of the templates; the tool changes only when the
// frame is applied, and a bad number leaves it unchanged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/template/ui/TemplateFrameBase.h"

class QRadioButton;
class QTabBar;

namespace zyl {

class TOverlayImageWidget;
class TTemplateFinder2;

class TTemplateFinder2Config : public TTemplateFrameBase {
  Q_OBJECT

 public:
  explicit TTemplateFinder2Config(QWidget* parent = nullptr);
  ~TTemplateFinder2Config() override;

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  // One template as the frame edits it.
  struct TSlot : TTemplateSlot {
    std::string Date = "-";
    float SubThresholdValue = 100;  // the constant kept beside a link
    Box2i SubBox{{0, 0}, {0, 0}};
    float Angle = 0;
  };
  const std::vector<TSlot>& Slots() const { return slots_; }

  // A grey bitmap padded to a square: the pasted pixels centred (d div 2 before), the padding
  // in their rounded mean grey; the mask 255 over the pasted pixels and 0 over the padding.
  static void PadToSquare(const TBitmap& source, std::unique_ptr<TBitmap>& image, std::unique_ptr<TBitmap>& mask);
  // The automatic decimation factor for templates whose masks have these sides.
  static int AutoDecimateFactor(const std::vector<std::pair<int, int>>& maskSizes);

  // Handlers, public so that hosts and tests drive them like the user.
  void AddClick() override;
  void DeleteClick() override;
  void PasteClick();
  void BrowseClick();
  void TemplateTabControlChanging();
  void TemplateTabControlChange();
  void ClipboardChanged();
  bool ClipboardHasRectangle() const;
  void UpdateTemplateInfo();
  void UpdateAutoDecimate();
  void UpdatePixelSize();
  void UpdateEnabling();
  void bPasteROIClick();
  void bCopyROIClick();
  void bShowResampledClick();
  void bCopySelectionClick();
  void ShowSelection();
  void tsConfigurationShow();
  void tsConfigurationHide();
  bool Previewing() const { return preview_; }

  // ---- controls (defined names) ----
  QWidget *tsConfiguration, *tsAdvanced, *tsConstraints, *tsResampling, *tsVisualisation;
  QLineEdit *eCenterX, *eCenterY, *edX, *edY;
  QPushButton *bBrowseLengthVID, *bBrowseWidthVID;
  QTabBar* TemplateTabControl;
  QToolButton *bBrowse, *bPaste;
  QLabel *HeightLabel, *WidthLabel, *MaskedLabel, *DateLabel;
  QCheckBox* cbSquarePaste;
  QLineEdit* eTemplateAngle;
  QPushButton* bBrowseSubThresholdVID;
  QLineEdit* eResamplePercent;
  QLabel* lPixelSize;
  QLineEdit* eThreshold;
  QPushButton* bBrowseThresholdVID;
  QLineEdit* eRawPercent;
  QCheckBox *cbUseNorm, *cbTrueMask;
  QCheckBox *cbDecimate, *cbAutoDecimate;
  QLabel* lDecimateFactor;
  QLineEdit* eDecimateFactor;
  QPushButton* bBrowseDecimateFactorVID;
  QCheckBox* cbEnableRotate;
  QLabel *lMinAngle, *lMaxAngle, *lAngleStep;
  QLineEdit *eMinAngle, *eMaxAngle, *eAngleStep;
  QCheckBox* cbEnableSize;
  QLabel *lMinSize, *lMaxSize, *lSizeStep;
  QLineEdit *eMinSize, *eMaxSize, *eSizeStep;
  QCheckBox *cbIncludePosition, *cbIncludeAngle, *cbIncludeIndex, *cbIncludeName, *cbIncludeScore, *cbIncludeOrder,
      *cbIncludeSize;
  std::vector<QRadioButton*> SortButtons;  // tags 0 … 4
  QCheckBox *cbAscendingScore, *cbAscendingX, *cbAscendingY;
  QLineEdit *eDistThreshold, *eDistThresholdY;
  QCheckBox* cbNamesResult;
  QLabel* lNamesSeparator;
  QLineEdit* eNamesSeparator;
  QCheckBox *cbMaxCountActive, *cbKeepStrongest;
  QLineEdit* eMaxCount;
  QPushButton* bBrowseMaxCountVID;
  QCheckBox* cbMinDistActive;
  QLineEdit* eMinDist;
  QPushButton* bBrowseMinDistVID;
  QRadioButton *rbDistRef, *rbDistPix;
  QCheckBox *cbMinIntensActive, *cbMaxIntensActive, *cbMinSTDActive, *cbMaxSTDActive;
  QLineEdit *eMinIntens, *eMaxIntens, *eMinSTD, *eMaxSTD;
  QPushButton *bBrowseMinIntensVID, *bBrowseMaxIntensVID, *bBrowseMinSTDVID, *bBrowseMaxSTDVID;
  QCheckBox *cbMinCenterXActive, *cbMaxCenterXActive, *cbMinCenterYActive, *cbMaxCenterYActive;
  QLineEdit *eMinCenterX, *eMaxCenterX, *eMinCenterY, *eMaxCenterY;
  QPushButton *bBrowseMinCenterXVID, *bBrowseMaxCenterXVID, *bBrowseMinCenterYVID, *bBrowseMaxCenterYVID;
  TOverlayImageWidget* ResampledImage;
  QPushButton *bShowResampled, *bCopySelection;
  std::vector<QLabel*> sbZoom;   // five panels
  std::vector<QLabel*> sbRatio;  // two panels

 private:
  TTemplateFinder2* Finder() const;
  void ShowSlot(int index);
  // The clipboard rectangle as an index box of the tool's kept ROI image; false otherwise.
  bool ClipboardRoiBox(Box2i& box) const;
  bool CopyRoiPartToClipboard(const Box2i& box);

  std::vector<TSlot> slots_;
  std::unique_ptr<TBitmap> resampled_;
  bool preview_ = false;
  bool pasting_ = false;
};

// Registers the frame with the tool registry (once); true when done.
bool RegisterTemplateFinder2Frame();

}  // namespace zyl
