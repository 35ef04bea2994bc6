// What the 2D and 3D template finders do alike around their searches: the execution frame
// (template file, array chain, errors, "FailIfNone"), the order of index sorts, and what a
// published match draws and shows of its polygon fit.
#pragma once

#include <functional>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"

namespace zyl {

class ITF3SampleChart;
class TCustomCheckerTool;
class TKeyedSettings;
class TVisualCheckerTool;
struct TTF3Record;

// The search (which hands on its system itself) in an array chain of its own: its exceptions
// and the array errors it leaves are the tool's errors and a failure; with "FailIfNone" off
// the run succeeds whatever the search found.
bool RunTF3Search(TCustomCheckerTool& tool, const TKeyedSettings& keys, const std::function<bool()>& search);

// A finder's execution: the template file read again when "UseTemplateFile" names another
// one than the one loaded, then the search as RunTF3Search runs it.
template <class Finder>
bool ExecuteTF3Finder(Finder& finder, const std::function<bool()>& search) {
  if (finder.B("UseTemplateFile") && finder.S("TemplateFile") != finder.LoadedTemplateFile) {
    if (finder.LoadTemplateFile()) finder.LoadedTemplateFile = finder.S("TemplateFile");
  }
  return RunTF3Search(finder, finder, search);
}

// The indices of the keys in ascending order, equal keys in their order.
std::vector<int> TF3IndexSort(const std::vector<float>& keys);

// A match's polygon fit over the tool's picture: the polygons before and after, the trace
// lines and the matched edge points, each as far as the record has them (resampled pixels
// that `toLocal` takes to the tool's system).
void DrawTF3FitOverlays(TVisualCheckerTool& tool, ArrState state, const TTF3Record& r, const M33f& toLocal);

// The best match's trace-line profiles and threshold in the chart.
void ShowTF3Samples(ITF3SampleChart& chart, const TTF3Record& r);

// The "Error" mark of a run without any match: the picture's middle for the whole picture,
// else the ROI centre (the tool's system).
void DrawTF3NoMatch(TVisualCheckerTool& tool, ArrState state, const void* image, bool wholePicture, XYf roiCenter);

}  // namespace zyl
