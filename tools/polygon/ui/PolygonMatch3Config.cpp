/*
 * Builds the configuration frame of a matching tool whose search can scale X and Y separately and
 * whose position grid runs from a start to an end point. The joined row table goes to the base
 * class with the pages and options, and two overrides adapt the frame: one renames the X scale
 * controls, the other supplies the search centre of the tool. MakeGridClick turns the grid edits
 * into points, with the counts derived from distances, and passes them to WritePositions.
 */
#include "tools/polygon/ui/PolygonMatch3Config.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <stdexcept>

#include "checker/ui/EditValues.h"
#include "foundation/ui/Prompt.h"
#include "tools/polygon/PolygonMatch3.h"
#include "tools/polygon/ui/PolygonFrameRows.h"

namespace zyl {

using namespace polygonui;

namespace {

// Compared with the product of both counts, so one long row is allowed: 10000 by 1 passes, 101 by
// 100 does not.
constexpr int kMaxGridPoints = 10000;

// The switches form a chain: cbEnableSearch opens cbSplitScale, that opens cbEnableScaleY, and
// that opens the three Y edits. A control renamed here must also be renamed where EnableOwn and
// MakeGridClick look it up by name.
TRows Match3Bindings() {
  const char* s = "Advanced/Search";
  const TRows search = {
      {s, "Search", "cbEnableSearch", "EnableSearch", 'c', "Enable search"},
      {s, "Scale", "cbSplitScale", "SplitScale", 'c', "Separate scale factors, X and Y", "cbEnableSearch"},
      {s, "Scale", "cbEnableScaleX", "EnableScaleX", 'c', "Enable", "cbEnableSearch"},
      {s, "Scale", "eMinScaleX", "MinScaleX", 'f', "Minimum scale", "cbEnableScaleX"},
      {s, "Scale", "eMaxScaleX", "MaxScaleX", 'f', "Maximum scale", "cbEnableScaleX"},
      {s, "Scale", "eStepScaleX", "StepScaleX", 'f', "Scale step", "cbEnableScaleX"},
      {s, "Scale", "cbEnableScaleY", "EnableScaleY", 'c', "Enable Y", "cbSplitScale"},
      {s, "Scale", "eMinScaleY", "MinScaleY", 'f', "Minimum scale Y", "cbEnableScaleY"},
      {s, "Scale", "eMaxScaleY", "MaxScaleY", 'f', "Maximum scale Y", "cbEnableScaleY"},
      {s, "Scale", "eStepScaleY", "StepScaleY", 'f', "Scale step Y", "cbEnableScaleY"},
      {s, "Rotation", "cbEnableRotation", "EnableRotation", 'c', "Enable", "cbEnableSearch"},
      {s, "Rotation", "eMinRotation", "MinRotation", 'f', "Minimum angle", "cbEnableRotation"},
      {s, "Rotation", "eStepRotation", "StepRotation", 'f', "Angle step", "cbEnableRotation"},
      {s, "Rotation", "eMaxRotation", "MaxRotation", 'f', "Maximum angle", "cbEnableRotation"},
      {s, "Positions", "cbEnablePosition", "EnablePosition", 'c', "Enable", "cbEnableSearch"},
      {s, "Positions", "mPositions", "Positions", 'm', "", "cbEnablePosition"},
      {s, "Regular grid", "egX0", "DlgNumbers.gX0", 'f', "Start position X", "cbEnablePosition"},
      {s, "Regular grid", "egY0", "DlgNumbers.gY0", 'f', "Start position Y", "cbEnablePosition"},
      {s, "Regular grid", "egX1", "DlgNumbers.gX1", 'f', "End position X", "cbEnablePosition"},
      {s, "Regular grid", "egY1", "DlgNumbers.gY1", 'f', "End position Y", "cbEnablePosition"},
      {s, "Regular grid", "egDX", "DlgNumbers.gDX", 'f', "Distance X", "cbEnablePosition"},
      {s, "Regular grid", "egDY", "DlgNumbers.gDY", 'f', "Distance Y", "cbEnablePosition"},
      {s, "Search result strings", "cbMakeSearchResultStrings", "MakeSearchResultStrings", 'c',
       "Make result strings with all search results (Python dictionaries)", "cbEnableSearch"},
      {s, "Rotation/scale center", "cbAutoCenter", "AutoCenter", 'c', "Auto (center of gravity)", "cbEnableSearch"},
      {s, "Rotation/scale center", "eCenterX", "Center.X", 'F', "X", "!cbAutoCenter"},
      {s, "Rotation/scale center", "eCenterY", "Center.Y", 'F', "Y", "!cbAutoCenter"},
  };
  const char* m = "Advanced/Match";
  const char* a = "Advanced 2";
  return Join({ReferenceRows("Setup"), EdgeDetectionRows("Setup", true, true, kEdgeSelectItems),
               TraceLineRows("Setup", "Start point", "End point"), PerPolygonRows("Setup"), StatusRows("Setup"),
               MatchRows(m, {}), ChildReferenceRows(m, true, "Origin.X", "Origin.Y"), search, AcceptanceRows(a),
               SampleRows(a, "Line indices"), DescriptionRows(a), FittedStringRows(a, true),
               PolygonFileRows("ePathfile"), AutoFitRows("Polygons/Polygons"), AddPolygonRows()});
}

}  // namespace

TPolygonMatch3Config::TPolygonMatch3Config(QWidget* parent)
    : TPolygonFrameBase(parent, "TPolygonMatch3Config",
                        {"Setup", "Advanced", "Advanced 2", "Polygons", "Visualisation"}, Match3Bindings(), [] {
                          TPolygonFrameOptions o;
                          o.AutoFit = true;
                          o.AddPolygonPage = true;
                          o.PolygonSubPages = true;
                          o.FillPage = "Advanced/Match";
                          o.CustomMatch = true;
                          return o;
                        }()) {
  BuildSearchButtons("Advanced/Search", "Center.X", "Center.Y");
  connect(bMakeGrid, &QPushButton::clicked, this, [this] { MakeGridClick(); });
}

void TPolygonMatch3Config::EnableOwn() {
  // the X controls are named for their axis only while the axes are apart
  const bool split = CheckOf("cbSplitScale")->isChecked();
  // An empty suffix restores the plain captions, so the texts are right whichever way the box was
  // switched.
  const char* x = split ? " X" : "";
  CheckOf("cbEnableScaleX")->setText(QString("Enable") + x);
  LabelOf("eMinScaleX")->setText(QString("Minimum scale") + x);
  LabelOf("eMaxScaleX")->setText(QString("Maximum scale") + x);
  LabelOf("eStepScaleX")->setText(QString("Scale step") + x);
}

XYf TPolygonMatch3Config::CurrentCenter(const TPolygonToolBase& t) const {
  // A tool of another type makes the cast give null, and the base class then answers.
  const auto* pm = dynamic_cast<const TPolygonMatch3*>(&t);
  return pm ? pm->SearchCenter : TPolygonFrameBase::CurrentCenter(t);
}

void TPolygonMatch3Config::MakeGridClick() {
  try {
    // Reads one edit by its control name; an exception from the conversion passes to the catch
    // below before any position is written.
    auto number = [this](const char* n) { return static_cast<float>(TextToFloat(EditOf(n)->text())); };
    const float x0 = number("egX0"), y0 = number("egY0"), x1 = number("egX1"), y1 = number("egY1");
    const float dx = number("egDX"), dy = number("egDY");
    // a zero distance makes one position on its axis; an end before the start none
    double nx = dx != 0 ? std::nearbyint((x1 - x0) / dx) + 1 : 1;
    // Rounding to the nearest step means the last point may miss the end or pass it. From 0 with
    // distance 3, an end of 10 gives 4 points up to 9, while an end of 11 gives 5 points up to 12.
    // A negative distance works towards a smaller end: 10 to 0 by -5 gives 3 points.
    double ny = dy != 0 ? std::nearbyint((y1 - y0) / dy) + 1 : 1;
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(nx > 0)) nx = 0;
    if (!(ny > 0)) ny = 0;
    // Both counts go to 0 together. Otherwise an infinite count times 0 would be NaN, which passes
    // the size test below, and the infinite count would then be cast to int.
    if (nx == 0 || ny == 0) nx = ny = 0;
    // The counts are still doubles here, so a huge quotient is refused before it is cast to int
    // for the loops.
    if (nx * ny > kMaxGridPoints)
      throw std::runtime_error("A grid holds at most " + std::to_string(kMaxGridPoints) + " points");
    XYfArr points;
    for (int i = 0; i < static_cast<int>(nx); ++i)
      for (int j = 0; j < static_cast<int>(ny); ++j) points.push_back({x0 + i * dx, y0 + j * dy});
    WritePositions(points);
  } catch (const std::exception& e) {
    ShowError(ToQ(e.what()), this);
  }
}

}  // namespace zyl
