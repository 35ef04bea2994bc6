/*
 * Builds the control tables of the polygon frames as lists of TPolygonBinding rows, one function
 * per group box or small set of boxes. A frame picks the functions it needs, passes the page they
 * go on, joins the results and hands them to TPolygonFrameBase, which makes the controls. Rows
 * refer to each other only by control name, so an EnabledBy text must match the Name of a switch
 * in the same frame. The rows keep bare char pointers, so every page, caption, key or item text
 * passed in must outlive them; string literals do.
 */
#include "tools/polygon/ui/PolygonFrameRows.h"

#include <string>

namespace zyl::polygonui {

// Appends the parts in argument order, so rows keep their sequence within and across parts.
// Nothing is merged or checked for duplicates: 7 edge detection rows joined with 1 status row give
// 8. Since the frame keeps its controls in a map by name, two parts that use the same names don't
// belong in one frame.
TRows Join(std::initializer_list<TRows> parts) {
  TRows out;
  for (const TRows& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Works on its own copy of the rows, so a table passed as a variable stays unchanged and the
// result must be used. A name that matches no row is ignored silently.
TRows LabelsWithGroup(TRows rows, std::initializer_list<const char*> edits) {
  for (TPolygonBinding& b : rows)
    for (const char* e : edits)
      if (std::string(b.Name) == e) b.LabelsWithGroup = true;
  return rows;
}

TRows ReferenceRows(const char* page) { return {{page, "Reference", "cbReference", "", 'R', ""}}; }

// Seven rows always, two more for each flag, so 7, 9 or 11. The caller chooses the edge choice
// items, while polarity and mode use the shared lists.
TRows EdgeDetectionRows(const char* page, bool percentThreshold, bool maxThreshold, const char* edgeSelectItems) {
  const char* g = "Edge detection";
  TRows r = {
      {page, g, "eSmoothBase", "Base", 'i', "Smooth base"},
      {page, g, "eSmoothCount", "Count", 'i', "Smooth counter"},
      {page, g, "eDifferentiation", "Differentiation", 'i', "Differentiation"},
      {page, g, "cbPolarity", "Polarity", 'x', "Polarity", nullptr, 0, kPolarityItems},
      {page, g, "cbEdgeMode", "EdgeMode", 'x', "Mode", nullptr, 0, kEdgeModeItems},
      {page, g, "cbEdgeSelect", "EdgeSelect", 'x', "Edge choice", nullptr, 0, edgeSelectItems},
      {page, g, "eThreshold", "Threshold", 'f', "Threshold"},
  };
  // The edit has an empty caption and so shares the row of the check box before it. Keep each such
  // pair adjacent and in this order; the same pattern returns in the tables below.
  if (percentThreshold) {
    r.push_back({page, g, "cbPThresholdActive", "PThresholdActive", 'c', "Percent threshold"});
    r.push_back({page, g, "ePThreshold", "PThreshold", 'f', "", "cbPThresholdActive"});
  }
  if (maxThreshold) {
    r.push_back({page, g, "cbMaxThresholdActive", "MaxThresholdActive", 'c', "Max threshold (peak only)"});
    r.push_back({page, g, "eMaxThreshold", "MaxThreshold", 'f', "", "cbMaxThresholdActive"});
  }
  return r;
}

// One check box switches between two ways of spacing the lines. Checked, it enables the count;
// unchecked, the "!" rows come alive: the step length and its two unit buttons. Both buttons write
// PixStep, 0 for reference coordinates and 1 for pixels. Start, stop, step and width don't depend
// on the switch.
TRows TraceLineRows(const char* page, const char* startCaption, const char* stopCaption) {
  const char* g = "Tracelines";
  return {
      {page, g, "cbUseTraceLineCount", "UseTraceLineCount", 'c', "Use trace line count"},
      {page, g, "eTraceLines", "TraceLines", 'i', "Count", "cbUseTraceLineCount"},
      {page, g, "eStepLength", "StepLength", 'f', "Step length", "!cbUseTraceLineCount"},
      {page, g, "rbRefCoord", "PixStep", 'r', "Ref. coord.", "!cbUseTraceLineCount", 0},
      {page, g, "rbPixels", "PixStep", 'r', "Pixels", "!cbUseTraceLineCount", 1},
      {page, g, "eTraceStart", "TraceStart", 'f', startCaption},
      {page, g, "eTraceStop", "TraceStop", 'f', stopCaption},
      {page, g, "eTraceStep", "TraceStep", 'f', "Trace step (pixels)"},
      {page, g, "eTraceWidth", "TraceWidth", 'i', "Line width (pixels)"},
  };
}

TRows PerPolygonRows(const char* page) {
  return {{page, "Individual polygons", "cbPPMinMatchActive", "PPMinMatchActive", 'c', "Min per polygon match %"},
          {page, "Individual polygons", "ePPMinMatch", "PPMinMatch", 'f', "", "cbPPMinMatchActive"}};
}

// The options decide which optional blocks follow the six basic rows. Only TypeItems has a
// fallback, the shared match type list; RepeatCaption and StopCaption are used as given.
TRows MatchRows(const char* page, const TMatchRowOptions& o) {
  const char* g = "Polygon match";
  TRows r = {
      {page, g, "cbEdgeMatchType", "EdgeMatchType", 'x', "Parameters to adjust", nullptr, 0,
       o.TypeItems ? o.TypeItems : kMatchTypeItems},
      {page, g, "eEdgeMatchCount", "EdgeMatchCount", 'i', o.RepeatCaption},
      {page, g, "eKeepPercent", "KeepPercent", 'f', "Keep best points (%)"},
      {page, g, "cbStopPercentActive", "StopPercentActive", 'c', o.StopCaption},
      {page, g, "eStopPercent", "StopPercent", 'f', "", "cbStopPercentActive"},
  };
  // The measure, RMS factor and hysteresis all hang on the check box alone. Choosing another
  // measure in the combo does not enable or disable the factor edit.
  if (o.StopIfWorse) {
    r.push_back({page, g, "cbStopIfWorseActive", "StopIfWorseActive", 'c', "Stop if result deteriorates"});
    r.push_back({page, g, "cbMatchSelect", "MatchSelect", 'x', "Measure", "cbStopIfWorseActive", 0,
                 "Match count|RMS|RMS factor (0=Count, 100=RMS)"});
    r.push_back({page, g, "eRMSFactor", "RMSFactor", 'f', "RMS factor", "cbStopIfWorseActive"});
    r.push_back({page, g, "eHysteresis", "Hysteresis", 'f', "Hysteresis (%)", "cbStopIfWorseActive"});
  }
  // Each limit has its own switch, so X, Y and angle can be restricted independently.
  if (o.StepLimits) {
    r.push_back({page, g, "cbMaxDDXActive", "MaxDDXActive", 'c', "Max step X (pixels)"});
    r.push_back({page, g, "eMaxDDX", "MaxDDX", 'f', "", "cbMaxDDXActive"});
    r.push_back({page, g, "cbMaxDDYActive", "MaxDDYActive", 'c', "Max step Y (pixels)"});
    r.push_back({page, g, "eMaxDDY", "MaxDDY", 'f', "", "cbMaxDDYActive"});
    r.push_back({page, g, "cbMaxDAngleActive", "MaxDAngleActive", 'c', "Max step angle"});
    r.push_back({page, g, "eMaxDAngle", "MaxDAngle", 'f', "", "cbMaxDAngleActive"});
  }
  // The distance has its own caption here and therefore its own label. The two buttons give its
  // unit through FinalFitPixels: 0 for result coordinates, 1 for pixels.
  if (o.FinalFit) {
    r.push_back({page, g, "cbFinalFitActive", "FinalFitActive", 'c', "Perform final fit with distance constraints"});
    r.push_back({page, g, "eFinalFitDistance", "FinalFitDistance", 'f', "Final fit max distance", "cbFinalFitActive"});
    r.push_back({page, g, "rbFinalFitRefCoord", "FinalFitPixels", 'r', "Result coord.", "cbFinalFitActive", 0});
    r.push_back({page, g, "rbFinalFitPixels", "FinalFitPixels", 'r', "Pixels", "cbFinalFitActive", 1});
  }
  return r;
}

// The keys of the origin vary per tool, but the edit names don't: eOriginX, eOriginY and eRotation
// are the default names the frame's paste button looks for, so renaming one here means setting the
// frame's names too.
TRows ChildReferenceRows(const char* page, bool select, const char* xKey, const char* yKey) {
  const char* g = "Child reference base";
  TRows r = {{page, g, "cbBaseActive", "BaseActive", 'c', "Active"}};
  // Without a choice of centre, the origin edits follow the "Active" box directly.
  const char* originBy = "cbBaseActive";
  if (select) {
    r.push_back({page, g, "rbPolygonCenter", "CenterSelect", 'r', "Polygon center", "cbBaseActive", 0});
    r.push_back({page, g, "rbExplicitCenter", "CenterSelect", 'r', "Explicit center", "cbBaseActive", 1});
    r.push_back({page, g, "cbPolygonList", "CenterPolygon", 'x', "Polygon", "rbPolygonCenter", 0, ""});
    // Now the origin edits follow the explicit centre button, which itself follows cbBaseActive.
    // Clearing "Active" still disables them, because a disabled switch disables what it enables.
    originBy = "rbExplicitCenter";
  }
  r.push_back({page, g, "eOriginX", xKey, 'f', "Origin X", originBy});
  r.push_back({page, g, "eOriginY", yKey, 'f', "Origin Y", originBy});
  // The rotation applies to both kinds of centre, so it follows the check box and not originBy.
  r.push_back({page, g, "eRotation", "Rotation", 'f', "Rotation", "cbBaseActive"});
  return r;
}

TRows StatusRows(const char* page) {
  return {{page, "Status", "cbFailIfNone", "FailIfNone", 'c', "Tool fails if nothing is found"}};
}

// Each limit is a check box and its edit. The angle, distance and offset keys start with "Str"
// while the control names don't, so a key can't be derived from its name.
TRows AcceptanceRows(const char* page) {
  const char* g = "Result acceptance (constraints)";
  return {
      {page, g, "cbMinPercentActive", "MinPercentActive", 'c', "Min match percentage"},
      {page, g, "eMinPercent", "MinPercent", 'f', "", "cbMinPercentActive"},
      {page, g, "cbMaxRMSActive", "MaxRMSActive", 'c', "Max RMS value"},
      {page, g, "eMaxRMS", "MaxRMS", 'f', "", "cbMaxRMSActive"},
      {page, g, "cbMaxAngleActive", "StrMaxAngleActive", 'c', "Max angle (abs)"},
      {page, g, "eMaxAngle", "StrMaxAngle", 'f', "", "cbMaxAngleActive"},
      {page, g, "cbMaxDistanceActive", "StrMaxDistanceActive", 'c', "Max distance"},
      {page, g, "eMaxDistance", "StrMaxDistance", 'f', "", "cbMaxDistanceActive"},
      {page, g, "cbMaxOffsetXActive", "StrMaxOffsetXActive", 'c', "Max offset X (abs)"},
      {page, g, "eMaxOffsetX", "StrMaxOffsetX", 'f', "", "cbMaxOffsetXActive"},
      {page, g, "cbMaxOffsetYActive", "StrMaxOffsetYActive", 'c', "Max offset Y (abs)"},
      {page, g, "eMaxOffsetY", "StrMaxOffsetY", 'f', "", "cbMaxOffsetYActive"},
      {page, g, "cbHideMatchOnError", "HideMatchOnError", 'c', "Hide polygon match items if not accepted"},
  };
}

// The three buttons store 0, 1 or 2 in SampleMode. Only 2, "Selection", enables the selection
// edit, which holds text and not a number.
TRows SampleRows(const char* page, const char* selectionCaption) {
  const char* g = "Trace line samples dialog";
  return {
      {page, g, "rbMiddle", "SampleMode", 'r', "Middle", nullptr, 0},
      {page, g, "rbEdges", "SampleMode", 'r', "Middle+edges", nullptr, 1},
      {page, g, "rbSelection", "SampleMode", 'r', "Selection", nullptr, 2},
      {page, g, "ePolygonNumber", "PolygonNumber", 'i', "Polygon number"},
      {page, g, "eSelection", "Selection", 't', selectionCaption, "rbSelection"},
  };
}

TRows DescriptionRows(const char* page) {
  const char* g = "Include in description";
  return {{page, g, "cbShowPercent", "ShowPercent", 'c', "Percent"},
          {page, g, "cbShowOffset", "ShowOffset", 'c', "Offset"},
          {page, g, "cbShowAngle", "ShowAngle", 'c', "Angle"},
          {page, g, "cbShowScale", "ShowScale", 'c', "Scale"}};
}

// With simplify false, the frame has no control at all for ContourSimplify and ContourTolerance.
TRows FittedStringRows(const char* page, bool simplify) {
  const char* g = "String results";
  TRows r = {{page, g, "cbFittedPointsString", "FittedPointsString", 'c', "Fitted points"},
             {page, g, "cbFittedModelString", "FittedModelString", 'c', "Fitted model"}};
  if (simplify) {
    r.push_back({page, g, "cbContourSimplify", "ContourSimplify", 'c', "Simplify"});
    r.push_back({page, g, "eContourTolerance", "ContourTolerance", 'f', "Tol. (pix)"});
  }
  return r;
}

// Only the name of the path edit varies; its key is Pathfile in every case.
// TPolygonFrameOptions::PathEdit names the path edit as well, so keep both the same.
TRows PolygonFileRows(const char* pathEdit) {
  return {{"Polygons", "Line definition file", pathEdit, "Pathfile", 't', "File"},
          {"Polygons", "Line definition file", "cbReadFileAtStartup", "ReadFileAtStartup", 'c',
           "Always read file at startup (overwrite VRK)"},
          {"Polygons", "Polygon properties", "cbClosedPolygons", "ClosedPolygons", 'c', "Closed polygons"}};
}

// The frame lays out a group called "Autofit" in a row without its being listed in RowGroups, so
// the group name matters to the layout.
TRows AutoFitRows(const char* page) {
  return {{page, "Autofit", "cbAutoFit", "AutoFit", 'c', "Autofit polygons"},
          {page, "Autofit", "eWStepLength", "WStepLength", 'f', "Step (pixels)", "cbAutoFit"},
          {page, "Autofit", "eWTraceStart", "WTraceStart", 'f', "Start (pix)", "cbAutoFit"},
          {page, "Autofit", "eWTraceStop", "WTraceStop", 'f', "End (pix)", "cbAutoFit"}};
}

// The chosen shape decides which sizes can be edited: a circle takes the radius, a rectangle dX,
// dY and the angle. The centre edits serve both. The page path puts the group on the inner "Add
// polygon" page of "Polygons".
TRows AddPolygonRows() {
  const char* p = "Polygons/Add polygon";
  const char* g = "Polygon kind to add";
  return {
      {p, g, "rbRectangle", "", 'r', "Rectangle", nullptr, 0},
      {p, g, "rbCircle", "", 'r', "Circle", nullptr, 1},
      {p, g, "eX", "DlgNumbers.eX", 'f', "Center-X"},
      {p, g, "eY", "DlgNumbers.eY", 'f', "Center-Y"},
      {p, g, "eR", "DlgNumbers.eR", 'f', "Radius", "rbCircle"},
      {p, g, "edX", "DlgNumbers.edX", 'f', "dX", "rbRectangle"},
      {p, g, "edY", "DlgNumbers.edY", 'f', "dY", "rbRectangle"},
      {p, g, "eA", "DlgNumbers.eA", 'f', "Angle", "rbRectangle"},
  };
}

TRows GlobalPositionRows(const char* page) {
  return {{page, "Global position", "eOffsetX", "OffsetX", 'f', "Offset in X"},
          {page, "Global position", "eOffsetY", "OffsetY", 'f', "Offset in Y"}};
}

// Everything here depends on cbEdgeMatch. The names overlap with those of MatchRows, so a frame
// uses one table or the other.
TRows PathAdjustRows(const char* page, bool stopByCheck) {
  const char* g = "Polygon match";
  const char* on = "cbEdgeMatch";
  return {
      {page, g, "cbEdgeMatch", "EdgeMatch", 'c', "Adjust polygon positions"},
      {page, g, "cbEdgeMatchType", "EdgeMatchType", 'x', "Parameters to adjust", on, 0, kMatchTypeItems},
      {page, g, "eEdgeMatchCount", "EdgeMatchCount", 'i', "Repeat count", on},
      {page, g, "eKeepPercent", "KeepPercent", 'f', "Keep best points (%)", on},
      {page, g, "cbStopPercentActive", "StopPercentActive", 'c', "Stop if fewer than (%)", on},
      {page, g, "eStopPercent", "StopPercent", 'f', "", stopByCheck ? "cbStopPercentActive" : on},
  };
}

TRows InterpolationRows(const char* page) {
  const char* g = "Missing edgepoint interpolation";
  // The 0 and nullptr only fill Tag and Items so that the last text lands in Suffix, the label
  // after the edit.
  return {{page, g, "cbInterpolateActive", "Interpolate", 'c', "Active"},
          {page, g, "eMaxInterpolate", "MaxInterpolate", 'i', "Max", "cbInterpolateActive", 0, nullptr,
           "points in sequence"}};
}

// The tags run against the display order: "Pixels" comes first but stores 1 in PixTol, "Reference
// coordinates" stores 0.
TRows MeasureUnitRows(const char* page) {
  const char* g = "Fault/gap measurements as";
  return {{page, g, "rbPixTol", "PixTol", 'r', "Pixels", nullptr, 1},
          {page, g, "rbRefTol", "PixTol", 'r', "Reference coordinates", nullptr, 0}};
}

// Enabling runs in two steps: "Report faults" enables the Min and Max boxes, and each box enables
// its edit. With faults off, eAreaMin is disabled even if cbAreaMinActive is still checked.
TRows FaultLimitRows(const char* page, bool depthMinCheck) {
  const char* on = "cbFaultsActive";
  TRows r = {
      {page, "Faults (polygon mismatch)", "cbFaultsActive", "Faults.Active", 'c', "Report faults"},
      {page, "Area", "cbAreaMinActive", "Area.Min.Active", 'c', "Min", on},
      {page, "Area", "eAreaMin", "Area.Min.Value", 'f', "", "cbAreaMinActive"},
      {page, "Area", "cbAreaMaxActive", "Area.Max.Active", 'c', "Max", on},
      {page, "Area", "eAreaMax", "Area.Max.Value", 'f', "", "cbAreaMaxActive"},
      {page, "Width", "cbWidthMinActive", "Width.Min.Active", 'c', "Min", on},
      {page, "Width", "eWidthMin", "Width.Min.Value", 'f', "", "cbWidthMinActive"},
      {page, "Width", "cbWidthMaxActive", "Width.Max.Active", 'c', "Max", on},
      {page, "Width", "eWidthMax", "Width.Max.Value", 'f', "", "cbWidthMaxActive"},
  };
  // Without the check box, the minimum depth gets its own "Min" label and follows cbFaultsActive
  // directly, and no control is bound to Depth.Min.Active.
  if (depthMinCheck) {
    r.push_back({page, "Depth", "cbDepthMinActive", "Depth.Min.Active", 'c', "Min", on});
    r.push_back({page, "Depth", "eDepthMin", "Depth.Min.Value", 'f', "", "cbDepthMinActive"});
  } else {
    r.push_back({page, "Depth", "eDepthMin", "Depth.Min.Value", 'f', "Min", on});
  }
  r.push_back({page, "Depth", "cbDepthMaxActive", "Depth.Max.Active", 'c', "Max", on});
  r.push_back({page, "Depth", "eDepthMax", "Depth.Max.Value", 'f', "", "cbDepthMaxActive"});
  return r;
}

// The minimum follows "Report gaps" directly, while the maximum and the distance each have a check
// box in between. The keys mix the prefixes "Gap." and "Gaps.", so copy them exactly.
TRows GapRows(const char* page) {
  const char* d = "Gap definition";
  return {
      {page, "Gaps (missing or distant edgepoints)", "cbGapsActive", "Gaps.Active", 'c', "Report gaps"},
      {page, d, "eGapMin", "Gap.Min", 'i', "Min", "cbGapsActive", 0, nullptr, "points in sequence"},
      {page, d, "cbGapMaxActive", "Gap.Max.Active", 'c', "Active", "cbGapsActive"},
      {page, d, "eGapMax", "Gap.Max", 'i', "Max", "cbGapMaxActive", 0, nullptr, "points in sequence"},
      {page, d, "cbGapDepthActive", "Gaps.Depth.Active", 'c', "Treat as missing if", "cbGapsActive"},
      {page, d, "eGapDepth", "Gaps.Depth.Value", 'f', "distance", "cbGapDepthActive", 0, nullptr, "Min"},
  };
}

}  // namespace zyl::polygonui
