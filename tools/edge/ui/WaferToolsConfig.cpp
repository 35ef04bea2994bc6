/*
 * Builds the configuration frames of the wafer tools and registers them under the frame class each
 * tool names. Every constructor lays out group boxes in the left and right columns and ties each
 * numeric edit to one tool field through a getter and a setter. These take the tool as an argument
 * when they run, so a frame is built without a tool at hand. Settings that are not plain numbers,
 * such as combo choices, check boxes, radio buttons and a file name, are carried by LoadOwn and
 * StoreOwn instead, and the two must stay mirror images. Registration runs from a constant at the
 * end.
 */
#include "tools/edge/ui/WaferToolsConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "tools/edge/FindWaferTool.h"
#include "tools/edge/WaferEdgeFaultsTool.h"
#include "tools/edge/WaferProfile.h"
#include "tools/edge/WaferSawMark3.h"
#include "tools/edge/WaferSawMarkTool.h"
#include "tools/edge/WaferSeparatorTool.h"
#include "tools/edge/WaferSurfaceFaultsTool.h"
#include "tools/edge/WaferThickness.h"
#include "tools/edge/ui/WaferProfileConfig.h"
#include "tools/edge/ui/WaferSawMark3Config.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

namespace zyl {

namespace {

// A member of a point setting (x or y) of the tool class T.
template <class T>
auto PointGet(XYf T::*m, bool y) {
  // The lambda keeps only the member pointer and the axis, never a tool, so one binding serves
  // whichever tool is passed in. The downcast is unchecked: the tool must really be a T, which
  // holds only while the frame is registered for that tool's class.
  return [m, y](TCustomCheckerTool& t) { return static_cast<double>(y ? (static_cast<T&>(t).*m).y : (static_cast<T&>(t).*m).x); };
}
// Counterpart of PointGet. Give both the same member and the same axis flag, or an edit would show
// one coordinate and overwrite the other.
template <class T>
auto PointSet(XYf T::*m, bool y) {
  // Both branches of the conditional are lvalues of the same type, so the assignment lands in the
  // chosen coordinate itself and not in a copy. Narrowing to float rounds: a typed 0.1 is kept as
  // the nearest float and may read back with a tiny difference.
  return [m, y](TCustomCheckerTool& t, double v) { (y ? (static_cast<T&>(t).*m).y : (static_cast<T&>(t).*m).x) = static_cast<float>(v); };
}
// An element of a float array member of the tool class T.
template <class T, size_t N>
auto ElemGet(float (T::*m)[N], size_t k) {
  // N is deduced from the array only so that any length matches; k is not checked against it. With
  // k = 2 on JumpWidth this reads the third element, and the caller has to keep k below the array
  // length.
  return [m, k](TCustomCheckerTool& t) { return static_cast<double>((static_cast<T&>(t).*m)[k]); };
}
// Writes the element that ElemGet reads; as with the point pair, both need the same member and
// index.
template <class T, size_t N>
auto ElemSet(float (T::*m)[N], size_t k) {
  return [m, k](TCustomCheckerTool& t, double v) { (static_cast<T&>(t).*m)[k] = static_cast<float>(v); };
}

}  // namespace

// ---- find wafer ------------------------------------------------------------------------------

TFindWaferToolConfig::TFindWaferToolConfig(QWidget* parent) : TEdgeFamilyConfig(parent, false) {
  // All settings of this frame are numbers, so the bindings made in this constructor carry them
  // all and no separate load or store step is needed for them.
  setObjectName("TFindWaferToolConfig");
  using T = TFindWaferTool;
  QGroupBox* centre = Group(setupLeft_, "gbWaferCenter", "Wafer center (pixel coordinates)");
  // Group has already appended the box to the column, so it is taken out of the layout first;
  // otherwise the layout would hold the same widget twice.
  setupLeft_->removeWidget(centre);
  setupLeft_->insertWidget(0, centre);  // above the reference
  // The on-screen names follow image rows and columns: x of the point is the row and y the column.
  // The false and true flags pick x and y, and swapping them would exchange the coordinates
  // without any error.
  Number(centre, "eCenterX", "Row", PointGet(&T::Wafer, false), PointSet(&T::Wafer, false));
  Number(centre, "eCenterY", "Column", PointGet(&T::Wafer, true), PointSet(&T::Wafer, true));
  QGroupBox* detection = Group(setupRight_, "gbWaferDetection", "Wafer detection");
  Number(detection, "eThreshold", "Threshold", Get(&T::WaferThreshold), Set(&T::WaferThreshold));
  QGroupBox* size = Group(setupRight_, "gbWaferSize", "Wafer size (mm)");
  Number(size, "eWaferSize", "", Get(&T::WaferSize), Set(&T::WaferSize));
  // The stretch takes up the spare height and keeps the groups at the top. It has to come after
  // the last group of the column, since a group appended later would end up below the gap.
  setupLeft_->addStretch();
  setupRight_->addStretch();
  QGroupBox* edge = Group(advLeft_, "gbEdgeSearch", "Search for wafer edge");
  Number(edge, "eEdgeROILen", "Relative search length along edge (%)", Get(&T::EdgeROILen), Set(&T::EdgeROILen), 3, 100);
  Number(edge, "eEdgeROIWid", "Search width (mm)", Get(&T::EdgeROIWid), Set(&T::EdgeROIWid));
  Number(edge, "eEdgeCombStep", "Step between trace lines (mm)", Get(&T::EdgeCombStep), Set(&T::EdgeCombStep));
  Integer(edge, "eEdgeTraceWid", "Trace line width", Get(&T::EdgeTraceWid), Set(&T::EdgeTraceWid));
  Integer(edge, "eEdgeSmoo", "Sample smoothing", Get(&T::EdgeSmoo), Set(&T::EdgeSmoo));
  Integer(edge, "eEdgeDiff", "Sample differensiation", Get(&T::EdgeDiff), Set(&T::EdgeDiff));
  Integer(edge, "eEdgeMode", "Thresholding mode", Get(&T::EdgeMode), Set(&T::EdgeMode));
  Number(edge, "eEdgeFitTol", "Fit tolerance (mm)", Get(&T::EdgeFitTol), Set(&T::EdgeFitTol));
  Number(edge, "eEdgeGoodFrac", "Share of good edge points (%)", Get(&T::EdgeGoodFrac), Set(&T::EdgeGoodFrac), 3, 100);
  Number(edge, "eEdgeThres", "Threshold", Get(&T::EdgeThres), Set(&T::EdgeThres));
  advLeft_->addStretch();
  advRight_->addStretch();
}

// ---- wafer edge faults -----------------------------------------------------------------------

TWaferEdgeFaultsToolConfig::TWaferEdgeFaultsToolConfig(QWidget* parent) : TEdgeFamilyConfig(parent, false) {
  setObjectName("TWaferEdgeFaultsToolConfig");
  using T = TWaferEdgeFaultsTool;
  QGroupBox* trace = Group(setupLeft_, "gbTraceLine", "Trace line");
  Number(trace, "eTraceStart", "Incide (mm)", Get(&T::TraceStart), Set(&T::TraceStart));
  Number(trace, "eTraceStop", "Outside (mm)", Get(&T::TraceStop), Set(&T::TraceStop));
  Number(trace, "eTraceStep", "Step length (mm)", Get(&T::TraceStep), Set(&T::TraceStep));
  Integer(trace, "eWidth", "Line width", Get(&T::TraceWidth), Set(&T::TraceWidth));
  QGroupBox* field = Group(setupLeft_, "gbSearchField", "Search field");
  Number(field, "eCombStep", "Resolution (mm)", Get(&T::CombStep), Set(&T::CombStep));
  Number(field, "eCornerDist", "Corner distance(mm)", Get(&T::CornerDist), Set(&T::CornerDist));
  // Four tolerance pairs share one layout. Names and titles count from 1 while the arrays count
  // from 0: k = 0 gives eWid1 and eLen1, bound to FaultWid[0] and FaultLen[0]. Both arrays
  // therefore need at least four elements.
  for (size_t k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k + 1);
    // The joined name is a temporary that dies at the end of this statement, so the pointer from
    // c_str() is good only during the call.
    QGroupBox* tol = Group(setupRight_, ("gbFaultTolerance" + n).c_str(), QString::fromStdString("Fault tolerance-" + n));
    QLineEdit* w = Number(tol, ("eWid" + n).c_str(), "Width (mm)", ElemGet(&T::FaultWid, k), ElemSet(&T::FaultWid, k), 4);
    w->setToolTip("Negative number indicates cut, positive indicates rests of glue");
    Number(tol, ("eLen" + n).c_str(), "Length (mm)", ElemGet(&T::FaultLen, k), ElemSet(&T::FaultLen, k));
  }
  setupLeft_->addStretch();
  setupRight_->addStretch();
  QGroupBox* filter = Group(advLeft_, "gbFilter", "Filter");
  Integer(filter, "eSmoothBase", "Smooth base", Get(&T::SmoothBase), Set(&T::SmoothBase));
  Integer(filter, "eSmoothCount", "Smooth counter", Get(&T::SmoothCount), Set(&T::SmoothCount));
  Integer(filter, "eDifferentiation", "Differensiation", Get(&T::Differentiation), Set(&T::Differentiation));
  QGroupBox* detection = Group(advLeft_, "gbEdgeDetection", "Edge detection");
  Number(detection, "eThreshold", "Threshold", Get(&T::Threshold), Set(&T::Threshold));
  Integer(detection, "eMaxEdges", "Max no. of edges", Get(&T::MaxEdges), Set(&T::MaxEdges));
  QGroupBox* params = Group(advRight_, "gbSearchParameters", "Search parameters");
  // The order of the entries is the stored value: Top is 0 and Threshold is 1. Reordering them
  // would change the meaning of settings already saved, and a new entry also needs a wider clamp
  // in LoadOwn.
  cbMode = Combo(params, "cbMode", "Search mode", {"Top", "Threshold"});
  Number(params, "eFitTolerance", "Fit-tolerance (mm)", Get(&T::FitTolerance), Set(&T::FitTolerance));
  // Label and last argument belong together: the percent row passes 100 and the PPM row 1e6.
  // Change one without the other and the number no longer matches its unit.
  Number(params, "eGoodFraction", "Good-fraction (%)", Get(&T::GoodFraction), Set(&T::GoodFraction), 3, 100);
  Number(params, "eRisk", "Risk (PPM)", Get(&T::Risk), Set(&T::Risk), 10, 1e6);
  QGroupBox* position = Group(advRight_, "gbWaferPosition", "Wafer position");
  Number(position, "eRotation", "Rotation (degrees)", Get(&T::Rotation), Set(&T::Rotation));
  advLeft_->addStretch();
  advRight_->addStretch();
}

