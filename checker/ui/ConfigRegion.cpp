// Region copy and paste of the configuration frame, and the preview of a paste.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTabWidget>

#include <cmath>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/EditValues.h"
#include "foundation/ArrBinding.h"
#include "foundation/NamedValues.h"
#include "foundation/RegionShapes.h"
#include "foundation/TextForms.h"
#include "foundation/ui/HandlerErrors.h"
#include "foundation/ZylCmd.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

// Carries regions between the frame's edits and a clipboard as ROI command text, and outlines on
// the tool's image what a paste would bring. A copy reads its edits, lets a ReplyRoi function form
// the answer to a GET command and hands it to CopyText. A paste wraps the clipboard's text in a
// SET command and tries the GetSetRoi parsers in turn; edits are written only after one accepts,
// so false means they are untouched. SetRoiSheet picks the page the preview belongs to and hooks
// the tab widgets around it, so that page changes run ShowPasteRoiPreview.
constexpr double kDeg = 3.14159265358979323846 / 180.0;
// The one name under which the preview is added and deleted; both sides must use it, or old
// outlines would pile up on the overlay.
const char* const kPreviewName = "PasteROI";

std::string GetRoiCommand() { return "GET;OBJECT=ROI"; }
// The value is appended as it stands, so an empty clipboard gives a command with an empty VALUE
// and the parsers decide what to make of it.
std::string SetRoiCommand(const std::string& value) { return "SET;OBJECT=ROI;VALUE=" + value; }

float EditValue(const QLineEdit* e) { return GetEditSingle(e); }

// Turns the half sizes by the angle and adds the centre. The corners run round the outline, so
// joining them in order never crosses the box. Centre (10, 20), size (4, 2) and 90 degrees: the
// first offset (-2, -1) becomes (1, -2), which gives the corner (11, 18).
std::vector<XYf> RectCorners(XYf c, XYf size, float angleDeg) {
  const double a = angleDeg * kDeg, ca = std::cos(a), sa = std::sin(a);
  const double hx = size.x / 2.0, hy = size.y / 2.0;
  const double dx[4] = {-hx, hx, hx, -hx}, dy[4] = {-hy, -hy, hy, hy};
  std::vector<XYf> out;
  for (int i = 0; i < 4; ++i)
    out.push_back({static_cast<float>(c.x + dx[i] * ca - dy[i] * sa),
                   static_cast<float>(c.y + dx[i] * sa + dy[i] * ca)});
  return out;
}

}  // namespace

// Through the tool: the clipboard of the view that shows its image, else the system's.
void TCustomCheckerToolConfig::CopyText(const std::string& text) {
  // Must choose the same source as PasteText, by the same test of tool_, or a copied region would
  // not be found again by a paste.
  if (tool_)
    tool_->CopyText(text);
  else if (auto* cb = QGuiApplication::clipboard())
    cb->setText(ToQ(text));
}

std::string TCustomCheckerToolConfig::PasteText() const {
  if (tool_) return tool_->PasteText();
  auto* cb = QGuiApplication::clipboard();
  // Without a clipboard the text is empty, the same as with an empty one, so callers need no
  // separate case.
  return cb ? ToStd(cb->text()) : std::string();
}

// The copies are the work of their buttons' handlers: an edit without a number shows its
// conversion error and nothing is copied.
void TCustomCheckerToolConfig::CopyPointROI(QLineEdit* x, QLineEdit* y) {
  RunShowingError(this, [&] {
    // Edits are read before the answer is formed, so a conversion error leaves the lambda with the
    // clipboard as it was. The other copies keep this order too.
    const float vx = EditValue(x), vy = EditValue(y);
    std::string answer;
    if (ReplyRoiPoint(TZylCmd(GetRoiCommand()), vx, vy, answer)) CopyText(answer);
  });
}

