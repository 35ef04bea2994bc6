/*
 * Builds the settings frame for a plane fit on point clouds and keeps its controls in step with
 * the tool. The constructor lays out the pages and ties controls to tool variables through small
 * accessors, which are handed the tool when they are called. UpdateEnabling finds the controls by
 * object name, so the names given in the constructor and those listed there must agree. It runs
 * after a tool has been loaded and when a gating check box or the RANSAC choice changes.
 */
#include "tools/geometry3d/ui/PlaneFit3DConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/FrameWidgets.h"
#include "tools/geometry3d/PlaneFit3D.h"

namespace zyl {

using namespace frameui;

namespace {
// Makes an accessor for one component of a vector variable. The pointers to member apply from left
// to right: var picks the TDynXYZf of the tool, then part picks the float in it, so
// Part(&T::Center, &TDynXYZf::Y) yields Center->Y. The cast is unchecked: the tool must be a
// TPlaneFit3D.
template <class P>
std::function<TDynFloat*(TCustomCheckerTool&)> Part(TDynXYZf* TPlaneFit3D::*var, P part) {
  return [var, part](TCustomCheckerTool& t) { return static_cast<TPlaneFit3D&>(t).*var->*part; };
}
}  // namespace

TPlaneFit3DConfig::TPlaneFit3DConfig(QWidget* parent) : TGeometry3DConfig(parent, "TPlaneFit3DConfig", true) {
  using T = TPlaneFit3D;
  QGroupBox* roi = AddGroup("gbROI", "ROI");
  QGridLayout* grid = GridOf(roi);
  grid->addWidget(Label(roi, "lCenter", "Center"), 0, 1);
  grid->addWidget(Label(roi, "lSize", "Size"), 0, 4);
  const QString rows[3] = {"X position", "Y position", "Z position"}, angles[3] = {"X angle", "Y angle", "Z angle"};
  const char* const axes[3] = {"X", "Y", "Z"};
  TDynFloat* TDynXYZf::*parts[3] = {&TDynXYZf::X, &TDynXYZf::Y, &TDynXYZf::Z};
  for (int k = 0; k < 3; ++k) {
    const std::string a = axes[k];
    // For k = 1 this makes eCenterY and eSizeY in row 2, under the headings of row 0. The size
    // edit gets no caption, since the one at the left serves the whole row.
    AddFloat(roi, rows[k], ("eCenter" + a).c_str(), ("bBrowseCenter" + a).c_str(), 3, Part(&T::Center, parts[k]), k + 1, 0);
    AddFloat(roi, "", ("eSize" + a).c_str(), ("bBrowseSize" + a).c_str(), 3, Part(&T::Size, parts[k]), k + 1, 3);
  }
  for (int k = 0; k < 3; ++k) {
    const std::string a = axes[k];
    AddFloat(roi, angles[k], ("eAngle" + a).c_str(), ("bBrowseAngle" + a).c_str(), 3, Part(&T::Angle, parts[k]), k + 4, 0);
  }
  // Qt reads a single ampersand in a group title as a shortcut mark, so it is doubled to show as
  // one.
  QGroupBox* decimation = AddGroup("gbDecimation", "Point cloud decimation (x && y)");
  AddInt(decimation, "Factor", "eDecimation", "bBrowseDecimation", Var(&T::Decimation));
  AddReferenceGroup();
  QGroupBox* filter = AddGroup("gbFilter", "Point cloud filter");
  AddBool(filter, "cbActiveContrast", "Contrast", Var(&T::ActiveContrast), 0);
  AddFloat(filter, "Min", "eContrastMin", "bBrowseContrastMin", 3,
           [](TCustomCheckerTool& t) { return As<T>(t).Contrast->X; }, 1);
  AddFloat(filter, "Max", "eContrastMax", "bBrowseContrastMax", 3,
           [](TCustomCheckerTool& t) { return As<T>(t).Contrast->Y; }, 2);
  QGroupBox* ransac = AddGroup("gbRansac", "Initial search (RANSAC)");
  AddInt(ransac, "Number of tries", "eMaxTries", "bBrowseMaxTries", Var(&T::MaxTries));
  AddInt(ransac, "Minimum number of fitted points", "eMinPoints", "bBrowseMinPoints", Var(&T::MinPoints));
  AddFloat(ransac, "Fit points within distance from plane", "eMaxDist", "bBrowseMaxDist", 3, Var(&T::MaxDist));
  cbRANSACType = new QComboBox(ransac);
  cbRANSACType->setObjectName("cbRANSACType");
  cbRANSACType->addItems({"Use RMS in RANSAC", "Use point count in RANSAC", "Use combination (0=Count, 100=RMS)"});
  GridOf(ransac)->addWidget(cbRANSACType, GridOf(ransac)->rowCount(), 0, 1, 3);
  Bind([this](TCustomCheckerTool& t) { DynIntToComboBox(cbRANSACType, *As<T>(t).RANSACType); },
       [this](TCustomCheckerTool& t) { ComboBoxToDynInt(cbRANSACType, *As<T>(t).RANSACType); });
  AddFloat(ransac, "RMS factor", "eRMSFactor", "bBrowseRMSFactor", 3, Var(&T::RMSFactor));
  // currentIndexChanged also fires when code changes the index, so loading a tool with another
  // ranking updates the RMS factor field too.
  connect(cbRANSACType, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabling(); });
  // The page reads as one table: every group's fields and browse buttons under the ROI's
  // centre column, each field as wide as those.
  {
    frameui::AlignAcross({GridOf(decimation), GridOf(filter), GridOf(ransac)});
    const int width = findChild<QLineEdit*>("eCenterX")->sizeHint().width();
    for (QWidget* g : {static_cast<QWidget*>(roi), static_cast<QWidget*>(decimation), static_cast<QWidget*>(filter),
                       static_cast<QWidget*>(ransac)})
      GridOf(g)->setColumnMinimumWidth(1, width);
    // Columns 0 to 5 get no stretch and the empty column 6 takes the spare space, which keeps the
    // fields at the left when the frame is widened.
    for (int c = 0; c < 6; ++c) grid->setColumnStretch(c, 0);
    grid->setColumnMinimumWidth(4, width);
    grid->setColumnStretch(6, 1);
    frameui::AlignFirstColumns({roi, decimation, findChild<QGroupBox*>("gbReference"), filter, ransac});
  }