// A Mode outside the list is pulled to the nearest entry, so 5 shows as Threshold and -1 as Top. A
// later store writes the clamped index, which replaces the odd value in the tool.
void TWaferEdgeFaultsToolConfig::LoadOwn(TCustomCheckerTool& tool) {
  cbMode->setCurrentIndex(std::clamp(static_cast<TWaferEdgeFaultsTool&>(tool).Mode, 0, 1));
}

// An index of -1 would mean no selection; LoadOwn rules that out by setting 0 or 1, so a load
// should come before the store.
void TWaferEdgeFaultsToolConfig::StoreOwn(TCustomCheckerTool& tool) {
  static_cast<TWaferEdgeFaultsTool&>(tool).Mode = cbMode->currentIndex();
}

// ---- wafer saw mark ------------------------------------------------------------------------

TWaferSawMarkToolConfig::TWaferSawMarkToolConfig(QWidget* parent) : TEdgeFamilyConfig(parent, false) {
  setObjectName("TWaferSawMarkToolConfig");
  using T = TWaferSawMarkTool;
  QGroupBox* bar = Group(setupLeft_, "gbWireBar", "Wire bar");
  Integer(bar, "eLineGroups", "Number of wire groups", Get(&T::LineGroups), Set(&T::LineGroups));
  Integer(bar, "eGroupLines", "Number of wires in each group", Get(&T::GroupLines), Set(&T::GroupLines));
  Number(bar, "eLineGroupStep", "Distance between groups (mm)", Get(&T::LineGroupStep), Set(&T::LineGroupStep));
  Number(bar, "eLineStep", "Wire distance within a group (mm)", Get(&T::LineStep), Set(&T::LineStep));
  QGroupBox* lamp = Group(setupLeft_, "gbHalogenLamp", "Halogen lamp");
  Number(lamp, "eHeight", "Height above wire bar (mm)", Get(&T::LampHeight), Set(&T::LampHeight));
  Number(lamp, "eDist", "Horisontal distance from wafer center (mm)", Get(&T::LampDist), Set(&T::LampDist));
  QGroupBox* wire = Group(setupRight_, "gbFirstWire", "First wire end points (pixel coordinats)");
  Number(wire, "eLineX1", "X1", Get(&T::FirstLineX1), Set(&T::FirstLineX1));
  Number(wire, "eLineY1", "Y1", Get(&T::FirstLineY1), Set(&T::FirstLineY1));
  Number(wire, "eLineX2", "X2", Get(&T::FirstLineX2), Set(&T::FirstLineX2));
  Number(wire, "eLineY2", "Y2", Get(&T::FirstLineY2), Set(&T::FirstLineY2));
  QGroupBox* centre = Group(setupRight_, "gbWaferCenter", "Wafer-center (pixelcoordinates)");
  Number(centre, "eCenterX", "Row", PointGet(&T::ConfCenter, false), PointSet(&T::ConfCenter, false));
  Number(centre, "eCenterY", "Column", PointGet(&T::ConfCenter, true), PointSet(&T::ConfCenter, true));
  QGroupBox* size = Group(setupRight_, "gbWaferSize", "Measured Wafer-size");
  // Both combos start empty because their entries depend on the tools present and on the tool
  // picked. LoadOwn fills them, and cbSizeToolChange refills the second one.
  cbSizeTool = Combo(size, "cbSizeTool", "Tool", {});
  cbSizeParam = Combo(size, "cbSizeParam", "Result", {});
  setupLeft_->addStretch();
  setupRight_->addStretch();

  QGroupBox* shadow = Group(advLeft_, "gbShadowLines", "Measure on shadow lines");
  Number(shadow, "eThreshold", "Threshold for shadow detection", Get(&T::Threshold), Set(&T::Threshold));
  Integer(shadow, "eMinValid", "Min.number of valid shadow lines per measure point", Get(&T::MinValidLines), Set(&T::MinValidLines));
  // The suffix in the edit's name is one more than the array index: eJumpWidth1 is JumpWidth[0],
  // and windows 2 and 3 further down are elements 1 and 2.
  Number(shadow, "eJumpWidth1", "Window 1 for measuring jumps (mm)", ElemGet(&T::JumpWidth, 0), ElemSet(&T::JumpWidth, 0));
  Number(shadow, "eIgnoreMargin", "Edge margin without profile measurement (mm)", Get(&T::IgnoreMargin), Set(&T::IgnoreMargin));
  Number(shadow, "eEdgeMargin", "Margin for measuring edge jumps (mm)", Get(&T::EdgeMargin), Set(&T::EdgeMargin));
  Number(shadow, "eShadeWidMin", "Smallest shadow width (pixels)", Get(&T::ShadeWidMin), Set(&T::ShadeWidMin));
  Number(shadow, "eShadeWidMax", "Largest shadow width (pixels)", Get(&T::ShadeWidMax), Set(&T::ShadeWidMax));
  Number(shadow, "eShadeAssym", "Largest asymmetry in shadow point (%)", Get(&T::ShadeAssym), Set(&T::ShadeAssym));
  Number(shadow, "eAngleMax", "Largest angle between shadow and wire (degrees)", Get(&T::AngleMax), Set(&T::AngleMax));
  Number(shadow, "eSegGoodness", "Good-fraction in localisation segments (%)", Get(&T::SegGoodness), Set(&T::SegGoodness));
  Number(shadow, "eJumpWidth2", "Window 2 for measuring jumps (mm)", ElemGet(&T::JumpWidth, 1), ElemSet(&T::JumpWidth, 1));
  Number(shadow, "eJumpWidth3", "Window 3 for measuring jumps (mm)", ElemGet(&T::JumpWidth, 2), ElemSet(&T::JumpWidth, 2));
  QGroupBox* curve = Group(advRight_, "gbProfileCurve", "Surface profile curve");
  Number(curve, "eCurveGain", "Scaling", Get(&T::SurfaceProfileOverlayGain), Set(&T::SurfaceProfileOverlayGain));
  Number(curve, "eCurvePos", "Position", Get(&T::SurfaceProfileOverlayPosition), Set(&T::SurfaceProfileOverlayPosition));
  QGroupBox* counter = Group(advRight_, "gbJumpCounter", "Jump counter");
  Number(counter, "eJumpCountThreshold", "Threshold for jump counter (micron)", Get(&T::JumpCountThreshold),
         Set(&T::JumpCountThreshold));
  QGroupBox* filters = Group(advRight_, "gbFilters", "Filters");
  Integer(filters, "eFilter", "Noise filter (count)", Get(&T::Filter), Set(&T::Filter));
  cbNotchFilter = CheckIn(filters, "cbNotchFilter", "Use notch filter");
  Number(filters, "eNotchFactor", "Notch factor (0 to 1)", Get(&T::NotchFactor), Set(&T::NotchFactor));
  // Radio buttons exclude each other among siblings of one parent. A widget of their own keeps
  // these three a closed set, even if other radio buttons are later added to the filter group.
  auto* directions = new QWidget(filters);
  auto* dl = new QHBoxLayout(directions);
  dl->setContentsMargins(0, 0, 0, 0);
  rbForwards = edgeui::Radio(directions, "rbForwards", "Forwards", 0);
  rbBackwards = edgeui::Radio(directions, "rbBackwards", "Backwards", 1);
  rbBoth = edgeui::Radio(directions, "rbBoth", "Both", 2);
  for (QRadioButton* r : {rbForwards, rbBackwards, rbBoth}) dl->addWidget(r);
  dl->addStretch();
  // The cast relies on Group giving its box a grid layout and is not checked. Using rowCount as
  // the row index puts the directions below the existing rows, across both the label and the edit
  // column.
  auto* fg = static_cast<QGridLayout*>(filters->layout());
  fg->addWidget(directions, fg->rowCount(), 0, 1, 2);
  advLeft_->addStretch();
  advRight_->addStretch();
  // The activated signal fires only when the user picks an entry, not when code changes the index.
  // Filling the combo in LoadOwn thus does not trigger the handler and lose the saved result.
  connect(cbSizeTool, &QComboBox::activated, this, [this] { cbSizeToolChange(); });
}