void TCustomCheckerToolConfig::CopyLineROI(QLineEdit* x, QLineEdit* y, QLineEdit* length,
                                           QLineEdit* angle) {
  RunShowingError(this, [&] {
    const float vx = EditValue(x), vy = EditValue(y), len = EditValue(length);
    // The angle edit is optional: a null one stands for 0 degrees here, and PasteLineROI skips it
    // likewise.
    const float ang = angle ? EditValue(angle) : 0.0f;
    std::string answer;
    if (ReplyRoiLine(TZylCmd(GetRoiCommand()), vx, vy, len, ang, answer)) CopyText(answer);
  });
}

void TCustomCheckerToolConfig::CopyCenterLineROI(QLineEdit* x, QLineEdit* y, QLineEdit* length,
                                                 QLineEdit* angle) {
  RunShowingError(this, [&] {
    // Unlike CopyLineROI this needs the angle edit, and it answers with the centred form of the
    // line, which PasteCenterLineROI reads back.
    const float vx = EditValue(x), vy = EditValue(y), len = EditValue(length), ang = EditValue(angle);
    std::string answer;
    if (ReplyRoiCenteredLine(TZylCmd(GetRoiCommand()), vx, vy, len, ang, answer)) CopyText(answer);
  });
}

void TCustomCheckerToolConfig::CopyRadialLineROI(QLineEdit* x, QLineEdit* y, QLineEdit* inner,
                                                 QLineEdit* outer, QLineEdit* angle) {
  RunShowingError(this, [&] {
    const float vx = EditValue(x), vy = EditValue(y), ri = EditValue(inner), ro = EditValue(outer);
    const float ang = EditValue(angle);
    std::string answer;
    // A ring travels as a line whose length is its middle radius: inner 40 and outer 60 give 40 +
    // 20 / 2 = 50. The ring's width is not in the text, so PasteRadialLineROI has to be given it.
    if (ReplyRoiLine(TZylCmd(GetRoiCommand()), vx, vy, ri + (ro - ri) / 2, ang, answer))
      CopyText(answer);
  });
}

void TCustomCheckerToolConfig::CopyOriginROI(QLineEdit* x, QLineEdit* y, QLineEdit* rotation) {
  RunShowingError(this, [&] {
    const float vx = EditValue(x), vy = EditValue(y), rot = EditValue(rotation);
    // An origin has no length of its own, so the copied line gets one; 70 is used as it stands
    // when there is no tool to convert with.
    float len = 70;
    if (tool_) {
      const XYf pix = LocalToPixPoint(*tool_, ArrState(), XYf{vx, vy});
      const Lin2f pl{pix, {static_cast<float>(70 * std::cos(rot * kDeg)),
                           static_cast<float>(70 * std::sin(rot * kDeg))}};
      const Lin2f ll = PixToLocalLine(*tool_, ArrState(), pl);
      len = std::hypot(ll.d.x, ll.d.y);
    }
    std::string answer;
    if (ReplyRoiLine(TZylCmd(GetRoiCommand()), vx, vy, len, rot, answer)) CopyText(answer);
  });
}

// A box edit may name a result ("tool.item"), whose current value is taken.
float TCustomCheckerToolConfig::BoxEditValue(QLineEdit* e) const {
  // The whole text is looked up as a result first and read as a number only when no result is
  // found, so a box can be copied while its edits hold names.
  if (tool_)
    if (TVectorItem* item = tool_->Checker().FindResultItem(ToStd(e->text())))
      return static_cast<float>(item->Value());
  return EditValue(e);
}

void TCustomCheckerToolConfig::CopyBoxROI(QLineEdit* cx, QLineEdit* cy, QLineEdit* sx,
                                          QLineEdit* sy) {
  RunShowingError(this, [&] {
    auto value = [this](QLineEdit* e) { return BoxEditValue(e); };
    const float a = value(cx), b = value(cy), c = value(sx), d = value(sy);
    std::string answer;
    if (ReplyRoiBox(TZylCmd(GetRoiCommand()), a, b, c, d, answer)) CopyText(answer);
  });
}

