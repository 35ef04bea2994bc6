/*
 * Fits the polygons of the tool's list to image edges and turns the fitted matrix into result
 * values, overlay items and a child reference system. Execute hands Match to RunExecute, which
 * catches exceptions, reports array errors and sets ReferenceValid from the returned bool. Match
 * collects the inputs, runs the engine, measures how far a base point moved, tests the limits and
 * then draws and publishes. DefineItems has to run before the other methods, because it creates
 * the settings they look up by key name.
 */
#include "tools/polygon/PolygonMatchTool.h"

#include <cmath>

#include "checker/ToolMapping.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/polygon/PolygonMatchShared.h"

namespace zyl {

namespace {

constexpr double kRadToDeg = 57.295779513082320877;

// The table is joined once, on the first call, and then shared by the tools of this class. A
// setting read through F, I, B or S must have its key here, as Param finds nothing for a name that
// AddKeys did not enter.
const std::vector<TPolygonKeyDef>& KeyTable() {
  static const polygonkeys::TKeys keys = polygonkeys::Join({
      {
          {'b', "FailIfNone", 0},
      },
      polygonkeys::TraceKeys(true),
      polygonkeys::EdgeAndBaseKeys(true),
      {
          {'q', "OriginX", 0, "OriginXVI", "", "OriginY", "OriginYVI", 0},
          {'f', "Rotation", 0, "RotationVI"},
      },
      polygonkeys::PolygonFileKeys(),
      polygonkeys::PassKeys(true),
      {
          {'b', "MaxDDXActive", 0},
          {'b', "MaxDDYActive", 0},
          {'b', "MaxDAngleActive", 0},
          {'f', "MaxDDX", 3},
          {'f', "MaxDDY", 3},
          {'f', "MaxDAngle", 3},
      },
      polygonkeys::AcceptanceKeys(),
      {
          {'b', "ContourSimplify", 0},
          {'f', "ContourTolerance", 0.5, "VI"},
      },
      polygonkeys::AutoFitKeys(),
      polygonkeys::ShapeKeys()
  });
  return keys;
}

}  // namespace

void TPolygonMatch::DefineItems() {
  TPolygonToolBase::DefineItems();
  Version = 1;
  AddKeys(KeyTable());
  polygons_.Clear();
  AdjustedPolygon.clear();
  AddFloatResult("Iterations", "Iterations", 0, "");
  AddFloatResult("FitPercent", "Fit percent", 1, "");
  AddFloatResult("RMS", "RMS", 3, "");
  AddFloatResult("OK", "OK", 0, "");
  AddFloatResult("OffsetX", "Offset X", 1, "");
  AddFloatResult("OffsetY", "Offset Y", 1, "");
  AddFloatResult("Distance", "Distance", 1, "");
  AddFloatResult("Angle", "Angle", 1, "");
  AddFloatResult("ScaleX", "Scale X", 2, "");
  AddFloatResult("ScaleY", "Scale Y", 2, "");
  AddFloatResult("Skew", "Skew", 2, "");
  AddPointResult("Origin", "Origin", 2, "");
  AddXYArrArrResult("FittedPoints", "Fitted points", 2, "");
  AddXYArrArrResult("FittedModel", "Fitted model", 2, "");
  TOverlayItemControlList& items = OverlayItems();
  // The names tie these items to other code: HideMatchItems picks items by parts of their names,
  // and SnapToModel looks for "MatchedPolygon." plus a number.
  items.AddItem("OriginalPolygon", true, 0xFF0000);
  items.AddItem("TraceLinesOrig", false, 0x008080);
  items.AddItem("EdgePointsOrig", false, 0x800080);
  items.AddItem("FittedPointsOrig", false, 0x808000);
  items.AddItem("MissingPointsOrig", false, 0x000080);
  items.AddItem("OutlierPointsOrig", false, 0x000080);
  items.AddItem("MatchedPolygon", true, 0x00FF00);
  items.AddItem("TraceLines", false, 0x00FFFF);
  items.AddItem("EdgePoints", false, 0xFF00FF);
  items.AddItem("FittedPoints", false, 0xFFFF00);
  items.AddItem("MissingPoints", false, 0x0000FF);
  items.AddItem("OutlierPoints", false, 0x0000FF);
  items.AddItem("NonAcceptedPolygon", true, 0x0000FF);
  items.AddItem("Description", true, 0xFF0000);
  items.AddItem("Description (invalid)", true, 0xFF00FF);
  items.AddItem("CenterAxes", false, 0x000080);
  items.AddItem("Center", false, 0x00FF00);
  DefineAxesOverlayItems(false, false, false);
  AddAction("Snap to model", "SNAPTOMODEL", 1, "Ctrl+P");
  AddPolygonActions(true);
}

void TPolygonMatch::ReadConfig(IXInifile& store, const std::string& section) {
  TPolygonToolBase::ReadConfig(store, section);
  Version = store.ReadInteger(section, "Version", 0);
  // Has to come before ReadDynParams, because it rewrites the old keys in the store that
  // ReadDynParams then reads.
  ReadOlderMatchKeys(store, section);
  // configurations older than the polygon centre used the explicit base point
  SetParam("CenterSelect", store.ReadInteger(section, "CenterSelect", 1));
  ReadDynParams(store, section);
  // Comes last because it asks the settings ReadFileAtStartup and Pathfile, which ReadDynParams
  // has to load first.
  ReadPolygons(store, section, false);
}

void TPolygonMatch::WriteConfig(IXInifile& store, const std::string& section) {
  TPolygonToolBase::WriteConfig(store, section);
  store.WriteInteger(section, "Version", Version);
  store.WriteString(section, "PolygonList", polygons_.SaveToText());
  WriteDynParams(store, section);
}

bool TPolygonMatch::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  bool result = false;
  // The return value says whether the command was taken, result whether it succeeded. A command
  // that was taken but failed is therefore not offered to the base class.
  if (PolygonCommand(cmd, answer, result, {true, true})) return result;
  return TPolygonToolBase::ExecuteCmd(cmd, answer);
}