// Refills the result list after the user picks another tool. No result is passed for preselection,
// since the saved one belongs to the earlier choice. Without a tool the list is cleared, so that
// StoreOwn cannot pick up a result left from the previous tool.
void TWaferSawMarkToolConfig::cbSizeToolChange() {
  TCustomCheckerTool* t = Tool();
  TCustomCheckerTool* chosen = t ? GetComboTool(*t, cbSizeTool) : nullptr;
  if (chosen)
    SelectResultItem(*chosen, cbSizeParam, nullptr);
  else
    cbSizeParam->clear();
}

// Finds the tool that owns the saved result, offers it as the choice in the tool combo, then fills
// the results from whatever tool the combo really holds. The saved result is preselected only if
// that tool is the owner, because it would not belong to any other tool's list.
void TWaferSawMarkToolConfig::LoadOwn(TCustomCheckerTool& tool) {
  auto& t = static_cast<TWaferSawMarkTool&>(tool);
  TCustomCheckerTool* owner = t.SizeItem ? TChecker::ToolOfItem(t.SizeItem) : nullptr;
  FillToolCombo(t, cbSizeTool, owner);
  if (TCustomCheckerTool* chosen = GetComboTool(t, cbSizeTool))
    SelectResultItem(*chosen, cbSizeParam, chosen == owner ? t.SizeItem : nullptr);
  else
    cbSizeParam->clear();
  // Any non-zero value counts as on and is stored back as 1. In the same way a NotchType other
  // than 0 or 1 shows as Both and is stored as 2.
  cbNotchFilter->setChecked(t.NotchFilter != 0);
  (t.NotchType == 0 ? rbForwards : t.NotchType == 1 ? rbBackwards : rbBoth)->setChecked(true);
}

