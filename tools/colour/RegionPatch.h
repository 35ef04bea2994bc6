// The measuring patch of the matchers: the region of one tool cut out of its image (a box of
// rounded extents around the rounded centre, or the rotated region sampled bilinearly), the
// box a clipboard or command text names, and a box of the tool's image view as a taught patch.
#pragma once

#include <functional>
#include <string>

#include "checker/VisualCheckerTool.h"
#include "tools/colour/PatchModel.h"

namespace zyl {

// A pixel box (rows x0 .. x1, columns y0 .. y1, ends exclusive).
struct TPixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Inside(int rows, int cols) const { return x0 >= 0 && y0 >= 0 && x1 <= rows && y1 <= cols && x1 > x0 && y1 > y0; }
};

// The mean pixel length of a unit step along the region's two extents at its centre; 0 for a
// region without size.
double RegionScale(TCustomCheckerTool& tool, XYf center, XYf size);
// The patch of an "RGB" or "uint8" matrix (a new matrix of that type in the tool's state's
// current scope) and the items "Center" and "ROI" drawn: without `rotate` the box around the
// rounded pixel centre (none when it leaves the image); with it the region's grid of points
// mapped to pixels, clamped into the image and sampled bilinearly (always a patch, of one pixel
// at least; a size beyond the patch limit raises an error).
void* CutRegionPatch(TVisualCheckerTool& tool, const void* image, XYf center, XYf size, bool rotate);
// The box of the first point list of a text (tool coordinates): one point is the centre of a box
// of the region's size, more points their bounding box.  False when the text names none.
bool ParseReferenceBox(TCustomCheckerTool& tool, const std::string& text, XYf regionSize, TPixelBox& box);
// The box of the tool's image view as pixels of a patch (grey: the view's bitmap turned to 8
// bits first); false without a bitmap or when the box is not inside it.
bool CutViewBox(TCustomCheckerTool& tool, const TPixelBox& box, TPatchPixels& into, bool grey);
// The box as the overlay item "PickRect".
void DrawPickBox(TVisualCheckerTool& tool, const TPixelBox& box);

// The region commands of a matcher: a ROI set command while the frame is open pastes there
// (`onPaste`), else SET of the box, the centre or a point, and GET of the centre and the box.
bool MatcherRegionCommand(TVisualCheckerTool& tool, TZylCmd& cmd, std::string& answer, XYf& center, XYf& size,
                          const std::function<void()>& onPaste);
// SET REFERENCE of a matcher with the family key ("COLOR", "TEXTURE"): names checked (a bad one
// teaches nothing and falls to the framework's refusal), "CODE" for a new class, the box of "VALUE" taught by `teach(class, code,
// name, box)`.  True when a reference was taught.
bool MatcherTeachCommand(TVisualCheckerTool& tool, TZylCmd& cmd, const std::string& family, XYf regionSize,
                         const std::function<bool(const std::string&, int32_t, const std::string&, const TPixelBox&)>& teach);

}  // namespace zyl
