/*
 * Builds the configuration frame of a matching tool from one table of key-bound rows and adds a
 * maker for regular position grids. The table joins the shared row groups with the rows of the
 * initial search, and the base class gets it together with the page names and options when the
 * frame is constructed. After that the grid button is wired to MakeGridClick, which reads the grid
 * edits, computes the points and hands them to WritePositions.
 */
#include "tools/polygon/ui/PolygonMatch2Config.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <stdexcept>

#include "checker/ui/EditValues.h"
#include "foundation/ui/Prompt.h"
#include "tools/polygon/PolygonMatch2.h"
#include "tools/polygon/ui/PolygonFrameRows.h"

namespace zyl {

using namespace polygonui;

namespace {

// The largest grid the maker writes.
constexpr int kMaxGridPoints = 10000;

// Each search row gives page, group, control name, parameter key, kind, caption and, last, the
// check box that enables it. A leading "!" turns the condition round: the centre edits are open
// while cbAutoCenter is off.
TRows Match2Bindings() {
  TMatchRowOptions match;
  match.RepeatCaption = "Repeat count";
  match.StopCaption = "Stop if fewer than (%)";
  match.StopIfWorse = false;
  const char* s = "Advanced/Initial search";
  const TRows search = {
      {s, "Scale", "cbEnableScale", "EnableScale", 'c', "Enable"},
      {s, "Scale", "eMinScale", "MinScale", 'f', "Minimum scale", "cbEnableScale"},
      {s, "Scale", "eStepScale", "StepScale", 'f', "Scale step", "cbEnableScale"},
      {s, "Scale", "eMaxScale", "MaxScale", 'f', "Maximum scale", "cbEnableScale"},
      {s, "Rotation", "cbEnableRotation", "EnableRotation", 'c', "Enable"},
      {s, "Rotation", "eMinRotation", "MinRotation", 'f', "Minimum angle", "cbEnableRotation"},
      {s, "Rotation", "eStepRotation", "StepRotation", 'f', "Angle step", "cbEnableRotation"},
      {s, "Rotation", "eMaxRotation", "MaxRotation", 'f', "Maximum angle", "cbEnableRotation"},
      {s, "Positions", "cbEnablePositions", "EnablePositions", 'c', "Enable"},
      {s, "Positions", "mPositions", "Positions", 'm', "", "cbEnablePositions"},
      {s, "Regular grid", "egX0", "DlgNumbers.gX0", 'f', "Start position X", "cbEnablePositions"},
      {s, "Regular grid", "egY0", "DlgNumbers.gY0", 'f', "Start position Y", "cbEnablePositions"},
      {s, "Regular grid", "egDX", "DlgNumbers.gDX", 'f', "Distance X", "cbEnablePositions"},
      {s, "Regular grid", "egDY", "DlgNumbers.gDY", 'f', "Distance Y", "cbEnablePositions"},
      {s, "Regular grid", "egCX", "DlgNumbers.gCX", 'i', "Count X", "cbEnablePositions"},
      {s, "Regular grid", "egCY", "DlgNumbers.gCY", 'i', "Count Y", "cbEnablePositions"},
      {s, "Result string", "cbMakePreResultStrings", "MakePreResultStrings", 'c',
       "Make result strings with all search results (Python dictionaries)"},
      {s, "Rotation/scale center", "cbAutoCenter", "AutoCenter", 'c', "Automatic (center of gravity)"},
      {s, "Rotation/scale center", "eCenterX", "CenterX", 'f', "X", "!cbAutoCenter"},
      {s, "Rotation/scale center", "eCenterY", "CenterY", 'f', "Y", "!cbAutoCenter"},
  };
  const char* m = "Advanced/Match";
  return Join({ReferenceRows("Setup"), EdgeDetectionRows("Setup", true, false, kEdgeSelectItems),
               TraceLineRows("Setup", "Start point", "End point"),
               ChildReferenceRows("Setup", false, "OriginX", "OriginY"), StatusRows("Setup"), MatchRows(m, match),
               AcceptanceRows(m), SampleRows(m, "Line indices"), DescriptionRows(m), FittedStringRows(m, false), search,
               PolygonFileRows("ePathfile"), AutoFitRows("Polygons/Polygons"), AddPolygonRows()});
}

}  // namespace

TPolygonMatch2Config::TPolygonMatch2Config(QWidget* parent)
    : TPolygonFrameBase(parent, "TPolygonMatch2Config", {"Setup", "Advanced", "Polygons", "Visualisation"},
                        Match2Bindings(), [] {
                          TPolygonFrameOptions o;
                          o.SnapToModel = true;
                          o.AutoFit = true;
                          o.AddPolygonPage = true;
                          o.PolygonSubPages = true;
                          o.FillPage = "Advanced/Match";
                          return o;
                        }()) {
  BuildSearchButtons("Advanced/Initial search", "CenterX", "CenterY");
  // With the frame as context object, Qt drops the connection when the frame is destroyed, so the
  // captured this is not used afterwards.
  connect(bMakeGrid, &QPushButton::clicked, this, [this] { MakeGridClick(); });
}

void TPolygonMatch2Config::MakeGridClick() {
  // All edits are read and the size is checked before WritePositions is called, so an exception on
  // the way leaves the positions as they were. The catch also keeps exceptions from leaving a slot
  // that Qt calls.
  try {
    const float x0 = static_cast<float>(TextToFloat(EditOf("egX0")->text()));
    const float y0 = static_cast<float>(TextToFloat(EditOf("egY0")->text()));
    const float dx = static_cast<float>(TextToFloat(EditOf("egDX")->text()));
    const float dy = static_cast<float>(TextToFloat(EditOf("egDY")->text()));
    // a count below 1 gives no positions; a grid beyond any use is refused
    const int cx = std::max(TextToInt(EditOf("egCX")->text()), 0), cy = std::max(TextToInt(EditOf("egCY")->text()), 0);
    // The product is formed in 64 bits because two large counts overflow an int: 100000 times
    // 100000 would already do so.
    if (static_cast<long long>(cx) * cy > kMaxGridPoints)
      throw std::runtime_error("A grid holds at most " + std::to_string(kMaxGridPoints) + " points");
    XYfArr points;
    // Y runs fastest. With start (10, 20), distances 5 and 2 and counts 2 and 2 the points are
    // (10, 20), (10, 22), (15, 20), (15, 22). If either count is 0, the list handed on is empty.
    for (int i = 0; i < cx; ++i)
      for (int j = 0; j < cy; ++j) points.push_back({x0 + i * dx, y0 + j * dy});
    WritePositions(points);
  } catch (const std::exception& e) {
    ShowError(ToQ(e.what()), this);
  }
}

}  // namespace zyl