void TCustomCheckerToolConfig::CopyRotatedBoxROI(QLineEdit* cx, QLineEdit* cy, QLineEdit* sx,
                                                 QLineEdit* sy, QLineEdit* angle,
                                                 float angleOffset) {
  RunShowingError(this, [&] {
    auto value = [this](QLineEdit* e) { return BoxEditValue(e); };
    const float a = value(cx), b = value(cy), c = value(sx), d = value(sy), e = value(angle);
    std::string answer;
    // The text carries the angle without the frame's offset, and PasteRotatedBoxROI adds it again.
    // With an offset of 90 an edit of 120 is copied as 30 and pasted as 90 + 30 = 120.
    if (ReplyRoiRotatedBox(TZylCmd(GetRoiCommand()), a, b, c, d, e - angleOffset, answer))
      CopyText(answer);
  });
}

namespace {
void ClearClipboard() {
  if (auto* cb = QGuiApplication::clipboard()) cb->clear();
}
}  // namespace

bool TCustomCheckerToolConfig::PastePointROI(QLineEdit* x, QLineEdit* y, bool clear) {
  TZylCmd cmd(SetRoiCommand(PasteText()));
  float px = 0, py = 0;
  if (!GetSetRoiPoint(cmd, px, py)) return false;
  SetEditSingle(x, px);
  SetEditSingle(y, py);
  if (clear) ClearClipboard();
  return true;
}

bool TCustomCheckerToolConfig::PasteLineROI(QLineEdit* x, QLineEdit* y, QLineEdit* length,
                                            QLineEdit* angle, bool clear) {
  TZylCmd cmd(SetRoiCommand(PasteText()));
  float px = 0, py = 0, len = 0, ang = 0;
  // A text taken as a point moves only the position; the length and angle edits keep their values.
  // The other line pastes treat a point the same way.
  if (GetSetRoiPoint(cmd, px, py)) {
    SetEditSingle(x, px);
    SetEditSingle(y, py);
  } else if (GetSetRoiLine(cmd, px, py, len, ang)) {
    SetEditSingle(x, px);
    SetEditSingle(y, py);
    SetEditSingle(length, len);
    if (angle) SetEditSingle(angle, ang);
  } else {
    return false;
  }
  if (clear) ClearClipboard();
  return true;
}

bool TCustomCheckerToolConfig::PasteCenterLineROI(QLineEdit* x, QLineEdit* y, QLineEdit* length,
                                                  QLineEdit* angle, bool clear) {
  TZylCmd cmd(SetRoiCommand(PasteText()));
  float px = 0, py = 0, len = 0, ang = 0;
  if (GetSetRoiPoint(cmd, px, py)) {
    SetEditSingle(x, px);
    SetEditSingle(y, py);
  } else if (GetSetRoiCenteredLine(cmd, px, py, len, ang)) {
    SetEditSingle(x, px);
    SetEditSingle(y, py);
    SetEditSingle(length, len);
    SetEditSingle(angle, ang);
  } else {
    return false;
  }
  if (clear) ClearClipboard();
  return true;
}

bool TCustomCheckerToolConfig::PasteRadialLineROI(QLineEdit* x, QLineEdit* y, QLineEdit* inner,
                                                  QLineEdit* outer, QLineEdit* angle,
                                                  float ringWidth, bool clear) {
  TZylCmd cmd(SetRoiCommand(PasteText()));
  float px = 0, py = 0, len = 0, ang = 0;
  if (GetSetRoiPoint(cmd, px, py)) {
    SetEditSingle(x, px);
    SetEditSingle(y, py);
  } else if (GetSetRoiLine(cmd, px, py, len, ang)) {
    SetEditSingle(x, px);
    SetEditSingle(y, py);
    // Rebuilds the ring around the middle radius that CopyRadialLineROI wrote: length 50 with a
    // ring width of 20 gives inner 40 and outer 60.
    SetEditSingle(inner, len - ringWidth / 2);
    SetEditSingle(outer, len + ringWidth / 2);
    SetEditSingle(angle, ang);
  } else {
    return false;
  }
  if (clear) ClearClipboard();
  return true;
}

