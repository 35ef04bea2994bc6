// The clipboard polygon: point-sequence helpers, the gestures that edit it, tagging per
// image, undo, and the drag of its vertices.
#include "ViewsUiFixture.h"
#include "foundation/ui/Clipboard.h"
#include "views/ui/ClipboardPolygon.h"

namespace zyl {
namespace {

using namespace zyl::test;

TEST(ClipboardPolygonPoints, NearestPointAndSegment) {
  const XYfArr pts{{0, 0}, {0, 10}, {10, 10}};
  EXPECT_EQ(NearestPoint(pts, {0, 5}), 0);  // equally near: the lower index
  EXPECT_EQ(NearestPoint(pts, {9, 9}), 2);
  EXPECT_EQ(NearestPoint({}, {0, 0}), -1);
  double d = -1;
  EXPECT_TRUE(SegmentDistance({0, 0}, {0, 10}, {3, 4}, d));
  EXPECT_DOUBLE_EQ(d, 3);
  EXPECT_FALSE(SegmentDistance({0, 0}, {0, 10}, {3, 11}, d));
  EXPECT_EQ(NearestSegment(pts, {5, 9}, false), 1);
  // The closing segment wins only when strictly nearer.
  const XYfArr sq{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  EXPECT_EQ(NearestSegment(sq, {5, 1}, true), 3);
  EXPECT_EQ(NearestSegment(sq, {5, 1}, false), 0);  // edges 0 and 2 equally near: the first
  EXPECT_EQ(NearestSegment(pts, {20, 20}, false), -1);
}

TEST(ClipboardPolygonPoints, InsertIndexCases) {
  const XYfArr line{{0, 0}, {0, 10}, {0, 20}};
  const XYfArr sq{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  struct Case { const XYfArr* pts; XYf p; bool closed; int index; };
  const Case cases[] = {
      {&line, {1, 5}, false, 0},     // middle of an inner edge
      {&line, {1, 15}, false, 1},
      {&line, {0, -3}, false, -1},   // beyond the first point: in front
      {&line, {1, -2}, false, -1},
      {&line, {0, 23}, false, 2},    // beyond the last point: appended
      {&sq, {5, -1}, true, 3},       // near the closing edge: between last and first
      {&sq, {-1, 5}, true, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(InsertIndex(*c.pts, c.p, c.closed), c.index) << c.p.x << "," << c.p.y;
  XYfArr v = line;
  InsertPointAt(v, 0, {5, 5});
  EXPECT_FLOAT_EQ(v[0].x, 5);
  DeletePointAt(v, 9);
  EXPECT_EQ(v.size(), 4u);
  DeletePointAt(v, 0);
  EXPECT_FLOAT_EQ(v[0].x, 0);
}

// Two images of 400 × 400 pixels shown 1:1 (screen (X, Y) is image (Y − 0.5, X − 0.5)).
struct ClipFixture : ::testing::Test {
  std::unique_ptr<TXBitmap> bmp = GreyBitmap(400, 400);
  TOverlayImageWidget a{nullptr, bmp.get()};
  TOverlayImageWidget b{nullptr, bmp.get()};
  void SetUp() override {
    ClearClipboard();
    a.SetOptions(3023);
    b.SetOptions(3023);
    Show(a, 400, 400);
    Show(b, 400, 400);
  }
  const TOverlayPolygon* Shown(TOverlayImageWidget& w) {
    TOverlay& c = w.ClipboardOverlay();
    return c.GetCount() == 1 ? dynamic_cast<const TOverlayPolygon*>(c.GetItem(0)) : nullptr;
  }
};

TEST_F(ClipFixture, CtrlClicksDrawAnOpenPolylineThenClose) {
  Click(&a, Qt::LeftButton, Qt::ControlModifier, {11, 21});
  Click(&a, Qt::LeftButton, Qt::ControlModifier, {101, 21});
  Click(&a, Qt::LeftButton, Qt::ControlModifier, {101, 201});
  EXPECT_EQ(ClipText(), "{(20.5;10.5)(20.5;100.5)(200.5;100.5)}");
  EXPECT_TRUE(a.IsOwnClipboardText());
  const TOverlayPolygon* p = Shown(a);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, "pnts");
  EXPECT_FALSE(p->closed);
  EXPECT_EQ(p->edgeColor, 0x8000u);
  EXPECT_EQ(p->vertices[0].color, 0xFFu);
  EXPECT_EQ(p->editMode, 3);
  EXPECT_EQ(Shown(b), nullptr);  // another image's own text
  EXPECT_EQ(b.GetClipboardText(), "");
  QAction* closed = a.FindMenuEntry("Closed polygon");
  closed->trigger();
  EXPECT_EQ(ClipText(), "[(20.5;10.5)(20.5;100.5)(200.5;100.5)]");
  EXPECT_TRUE(Shown(a)->closed);
  // Five significant digits.
  a.SetClipboardText("");
  a.AddClipboardPoint({1.234567f, 12345.67f});
  EXPECT_EQ(ClipText(), "{(1.2346;12346)}");
}

TEST_F(ClipFixture, PlainTextShowsEverywhereUntilOneImageEdits) {
  PutPlain("[(1;1)(1;9)(9;9)]");
  ASSERT_NE(Shown(a), nullptr);
  ASSERT_NE(Shown(b), nullptr);
  EXPECT_EQ(Shown(b)->vertices.size(), 3u);
  EXPECT_EQ(a.GetClipboardText(), "[(1;1)(1;9)(9;9)]");
  a.MoveClipboardPoint({2, 2});
  EXPECT_EQ(ClipText(), "[(2;2)(1;9)(9;9)]");
  EXPECT_NE(Shown(a), nullptr);
  EXPECT_EQ(Shown(b), nullptr);
  // Export drops the tag: every image takes it again.
  a.ExportClipboard();
  EXPECT_FALSE(a.IsOwnClipboardText());
  EXPECT_NE(Shown(b), nullptr);
  // A text that is no bracket list gives no polygon but reads back unchanged.
  PutPlain("hello");
  EXPECT_EQ(Shown(a), nullptr);
  EXPECT_EQ(a.GetClipboardText(), "hello");
  a.MoveClipboardPoint({1, 1});
  EXPECT_EQ(ClipText(), "hello");
  a.AddClipboardPoint({1, 1});
  EXPECT_EQ(ClipText(), "{(1;1)}");
}

TEST_F(ClipFixture, GesturesInsertMoveRemove) {
  a.SetClipboardText("{(100;100)(100;200)(100;300)}");
  Click(&a, Qt::LeftButton, Qt::ShiftModifier, {151, 111});  // insert near the first edge
  EXPECT_EQ(ClipText(), "{(100;100)(110.5;150.5)(100;200)(100;300)}");
  Click(&a, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, {301, 121});  // move the nearest
  EXPECT_EQ(ClipText(), "{(100;100)(110.5;150.5)(100;200)(120.5;300.5)}");
  Click(&a, Qt::RightButton, Qt::ShiftModifier, {201, 101});  // remove the nearest
  EXPECT_EQ(ClipText(), "{(100;100)(110.5;150.5)(120.5;300.5)}");
  Click(&a, Qt::RightButton, Qt::ControlModifier, {5, 5});  // remove the last
  EXPECT_EQ(ClipText(), "{(100;100)(110.5;150.5)}");
  // Parentheses stay parentheses when written back.
  a.SetClipboardText("((1;1)(1;9))");
  a.AddClipboardPoint({5, 5});
  EXPECT_EQ(ClipText(), "((1;1)(1;9)(5;5))");
}

TEST_F(ClipFixture, UndoAndReset) {
  a.SetClipboardText("[(0;0)(0;40)(40;40)(40;0)]");
  EXPECT_TRUE(a.UndoList().empty());
  a.MoveClipboardPoint({1, 1});
  ASSERT_EQ(a.UndoList().size(), 1u);
  a.UndoClipboard();
  EXPECT_EQ(ClipText(), "[(0;0)(0;40)(40;40)(40;0)]");
  EXPECT_TRUE(a.UndoList().empty());
  a.SmoothClipboardPolygon();
  EXPECT_EQ(ClipText(), "[(10;10)(10;30)(30;30)(30;10)]");
  a.UndoClipboard();
  EXPECT_EQ(ClipText(), "[(0;0)(0;40)(40;40)(40;0)]");
  // Shift + Ctrl + right: the text goes on the undo list and the clipboard empties.
  Click(&a, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, {50, 50});
  EXPECT_EQ(ClipText(), "");
  EXPECT_EQ(Shown(a), nullptr);
  a.UndoClipboard();
  EXPECT_EQ(ClipText(), "[(0;0)(0;40)(40;40)(40;0)]");
  EXPECT_NE(Shown(a), nullptr);
}

TEST_F(ClipFixture, SimplifyAndCopyObject) {
  a.SetClipboardText("{(0;0)(0;5)(0;10)(5;10)}");
  a.SimplifyClipboardPolygon();
  EXPECT_EQ(ClipText(), "{(0;0)(0;10)(5;10)}");
  TOverlay o("Tool");
  TOverlayPolygon* p = o.AddPolygon(std::vector<XYf>{{1, 2}, {3, 4}});
  a.AddOverlay(&o);
  a.CopyObject(p);
  EXPECT_EQ(ClipText(), "[(1;2)(3;4)]");
  EXPECT_TRUE(a.UndoList().empty());
  a.CopyObject(o.AddText({5, 5}, "label"));
  EXPECT_EQ(ClipText(), "label");
  a.RemoveOverlay(&o);
}

TEST_F(ClipFixture, DraggingAVertexRewritesTheText) {
  a.SetClipboardText("[(100;100)(100;200)(200;200)]");
  Move(&a, {201, 101}, Qt::NoButton, Qt::AltModifier);
  Press(&a, Qt::LeftButton, Qt::AltModifier, {201, 101});
  Move(&a, {221, 131}, Qt::LeftButton, Qt::AltModifier);
  Release(&a, Qt::LeftButton, Qt::AltModifier, {221, 131});
  EXPECT_EQ(ClipText(), "[(100;100)(130.5;220.5)(200;200)]");
  EXPECT_EQ(a.UndoList().size(), 1u);
  ASSERT_NE(Shown(a), nullptr);
  EXPECT_FLOAT_EQ(Shown(a)->vertices[1].point.y, 220.5f);
  // Without option bit 0 the clipboard polygon is not draggable.
  a.SetOptions(70);
  EXPECT_FALSE(a.DraggableItemAt(101, 101).hit.found);
  EXPECT_FALSE(a.ShowsClipboard());
}

TEST_F(ClipFixture, HiddenClipboardStopsFollowing) {
  a.SetShowClipboard(false);
  PutPlain("[(1;1)(1;9)(9;9)]");
  EXPECT_EQ(a.ClipboardOverlay().GetCount(), 0);  // no longer follows
  EXPECT_NE(Shown(b), nullptr);
  PutPlain("[(1;1)(1;9)]");
  EXPECT_EQ(Shown(b)->vertices.size(), 2u);
  a.SetShowClipboard(true);
  EXPECT_EQ(Shown(a)->vertices.size(), 2u);
}

TEST(ClipboardBitmaps, CopyPasteRoundTripAndPasteFormat) {
  auto src = ColourBitmap(20, 10, pf24bit, 10, 20, 30);
  ASSERT_TRUE(CopyBitmapToClipboard(*src));
  EXPECT_TRUE(ClipboardHasBitmap());
  auto back = PasteBitmapFromClipboard();
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->SamePixels(*src));
  // A 24-bit clipboard bitmap pasted into an 8-bit image: 8 bits, grey palette.
  auto target = GreyBitmap(5, 5);
  TOverlayImageWidget w(nullptr, target.get());
  w.PastePixelFormat = pf8bit;
  w.PasteFromClipboard();
  EXPECT_EQ(target->Width(), 20);
  EXPECT_EQ(target->PixelFormat(), pf8bit);
  EXPECT_TRUE(IsGrayPalette(target->Palette()));
  EXPECT_EQ(target->ScanLine(0)[0], (10 + 20 + 30 + 1) / 3);
  // Nothing on the clipboard: nothing changes.
  ClearClipboard();
  w.PasteFromClipboard();
  EXPECT_EQ(target->Width(), 20);
}

}  // namespace
}  // namespace zyl
