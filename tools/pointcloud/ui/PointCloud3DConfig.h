// What the point-cloud tools' frames share on top of the 3D frame builders: the 3D region
// group (position, angles and the "Box" / "Cylinder" / "Sphere" pages whose index is the
// region type, the active page marked), the decimation and contrast-filter groups, the
// destination image combo, and enabling by control names.
//
//   TMyCloudConfig::TMyCloudConfig(QWidget* parent)
//       : TPointCloud3DConfig(parent, "TMyCloudConfig", true) {
//     AddReferenceGroup();
//     AddRoiGroup(RoiOf(&TMyCloud::Roi), 3);
//     AddDecimationGroup(RoiOf(&TMyCloud::Roi));
//     AddContrastGroup(RoiOf(&TMyCloud::Roi));
//   }
#pragma once

#include <initializer_list>
#include <map>
#include <vector>

#include "tools/geometry3d/ui/Geometry3DConfig.h"
#include "tools/pointcloud/PointCloudTool.h"

class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace zyl {

class TDynString;
class TSceneView;

class TPointCloud3DConfig : public TGeometry3DConfig {
  Q_OBJECT
 public:
  using TGeometry3DConfig::TGeometry3DConfig;
  void ToolToControls(TCustomCheckerTool& tool) override;

  // Puts the named controls (and their labels and "..." buttons) in use or out of it.
  void EnableNamed(std::initializer_list<const char*> names, bool on);
  void EnableNamed(const std::vector<std::string>& names, bool on);
  bool IsChecked(const char* name) const;
  // Runs the frame's enabling rules (after every change a rule reads).
  virtual void UpdateEnabling() {}

 protected:
  using TRoiAccess = std::function<TRoi3DSettings&(TCustomCheckerTool&)>;
  template <class T>
  static TRoiAccess RoiOf(TRoi3DSettings T::*member) {
    return [member](TCustomCheckerTool& t) -> TRoi3DSettings& { return static_cast<T&>(t).*member; };
  }

  // The region group: "Position X/Y/Z", "Angle X/Y/Z" and a page control of `pages` (2: box
  // and cylinder sector, 3: also sphere) whose page index is "ROIType". Names carry the
  // suffix ("eCenterX" + suffix …; the page control "pcROI" + suffix, pages "tsBox" …).
  QTabWidget* AddRoiGroup(TRoiAccess roi, int pages, QWidget* page = nullptr, const std::string& suffix = "",
                          const QString& caption = "ROI", const char* group = "gbROI");
  // Groups below a region group (grids of caption, field, "..."; combo boxes and switches
  // reaching to the right) with their fields and browse buttons under its first column's.
  // Groups aligned before stay so, with the widest caption of all.  The decimation and
  // contrast groups follow a region group on their page by themselves.
  void AlignWithRoiGroup(QTabWidget* roiPages, const std::vector<QWidget*>& groups);
  QGroupBox* AddDecimationGroup(TRoiAccess roi, QWidget* page = nullptr, const std::string& suffix = "");
  // "Contrast" enabling "Min" and "Max".
  QGroupBox* AddContrastGroup(TRoiAccess roi, QWidget* page = nullptr, const QString& caption = "Point cloud filter",
                              const QString& check = "Contrast", const std::string& suffix = "");
  // A combo of the image source's names bound to a text setting.
  QComboBox* AddImageCombo(QWidget* group, const QString& label, const char* name,
                           std::function<TDynString*(TCustomCheckerTool&)> var, int row = -1);
  // A text edit bound to a plain (not linked) text setting.
  QLineEdit* AddTextEdit(QWidget* group, const QString& label, const char* edit,
                         std::function<TDynString*(TCustomCheckerTool&)> var, int row = -1);
  // A combo of captions whose index is an integer setting.
  QComboBox* AddIndexCombo(QWidget* group, const QString& label, const char* name, const QStringList& items,
                           std::function<TDynInt*(TCustomCheckerTool&)> var, int row = -1);
  // The group under the region group of its page, when its page has one.
  void FollowRoiGroup(QGroupBox* group);
  // Every check box and radio button of the frame runs the enabling rules when toggled.
  void EnableOnToggles();

  // The page "Template" (after "Setup") of the template tools: a row of buttons (name,
  // caption) over a page control "pcTemplate" of the page "Template", a column holding the
  // scene view "svTemplate", and the page "Import ROI", a column for the import region.
  struct TTemplatePage {
    QWidget* Page;
    QTabWidget* Pages;
    QVBoxLayout* ViewColumn;
    TSceneView* View;
    QWidget* ImportPage;
    std::vector<QPushButton*> Buttons;
  };
  TTemplatePage AddTemplatePage(const std::vector<std::pair<const char*, QString>>& buttons);

 private:
  std::map<QTabWidget*, std::vector<QWidget*>> roiFollowers_;
};

}  // namespace zyl