bool TCustomCheckerToolConfig::PasteOriginROI(QLineEdit* x, QLineEdit* y, QLineEdit* rotation,
                                              bool clear) {
  TZylCmd cmd(SetRoiCommand(PasteText()));
  float px = 0, py = 0, len = 0, ang = 0;
  if (GetSetRoiPoint(cmd, px, py)) {
    SetEditSingle(x, px);
    SetEditSingle(y, py);
  } else if (GetSetRoiLine(cmd, px, py, len, ang)) {
    // The line's length is dropped, since CopyOriginROI adds it just to give the line an extent.
    SetEditSingle(x, px);
    SetEditSingle(y, py);
    SetEditSingle(rotation, ang);
  } else {
    return false;
  }
  if (clear) ClearClipboard();
  return true;
}

bool TCustomCheckerToolConfig::PasteBoxROI(QLineEdit* cx, QLineEdit* cy, QLineEdit* sx,
                                           QLineEdit* sy, bool clear) {
  TZylCmd cmd(SetRoiCommand(PasteText()));
  float a = 0, b = 0, c = 0, d = 0;
  // Here the box is tried before the point, and a point leaves both size edits alone.
  if (GetSetRoiBox(cmd, a, b, c, d)) {
    SetEditSingle(cx, a);
    SetEditSingle(cy, b);
    SetEditSingle(sx, c);
    SetEditSingle(sy, d);
  } else if (GetSetRoiPoint(cmd, a, b)) {
    SetEditSingle(cx, a);
    SetEditSingle(cy, b);
  } else {
    return false;
  }
  if (clear)
    ClearClipboard();
  else
    CopyBoxROI(cx, cy, sx, sy);
  return true;
}

bool TCustomCheckerToolConfig::PasteRotatedBoxROI(QLineEdit* cx, QLineEdit* cy, QLineEdit* sx,
                                                  QLineEdit* sy, QLineEdit* angle,
                                                  float angleOffset, bool clear) {
  TZylCmd cmd(SetRoiCommand(PasteText()));
  float a = 0, b = 0, c = 0, d = 0, e = 0;
  if (GetSetRoiPoint(cmd, a, b)) {
    SetEditSingle(cx, a);
    // A centred line supplies the position, the first size and the angle; the second size stays,
    // as a line has no width to give.
    SetEditSingle(cy, b);
  } else if (GetSetRoiCenteredLine(cmd, a, b, c, e)) {
    SetEditSingle(cx, a);
    SetEditSingle(cy, b);
    SetEditSingle(sx, c);
    SetEditSingle(angle, angleOffset + e);
  } else if (GetSetRoiRotatedBox(cmd, a, b, c, d, e)) {
    SetEditSingle(cx, a);
    SetEditSingle(cy, b);
    SetEditSingle(sx, c);
    SetEditSingle(sy, d);
    SetEditSingle(angle, angleOffset + e);
  } else {
    return false;
  }
  if (clear)
    ClearClipboard();
  else
    CopyRotatedBoxROI(cx, cy, sx, sy, angle, angleOffset);
  return true;
}

void TCustomCheckerToolConfig::SetRoiSheet(QWidget* sheet) {
  // Old hooks go first, so calling this again neither doubles the previews nor leaves a former
  // sheet's tabs connected. A null sheet just removes the hooks.
  for (auto& c : roiHooks_) disconnect(c);
  roiHooks_.clear();
  roiSheet_ = sheet;
  // Every tab widget that holds the sheet or one of its ancestor pages gets one hook.
  for (QWidget* w = sheet; w && w != this; w = w->parentWidget()) {
    // QTabWidget keeps its pages in an inner stack, so the tab widget is the page's grandparent.
    // The indexOf test rules out widgets that sit at that depth without being pages.
    QWidget* p = w->parentWidget();
    QTabWidget* tabs = p ? qobject_cast<QTabWidget*>(p->parentWidget()) : nullptr;
    if (tabs && tabs->indexOf(w) >= 0)
      roiHooks_.push_back(
          connect(tabs, &QTabWidget::currentChanged, this, [this] { ShowPasteRoiPreview(); }));
  }
}

