// Region and centre objects by value, tool actions, the clipboard, and the calibration owner.
#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "checker/RoiCommands.h"
#include "checker/ToolClipboard.h"
#include "checker/ToolMapping.h"
#include "checker/ToolViews.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/AsciiCase.h"
#include "foundation/MainThread.h"
#include "foundation/TextForms.h"
#include "foundation/ZylCmd.h"
#include "views/OverlayImage.h"

namespace zyl {

namespace {
// Shared by region writing, copying and pasting, so a region keeps the same number form on each
// way.
constexpr int kRoiPrecision = 5;
}

bool TCustomCheckerTool::SetRoiPoints(const XYfArr& points) {
  // A brace list: the region protocol reads every point of it.
  return SetObjectText("ROI", XYfArrToStr(points, lkBrace, kRoiPrecision));
}

bool TCustomCheckerTool::SetRoiPoint(const XYf& point) { return SetRoiPoints(XYfArr{point}); }

bool TCustomCheckerTool::GetCenter(float& x, float& y, float& angle) {
  std::string text;
  // Zeroed before the query, so an object that gives no text leaves 0, 0, 0 behind a false answer.
  x = y = angle = 0;
  return GetObjectText("CENTER", text) && ParseCenterText(text, x, y, angle);
}

bool TCustomCheckerTool::SetCenter(const XYf& point, float angle) {
  return SetObjectText("CENTER", FormatCenterText(point.x, point.y, angle));
}

// ---- clipboard ----------------------------------------------------------------------------

namespace {
// The clipboard of the view that shows the tool's image, when it keeps one (main thread only).
TOverlayImage* ClipboardView(TCustomCheckerTool& tool) {
  // Off the main thread no view is touched; CopyText and PasteText then fall back to the shared
  // ClipboardText.
  if (!IsMainThread()) return nullptr;
  TOverlayImage* view = GetOverlayImage(tool);
  return view && view->HasClipboardHandler() ? view : nullptr;
}
}  // namespace

void TCustomCheckerTool::CopyText(const std::string& text) {
  if (TOverlayImage* view = ClipboardView(*this))
    view->SetClipboardText(text);
  else
    ClipboardText().SetText(text);
}

std::string TCustomCheckerTool::PasteText() {
  if (TOverlayImage* view = ClipboardView(*this)) return view->GetClipboardText();
  return ClipboardText().GetText();
}

bool TCustomCheckerTool::PasteRoiPoints(int& kind, XYfArr& points) {
  points.clear();
  int k = -1;
  XYfArr pix = StrToXYfArrWithKind(PasteText(), 0, k);
  // On text that is no region, points is already empty and kind keeps the caller's value.
  if (k < 0 || pix.empty()) return false;
  kind = k;
  // The view's clipboard polygon is in its checked reference system.
  if (TOverlayImage* view = GetOverlayImage(*this))
    for (XYf& p : pix) p = view->RefToPix(p);
  // In a tool box with a selected tool the points are turned into that tool's local system, not
  // the box's.
  TCustomCheckerTool* target = this;
  if (auto* box = dynamic_cast<TCustomToolBox*>(this))
    if (TCustomCheckerTool* sel = box->SelectedTool()) target = sel;
  points = PixToLocalXYfArr(*target, target->ArrState, pix);
  return !points.empty();
}

bool TCustomCheckerTool::PasteRoi(XYfArr& points) {
  int kind = lkParen;
  return PasteRoiPoints(kind, points);
}

void TCustomCheckerTool::CopyRoiPoints(const XYfArr& points, int kind) {
  // Copying an empty region empties the clipboard; ExecuteAction clears it the same way.
  if (points.empty()) {
    CopyText("");
    return;
  }
  // Points go from local to pixel coordinates and then into the view's reference system; without a
  // view the text holds pixels.
  XYfArr pix = LocalToPixXYfArr(*this, ArrState, points);
  if (TOverlayImage* view = GetOverlayImage(*this))
    for (XYf& p : pix) p = view->PixToRef(p);
  CopyText(XYfArrToStr(pix, kind, kRoiPrecision));
}

// ---- actions ------------------------------------------------------------------------------

bool TCustomCheckerTool::ExecuteAction(const TToolAction& action) {
  TZylCmd cmd(action.Command);
  // Flags are bits: 2 empties the clipboard after success and 1 announces the change, so 3 does
  // both.
  bool clear = (action.Flags & 2) != 0;
  for (int i = cmd.GetCount() - 1; i >= 0; --i) {
    if (!SameText(cmd.GetParam(i), "SOURCE=CLIPBOARD")) continue;
    int kind = lkParen;
    XYfArr points;
    bool pasted = PasteRoiPoints(kind, points);
    // Clipboard text that is not a region is passed on as it stands and then stays on the
    // clipboard, since clear follows pasted and overrides the flag. Clearing waits until after the
    // loop, so several such parameters read the same text.
    std::string text = pasted ? XYfArrToStr(points, kind, kRoiPrecision) : PasteText();
    cmd.SetParam(i, "VALUE=" + text);
    clear = pasted;
  }
  std::string answer;
  // A failed command changes neither the clipboard nor the listeners' view: both steps come after
  // this return.
  if (!ExecuteCmd(cmd, answer)) return false;
  if (action.Flags & 1) {
    // While the configuration frame is open the change goes to its callback instead of the
    // checker.
    if (ConfigFrameOpen) {
      if (OnConfigFrameChanged) OnConfigFrameChanged();
    } else {
      Checker().NotifyToolChanged(*this);
    }
  }
  if (clear) CopyText("");
  return true;
}

// ---- calibration --------------------------------------------------------------------------

TCustomCheckerTool* TCustomCheckerTool::GetCalibrationTool() {
  // The owner is found by comparing calibration pointers in this tool's list. If none matches, the
  // enclosing box is asked for the owner of its own calibration, which climbs outward box by box;
  // null means no calibration or no owner found.
  void* calib = GetCalibration();
  if (!calib) return nullptr;
  TChecker& list = Checker();
  for (int i = 0; i < list.Count(); ++i)
    if (list.GetTool(i)->OwnCalibration() == calib) return list.GetTool(i);
  if (TCustomToolBox* box = GetToolBox()) return box->GetCalibrationTool();
  return nullptr;
}

}  // namespace zyl