  tsConstraints = AddColumnPage("tsConstraints", "Constraints");
  QGroupBox* quality = AddGroup("gbFitQuality", "Fit quality", tsConstraints);
  // A check box in the label column and its edit beside it.
  auto limit = [this](QWidget* g, const char* box, const QString& caption, std::function<TDynBool*(TCustomCheckerTool&)> on,
                      const char* edit, const char* browse, std::function<TDynFloat*(TCustomCheckerTool&)> var) {
    // An empty QGridLayout still reports one row, so count() decides whether to start at row 0.
    // The row is fixed before the check box is added, because that can make the grid grow and the
    // edit must land beside it.
    const int row = GridOf(g)->count() == 0 ? 0 : GridOf(g)->rowCount();
    AddBool(g, box, caption, std::move(on), row, 1);
    AddFloat(g, "", edit, browse, 3, std::move(var), row, 0);
  };
  limit(quality, "cbActiveMaxFitRMS", "Max fit RMS for accept", Var(&T::ActiveMaxFitRMS), "eMaxFitRMS",
        "bBrowseMaxFitRMS", Var(&T::MaxFitRMS));
  limit(quality, "cbActiveMinFitPct", "Min fit percent for accept", Var(&T::ActiveMinFitPct), "eMinFitPct",
        "bBrowseMinFitPct", Var(&T::MinFitPct));
  {
    // Written out by hand because the point count is an integer, while limit takes an accessor
    // that returns a TDynFloat.
    const int row = GridOf(quality)->rowCount();
    AddBool(quality, "cbActiveMinFitPts", "Min number of points for accept", Var(&T::ActiveMinFitPts), row, 1);
    AddInt(quality, "", "eMinFitPts", "bBrowseMinFitPts", Var(&T::MinFitPts), row, 0);
  }
  QGroupBox* pos = AddGroup("gbPosition", "Position/orientation", tsConstraints);
  limit(pos, "cbActiveMaxOriginDist", "Max distance to origin", Var(&T::ActiveMaxOriginDist), "eMaxOriginDist",
        "bBrowseMaxOriginDist", Var(&T::MaxOriginDist));
  limit(pos, "cbActiveMinOriginDist", "Min distance to origin", Var(&T::ActiveMinOriginDist), "eMinOriginDist",
        "bBrowseMinOriginDist", Var(&T::MinOriginDist));
  limit(pos, "cbActiveMinPointDist", "Min distance to point", Var(&T::ActiveMinPointDist), "eMinPointDist",
        "bBrowseMinPointDist", Var(&T::MinPointDist));
  limit(pos, "cbActiveMaxPointDist", "Max distance to point", Var(&T::ActiveMaxPointDist), "eMaxPointDist",
        "bBrowseMaxPointDist", Var(&T::MaxPointDist));
  AddXYZ(pos, {"Point X", "Point Y", "Point Z"}, {"ePointX", "ePointY", "ePointZ"},
         {"bBrowsePointX", "bBrowsePointY", "bBrowsePointZ"}, 3, Var(&T::Point));
  AddBool(pos, "cbActiveDirection", "Plane direction", Var(&T::ActiveDirection));
  AddFloat(pos, "Max dev. (degrees)", "eMaxAngleDeviation", "bBrowseMaxAngleDeviation", 3, Var(&T::MaxAngleDeviation));
  AddXYZ(pos, {"Direction X", "Direction Y", "Direction Z"}, {"eDirectionX", "eDirectionY", "eDirectionZ"},
         {"bBrowseDirectionX", "bBrowseDirectionY", "bBrowseDirectionZ"}, 3, Var(&T::Direction));
  frameui::AlignFirstColumns({quality, pos});  // the two groups' edits start at one x
  // Comes last so that the check boxes of both pages exist. A new gating box needs the prefix
  // cbActive to be connected here, and its own line in UpdateEnabling to have an effect.
  for (QCheckBox* c : findChildren<QCheckBox*>())
    if (c->objectName().startsWith("cbActive")) connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
}