void TWaferSawMarkToolConfig::StoreOwn(TCustomCheckerTool& tool) {
  auto& t = static_cast<TWaferSawMarkTool&>(tool);
  TCustomCheckerTool* chosen = GetComboTool(t, cbSizeTool);
  // A missing tool and a missing result both end as null here and so share the fallback below.
  TVectorItem* item = chosen ? GetComboResultItem(*chosen, cbSizeParam) : nullptr;
  // without a choice the tool names its own first result, which it reports as no size
  t.SizeItem = item ? item : t.Results().GetItem(0);
  t.NotchFilter = cbNotchFilter->isChecked() ? 1 : 0;
  t.NotchType = rbForwards->isChecked() ? 0 : rbBackwards->isChecked() ? 1 : 2;
}

// ---- wafer surface faults --------------------------------------------------------------------

TWaferSurfaceFaultsToolConfig::TWaferSurfaceFaultsToolConfig(QWidget* parent) : TEdgeFamilyConfig(parent, false) {
  setObjectName("TWaferSurfaceFaultsToolConfig");
  using T = TWaferSurfaceFaultsTool;
  QGroupBox* tol1 = Group(setupRight_, "gbFaultTolerance1", "Fault-tolerance-1");
  Number(tol1, "eFaultWid1", "Width (mm)", Get(&T::FaultWid1), Set(&T::FaultWid1), 4);
  Number(tol1, "eFaultLen1", "Length (mm)", Get(&T::FaultLen1), Set(&T::FaultLen1));
  QGroupBox* tol2 = Group(setupRight_, "gbFaultTolerance2", "Fault-tolerance-2");
  Number(tol2, "eFaultWid2", "Width (mm)", Get(&T::FaultWid2), Set(&T::FaultWid2), 4);
  Number(tol2, "eFaultLen2", "Length (mm)", Get(&T::FaultLen2), Set(&T::FaultLen2));
  QGroupBox* area = Group(setupRight_, "gbFaultTolerance", "Fault-tolerance");
  Number(area, "eAreaMax", "Area (pixels)", Get(&T::AreaMax), Set(&T::AreaMax));
  setupLeft_->addStretch();
  setupRight_->addStretch();
  QGroupBox* fit = Group(advLeft_, "gbEdgeLine", "Edge line adjustment");
  Number(fit, "eFitTolerance", "Fit-tolerance (mm)", Get(&T::FitTolerance), Set(&T::FitTolerance));
  Number(fit, "eGoodFraction", "Good-fraction (%)", Get(&T::GoodFraction), Set(&T::GoodFraction), 3, 100);
  Number(fit, "eRisk", "Risk (PPM)", Get(&T::Risk), Set(&T::Risk), 10, 1e6);
  QGroupBox* field = Group(advLeft_, "gbSearchField", "Search field");
  Number(field, "eInside", "Inside (mm)", Get(&T::Inside), Set(&T::Inside));
  Number(field, "eCornerDist", "Corner distance (mm)", Get(&T::CornerDist), Set(&T::CornerDist));
  Number(field, "eOutside", "Outside (mm)", Get(&T::Outside), Set(&T::Outside));
  Number(field, "eThreshold", "Threshold", Get(&T::Threshold), Set(&T::Threshold));
  QGroupBox* position = Group(advRight_, "gbWaferPosition", "Wafer position");
  Number(position, "eRotation", "Rotation (degrees)", Get(&T::Rotation), Set(&T::Rotation));
  QGroupBox* cal = Group(advRight_, "gbRadiometricCalibration", "Radiometric calibration");
  // The file name is text, so it gets a plain edit placed by hand instead of a numeric binding.
  // Row 0 is free because nothing else is put in this group.
  eFilename = edgeui::Edit(cal, "eFilename");
  auto* cg = static_cast<QGridLayout*>(cal->layout());
  cg->addWidget(new QLabel("Filename", cal), 0, 0);
  cg->addWidget(eFilename, 0, 1);
  advLeft_->addStretch();
  advRight_->addStretch();
}

