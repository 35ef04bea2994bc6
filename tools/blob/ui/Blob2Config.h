// The configuration frame of Blob2: reference, polygon file, thresholds, smoothing,
// morphology, Sobel, child-reference rotation and the ten feature limits.  Blob3's frame adds
// its own groups to the same pages.
#pragma once

#include <array>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/blob/PolygonBlobTool.h"

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zyl {

class TOverlayColorSelector;
class TPolygonRoiPage;

// The controls of one feature limit: two activity boxes, two edits and, where the limit can
// be inverted, "Invert result".  L is any limit record with ActiveMin, ActiveMax, Min, Max and,
// optionally, Invert.
struct TLimitControls {
  int Group = 0;
  bool Integer = false;
  QCheckBox* ActiveMin = nullptr;
  QCheckBox* ActiveMax = nullptr;
  QLineEdit* Min = nullptr;
  QLineEdit* Max = nullptr;
  QCheckBox* Invert = nullptr;

  template <class L>
  void Show(const L& l) const {
    if constexpr (requires { l.Invert; })
      ShowValues(l.ActiveMin, l.ActiveMax, l.Min, l.Max, l.Invert);
    else
      ShowValues(l.ActiveMin, l.ActiveMax, l.Min, l.Max, false);
  }
  template <class L>
  void Store(L& l) const {
    if constexpr (requires { l.Invert; }) {
      StoreValues(l.ActiveMin, l.ActiveMax, l.Min, l.Max, l.Invert);
    } else {
      bool unused = false;
      StoreValues(l.ActiveMin, l.ActiveMax, l.Min, l.Max, unused);
    }
  }
  void Validate() const;

  // Builds the group "gb<suffix>" with cbActiveMin<suffix>, eMin<suffix>, cbActiveMax<suffix>,
  // eMax<suffix> and, with `invertCaption`, cbInvert<suffix>.
  QWidget* Build(QWidget* parent, const char* caption, const QString& suffix, const char* minCaption,
                 const char* maxCaption, const char* invertCaption, const QString& prefix = "");
  // The same controls on rows row … row + 2 of a group's grid; answers the next free row.
  int Place(QWidget* group, QGridLayout* grid, int row, const QString& suffix, const char* minCaption,
            const char* maxCaption, const char* invertCaption, const QString& prefix = "");

 private:
  void ShowValues(bool activeMin, bool activeMax, double min, double max, bool invert) const;
  void StoreValues(bool& activeMin, bool& activeMax, double& min, double& max, bool& invert) const;
};

// The "Polygon definition file" buttons of the polygon-list tools.
void BrowsePolygonFile(QWidget* frame, QLineEdit* fileName);
// Reads the file named in the edit into the tool's list; false with a message when it cannot.
bool LoadPolygonFileOf(QWidget* frame, TPolygonBlobTool& tool, const QString& fileName);
void SavePolygonFileOf(QWidget* frame, TPolygonBlobTool& tool, const QString& fileName);

class TBlob2Config : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TBlob2Config(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ValidateControls() override;
  void ControlsToTool() override;

  void bBrowseClick();
  void bLoadClick();
  void bSaveClick();

  QComboBox* cbReference;
  TPolygonRoiPage* RoiPage;  // child of the frame
  QLineEdit* eFilename;
  QPushButton *bBrowse, *bLoad, *bSave;
  QCheckBox* cbReadFileAtStartup;
  QLineEdit* eMorph;
  QCheckBox* cbSobel;
  QLineEdit *eMinThreshold, *eMaxThreshold, *eSmoothFactor;
  QPushButton *bBrowseMinVID, *bBrowseMaxVID;
  QCheckBox *cbInvertThreshold, *cbMaxInclusive;
  QCheckBox* cbRotateChildRef;
  std::array<TLimitControls, TPolygonBlobTool::lgCount> Limits;
  TOverlayColorSelector* OverlayColorSelector;

 protected:
  // The columns of the pages, each ending in a stretch.
  QVBoxLayout* setupColumn_;
  QVBoxLayout *advancedLeft_, *advancedRight_;
  QVBoxLayout *constraints2Left_, *constraints2Right_;

 private:
  void AddLimitGroup(QWidget* page, QVBoxLayout* into, int group, const char* caption, const char* suffix,
                     const char* minCaption, const char* maxCaption, bool integer);
};

}  // namespace zyl