void TCustomCheckerToolConfig::DeletePreview() {
  // Tools that are not visual, and a null tool_, have no overlay to tidy, so the cast ends the
  // work for both.
  auto* v = dynamic_cast<TVisualCheckerTool*>(tool_);
  if (!v) return;
  if (TOverlay* o = v->Overlay()) {
    o->DeleteItem(kPreviewName);
    o->Refresh();
  }
}

void TCustomCheckerToolConfig::ShowPasteRoiPreview() {
  auto* v = dynamic_cast<TVisualCheckerTool*>(tool_);
  if (!v) return;
  TOverlay* o = v->Overlay();
  if (!o) return;
  // The former outline goes before anything is decided, so a hidden sheet or a text that does not
  // fit ends with no preview instead of a stale one.
  o->DeleteItem(kPreviewName);
  bool shown = roiSheet_ != nullptr;
  // The sheet and each ancestor page must be the current page of its tab widget.
  for (QWidget* w = roiSheet_; shown && w && w != this; w = w->parentWidget()) {
    QWidget* p = w->parentWidget();
    QTabWidget* tabs = p ? qobject_cast<QTabWidget*>(p->parentWidget()) : nullptr;
    if (tabs && tabs->indexOf(w) >= 0 && tabs->currentWidget() != w) shown = false;
  }
  std::vector<XYf> outline;
  if (shown) {
    int kind = 0;
    const XYfArr pts = StrToXYfArrWithKind(PasteText(), 0, kind);
    float cx = 0, cy = 0, ex = 0, ey = 0, ang = 0;
    try {
      ArrScope scope(ArrState());
      const M33f sys = v->GetReferenceSystem();
      if (!pts.empty()) {
        // The points must fit the frame's RegionKind: 0 takes an upright rectangle, 1 a rotated
        // one, 2 a circle. Anything else leaves the outline empty.
        if (RegionKind == 0 && PolygonToRectangle(pts, cx, cy, ex, ey)) {
          outline = LocalToPixXYfArrIn(
              *v, ArrState(), v->DensifyPolygon(ArrState(), RectCorners({cx, cy}, {ex, ey}, 0)),
              sys);
        } else if (RegionKind == 1 && PolygonToRotatedRectangle(pts, cx, cy, ex, ey, ang)) {
          outline = LocalToPixXYfArrIn(
              *v, ArrState(), v->DensifyPolygon(ArrState(), RectCorners({cx, cy}, {ex, ey}, ang)),
              sys);
        } else if (RegionKind == 2 && pts.size() == 2) {
          // The two points are the centre and a point on the rim: (10, 10) and (13, 14) give the
          // radius 5.
          const double r = std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y);
          XYfArr circle;
          // The 100 points stop one step short of the full turn; the polygon's closed flag draws
          // the last side.
          for (int i = 0; i < 100; ++i) {
            const double a = 2 * 3.14159265358979323846 * i / 100;
            circle.push_back({static_cast<float>(pts[0].x + r * std::cos(a)),
                              static_cast<float>(pts[0].y + r * std::sin(a))});
          }
          outline = LocalToPixXYfArrIn(*v, ArrState(), circle, sys);
        }
      }
    } catch (const std::exception&) {
      // A conversion that throws counts as nothing to show; the Refresh below still runs and makes
      // the deletion visible.
      outline.clear();
    }
  }
  if (!outline.empty()) {
    o->SetVertexStyle(0, 0xFF0000, 1);
    o->SetPen(2, 0xFF0000, 1);
    if (TOverlayPolygon* p = o->AddPolygon(outline)) {
      p->closed = true;
      // Without the name the next DeleteItem could not find this polygon.
      p->name = kPreviewName;
    }
  }
  o->Refresh();
}

}  // namespace zyl
