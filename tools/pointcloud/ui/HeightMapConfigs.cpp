/*
 * Builds the setup frames of two point-cloud tools: one sets a region, a view line and an output
 * image for a height map, the other picks a result to be mapped back to 3D through such a map. The
 * constructors create the controls and tie them to tool variables through accessors and Bind
 * pairs, whose first function loads a control from the tool and whose second stores it back. Where
 * a choice is made by tab page, the page index itself is the stored setting. Controls are found
 * again by object name, so the names given in a constructor must match those used in later
 * lookups.
 */
#include "tools/pointcloud/ui/HeightMapConfigs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/FrameWidgets.h"
#include "tools/geometry3d/ui/Reference3DConfigs.h"
#include "tools/pointcloud/ExtractMap3D.h"

namespace zyl {

using namespace frameui;

namespace {
// A page of a page control with a grid.
QWidget* GridTab(QTabWidget* tabs, const char* name, const QString& caption) {
  // Pages are appended, so the order of the GridTab calls fixes the indices that the Bind pairs
  // below load and store. The tab widget owns the page.
  auto* page = new QWidget(tabs);
  page->setObjectName(name);
  tabs->addTab(page, caption);
  return page;
}
// The active page of a page control is marked, and the enabling follows it.
void MarkPages(TPointCloud3DConfig& frame, QTabWidget* tabs) {
  // The frame is the context object, so Qt drops the connection when the frame is destroyed. Both
  // callers connect after their pages are added, because adding the first page already changes the
  // current index and would run UpdateEnabling on a half-built frame.
  QObject::connect(tabs, &QTabWidget::currentChanged, &frame, [&frame, tabs] {
    MarkActiveTab(tabs);
    frame.UpdateEnabling();
  });
}
}  // namespace

// ---- height map ----

TExtractMap3DConfig::TExtractMap3DConfig(QWidget* parent) : TPointCloud3DConfig(parent, "TExtractMap3DConfig", false) {
  using T = TExtractMap3D;
  QGroupBox* roi = AddGroup("gbROI", "ROI");
  AddXYZ(roi, {"Center X", "Center Y", "Center Z"}, {"eCenterX", "eCenterY", "eCenterZ"},
         {"bBrowseCenterX", "bBrowseCenterY", "bBrowseCenterZ"}, 3, Var(&T::Center));
  // The sizes take rows 0 to 2 from column 3 on, to the right of the centre coordinates. Each
  // accessor hands out one component, so a field edits only its own part of the vector.
  AddFloat(roi, "Size X", "eSizeX", "bBrowseSizeX", 3, [](TCustomCheckerTool& t) { return As<T>(t).Size->X; }, 0, 3);
  AddFloat(roi, "Size Y", "eSizeY", "bBrowseSizeY", 3, [](TCustomCheckerTool& t) { return As<T>(t).Size->Y; }, 1, 3);
  AddFloat(roi, "Size Z", "eSizeZ", "bBrowseSizeZ", 3, [](TCustomCheckerTool& t) { return As<T>(t).Size->Z; }, 2, 3);
  AddReferenceGroup();

  QGroupBox* view = AddGroup("gbViewLine", "View line (new z axis)");
  pcViewLine = new QTabWidget(view);
  pcViewLine->setObjectName("pcViewLine");
  GridOf(view)->addWidget(pcViewLine, 0, 0, 1, 2);  // across the stretching column: it fills its group
  QWidget* lineTool = GridTab(pcViewLine, "tsLineTool", "Line tool");
  AddPicker(lineTool, "cbTool1", "cbResult1", RefOf(&T::Line), TPickKind::Line);
  // Qt makes radio buttons with the same parent exclude each other, so line end and line direction
  // each need a group box of their own on this page.
  auto* ends = new QGroupBox(lineTool);
  ends->setObjectName("gbLineEnd");
  // rowCount() is the first row below what the page holds so far, which puts the box under the
  // picker however many rows that takes.
  GridOf(lineTool)->addWidget(ends, GridOf(lineTool)->rowCount(), 0, 1, 3);
  AddRadios(ends, {"rbLineStart", "rbLineMiddle", "rbLineEnd"}, {"Line start", "Line middle", "Line end"},
            Var(&T::LineEnd));
  auto* dirs = new QGroupBox(lineTool);
  dirs->setObjectName("gbLineDirection");
  GridOf(lineTool)->addWidget(dirs, GridOf(lineTool)->rowCount(), 0, 1, 3);
  AddRadios(dirs, {"rbStartToEnd", "rbEndToStart"}, {"Start to end", "End to start"}, Var(&T::LineDirection));
  QWidget* explicitLine = GridTab(pcViewLine, "tsExplicitLine", "Explicit line");
  GridOf(explicitLine)->addWidget(Label(explicitLine, "lStart", "Starting point"), 0, 0, 1, 3);
  AddXYZ(explicitLine, {"X", "Y", "Z"}, {"eStartX", "eStartY", "eStartZ"}, {"bBrowseStartX", "bBrowseStartY", "bBrowseStartZ"},
         3, Var(&T::Start));
  GridOf(explicitLine)->addWidget(Label(explicitLine, "lDir", "Direction"), 0, 3, 1, 3);
  AddFloat(explicitLine, "X", "eDirX", "bBrowseDirX", 3, [](TCustomCheckerTool& t) { return As<T>(t).Dir->X; }, 1, 3);
  AddFloat(explicitLine, "Y", "eDirY", "bBrowseDirY", 3, [](TCustomCheckerTool& t) { return As<T>(t).Dir->Y; }, 2, 3);
  AddFloat(explicitLine, "Z", "eDirZ", "bBrowseDirZ", 3, [](TCustomCheckerTool& t) { return As<T>(t).Dir->Z; }, 3, 3);
  QWidget* axis = GridTab(pcViewLine, "tsAxisParallel", "Axis parallel");
  auto* axes = new QGroupBox(axis);
  axes->setObjectName("gbParallelAxis");
  GridOf(axis)->addWidget(axes, 0, 0, 1, 3);
  AddRadios(axes, {"rbParallelX", "rbParallelY", "rbParallelZ"},
            {"X - Parallel to the X axis", "Y - Parallel to the Y axis", "Z - Parallel to the Z axis"},
            Var(&T::ParallelAxis));
  auto* looks = new QGroupBox(axis);
  looks->setObjectName("gbViewDirection");
  GridOf(axis)->addWidget(looks, 1, 0, 1, 3);
  AddRadios(looks, {"rbLookDown", "rbLookUp"}, {"Look \"down\", towards negative", "Look \"up\", towards positive"},
            Var(&T::ViewDirection));
  // The empty row after the last one takes up the spare height and keeps the fields at the top.
  // This has to follow all additions to the pages: setting the stretch enlarges the grid, so a
  // later rowCount() would land below the gap.
  for (QWidget* p : {lineTool, explicitLine, axis}) GridOf(p)->setRowStretch(GridOf(p)->rowCount(), 1);
  // The lookup needs the ROI group to exist already and depends on the name "eCenterX".
  for (QWidget* p : {lineTool, explicitLine}) KeepFieldsUnder(findChild<QLineEdit*>("eCenterX"), p);  // under the ROI's
  MarkPages(*this, pcViewLine);
  Bind(
      [this](TCustomCheckerTool& t) {
        // A value outside the three pages is clamped, so 7 opens page 2 and -1 page 0; the next
        // store then writes the clamped index to the tool.
        pcViewLine->setCurrentIndex(std::clamp(As<T>(t).ViewLineType->Constant, 0, 2));
        // Needed besides the signal handler, as currentChanged is not emitted when the index stays
        // the same.
        MarkActiveTab(pcViewLine);
      },
      [this](TCustomCheckerTool& t) { As<T>(t).ViewLineType->Constant = pcViewLine->currentIndex(); });

  QGroupBox* out = AddGroup("gbOutput", "Output image");
  AddImageCombo(out, "Destination", "cbDestination", [](TCustomCheckerTool& t) { return As<T>(t).Destination; });
  AddLabel(out, "Size (X,Y)", GridOf(out)->rowCount(), 0, nullptr);
  // The label has just added a row, so its own row is the last one: with 1 row before, it sits in
  // row 1, rowCount() is 2 and sizeRow is 1. Both size fields then share that line.
  const int sizeRow = GridOf(out)->rowCount() - 1;
  AddInt(out, "", "eOutSizeX", "bBrowseOutSizeX", [](TCustomCheckerTool& t) { return As<T>(t).OutSize->X; }, sizeRow, 0);
  AddInt(out, "", "eOutSizeY", "bBrowseOutSizeY", [](TCustomCheckerTool& t) { return As<T>(t).OutSize->Y; }, sizeRow, 2);
  QGroupBox* values = AddGroup("gbOutputValues", "Output (pixel) values");
  AddRadios(values, {"rbNear", "rbFar"},
            {"Near: Points close to view point has high value", "Far: Points far from view point has high value"},
            Var(&T::OutputValues));

  tsAdvanced = AddColumnPage("tsAdvanced", "Advanced");
  QGroupBox* filter = AddGroup("gbPixelFilter", "Pixel filter", tsAdvanced);
  // The caption tells how to read the sizes: an entry of 2 means 1 + 2*2 = 5.
  GridOf(filter)->addWidget(Label(filter, "l12", "1+2*"), 0, 0);
  AddInt(filter, "Size-X", "eFilterSizeX", "bBrowseFilterSizeX", [](TCustomCheckerTool& t) { return As<T>(t).FilterSize->X; },
         1);
  AddInt(filter, "Size-Y", "eFilterSizeY", "bBrowseFilterSizeY", [](TCustomCheckerTool& t) { return As<T>(t).FilterSize->Y; },
         2);
  const std::vector<QRadioButton*> accept =
      AddRadios(filter, {"rbMinCount", "rbMinPercent"}, {"Min count", "Min percent"}, Var(&T::AcceptType), 0, {1, 0});
  // Rows 3 and 4 are fixed and count on the caption in row 0 and the sizes in rows 1 and 2; a row
  // inserted above means renumbering them.
  AddInt(filter, "", "eMinAcceptCount", "bBrowseMinAcceptCount", Var(&T::MinAcceptCount), 3, 1);
  AddInt(filter, "", "eMinAcceptPercent", "bBrowseMinAcceptPercent", Var(&T::MinAcceptPercent), 4, 1);
  AddBool(filter, "cbDynamicFilter", "Dynamic (minimizes filtering)", Var(&T::DynamicFilter));
  AddBool(filter, "cbSeparateFilter", "Separate X and Y filtering", Var(&T::SeparateFilter));
  // Qt takes a single "&" in a title as a shortcut mark; the doubled one shows as one "&".
  QGroupBox* dec = AddGroup("gbDecimation", "Point cloud decimation (x && y)", tsAdvanced);
  AddInt(dec, "Factor", "eDecimation", "bBrowseDecimation", Var(&T::Decimation));
  QGroupBox* contrast = AddGroup("gbFilter", "Point cloud filter", tsAdvanced);
  AddBool(contrast, "cbActiveContrast", "Contrast", Var(&T::ActiveContrast), 0);
  AddFloat(contrast, "Min", "eContrastMin", "bBrowseContrastMin", 3, [](TCustomCheckerTool& t) { return As<T>(t).Contrast->X; },
           1);
  AddFloat(contrast, "Max", "eContrastMax", "bBrowseContrastMax", 3, [](TCustomCheckerTool& t) { return As<T>(t).Contrast->Y; },
           2);
  EnableOnToggles();
}

// Reads the state of the controls, not the tool, so it also fits edits not yet stored. With
// separate filtering off and dynamic on, the first caption becomes "Size (max)" and the Y field is
// disabled, since one size then serves both directions.
void TExtractMap3DConfig::UpdateEnabling() {
  const bool separate = IsChecked("cbSeparateFilter"), dynamic = IsChecked("cbDynamicFilter");
  EnableNamed({"eFilterSizeY"}, separate);
  const QString max = dynamic ? " (max)" : "";
  if (auto* l = findChild<QLabel*>("lFilterSizeX")) l->setText((separate ? "Size-X" : "Size") + max);
  if (auto* l = findChild<QLabel*>("lFilterSizeY")) l->setText("Size-Y" + max);
  EnableNamed({"eMinAcceptCount"}, IsChecked("rbMinCount"));
  EnableNamed({"eMinAcceptPercent"}, IsChecked("rbMinPercent"));
  EnableNamed({"eContrastMin", "eContrastMax"}, IsChecked("cbActiveContrast"));
}

// ---- mapping back to 3D ----

TMapTo3DConfig::TMapTo3DConfig(QWidget* parent) : TPointCloud3DConfig(parent, "TMapTo3DConfig", true) {
  using T = TMapTo3D;
  QGroupBox* map = AddGroup("gbMapTool", "ExtractMap3D tool");
  cbMapTool = AddToolChoice(
      map, "Tool", "cbMapTool",
      [](TCustomCheckerTool& t) {
        // The empty choice comes first, then only map tools placed before this one: for a tool at
        // index 4, indices 3 down to 0 are tested. A first tool gets just the empty choice.
        std::vector<std::string> names{kNoneEntry};
        TChecker& list = t.Checker();
        for (int i = list.IndexOf(&t) - 1; i >= 0; --i)  // nearest first
          if (TCustomCheckerTool* o = list.GetTool(i); o && o->IsMap3DTool()) names.push_back(o->GetName());
        return names;
      },
      [](TCustomCheckerTool& t) -> TCustomCheckerTool*& { return As<T>(t).MapTool; }, true);
  QGroupBox* value = AddGroup("gbValue", "Value to convert");
  pcType = new QTabWidget(value);
  pcType->setObjectName("pcType");
  GridOf(value)->addWidget(pcType, 0, 0, 1, 2);  // the group's whole width
  QWidget* point = GridTab(pcType, "tsPoint", "Point");
  AddPicker(point, "cbPointTool", "cbPointResult", RefOf(&T::PointRef), TPickKind::Point, false);
  QWidget* line = GridTab(pcType, "tsLine", "Line");
  AddPicker(line, "cbLineTool", "cbLineResult", RefOf(&T::LineRef), TPickKind::Line, false);
  QWidget* polygon = GridTab(pcType, "tsPolygon", "Polygon");
  {
    // Point arrays (array kind 2) of the earlier tools.
    auto* tool = new QComboBox(polygon);
    tool->setObjectName("cbPolygonTool");
    tool->setMinimumWidth(160);
    auto* item = new QComboBox(polygon);
    item->setObjectName("cbPolygonResult");
    item->setMinimumWidth(160);
    AddLabel(polygon, "Tool", 0, 0, nullptr);
    GridOf(polygon)->addWidget(tool, 0, 1, 1, 2);
    AddLabel(polygon, "Result", 1, 0, nullptr);
    GridOf(polygon)->addWidget(item, 1, 1, 1, 2);
    // The results offered depend on the chosen tool, so they are refilled on each choice.
    // activated fires on user action only, so setting the combo from code while loading does not
    // trigger it. The array kind 2 must be the same here and in the load and store below.
    connect(tool, &QComboBox::activated, this, [this, tool, item] { RefreshItems(TPickKind::Array, tool, item, 2); });
    // The combos are captured as plain pointers, which holds because they are children of a page
    // inside this frame. The reference is stored whichever page is open.
    Bind([this, tool, item](TCustomCheckerTool& t) { SetupPicker(TPickKind::Array, tool, item, As<T>(t).PolygonRef, 2, true); },
         [this, tool, item](TCustomCheckerTool& t) { As<T>(t).PolygonRef = GetPicked(TPickKind::Array, tool, item, 2); });
  }
  // The polygon combos fill rows 0 and 1, so row 2 is the empty one that takes the spare height.
  for (QWidget* p : {point, line, polygon}) GridOf(p)->setRowStretch(2, 1);
  MarkPages(*this, pcType);
  Bind(
      [this](TCustomCheckerTool& t) {
        // Page order is the stored type: 0 point, 1 line, 2 polygon. Reordering the pages would
        // change the meaning of existing values.
        pcType->setCurrentIndex(std::clamp(As<T>(t).Type->Constant, 0, 2));
        MarkActiveTab(pcType);
      },
      [this](TCustomCheckerTool& t) { As<T>(t).Type->Constant = pcType->currentIndex(); });
  AddReferenceGroup();
}

}  // namespace zyl