bool TPolygonMatch::Execute(void* image) {
  return RunExecute(image, [this](void* img) { return Match(img); });
}

bool TPolygonMatch::Match(void* image) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  const TLengthRatios q = MeasureLengthRatios(*this, state, image);
  if (SampleChart) {
    SampleChart->ClearSeries();
    SampleChart->SetCaption(SampleCaption(I("PolygonNumber")));
  }
  TMatchInputs inputs = BuildMatchInputs(*this, state);
  TPolygonMatchParams params;
  FillMatchParams(*this, inputs, image, true, params);
  void* tree = MatchPolygonEdges(state, params);
  if (!tree) return false;
  // Frees the tree on every way out from here, including the early return after ShowMatchSamples
  // and exceptions. The drawing, the samples and the fitted lists all still read it.
  struct TTreeFree {
    kravik::ArrState s;
    void* t;
    ~TTreeFree() { kravik::_delArrTree(s, t); }
  } freeTree{state, tree};

  const bool fitOK = MatchResultInt(tree, "fitOK") != 0;
  TMatchMeasures m;
  m.Percent = MatchResultFloat(tree, "percent");
  // Converted to result units before the limit test, so MaxRMS is compared with the same number
  // that is published.
  m.Rms = static_cast<float>(MatchResultFloat(tree, "RMS") * q.Result);
  const int iterations = MatchResultInt(tree, "nIterations");
  const M33f M = MatchResultM33(tree, "M33");
  float angle = 0, scaleX = 1, scaleY = 1, skew = 0;
  DecomposeMatchMatrix(M, nullptr, nullptr, &scaleX, &scaleY, &angle, &skew);
  m.AngleDeg = static_cast<float>(angle * kRadToDeg);
  const XYf O = MatchBasePoint(*this, "OriginX", "OriginY");
  // The movement is measured at the base point, not taken from the matrix's translation. With O =
  // (100, 50), a pure shift by (3, 4) and result units equal to local ones, Offset is (3, 4) and
  // Distance 5; a rotation about O itself gives offset 0.
  const XYf O2 = TransformXYf(O, M);
  const XYf origin = LocalToResultPoint(*this, state, O2);
  m.Offset = SubXYf(origin, LocalToResultPoint(*this, state, O));
  m.Distance = LengthXYf(m.Offset);
  const bool accepted = MatchAccepted(*this, fitOK, m);

  DrawMatchTree(*this, tree, inputs, accepted);
  // On an array error the run ends before any result value is set; the error stays in the state
  // for RunExecute to report.
  if (!ShowMatchSamples(*this, state, image, tree, inputs)) return false;

  SetFloatValue("Iterations", iterations, accepted);
  SetFloatValue("FitPercent", m.Percent, accepted);
  SetFloatValue("RMS", m.Rms, accepted);
  SetFloatValue("OffsetX", m.Offset.x, accepted);
  SetFloatValue("OffsetY", m.Offset.y, accepted);
  SetFloatValue("Distance", m.Distance, accepted);
  SetFloatValue("Angle", m.AngleDeg, accepted);
  SetFloatValue("ScaleX", scaleX, accepted);
  SetFloatValue("ScaleY", scaleY, accepted);
  SetFloatValue("Skew", skew, accepted);
  SetPointValue("Origin", origin, accepted);

  Description = MatchDescription(*this, m.Percent, m.Offset, m.AngleDeg, scaleX, scaleY);
  // The description is placed at the mean start point of the trace lines, or at (0, 0) without
  // lines. Starts at (0, 0), (10, 0), (10, 10) and (0, 10) give (5, 5).
  XYf anchor{0, 0};
  if (const void* lines = MatchResult(tree, "traceLines"); lines && kravik::vecLen(lines) > 0) {
    double sx = 0, sy = 0;
    const int n = kravik::vecLen(lines);
    for (int k = 0; k < n; ++k) sx += kravik::vecData<Lin2f>(lines)[k].p.x, sy += kravik::vecData<Lin2f>(lines)[k].p.y;
    anchor = {static_cast<float>(sx / n), static_cast<float>(sy / n)};
  }
  if (accepted) {
    SetFloatValue("OK", 1);
    SetFittedLists(*this, state, tree, inputs, M, q.Local);
    AddOverlayText(anchor, "Description", Description);
    AddOverlayPolygon({LocalToPixPoint(*this, state, O2)}, "Center", 5, 1, 21, 5, false);
    const M33f R = GetReferenceSystem();
    // Rotation is kept in degrees, so 90 becomes 1.5708 radians here. Without BaseActive neither
    // the base point nor Rotation enters the child system, only the match itself.
    const M33f base = B("BaseActive") ? MulM33f3(RotationM33f(F("Rotation") / kRadToDeg), TranslationM33f(O.x, O.y), M)
                                      : M;
    ChildSystem = MulM33f(R, InvertMatrix33(base));
  } else {
    SetFloatValue("OK", 0);
    DrawNonAccepted(*this, state, inputs);
    AddOverlayText(anchor, "Description (invalid)", Description);
    // Must follow DrawMatchTree, since it hides items that already exist. The red polygons from
    // DrawNonAccepted and the description stay visible, as their names hold none of the parts it
    // looks for.
    if (B("HideMatchOnError")) HideMatchItems(*this);
  }
  DrawAllAxes();
  // A rejected match fails the tool only with FailIfNone on; otherwise the run counts as
  // successful and "OK" is 0.
  return accepted || !B("FailIfNone");
}

}  // namespace zyl