void TWaferSurfaceFaultsToolConfig::LoadOwn(TCustomCheckerTool& tool) {
  eFilename->setText(QString::fromStdString(static_cast<TWaferSurfaceFaultsTool&>(tool).RadiometricCalibration));
}

// The name must be in the tool before LoadCalibration runs, as the call takes no argument. It runs
// on every store, even when the name has not changed.
void TWaferSurfaceFaultsToolConfig::StoreOwn(TCustomCheckerTool& tool) {
  auto& t = static_cast<TWaferSurfaceFaultsTool&>(tool);
  t.RadiometricCalibration = eFilename->text().toStdString();
  t.LoadCalibration();
}

// ---- wafer separator -------------------------------------------------------------------------

TWaferSeparatorToolConfig::TWaferSeparatorToolConfig(QWidget* parent) : TEdgeFamilyConfig(parent, false, false) {
  // Only the setup columns are filled here. The constructor also passes a third argument that the
  // other frames in this file leave at its default, so changing that default does not affect this
  // frame.
  setObjectName("TWaferSeparatorToolConfig");
  using T = TWaferSeparatorTool;
  QGroupBox* position = Group(setupLeft_, "gbWaferPosition", "Wafer position");
  Number(position, "eRotation", "Rotation (degrees)", Get(&T::Rotation), Set(&T::Rotation));
  QGroupBox* detection = Group(setupRight_, "gbHoleDetection", "Hole detection");
  Number(detection, "eThreshold", "Threshold", Get(&T::Threshold), Set(&T::Threshold));
  QGroupBox* roi = Group(setupRight_, "gbHoleROI", "Hole ROI");
  Number(roi, "eHoleROIsize", "Size (mm)", Get(&T::HoleROIsize), Set(&T::HoleROIsize));
  setupLeft_->addStretch();
  setupRight_->addStretch();
}