void TPlaneFit3DConfig::UpdateEnabling() {
  auto checked = [this](const char* name) {
    auto* c = findChild<QCheckBox*>(name);
    return c && c->isChecked();
  };
  // Names that match no widget are passed over silently, so a control renamed in the constructor
  // must be renamed in these lists as well.
  auto enable = [this](std::initializer_list<const char*> names, bool on) {
    for (const char* n : names)
      if (QWidget* w = findChild<QWidget*>(n)) w->setEnabled(on);
  };
  const bool contrast = checked("cbActiveContrast");
  enable({"eContrastMin", "eContrastMax", "bBrowseContrastMin", "bBrowseContrastMax", "lContrastMin", "lContrastMax"},
         contrast);
  // No label is listed for these limits: the check box is the caption and must stay usable to
  // switch the limit on again.
  enable({"eMaxFitRMS", "bBrowseMaxFitRMS"}, checked("cbActiveMaxFitRMS"));
  enable({"eMinFitPct", "bBrowseMinFitPct"}, checked("cbActiveMinFitPct"));
  enable({"eMinFitPts", "bBrowseMinFitPts"}, checked("cbActiveMinFitPts"));
  enable({"eMaxOriginDist", "bBrowseMaxOriginDist"}, checked("cbActiveMaxOriginDist"));
  enable({"eMinOriginDist", "bBrowseMinOriginDist"}, checked("cbActiveMinOriginDist"));
  const bool minPoint = checked("cbActiveMinPointDist"), maxPoint = checked("cbActiveMaxPointDist");
  enable({"eMinPointDist", "bBrowseMinPointDist"}, minPoint);
  enable({"eMaxPointDist", "bBrowseMaxPointDist"}, maxPoint);
  // The point's fields serve both point distance limits, so they close only when both are off.
  enable({"ePointX", "ePointY", "ePointZ", "bBrowsePointX", "bBrowsePointY", "bBrowsePointZ", "lPointX", "lPointY",
          "lPointZ"},
         minPoint || maxPoint);
  enable({"eMaxAngleDeviation", "bBrowseMaxAngleDeviation", "lMaxAngleDeviation", "eDirectionX", "eDirectionY",
          "eDirectionZ", "bBrowseDirectionX", "bBrowseDirectionY", "bBrowseDirectionZ", "lDirectionX", "lDirectionY",
          "lDirectionZ"},
         checked("cbActiveDirection"));
  // Index 2 is the combined ranking, the choice that uses the factor; with index 0 or 1 the field
  // is greyed out.
  enable({"eRMSFactor", "bBrowseRMSFactor", "lRMSFactor"}, cbRANSACType->currentIndex() == 2);
}

void TPlaneFit3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometry3DConfig::ToolToControls(tool);
  // Must follow the base call, which fills the check boxes read here. The signals alone would not
  // do: a box that already holds the loaded state emits no toggled.
  UpdateEnabling();
}

}  // namespace zyl
