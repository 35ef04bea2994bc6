// Teaching a template from a rectangle over the last resampled picture, as the template
// finders' "SET;OBJECT=TEMPLATE;…;VALUE=rect" commands and frames do it: the rectangle of a
// command's points, its pixel box in the picture, the part cut out with a full mask and a
// middle clip, and the taught rectangle drawn.
#pragma once

#include <string>

#include "foundation/ArrBinding.h"

namespace zyl {

class TCustomCheckerTool;
class TVisualCheckerTool;

// The bounding box of at least four points as centre and size; false otherwise.
bool TeachRectangle(const std::string& points, float& cx, float& cy, float& ex, float& ey);

// The pixel box (ends exclusive) of the rectangle from (cx − ex/2, cy − ey/2) to
// (cx + ex/2 + 1, cy + ey/2 + 1) in a picture whose first and last pixels lie at `origin`
// and `end` of the tool's system, and the box's corners in that system; false when the box
// is empty or leaves the picture (or the picture has no extent).
bool TeachBox(const void* picture, XYf origin, XYf end, float cx, float cy, float ex, float ey, Box2i& box,
              XYf* q0 = nullptr, XYf* q1 = nullptr);

// The part of the picture the rectangle of a command's points covers, copied, and its
// corners in the tool's system; none for points that give no rectangle, without a picture or
// for a box outside it (each reported as the tool's error), or when the copy fails.
void* CutTaughtPart(TCustomCheckerTool& tool, ArrState state, const std::string& points, const void* picture, XYf origin,
                    XYf end, XYf& q0, XYf& q1);
// A rows x cols uint8 mask with every pixel in use (255); none for an empty size.
void* NewFullMask(ArrState state, int rows, int cols);
// The clip of a newly taught rows x cols template: its middle 60 %.
Box2i TaughtClip(int rows, int cols);

// The taught box (corners in the tool's system) drawn closed as "TemplateRect" over the tool's
// picture, replacing the one before.
void DrawTaughtRectangle(TVisualCheckerTool& tool, ArrState state, XYf q0, XYf q1);

}  // namespace zyl