// Pairs each frame type with the class name held by its tool; a wrong pairing would compile and
// then break the unchecked casts in the bindings. A new wafer tool needs a line here. The result
// is always true and exists only so that the call can initialise a constant.
bool RegisterWaferToolFrames() {
  RegisterConfigFrameOf<TFindWaferToolConfig>(TFindWaferTool::ConfigFrameClass);
  RegisterConfigFrameOf<TWaferEdgeFaultsToolConfig>(TWaferEdgeFaultsTool::ConfigFrameClass);
  RegisterConfigFrameOf<TWaferSawMarkToolConfig>(TWaferSawMarkTool::ConfigFrameClass);
  RegisterConfigFrameOf<TWaferSurfaceFaultsToolConfig>(TWaferSurfaceFaultsTool::ConfigFrameClass);
  RegisterConfigFrameOf<TWaferSeparatorToolConfig>(TWaferSeparatorTool::ConfigFrameClass);
  RegisterConfigFrameOf<TWaferProfileConfig>(TWaferProfile::ConfigFrameClass);
  RegisterConfigFrameOf<TWaferThicknessConfig>(TWaferThickness::ConfigFrameClass);
  RegisterConfigFrameOf<TWaferSawMark3Config>(TWaferSawMark3::ConfigFrameClass);
  return true;
}

namespace {
// Initialising this constant makes the registration run during static initialisation, normally
// before main, so no start-up code has to call it. The value itself is not read.
const bool registered = RegisterWaferToolFrames();
}  // namespace

}  // namespace zyl
