/*
 * Drives a shown 200 x 200 mask view with small grey bitmaps and checks how its picture, mask,
 * centre, two boxes and brush act on one another. The painting tests first set a bitmap, a brush
 * and a paint mode, then paint by direct call, by the view's mouse methods or by real Qt events,
 * and read the result from the mask bytes, where 0 is masked and 255 is kept. Image positions are
 * (row, column) pairs held in x and y, and ImageToScreen turns them into widget pixels. The
 * drawing tests read colours back from a rendered or grabbed image.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <memory>

#include "foundation/XBitmap.h"
#include "tests/tools/template/ui/TemplatePictures.h"
#include "tools/template/ui/MaskImage.h"
#include "views/Overlay.h"

namespace zyl {
namespace {

using test::Gray;

// Compares the four corner values exactly. A failed EXPECT_TRUE around it does not print the
// boxes, so loops over cases should add their input to the message.
bool SameBox(Box2i a, Box2i b) {
  return a.min.x == b.min.x && a.min.y == b.min.y && a.max.x == b.max.x && a.max.y == b.max.y;
}

class MaskImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<TMaskImage>();
    view->resize(200, 200);
    view->show();
    // Set after construction, so the counter holds just the changes reported from here on.
    view->OnMaskChanged = [this](TMaskImage&) { ++maskChanges; };
  }
  std::unique_ptr<TMaskImage> view;
  int maskChanges = 0;
};

TEST_F(MaskImageTest, ANewImageSizePlacesCentreAndBoxes) {
  auto img = Gray(10, 10, 100);
  view->SetBitmap(img.get());
  EXPECT_EQ(view->Mask().Width(), 10);
  EXPECT_EQ(view->MaskedCount(), 0);
  EXPECT_FLOAT_EQ(view->Center().x, 5);
  EXPECT_FLOAT_EQ(view->Center().y, 5);
  // Max corners are exclusive: on 10 pixels the clip box leaves a border of one pixel (1 … 9) and
  // the sub box one of two (2 … 8).
  EXPECT_TRUE(SameBox(view->ClipBox(), {{1, 1}, {9, 9}}));
  EXPECT_TRUE(SameBox(view->SubBox(), {{2, 2}, {8, 8}}));
  EXPECT_GT(maskChanges, 0);
  // same size: centre and boxes kept, the mask reset
  view->SetCenter({3.25f, 4});
  // Inverting the empty mask masks all 10 x 10 pixels, so the reset by the next SetBitmap can be
  // seen.
  view->InvertMask();
  EXPECT_EQ(view->MaskedCount(), 100);
  auto other = Gray(10, 10, 7);
  view->SetBitmap(other.get());
  EXPECT_FLOAT_EQ(view->Center().x, 3.25f);
  EXPECT_EQ(view->MaskedCount(), 0);
  // 5 rows: 2.5 rounds to the even 2
  auto odd = Gray(7, 5, 1);
  // Gray takes width before height, while the centre's x is the row: the 5 rows decide x and the 7
  // columns decide y.
  view->SetBitmap(odd.get());
  EXPECT_FLOAT_EQ(view->Center().x, 2);
  EXPECT_FLOAT_EQ(view->Center().y, 4);  // 3.5 rounds to 4
}

TEST_F(MaskImageTest, BoxesAreOrderedAndFitted) {
  auto img = Gray(10, 10, 100);
  view->SetBitmap(img.get());
  struct TCase {
    Box2i in, out;
  };
  // Swapped corners are put in order. A box that sticks out but would fit is moved with its size
  // kept: 7 … 12 goes back by 2 to 5 … 10. One longer than the picture is cut in that direction
  // alone: rows -2 … 20 become 0 … 10, columns 0 … 5 stay.
  for (const TCase& c : {TCase{{{8, 8}, {2, 2}}, {{2, 2}, {8, 8}}}, TCase{{{7, 7}, {12, 12}}, {{5, 5}, {10, 10}}},
                         TCase{{{-2, 0}, {20, 5}}, {{0, 0}, {10, 5}}}}) {
    view->SetSubBox(c.in);
    EXPECT_TRUE(SameBox(view->SubBox(), c.out)) << c.in.min.x << "," << c.in.min.y;
  }
  // box mode 1 keeps the sub box inside the clip box
  view->SetClipBox({{2, 2}, {6, 6}});
  view->SetSubBoxActive(true);
  view->SetClipBoxActive(true);
  view->SetBoxMode(1);
  // The same fitting, now against the clip box 2 … 6: the box of side 3 moves back by 2, from 5 …
  // 8 to 3 … 6.
  view->SetSubBox({{5, 5}, {8, 8}});
  EXPECT_TRUE(SameBox(view->SubBox(), {{3, 3}, {6, 6}}));
  // Larger than the clip box in both directions, so it shrinks to the clip box itself.
  view->SetSubBox({{0, 0}, {10, 10}});
  EXPECT_TRUE(SameBox(view->SubBox(), {{2, 2}, {6, 6}}));
  EXPECT_TRUE(view->MaskOverlay().FindItem("SubBox")->GetVisible());
  view->SetSubBoxActive(false);
  EXPECT_FALSE(view->MaskOverlay().FindItem("SubBox")->GetVisible());
}

TEST_F(MaskImageTest, BrushPaintsMasksAndUnmasks) {
  auto img = Gray(10, 10, 100);
  view->SetBitmap(img.get());
  auto brush = Gray(3, 3, 0);  // all black: all paint
  view->SetBrush(brush.get());
  view->SetPaintMode(1);
  // The 3 x 3 brush is centred on the given pixel and covers -1 … 1 here; the part outside the
  // picture is dropped, which leaves 2 x 2 pixels.
  view->PaintMaskAt({0, 0});
  EXPECT_EQ(view->MaskedCount(), 4);  // (0,0) … (1,1) and nothing else
  EXPECT_EQ(view->Mask().ScanLine(1)[1], 0);
  EXPECT_EQ(view->Mask().ScanLine(2)[2], 255);
  view->SetPaintMode(2);
  // Centred on (1,1) the brush covers 0 … 2, so it clears all four pixels masked before.
  view->PaintMaskAt({1, 1});
  EXPECT_EQ(view->MaskedCount(), 0);
  // white brush pixels leave the mask alone
  auto cross = Gray(3, 3, 255);
  cross->ScanLine(1)[1] = 0;
  view->SetBrush(cross.get());
  view->SetPaintMode(1);
  view->PaintMaskAt({5, 5});
  EXPECT_EQ(view->MaskedCount(), 1);
  // without a brush nothing happens
  view->SetBrush(nullptr);
  view->PaintMaskAt({7, 7});
  EXPECT_EQ(view->MaskedCount(), 1);
}

TEST_F(MaskImageTest, KeysChooseThePaintMode) {
  // The mode comes from the shift state passed along: ssShift alone gives 2 (unmask), ssCtrl alone
  // gives 1 (mask), an empty state gives 0. Shift and Control together leave the mode as it was.
  view->KeyboardChanged(16, ssShift);
  EXPECT_EQ(view->PaintMode(), 2);
  view->KeyboardChanged(17, ssShift | ssCtrl);  // not exactly Control: stays
  EXPECT_EQ(view->PaintMode(), 2);
  view->KeyboardChanged(17, 0);  // nothing held: off
  EXPECT_EQ(view->PaintMode(), 0);
  view->KeyboardChanged(17, ssCtrl);
  EXPECT_EQ(view->PaintMode(), 1);
  // With this option set, Control no longer selects painting, and the mode 1 still in force drops
  // to 0.
  view->Options |= overlayoption::ClipboardPolygon;
  view->KeyboardChanged(17, ssCtrl);
  EXPECT_EQ(view->PaintMode(), 0);
}

TEST_F(MaskImageTest, MouseStrokesPaintAndMenuSetsTheCentre) {
  auto img = Gray(20, 20, 100);
  view->SetBitmap(img.get());
  auto brush = Gray(1, 1, 0);
  view->SetBrush(brush.get());
  // The paint mode must be on before the button goes down, or there is no stroke to follow.
  view->KeyboardChanged(17, ssCtrl);
  const XYf a = view->ImageToScreen({5, 5}), b = view->ImageToScreen({5, 12});
  view->MouseDown(mbLeft, ssCtrl | ssLeft, static_cast<int>(a.x), static_cast<int>(a.y));
  EXPECT_TRUE(view->Painting());
  // One move straight from column 5 to column 12: the pixels between are not filled in, so a fast
  // stroke leaves gaps.
  view->MouseMove(ssCtrl | ssLeft, static_cast<int>(b.x), static_cast<int>(b.y));
  view->MouseUp(mbLeft, ssCtrl, static_cast<int>(b.x), static_cast<int>(b.y));
  EXPECT_FALSE(view->Painting());
  EXPECT_EQ(view->MaskedCount(), 2);  // only at the reported pixels
  EXPECT_EQ(view->Mask().ScanLine(5)[5], 0);
  EXPECT_EQ(view->Mask().ScanLine(5)[12], 0);
  // The menu action takes its position from here and keeps the fraction: the centre becomes 3.75,
  // 8.5, not a whole pixel.
  view->SetMenuPoint({3.75f, 8.5f});
  view->UpdatePopupMenu();
  ASSERT_TRUE(view->aSetCenter->isEnabled());
  view->aSetCenter->trigger();
  EXPECT_FLOAT_EQ(view->Center().x, 3.75f);
  EXPECT_FLOAT_EQ(view->Center().y, 8.5f);
  view->aInvertMask->trigger();
  EXPECT_EQ(view->MaskedCount(), 400 - 2);
  view->aResetMask->trigger();
  EXPECT_EQ(view->MaskedCount(), 0);
  // without an image the entries are disabled
  view->SetBitmap(nullptr);
  view->UpdatePopupMenu();
  EXPECT_FALSE(view->aMask->isEnabled());
  EXPECT_EQ(view->MaskedCount(), 0);
}

TEST_F(MaskImageTest, DraggedMarksMoveCentreAndBoxes) {
  auto img = Gray(10, 10, 100);
  view->SetBitmap(img.get());
  TOverlay& o = view->MaskOverlay();
  auto* centre = dynamic_cast<TOverlayPolygon*>(o.FindItem("Center"));
  ASSERT_TRUE(centre);
  EXPECT_EQ(centre->editMode, 3);  // moved as a point; the boxes as rectangles
  EXPECT_EQ(o.FindItem("SubBox")->editMode, 1);
  // Stands in for a drag: the vertex is moved by hand and the overlay's change hook is called,
  // which carries the new place back into the view.
  centre->vertices[0].point = {2.5f, 3.5f};
  o.OnItemChanged(view.get(), centre);
  EXPECT_FLOAT_EQ(view->Center().x, 2.5f);
  auto* sub = dynamic_cast<TOverlayPolygon*>(o.FindItem("SubBox"));
  ASSERT_TRUE(sub);
  // the outline's corners (1.5 … 7.5) dragged by 1.25 pixels are rounded as they stand
  for (TVertex& v : sub->vertices) v.point.x += 1.25f, v.point.y += 1.25f;
  // 1.5 + 1.25 = 2.75 rounds to 3 and 7.5 + 1.25 = 8.75 rounds to 9.
  o.OnItemChanged(view.get(), sub);
  EXPECT_TRUE(SameBox(view->SubBox(), {{3, 3}, {9, 9}}));
  // halves go to the even neighbour, with no half-pixel correction: 3.5 … 9.5 gives 4 … 10
  sub = dynamic_cast<TOverlayPolygon*>(o.FindItem("SubBox"));
  ASSERT_TRUE(sub);
  for (TVertex& v : sub->vertices) v.point.x += 1.25f, v.point.y += 1.25f;
  o.OnItemChanged(view.get(), sub);
  EXPECT_TRUE(SameBox(view->SubBox(), {{4, 4}, {10, 10}}));
}

// The mask is drawn with the image, bit by bit: ((image xor fuchsia) and mask) xor fuchsia.
TEST_F(MaskImageTest, MaskCombinesWithTheImage) {
  auto img = Gray(10, 10, 100);
  view->SetBitmap(img.get());
  auto mask = Gray(10, 10, 255);
  mask->ScanLine(2)[3] = 0;
  mask->ScanLine(7)[2] = 128;
  view->SetMask(mask.get());
  QImage shown(200, 200, QImage::Format_RGB32);
  // The target has the size of the view, so positions from ImageToScreen are valid in it.
  view->RenderTo(shown);
  auto at = [&](float row, float col) {
    const XYf s = view->ImageToScreen({row, col});
    return QColor(shown.pixel(static_cast<int>(s.x), static_cast<int>(s.y)));
  };
  EXPECT_EQ(at(2, 3), QColor(255, 0, 255));
  // Green has no bits in fuchsia: 0x64 and 0x80 is 0, so that channel goes dark.
  EXPECT_EQ(at(7, 2), QColor(127, 0, 127));  // 100 = 0x64: (0x9B and 0x80) xor 0xFF = 0x7F
  // A mask of 255 gives the picture back unchanged. (2,7) also mirrors the masked (7,2), so
  // swapped rows and columns would show up here.
  EXPECT_EQ(at(2, 7), QColor(100, 100, 100));
}

// A paint stroke still reaches the base view (its mouse events and their hooks).
TEST_F(MaskImageTest, PaintStrokesReachTheBaseView) {
  auto img = Gray(20, 20, 100);
  view->SetBitmap(img.get());
  auto brush = Gray(1, 1, 0);
  view->SetBrush(brush.get());
  int downs = 0, moves = 0, ups = 0;
  view->OnMouseDown = [&](TOverlayImageWidget&, TMouseButton, TShiftState, int, int) { ++downs; };
  view->OnMouseMove = [&](TOverlayImageWidget&, TShiftState, int, int) { ++moves; };
  view->OnMouseUp = [&](TOverlayImageWidget&, TMouseButton, TShiftState, int, int) { ++ups; };
  view->KeyboardChanged(17, ssCtrl);
  const XYf a = view->ImageToScreen({5, 5}), b = view->ImageToScreen({5, 12});
  const QPoint pa(static_cast<int>(a.x), static_cast<int>(a.y)), pb(static_cast<int>(b.x), static_cast<int>(b.y));
  QTest::mousePress(view.get(), Qt::LeftButton, Qt::ControlModifier, pa);
  // Built by hand to carry the held left button and Control, for which QTest::mouseMove has no
  // arguments.
  QMouseEvent move(QEvent::MouseMove, QPointF(pb), view->mapToGlobal(QPointF(pb)), Qt::NoButton, Qt::LeftButton,
                   Qt::ControlModifier);
  QApplication::sendEvent(view.get(), &move);
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::ControlModifier, pb);
  EXPECT_EQ(view->MaskedCount(), 2);
  EXPECT_EQ(downs, 1);
  EXPECT_GE(moves, 1);
  EXPECT_EQ(ups, 1);
}

// The brush preview under the mouse shows the brush's black pixels in solid red (mask mode) or
// lime (unmask mode) and leaves the picture under its white pixels.
TEST_F(MaskImageTest, BrushPreviewShowsSolidColours) {
  auto img = Gray(20, 20, 100);
  view->SetBitmap(img.get());
  auto brush = Gray(3, 3, 255);
  // One black pixel in a white brush, so the preview should colour the centre and nothing around
  // it.
  brush->ScanLine(1)[1] = 0;
  view->SetBrush(brush.get());
  struct Case {
    uint16_t key;
    TShiftState state;
    QColor colour;
  } cases[] = {{17, ssCtrl, QColor(255, 0, 0)}, {16, ssShift, QColor(0, 255, 0)}};
  for (const Case& c : cases) {
    view->KeyboardChanged(c.key, c.state);
    const XYf at = view->ImageToScreen({10, 10});
    // The preview is drawn at the mouse, so the pointer has to be over the picture before the
    // grab.
    QTest::mouseMove(view.get(), QPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
    const QImage shown = view->grab().toImage();
    auto pixel = [&](float row, float col) {
      const XYf s = view->ImageToScreen({row, col});
      return QColor(shown.pixel(static_cast<int>(s.x), static_cast<int>(s.y)));
    };
    EXPECT_EQ(pixel(10, 10), c.colour);
    // Around (10,10) the brush covers 9 … 11, so (9,9) is its white corner.
    EXPECT_EQ(pixel(9, 9), QColor(100, 100, 100));  // a white brush pixel
    EXPECT_EQ(pixel(14, 14), QColor(100, 100, 100));  // outside the brush
  }
}

}  // namespace
}  // namespace zyl
