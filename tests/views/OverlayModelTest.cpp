// The overlay model: adders, lookups, deletion by dotted names, hit tests and the array
// adders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <typeinfo>
#include <limits>
#include <numbers>
#include <random>
#include <thread>

#include "foundation/VectorAlgebra.h"
#include "views/ArrOverlay.h"
#include "views/Overlay.h"
#include "views/OverlayImage.h"
#include "tests/support/OverlayDump.h"

namespace zyl {
namespace {

// EXPECT_FLOAT_EQ allows four units in the last place, takes 0 and -0 as equal and fails for a
// NaN. It suits positions worked out by hand; the tests that need exact bits compare memory
// instead.
void ExpectPoint(XYf p, float x, float y) {
  EXPECT_FLOAT_EQ(p.x, x);
  EXPECT_FLOAT_EQ(p.y, y);
}

// AddPolygon reads its defaults from the overlay and may also change one. Style 12 is not for
// plain polygon vertices, so it becomes 3 both in the vertices and in the overlay, which means
// that later adders start from 3 too.
TEST(TOverlayAdders, PolygonTakesDefaultsAndDropsLineMarkerStyle) {
  TOverlay o("O");
  o.vertexStyle = 12;
  o.SetPen(2, 0x123456, 4);
  o.penMode = 14;
  const XYf pts[3] = {{0, 0}, {1, 2}, {3, 4}};
  TOverlayPolygon* p = o.AddPolygon(pts, 3);
  EXPECT_EQ(o.vertexStyle, 3);
  ASSERT_EQ(p->vertices.size(), 3u);
  for (const TVertex& v : p->vertices) {
    EXPECT_EQ(v.style, 3);
    // Colour 0xFF and size 3 were never set here, so they are the defaults of a new overlay. The
    // pen set above colours the edges and leaves the vertices alone.
    EXPECT_EQ(v.color, 0xFFu);
    EXPECT_EQ(v.size, 3);
    ExpectPoint(v.direction, 0, 0);
  }
  EXPECT_TRUE(p->closed);
  EXPECT_EQ(p->penMode, 14);
  EXPECT_EQ(p->edgeStyle, 2);
  EXPECT_EQ(p->edgeColor, 0x123456u);
  EXPECT_EQ(p->edgeWidth, 4);
}

// This is the counterpart of the polygon rule. Styles that cannot show a line are replaced by 15
// in the new vertices only, while the overlay's own style stays as the caller left it.
TEST(TOverlayAdders, LineMarkersKeepOrReplaceStyleWithoutTouchingTheOverlay) {
  const Lin2f lines[2] = {{{0, 0}, {1, 0}}, {{5, 5}, {0, 2}}};
  // Each pair is the overlay's style and the style expected in the vertices: 9 and 20 are kept, 3
  // and 21 become 15. The last two pairs stand on either side of the upper limit.
  for (auto [overlayStyle, expected] : {std::pair{3, 15}, std::pair{9, 9}, std::pair{20, 20}, std::pair{21, 15}}) {
    TOverlay o("O");
    o.vertexStyle = static_cast<uint8_t>(overlayStyle);
    TOverlayPolygon* p = o.AddLineMarkers(lines, 2, -1, 2);
    EXPECT_EQ(o.vertexStyle, overlayStyle);
    EXPECT_TRUE(p->closed);
    for (const TVertex& v : p->vertices) {
      EXPECT_EQ(v.style, expected) << overlayStyle;
      EXPECT_EQ(v.start, -1);
      EXPECT_EQ(v.stop, 2);
    }
  }
}

TEST(TOverlayAdders, BoxesPixelBoxesAndReferenceTransform) {
  TOverlay o("O");
  // Whole coordinates are pixel centres, so a pixel box is moved by half a pixel to run along
  // pixel borders. The box from (2, 3) to (5, 7) becomes 1.5 to 4.5 by 2.5 to 6.5, which encloses
  // pixels 2 to 4 and 3 to 6, the upper limits being exclusive.
  TOverlayPolygon* pb = o.AddPixelBox(Box2i{{2, 3}, {5, 7}});
  ASSERT_EQ(pb->vertices.size(), 4u);
  ExpectPoint(pb->vertices[0].point, 1.5f, 2.5f);
  ExpectPoint(pb->vertices[1].point, 1.5f, 6.5f);
  ExpectPoint(pb->vertices[2].point, 4.5f, 6.5f);
  ExpectPoint(pb->vertices[3].point, 4.5f, 2.5f);
  // A float box is taken as it stands, without the half pixel. The corners run min, (min.x,
  // max.y), max, (max.x, min.y), the same order as for the pixel box.
  TOverlayPolygon* b = o.AddBox(Box2f{{1, 2}, {3, 4}});
  ExpectPoint(b->vertices[1].point, 1, 4);
  ExpectPoint(b->vertices[3].point, 3, 2);

  // The system is applied when an item is added, so the box and pixel box above keep their places
  // and only the marker and text below are moved: (1, 1) goes to (11, 21).
  o.refSys = TranslationM33f(10, 20);
  TOverlayPolygon* m = o.AddMarker({1, 1}, 5, 0xFF00, 7);
  EXPECT_FALSE(m->closed);
  // A marker is an open polygon of one vertex whose edge style is 5, the style whose edges the hit
  // tests pass over. Its vertex style is also 5 here, but that comes from the argument.
  EXPECT_EQ(m->edgeStyle, 5);
  ExpectPoint(m->vertices[0].point, 11, 21);
  EXPECT_EQ(m->vertices[0].style, 5);
  EXPECT_EQ(m->vertices[0].size, 7);
  TOverlayText* t = o.AddText({0, 0}, "hi");
  ExpectPoint(t->anchor, 10, 20);
  EXPECT_EQ(t->textBackColor, t->textColor);

  // Under a scaling transform the direction is rebuilt from both transformed end points.
  o.refSys = MulM33f(ScalingM33f(2, 3), TranslationM33f(1, 1));
  // MulM33f applies its left factor first: the start (1, 1) scales to (2, 3) and moves to (3, 4),
  // the end (2, 3) scales to (4, 9) and moves to (5, 10). Their difference is (2, 6), so the
  // translation drops out of the direction.
  TOverlayPolygon* lm = o.AddLineMarker(Lin2f{{1, 1}, {1, 2}}, 9, 0, 1, 0xFF, 2);
  ExpectPoint(lm->vertices[0].point, 3, 4);
  ExpectPoint(lm->vertices[0].direction, 2, 6);
}

// Every vertex of AddPolygon, AddLineMarkers and AddArrPixelPolygon holds, bit for bit, the
// per-point transform of ToImage and the overlay's styles, whatever the system (identity,
// affine, projective, one with a zero weight) and the points (signed zeros, huge, infinite, NaN),
// for every count around the adders' blocks.
TEST(TOverlayAdders, VerticesAreThePerPointTransformBitForBit) {
  // A fixed seed makes the sequence of raw numbers the same in each run, so a failure at a given
  // count and index can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-3000, 3000);
  const float special[] = {0.0f, -0.0f, 1e30f, -1e-30f, std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 0.5f};
  // One value in eleven is special, and the table is walked in turn: k = 3 gives 0.0, k = 14 gives
  // -0.0, k = 25 gives 1e30. Since k runs on over the counts and systems, the special values fall
  // at different positions within the adders' blocks.
  auto pick = [&](int k) { return k % 11 == 3 ? special[static_cast<size_t>(k / 11) % 8] : u(rng); };
  M33f zeroWeight = IdentityM33f;
  // The homogeneous weight is x * m[2] + y * m[5] + m[8]. With 1, 0 and 0 it is x itself, so a
  // point with x = 0 divides by zero, and the adders must then give the same infinities or NaNs as
  // the single transform.
  zeroWeight.m[2] = 1, zeroWeight.m[8] = 0;  // w = x: zero on the row x = 0
  M33f projective = MulM33f(RotationM33f(0.3f), TranslationM33f(12.5f, -7.25f));
  projective.m[2] = 1e-4f, projective.m[5] = -2e-4f;
  const M33f systems[] = {IdentityM33f, TranslationM33f(10.25f, -3.5f), MulM33f(ScalingM33f(2, 3), RotationM33f(1.1f)),
                          projective, zeroWeight};
  // Bytes are compared because == would call 0 and -0 equal and a NaN unequal to itself. Both
  // arguments must have the same type, which is why the literals below are written 0.0f and -2.0f:
  // an int -2 has other bytes.
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  int k = 0;
  for (const M33f& sys : systems)
    for (int n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 255, 256, 257, 600}) {
      TOverlay o("O");
      o.refSys = sys;
      o.SetVertexStyle(2, 0xA1B2C3, 6);
      std::vector<XYf> pts(static_cast<size_t>(n));
      std::vector<Lin2f> lines(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i, ++k) {
        pts[static_cast<size_t>(i)] = XYf{pick(k), pick(k + 5)};
        lines[static_cast<size_t>(i)] = Lin2f{pts[static_cast<size_t>(i)], XYf{pick(k + 1), pick(k + 2)}};
      }
      // Style 2 is one that a polygon keeps and line markers replace by 15, so the two adders can
      // run one after the other on this overlay without disturbing each other's expected style.
      const TOverlayPolygon* p = o.AddPolygon(pts);
      const TOverlayPolygon* l = o.AddLineMarkers(lines.data(), n, -2, 3);
      ASSERT_EQ(p->vertices.size(), static_cast<size_t>(n));
      ASSERT_EQ(l->vertices.size(), static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        const TVertex& v = p->vertices[static_cast<size_t>(i)];
        EXPECT_TRUE(same(v.point, TransformXYf(pts[static_cast<size_t>(i)], sys))) << n << " " << i;
        EXPECT_EQ(v.style, 2);
        EXPECT_EQ(v.color, 0xA1B2C3u);
        EXPECT_EQ(v.size, 6);
        EXPECT_TRUE(same(v.direction, XYf{0, 0}) && same(v.start, 0.0f) && same(v.stop, 0.0f));
        const TVertex& w = l->vertices[static_cast<size_t>(i)];
        // ToImage for a single line is the reference here. It gives the transformed start and the
        // rebuilt direction together, and the block code in AddLineMarkers must match both to the
        // bit, also where an end is infinite.
        const Lin2f line = o.ToImage(lines[static_cast<size_t>(i)]);
        EXPECT_TRUE(same(w.point, line.p) && same(w.direction, line.d)) << n << " " << i;
        EXPECT_EQ(w.style, 15);
        EXPECT_EQ(w.color, 0xA1B2C3u);
        EXPECT_EQ(w.size, 6);
        EXPECT_TRUE(same(w.start, -2.0f) && same(w.stop, 3.0f));
      }
      ArrScope scope(GlobalArrState);
      // This overlay keeps its initial vertex style, which is the 1 expected below. Only the
      // system is shared with the overlay above.
      TArrOverlay a("A");
      a.refSys = sys;
      std::vector<XYi> pix(static_cast<size_t>(n));
      // The remainder is cast to int before 2000 is taken off, since the generator's values are
      // unsigned and a difference below zero would wrap round. The results are -2000 to 1999 for x
      // and 0 to 49 for y.
      for (int i = 0; i < n; ++i) pix[static_cast<size_t>(i)] = XYi{static_cast<int>(rng() % 4000) - 2000, static_cast<int>(rng() % 50)};
      void* pixVec = NewVecAlign(GlobalArrState, t::XYi, n);
      // The vector is made with room for n elements and its length is set on its own before the
      // copy, so that the adder reads exactly n of them. For n = 0 this tests an empty vector.
      SetVecLength(pixVec, n);
      std::copy(pix.begin(), pix.end(), vecData<XYi>(pixVec));
      const TOverlayPolygon* q = AddArrPixelPolygon(a, pixVec);
      ASSERT_EQ(q->vertices.size(), static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        const XYi s = pix[static_cast<size_t>(i)];
        // The half pixel is taken off before the transform. Taken off afterwards it would not be
        // scaled or turned with the system, and the two orders agree only for systems that merely
        // shift.
        EXPECT_TRUE(same(q->vertices[static_cast<size_t>(i)].point, TransformXYf(XYf{s.x - 0.5f, s.y - 0.5f}, sys)));
        EXPECT_EQ(q->vertices[static_cast<size_t>(i)].style, 1);
      }
    }
}

// Every field of two items, floats bit for bit.
::testing::AssertionResult SameItem(const TOverlayItem& a, const TOverlayItem& b) {
  // Floats go through their bit patterns, so that 0 and -0 count as different and two equal NaNs
  // as the same. Copying with memcpy avoids reading a float through a pointer to another type.
  auto bits = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  auto fail = [](const char* what) { return ::testing::AssertionFailure() << what; };
  if (a.name != b.name || a.selectable != b.selectable || a.editMode != b.editMode || a.GetVisible() != b.GetVisible())
    return fail("item fields");
  const auto* p = dynamic_cast<const TOverlayPolygon*>(&a);
  const auto* q = dynamic_cast<const TOverlayPolygon*>(&b);
  // The two negations turn the pointers into bools, so this fails when exactly one item is a
  // polygon. If neither is, the text test below decides; items that are neither kind are compared
  // by their common fields alone.
  if (!p != !q) return fail("kind");
  if (p) {
    if (p->closed != q->closed || p->penMode != q->penMode || p->edgeStyle != q->edgeStyle ||
        p->edgeColor != q->edgeColor || p->edgeWidth != q->edgeWidth || p->vertices.size() != q->vertices.size())
      return fail("polygon fields");
    for (size_t i = 0; i < p->vertices.size(); ++i) {
      // Each vertex field is compared by name rather than the whole struct by memory, so padding
      // between the fields, if there is any, cannot make equal vertices look different.
      const TVertex &v = p->vertices[i], &w = q->vertices[i];
      if (v.style != w.style || v.color != w.color || v.size != w.size || bits(v.point.x) != bits(w.point.x) ||
          bits(v.point.y) != bits(w.point.y) || bits(v.direction.x) != bits(w.direction.x) ||
          bits(v.direction.y) != bits(w.direction.y) || bits(v.start) != bits(w.start) || bits(v.stop) != bits(w.stop))
        return fail("vertex ") << i;
    }
    return ::testing::AssertionSuccess();
  }
  const auto* s = dynamic_cast<const TOverlayText*>(&a);
  const auto* t = dynamic_cast<const TOverlayText*>(&b);
  if (!s != !t) return fail("kind");
  if (s && (bits(s->anchor.x) != bits(t->anchor.x) || bits(s->anchor.y) != bits(t->anchor.y) || s->text != t->text ||
            s->textStyle != t->textStyle || s->textColor != t->textColor || s->textBackColor != t->textBackColor ||
            s->textSize != t->textSize || s->font != t->font))
    return fail("text fields");
  return ::testing::AssertionSuccess();
}

// A cleared overlay keeps its plain items for the adders: what they add then is, in every
// field, what they add to a new overlay, however the kept items were changed before.
TEST(TOverlayClear, AddersAfterAClearGiveNewItems) {
  const XYf pts[5] = {{1, 2}, {3.5f, -4}, {0, -0.0f}, {7, 8}, {9, 1e6f}};
  const Lin2f lines[3] = {{{1, 1}, {2, 0}}, {{-3, 4}, {0.5f, 0.25f}}, {{0, 0}, {0, -1}}};
  // One drawing, as tools draw: pens and styles changed between the adders.
  auto draw = [&](TOverlay& o, int round) {
    // Odd rounds draw through a rotation and a shift, even rounds through the identity. An item
    // kept from the round before was therefore last written under the other system.
    o.refSys = round % 2 ? MulM33f(RotationM33f(0.4f), TranslationM33f(3, -2)) : IdentityM33f;
    o.SetPen(round % 3, 0x10203 * round, 1 + round);
    o.SetVertexStyle(12, 0x00FF00 + round, 3 + round);
    // The counts change from round to round: 5, 4, 3, 5 vertices here and 3, 2, 3, 2 line markers
    // below. Kept polygons have to shrink as well as grow. This call also turns the overlay's
    // style 12 into 3, so the line markers get 15.
    o.AddPolygon(pts, 5 - round % 3);
    o.AddText({5, 6}, round ? "later" : "a first text longer than a short string");
    o.AddLineMarkers(lines, 3 - round % 2, -7, 70);
    o.AddMarker({4, 4}, 2, 0xABCDEF, 5);
    o.AddLineMarker(lines[1], 9, 0, 1, 0x123, 2);
    o.NewPolygon(2 + round);
    o.NewEmptyPolygon(round);
    o.AddBox(Box2f{{1, 2}, {3, 4}});
    o.AddPixelBox(Box2i{{1, 2}, {3, 4}});
    // The text defaults change only after the first text has been added, so each drawing holds one
    // text with the starting defaults and one with the changed ones.
    o.textStyle = static_cast<uint8_t>(round);
    o.textColor = 0x777 + round;
    o.textSize = 9 + round;
    o.font = round ? "Courier" : "Helvetica";
    o.AddText({-1, -2}, "");
  };
  TOverlay kept("K");
  // The addresses of the items from all earlier rounds are collected here. They are only compared
  // with the new items' addresses later on, never followed.
  std::vector<const TOverlayItem*> before;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // Whatever was done to the items of the last drawing.
    for (int i = 0; i < kept.GetCount(); ++i) {
      // Each field an adder ought to write gets a value unlike the one it would write, so a field
      // left over from the earlier drawing shows up in the comparison. Round 0 has no items and
      // skips this.
      TOverlayItem* it = kept.GetItem(i);
      it->name = "a name long enough to be allocated " + std::to_string(i);
      it->selectable = false;
      it->editMode = 3;
      it->SetVisible(false);
      if (auto* p = dynamic_cast<TOverlayPolygon*>(it)) {
        p->closed = !p->closed;
        p->penMode = 1, p->edgeStyle = 7, p->edgeColor = 1, p->edgeWidth = 9;
        // Three more vertices than were drawn make sure that the stored count is reset too, and is
        // not simply right because the next drawing has a similar size.
        p->vertices.resize(p->vertices.size() + 3);
        for (TVertex& v : p->vertices) v.style = 20, v.color = 5, v.size = 11, v.start = 0.5f, v.stop = -1, v.direction = {1, 1};
      } else if (auto* t = dynamic_cast<TOverlayText*>(it)) {
        t->text += " changed", t->font = "Symbol", t->textStyle = 15, t->textColor = 1, t->textBackColor = 2, t->textSize = 40;
      }
      before.push_back(it);
    }
    kept.Clear();
    EXPECT_EQ(kept.GetCount(), 0);
    TOverlay fresh("F");
    kept.SetPen(4, 0x8000, 1), kept.SetVertexStyle(1, 0xFF, 3);
    // Clear takes the items but not the overlay's drawing defaults. The first text in draw is
    // added before the text fields are set there, so without this line round 1 would use colour
    // 0x777 from round 0 where the new overlay has 0xFFFF.
    kept.textStyle = 0, kept.textColor = 0xFFFF, kept.textSize = 9, kept.font = "Helvetica";
    draw(kept, round);
    draw(fresh, round);
    ASSERT_EQ(kept.GetCount(), fresh.GetCount());
    for (int i = 0; i < kept.GetCount(); ++i) EXPECT_TRUE(SameItem(*kept.GetItem(i), *fresh.GetItem(i))) << i;
    // Each round adds eight polygons and two texts, so from round 1 on the kept items are just
    // enough. Finding every address among the earlier ones proves that the items were used again
    // rather than allocated, which the field comparison alone could not show.
    if (round > 0) {
      int taken = 0;
      for (int i = 0; i < kept.GetCount(); ++i) taken += std::count(before.begin(), before.end(), kept.GetItem(i)) > 0;
      EXPECT_EQ(taken, kept.GetCount()) << "every item is a kept one";
    }
  }
}

// A polygon drawn over a kept one (longer, shorter, of the same count) holds every vertex field,
// bit for bit, as one drawn on a new overlay, for identity, affine and projective systems and
// points that are not finite.
TEST(TOverlayClear, PolygonsOverKeptOnesHoldTheVerticesOfNewOnes) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-3000, 3000);
  const float special[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1e30f};
  M33f projective = IdentityM33f;
  projective.m[2] = 1e-4f;
  const M33f systems[] = {IdentityM33f, MulM33f(RotationM33f(0.7f), TranslationM33f(3, -9)), projective};
  auto same = [](const TVertex& a, const TVertex& b) {
    // Integers are compared by value and floats by their bytes, because the points below include
    // NaNs and signed zeros, which == would judge wrongly.
    return a.style == b.style && a.color == b.color && a.size == b.size &&
           std::memcmp(&a.point, &b.point, sizeof a.point) == 0 && std::memcmp(&a.direction, &b.direction, sizeof a.direction) == 0 &&
           std::memcmp(&a.start, &b.start, sizeof a.start) == 0 && std::memcmp(&a.stop, &b.stop, sizeof a.stop) == 0;
  };
  TOverlay kept("K");
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    kept.Clear();
    TOverlay fresh("F");
    const M33f& sys = systems[round % 3];
    // Both overlays get the same system and defaults in each round. Styles go from 1 to 6 and
    // sizes from 0 to 4, so a kept polygon is last written with other values than those now
    // expected.
    for (TOverlay* o : {&kept, &fresh}) o->refSys = sys, o->SetVertexStyle(1 + round % 6, 0x10101 * round, round % 5);
    const int polygons = 1 + static_cast<int>(rng() % 5);
    for (int k = 0; k < polygons; ++k) {
      // Lengths from 0 to 299 are drawn afresh for each polygon, so a polygon may take over
      // storage that is longer, shorter or, now and then, of the same length, and an empty one
      // also occurs.
      const int n = static_cast<int>(rng() % 300);
      std::vector<XYf> pts(static_cast<size_t>(n));
      // At most one coordinate of a point is special: x in about one point of nine, otherwise y in
      // about one of seven. A non-finite value thus sits beside an ordinary one, whose result must
      // still be exact.
      for (XYf& p : pts) p = rng() % 9 == 0 ? XYf{special[rng() % 6], u(rng)} : XYf{u(rng), rng() % 7 == 0 ? special[rng() % 6] : u(rng)};
      const TOverlayPolygon* a = kept.AddPolygon(pts);
      const TOverlayPolygon* b = fresh.AddPolygon(pts);
      ASSERT_EQ(a->vertices.size(), b->vertices.size());
      for (size_t i = 0; i < a->vertices.size(); ++i) ASSERT_TRUE(same(a->vertices[i], b->vertices[i])) << k << " " << i;
    }
    // the kept polygons' vertices as a user may leave them
    for (int i = 0; i < kept.GetCount(); ++i)
      if (auto* p = dynamic_cast<TOverlayPolygon*>(kept.GetItem(i)))
        for (TVertex& v : p->vertices) v.style = 20, v.direction = {1, 2}, v.start = 3, v.stop = 4, v.point = {5, 6};
  }
}

// Polygons kept with megabytes of vertices are written over by streaming stores: still every
// field of every vertex as a new overlay has it, at every length of the last group.
TEST(TOverlayClear, LargeKeptPolygonsHoldTheVerticesOfNewOnes) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-3000, 3000);
  const M33f systems[] = {IdentityM33f, MulM33f(RotationM33f(0.2f), TranslationM33f(-4, 8))};
  TOverlay kept("K");
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    kept.Clear();
    TOverlay fresh("F");
    for (TOverlay* o : {&kept, &fresh}) o->refSys = systems[round % 2], o->SetVertexStyle(2 + round, 0x30201 * round, round);
    // The counts leave remainders of 1, 2, 3 and 0 when divided by four, so each possible tail
    // after groups of four vertices occurs. The short polygon at the end follows the large ones in
    // the same overlay.
    for (int n : {60001, 50002, 40003, 300}) {
      std::vector<XYf> pts(static_cast<size_t>(n));
      for (XYf& p : pts) p = rng() % 500 == 0 ? XYf{std::numeric_limits<float>::quiet_NaN(), u(rng)} : XYf{u(rng), u(rng)};
      const TOverlayPolygon* a = kept.AddPolygon(pts);
      const TOverlayPolygon* b = fresh.AddPolygon(pts);
      ASSERT_EQ(a->vertices.size(), b->vertices.size());
      for (size_t i = 0; i < a->vertices.size(); ++i) {
        const TVertex &v = a->vertices[i], &w = b->vertices[i];
        // ASSERT stops at the first difference. With some 150,000 vertices in a round, an EXPECT
        // could bury the count and index that matter under a flood of messages.
        ASSERT_TRUE(v.style == w.style && v.color == w.color && v.size == w.size &&
                    std::memcmp(&v.point, &w.point, sizeof v.point) == 0 &&
                    std::memcmp(&v.direction, &w.direction, sizeof v.direction) == 0 &&
                    std::memcmp(&v.start, &w.start, sizeof v.start) == 0 && std::memcmp(&v.stop, &w.stop, sizeof v.stop) == 0)
            << n << " " << i;
      }
    }
    // Values unlike any the adders write are left in the vertices, so that in the next round a
    // vertex that was skipped at the start, the end or a group's edge cannot pass by still holding
    // a plausible old value.
    for (int i = 0; i < kept.GetCount(); ++i)
      if (auto* p = dynamic_cast<TOverlayPolygon*>(kept.GetItem(i)))
        for (TVertex& v : p->vertices) v.style = 9, v.direction = {1, 2}, v.start = 3, v.stop = 4, v.point = {5, 6};
  }
}

// Items of another kind are freed by a clear, as before.
TEST(TOverlayClear, DerivedItemsAreFreed) {
  struct TCounted : TOverlayPolygon {
    // The counter is held by reference and must outlive the items. It is declared before the
    // overlay in the test, so it is destroyed after it, even if items were still in the overlay at
    // the end.
    TCounted(TOverlay* o, int& n) : TOverlayPolygon(o), freed(n) {}
    ~TCounted() override { ++freed; }
    int& freed;
  };
  int freed = 0;
  TOverlay o("O");
  o.AddItem(std::make_unique<TCounted>(&o, freed));
  o.AddPolygon(std::vector<XYf>{{1, 1}});
  o.AddItem(std::make_unique<TCounted>(&o, freed));
  o.Clear();
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(o.GetCount(), 0);
  TOverlayPolygon* p = o.AddPolygon(std::vector<XYf>{{2, 2}});
  // typeid compares the exact type. A dynamic_cast would accept a TCounted as well, and so would
  // not notice if a derived item had been kept and handed out as a plain polygon.
  EXPECT_EQ(typeid(*p), typeid(TOverlayPolygon));
}

TEST(TOverlayLookups, DeleteItemRemovesNameAndDottedChildrenOnly) {
  TOverlay o("O");
  for (const char* n : {"ReferenceAxis3D", "ReferenceAxis3D.X", "ReferenceAxis3DX", "referenceaxis3d", "Other",
                        "ReferenceAxis3D.Y.Z"})
    o.AddMarker({0, 0}, 1, 0, 1)->name = n;
  // The name itself and names that continue it with a dot are removed at any depth, so .X and .Y.Z
  // go. ReferenceAxis3DX has no dot after the prefix and the lower-case name differs in case, so
  // both stay, and the rest keep their order.
  EXPECT_TRUE(o.DeleteItem("ReferenceAxis3D"));
  ASSERT_EQ(o.GetCount(), 3);
  EXPECT_EQ(o.GetItem(0)->name, "ReferenceAxis3DX");
  EXPECT_EQ(o.GetItem(1)->name, "referenceaxis3d");
  EXPECT_EQ(o.GetItem(2)->name, "Other");
  // The result tells whether anything was removed, so a second call with the same name returns
  // false. The index checked next counts positions after the deletion.
  EXPECT_FALSE(o.DeleteItem("ReferenceAxis3D"));
  EXPECT_EQ(o.IndexOfItem("Other"), 2);
  EXPECT_EQ(o.FindItem("other"), nullptr);
}

// The validators write their output only when they accept the number: after 16 and -1 are refused,
// v still holds the 15 from the call before. The highest values accepted are 15, 8 and 24.
TEST(TOverlayLookups, ValidatorsAndTolerance) {
  uint8_t v = 99;
  EXPECT_TRUE(TryIntToPenMode(15, v));
  EXPECT_EQ(v, 15);
  EXPECT_FALSE(TryIntToPenMode(16, v));
  EXPECT_FALSE(TryIntToPenMode(-1, v));
  EXPECT_EQ(v, 15);
  EXPECT_TRUE(TryIntToEdgeStyle(8, v));
  EXPECT_FALSE(TryIntToEdgeStyle(9, v));
  EXPECT_TRUE(TryIntToVertexStyle(24, v));
  EXPECT_FALSE(TryIntToVertexStyle(25, v));
  // The tolerance is held between 3 and 10 screen pixels, so 1 becomes 3 and 25 becomes 10. It is
  // shared by the whole program, which is why the test puts 3 back at its end.
  SetHitTolerance(1);
  EXPECT_EQ(HitTolerance(), 3);
  SetHitTolerance(25);
  EXPECT_EQ(HitTolerance(), 10);
  SetHitTolerance(3);
}

// ---- hit tests ---------------------------------------------------------------------------------

struct HitCase {
  const char* what;
  XYf point;
  bool found;
  // A null name means that no item is expected. The vertex is then -1 and the kind 0, the same
  // pair as for a polygon edge or a text, so only the found flag and the item tell these apart.
  const char* item;
  int vertex;
  // For a line marker 1 is the start, 2 the stretch between and 3 the end; for an ordinary vertex
  // it is 1. Edges and texts have 0.
  int kind;
};

class TOverlayHitTest : public ::testing::Test {
 protected:
  // This runs before each test on a newly built fixture, so tests may rename, hide or open items
  // freely. The shared tolerance is not part of the fixture and has to be set again here.
  void SetUp() override {
    SetHitTolerance(3);
    // A line marker from (10, 10) along (0, 20) shown from 0 to 1, marker size 2.
    o.AddLineMarker(Lin2f{{10, 10}, {0, 20}}, 15, 0, 1, 0xFF, 2)->name = "lm";
    // An invisible-edge marker set and a closed triangle.
    o.AddMarker({50, 50}, 1, 0xFF, 2)->name = "mk";
    const XYf tri[3] = {{100, 100}, {100, 140}, {140, 100}};
    o.AddPolygon(tri, 3)->name = "tri";
    o.AddText({0, 200}, "t")->name = "txt";
    // Index 3 is the text, since items are numbered in the order they were added. Being
    // unselectable does not hide it from HitTest, which the table below checks.
    o.GetItem(3)->selectable = false;
  }
  TOverlay o{"Hits"};
};

TEST_F(TOverlayHitTest, PointsOnNearAndOffItems) {
  const XYf one{1, 1};
  // With a tolerance of 3, the point (11, 20) is 1 from the marker line at x = 10 and is hit,
  // while (14, 20) beside it and (10, 34) past its end at (10, 30) are both 4 away and miss. The
  // inside of the triangle misses because only outlines count.
  const HitCase cases[] = {
      {"line marker middle", {11, 20}, true, "lm", 0, 2},
      {"line marker near end", {10, 29}, true, "lm", 0, 3},
      {"line marker start", {10.5f, 10.5f}, true, "lm", 0, 1},
      {"beyond the end", {10, 34}, false, nullptr, -1, 0},
      {"beside the segment", {14, 20}, false, nullptr, -1, 0},
      {"marker", {52, 51}, true, "mk", 0, 1},
      {"triangle vertex", {101, 139}, true, "tri", 1, 1},
      {"triangle edge", {100, 120}, true, "tri", -1, 0},
      {"closing edge", {120, 100}, true, "tri", -1, 0},
      {"diagonal edge", {121, 120}, true, "tri", -1, 0},
      {"triangle inside", {110, 110}, false, nullptr, -1, 0},
      {"unselectable text", {1, 201}, true, "txt", -1, 0},
      {"empty space", {70, 70}, false, nullptr, -1, 0},
  };
  for (const HitCase& c : cases) {
    const THitInfo h = o.HitTest(c.point, one);
    EXPECT_EQ(h.found, c.found) << c.what;
    EXPECT_EQ(h.item ? h.item->name : std::string("-"), c.item ? std::string(c.item) : std::string("-")) << c.what;
    EXPECT_EQ(h.vertex, c.vertex) << c.what;
    EXPECT_EQ(h.kind, c.kind) << c.what;
  }
}

// Each step takes away one way of being hit: opening removes only the side from the last vertex to
// the first, edge style 5 removes the sides but not the vertices, and hiding the item or the whole
// overlay removes the rest.
TEST_F(TOverlayHitTest, OpenPolylineHasNoClosingEdgeAndStyle5EdgesAreNotHit) {
  auto* tri = static_cast<TOverlayPolygon*>(o.FindItem("tri"));
  tri->closed = false;
  EXPECT_FALSE(o.HitTest({120, 100}, {1, 1}).found);
  EXPECT_TRUE(o.HitTest({100, 120}, {1, 1}).found);
  tri->edgeStyle = 5;
  EXPECT_FALSE(o.HitTest({100, 120}, {1, 1}).found);
  EXPECT_EQ(o.HitTest({100, 140}, {1, 1}).kind, 1);
  tri->SetVisible(false);
  EXPECT_FALSE(o.HitTest({100, 140}, {1, 1}).found);
  o.SetVisible(false);
  EXPECT_FALSE(o.HitTest({52, 51}, {1, 1}).found);
}

TEST_F(TOverlayHitTest, ToleranceIsInScreenPixelsUnderZoomAndReferenceTransform) {
  // 4 screen pixels per image pixel: 1 image pixel off the edge is 4 screen pixels.
  EXPECT_FALSE(o.HitTest({101, 120}, {4, 4}).found);
  // Half an image pixel is 2 screen pixels at this zoom, inside the tolerance of 3. With the
  // tolerance raised to 5, the offset of 4 that missed before is inside as well.
  EXPECT_TRUE(o.HitTest({100.5f, 120}, {4, 4}).found);
  SetHitTolerance(5);
  EXPECT_TRUE(o.HitTest({101, 120}, {4, 4}).found);
  SetHitTolerance(3);

  // Items added under a reference transform are hit at their image positions.
  TOverlay r("R");
  r.refSys = MulM33f(RotationM33f(std::numbers::pi / 2), TranslationM33f(100, 0));
  r.AddMarker({10, 0}, 1, 0xFF, 1)->name = "m";  // (10, 0)·rot90 = (0, 10), + (100, 0)
  EXPECT_EQ(r.ItemAt({100, 10}, {1, 1}), r.FindItem("m"));
  // The coordinates given to the adder no longer hit anything, because the item stores the
  // transformed point and the hit test does not apply the system again.
  EXPECT_EQ(r.ItemAt({10, 0}, {1, 1}), nullptr);
}

// The path is built from the names and the hit. A start or plain vertex gets no suffix after its
// number, and a polygon edge, which has no vertex, ends at the item's name.
TEST_F(TOverlayHitTest, PathTextNamesOverlayItemVertexAndKind) {
  EXPECT_EQ(ItemPathText(o, 0, o.HitTest({11, 20}, {1, 1})), "Hits.lm.Vertex0.edge");
  EXPECT_EQ(ItemPathText(o, 0, o.HitTest({10, 29}, {1, 1})), "Hits.lm.Vertex0.end");
  EXPECT_EQ(ItemPathText(o, 0, o.HitTest({100, 120}, {1, 1})), "Hits.tri");
  o.name.clear();
  o.FindItem("tri")->name.clear();
  // Empty names are replaced by a bracketed position: the overlay's comes from the number passed
  // in, the item's from its place in the overlay, where the triangle is the third item and so has
  // index 2.
  EXPECT_EQ(ItemPathText(o, 4, o.HitTest({101, 139}, {1, 1})), "[Overlay4].[Item2].Vertex1");
}

// ---- images and overlays ------------------------------------------------------------------------

TEST(TOverlayImageOverlays, AttachDetachOwnershipAndDestruction) {
  int invalidations = 0;
  auto image = std::make_unique<TOverlayImage>();
  image->OnInvalidate = [&](TOverlayImage&) { ++invalidations; };
  // A: only the view keeps it; C: shared with a tool; E: owned outright by a list, only shown.
  auto a = std::make_shared<TOverlay>("A");
  // The weak pointer watches the overlay without sharing it. Once the image has been given the
  // only share by the move below, its expiry shows when the image lets go.
  std::weak_ptr<TOverlay> aAlive = a;
  auto tools = std::make_shared<TOverlay>("C");
  auto listed = std::make_unique<TOverlay>("E");
  image->AddOverlay(std::move(a));
  image->AddOverlay(tools);
  image->AddOverlay(tools);  // once only
  // A raw pointer only shows the overlay, and the caller must keep it alive. The overlay still
  // counts in the list, but OwnsOverlay is false for it.
  image->AddOverlay(listed.get());
  EXPECT_EQ(image->OverlayCount(), 3);
  EXPECT_EQ(image->IndexOfOverlay("C"), 1);
  EXPECT_EQ(tools->Images().size(), 1u);
  EXPECT_TRUE(image->OwnsOverlay(aAlive.lock().get()));
  EXPECT_TRUE(image->OwnsOverlay(tools.get()));
  EXPECT_FALSE(image->OwnsOverlay(listed.get()));

  // Attaching may already have reported changes, so the count starts again here. Refresh and
  // SetVisible must then each report exactly once to the single image that shows the overlay.
  invalidations = 0;
  tools->Refresh();
  tools->SetVisible(false);
  EXPECT_EQ(invalidations, 2);

  // A freed overlay leaves the image's list by itself.
  {
    auto gone = std::make_unique<TOverlay>("D");
    image->AddOverlay(gone.get());
    // The highlight is a second pointer to the same overlay. When the overlay is destroyed at the
    // end of this block, both the list entry and the highlight must go, or the image would keep a
    // dangling pointer.
    image->SetHighlightedOverlay(gone.get());
  }
  EXPECT_EQ(image->OverlayCount(), 3);
  EXPECT_EQ(image->HighlightedOverlay(), nullptr);

  // Deleting by name detaches; an overlay the view alone kept goes with its share, one that
  // another holder shares lives on.
  image->DeleteOverlay("A");
  EXPECT_EQ(image->FindOverlay("A"), nullptr);
  EXPECT_TRUE(aAlive.expired());
  image->DeleteOverlay("C");
  EXPECT_TRUE(tools->Images().empty());
  EXPECT_EQ(tools.use_count(), 1);
  image->AddOverlay(tools);

  // The view goes first: the tool keeps C, the list keeps E, neither is reached again.
  image.reset();
  // The link runs both ways, so a destroyed image must also remove itself from its overlays.
  // Otherwise a later Refresh on C or E would call into a freed image.
  EXPECT_TRUE(tools->Images().empty());
  EXPECT_EQ(tools.use_count(), 1);
  EXPECT_TRUE(listed->Images().empty());
  EXPECT_EQ(tools->name, "C");
}

// The holder goes first: its overlay leaves every view showing it, shared or not.
TEST(TOverlayImageOverlays, AnOverlayFreedByItsHolderLeavesEveryView) {
  TOverlayImage v1, v2;
  auto shared = std::make_shared<TOverlay>("S");
  v1.AddOverlay(shared);
  v2.AddOverlay(shared.get());
  std::weak_ptr<TOverlay> alive = shared;
  shared.reset();  // v1 still keeps it
  ASSERT_FALSE(alive.expired());
  EXPECT_EQ(v2.FindOverlay("S"), alive.lock().get());
  // The locked temporary keeps the overlay alive until the end of this statement, so it is not
  // destroyed in the middle of the call. With the temporary goes the last share, and the overlay
  // then also leaves v2, which only held a raw pointer.
  v1.RemoveOverlay(alive.lock().get());
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(v1.OverlayCount(), 0);
  EXPECT_EQ(v2.OverlayCount(), 0);
}

TEST(TOverlayImageMapping, DestinationRectangleAndPixelCentres) {
  TBitmap bmp(640, 480, pf8bit);
  TOverlayImage image(&bmp);
  image.SetPaintSize(400, 400);
  // The bitmap is scaled by the smaller ratio, 400 / 640 = 0.625, giving 400 by 300, and is
  // centred: (400 - 300) / 2 = 50 above and below.
  EXPECT_EQ(image.GetDestRect(), (TIntRect{0, 50, 400, 350}));
  // Image point (0, 0) is the centre of the first pixel, so it lies half a scaled pixel, 0.3125,
  // inside the rectangle. The rectangle's corner in turn maps back to (-0.5, -0.5).
  const XYf s = image.ImageToScreen({0, 0});
  EXPECT_FLOAT_EQ(s.x, 0.3125f);
  EXPECT_FLOAT_EQ(s.y, 50.3125f);
  XYf p{7, 7};
  image.ScreenToImage(0, 50, p);
  ExpectPoint(p, -0.5f, -0.5f);
  image.ScreenToImage(s.x, s.y, p);
  ExpectPoint(p, 0, 0);
  // A narrower paint box fills the height instead.
  image.SetPaintSize(1000, 300);
  // Now the height limits the scale: 300 / 480 is again 0.625, so the width is 400 and (1000 -
  // 400) / 2 = 300 is left free on each side.
  EXPECT_EQ(image.GetDestRect(), (TIntRect{300, 0, 700, 300}));
  // A zero-width destination leaves the point alone.
  image.SetPaintSize(0, 0);
  p = {3, 4};
  image.ScreenToImage(10, 10, p);
  ExpectPoint(p, 3, 4);
}

TEST(TOverlayImageMapping, SameSizeBitmapKeepsRegionOtherSizeResetsIt) {
  TBitmap a(100, 50, pf8bit), b(100, 50, pf8bit), c(30, 20, pf8bit);
  TOverlayImage image(&a);
  // In a region x counts rows and y counts columns. That is why max.y may be 60 on a bitmap 100
  // wide and 50 high, and why the 30 by 20 bitmap below resets the maximum to x = 20, y = 30.
  image.SetRegion({{10, 20}, {30, 60}});
  image.SetBitmap(&b);
  EXPECT_EQ(image.GetRegion().max.y, 60);
  image.SetBitmap(&c);
  EXPECT_EQ(image.GetRegion().max.x, 20);
  EXPECT_EQ(image.GetRegion().max.y, 30);
  // A region reaching past the bitmap is cut to it: -5 becomes 0, and 99 becomes the width of 30.
  image.SetRegion({{-5, -5}, {99, 99}});
  EXPECT_EQ(image.GetRegion().min.x, 0);
  EXPECT_EQ(image.GetRegion().max.y, 30);
}

// ---- array adders and script lists ------------------------------------------------------------

TEST(TArrOverlayAdders, VectorsBecomeItems) {
  ArrScope scope(GlobalArrState);
  TArrOverlay o("A");
  TOverlayPolygon* px = AddArrPixelPolygon(o, NewXYiVec(GlobalArrState, {{0, 0}, {0, 3}, {2, 3}}));
  ASSERT_EQ(px->vertices.size(), 3u);
  ExpectPoint(px->vertices[0].point, -0.5f, -0.5f);
  ExpectPoint(px->vertices[1].point, -0.5f, 2.5f);
  ExpectPoint(px->vertices[2].point, 1.5f, 2.5f);

  o.vertexStyle = 15;
  TOverlayPolygon* pf = AddArrPolygon(o, NewXYfVec(GlobalArrState, {{1, 2}, {3, 4}}));
  // The array adder follows the same rule as AddPolygon: the line marker style 15 is replaced by 3
  // in the vertices and in the overlay, so the line markers added next must turn it back into 15
  // for themselves.
  EXPECT_EQ(pf->vertices[1].style, 3);
  EXPECT_EQ(o.vertexStyle, 3);
  EXPECT_TRUE(pf->closed);

  o.refSys = TranslationM33f(1, 1);
  TOverlayPolygon* lm = AddArrLineMarkers(o, NewLin2fVec(GlobalArrState, {{{0, 0}, {2, 0}}}), -7, 70);
  EXPECT_EQ(lm->vertices[0].style, 15);
  ExpectPoint(lm->vertices[0].point, 1, 1);
  ExpectPoint(lm->vertices[0].direction, 2, 0);
  EXPECT_EQ(lm->vertices[0].start, -7);
  EXPECT_EQ(lm->vertices[0].stop, 70);
  // An empty vector is valid input and gives a polygon without vertices, unlike the null pointer
  // and the wrong types in the next test, which throw.
  EXPECT_EQ(AddArrPolygon(o, NewXYfVec(GlobalArrState, {}))->vertices.size(), 0u);
}

TEST(TArrOverlayAdders, WrongElementTypesAndNonVectorsAreRefused) {
  ArrScope scope(GlobalArrState);
  TArrOverlay o("A");
  void* xyf = NewXYfVec(GlobalArrState, {{1, 2}});
  void* xyi = NewXYiVec(GlobalArrState, {{1, 2}});
  // The matrix has the element type AddArrPolygon wants, so it can be refused only for its shape.
  // That keeps the shape check apart from the element type check.
  void* matr = NewMatrAlign(GlobalArrState, t::XYf, 2, 2);
  EXPECT_THROW(AddArrPolygon(o, xyi), EArrError);
  EXPECT_THROW(AddArrPixelPolygon(o, xyf), EArrError);
  EXPECT_THROW(AddArrLineMarkers(o, xyf, 0, 1), EArrError);
  EXPECT_THROW(AddArrPolygon(o, matr), EArrError);
  EXPECT_THROW(AddArrPolygon(o, nullptr), EArrError);
  int notAnArray[32] = {};
  // The pointer aims into the middle of a zeroed buffer, so the 24 ints before it and the 8 from
  // it on are memory the test owns. A check that looks in front of the data for a header reads
  // zeros there instead of foreign stack memory.
  EXPECT_THROW(AddArrPolygon(o, &notAnArray[24]), EArrError);
  // A refused array must leave no half-made item behind, so the arguments have to be checked
  // before anything is added.
  EXPECT_EQ(o.GetCount(), 0);
}

TEST(TScriptOverlayLists, OwnTheirOverlaysAndFollowTheViews) {
  TOverlayImage a, b;
  a.Name = "Cam1";
  b.Name = "Cam2";
  TOverlaysList lists;
  // The names and images are parallel lists: a list is made for each name and tied to the image at
  // the same position. Names are matched with case, as the failed lookup of cam1 shows.
  lists.Sync({"Cam1", "Cam2"}, {&a, &b});
  ASSERT_EQ(lists.Count(), 2);
  EXPECT_EQ(lists.IndexOf("cam1"), -1);
  TScriptOverlayList* l = lists.Find("Cam1");
  ASSERT_NE(l, nullptr);
  // The list owns the overlay and the returned pointer only borrows it. Once Sync drops Cam1
  // below, both this pointer and the one to the list are dangling and must not be used.
  TArrOverlay* o = l->Add(std::make_unique<TArrOverlay>("S"));
  a.AddOverlay(o);
  EXPECT_EQ(a.OverlayCount(), 1);
  lists.Sync({"Cam2"}, {&b});  // Cam1's list goes and takes its overlay off the image
  EXPECT_EQ(lists.Count(), 1);
  EXPECT_EQ(a.OverlayCount(), 0);
  lists.Sync({"Cam2"}, {&b});
  EXPECT_EQ(lists.Count(), 1);
}

}  // namespace
TEST(OverlayLabelledLines, AreTheLineMarkersAndTextsOfThePlainAdders) {
  // A NaN spreads through the arithmetic of the transforms, and code that handles several lines at
  // once must not let it reach a neighbouring line or turn a signed zero into the other one.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::string labels[3] = {"X", "", "a longer label than fits in place"}, names[2] = {"Axis.X", "Axis.Y of the second line"};
  // signed zeros, a NaN and an infinity in either end or the label's place
  const TOverlay::TLabelledLine lines[] = {
      {{{-0.0f, 2}, {3, -0.0f}}, {-0.0f, -0.0f}, &labels[0], &names[0], 0x123456, true},
      {{{1.5f, -2.25f}, {-0.0f, 0}}, {1.5f, -2.25f}, &labels[1], &names[1], 0xFF, false},
      {{{nan, 1}, {2, 3}}, {nan, 4}, &labels[2], &names[0], 0x10203, true},
      {{{5, 6}, {inf, 1}}, {5, inf}, &labels[0], &names[1], 0, false},
  };
  // The second system scales, flips and shifts; the third is projective, with the weight 1 +
  // 0.001x + 0.002y, so the direction depends on where the line lies and cannot be transformed
  // alone.
  const M33f systems[] = {IdentityM33f, {{2, 0, 0, 0, -0.5f, 0, 10, -4, 1}}, {{1, 0, 0.001f, 0, 1, 0.002f, 3, 4, 1}}};
  // all four, and the first two alone: every end and label finite
  for (const int count : {4, 2})
  for (const M33f& system : systems) {
    TOverlay batch("b"), plain("p");
    batch.refSys = plain.refSys = system;
    // items kept from an earlier run carry other fields: every one is written again
    for (TOverlay* o : {&batch, &plain}) {
      // Both overlays are filled with items of other styles, names and visibility and then
      // cleared, so that the items made below are written over kept ones. A field the batch forgot
      // would still hold one of these values.
      o->SetPen(2, 0x777, 4);
      o->SetVertexStyle(3, 0x888, 9);
      const Lin2f l{{1, 1}, {2, 2}};
      TOverlayPolygon* p = o->AddLineMarkers(&l, 1, 0.25f, 3);
      p->name = "an old name longer than its room";
      p->selectable = false;
      o->AddText({7, 7}, "old")->textSize = 30;
      // and texts of the same lengths as the new ones, which must still be written
      TOverlayPolygon* q = o->AddLineMarkers(&l, 1, 0, 1);
      q->name = "Axis.Z";
      q->SetVisible(false);
      // This name differs from the new one by a single letter in the middle, as Ariel does from
      // Arial below. Comparing only the length or the first and last characters would wrongly
      // leave the old text in place.
      o->AddText({9, 9}, "Z")->name = "Axis.Y of tXe second line";
      TOverlayText* t = o->AddText({8, 8}, "Y");
      t->font = "Ariel";
      t->name = "Axis.Q";
      o->Clear();
    }
    batch.AddLabelledLines(lines, count, 5, 1, 14, 3, "Arial", 12, fsBold);
    for (int i = 0; i < count; ++i) {
      const TOverlay::TLabelledLine& a = lines[i];
      // These calls spell out what one batch entry means: an open polygon with one line marker
      // shown from 0 to 1, followed by a text in the same colour, both under the same name and
      // with the same visibility.
      plain.SetPen(5, a.color, 1);
      plain.SetVertexStyle(14, a.color, 3);
      TOverlayPolygon* p = plain.AddLineMarkers(&a.line, 1, 0, 1);
      p->closed = false;
      p->name = *a.name;
      p->SetVisible(a.visible);
      TOverlayText* t = plain.AddText(a.labelAt, *a.label);
      t->font = "Arial";
      t->textSize = 12;
      t->textStyle = fsBold;
      t->textColor = t->textBackColor = a.color;
      t->name = *a.name;
      t->SetVisible(a.visible);
    }
    EXPECT_EQ(test::OverlayItemsText(batch), test::OverlayItemsText(plain)) << count << " " << system.m[0];
    // The batch also has to leave the overlay's defaults as the single calls would, so the edge
    // colour is that of the last line: 0 for all four, 0xFF for the first two.
    EXPECT_EQ(batch.edgeColor, plain.edgeColor);
    EXPECT_EQ(batch.vertexStyle, plain.vertexStyle);
    EXPECT_EQ(batch.vertexSize, plain.vertexSize);
  }
}

// The labelled lines are made into items when the overlay is next looked at or added to:
// as they were when added, in their place among the items, and not at all after a Clear.
TEST(OverlayLabelledLines, AreMadeAsAddedWhenTheItemsAreNextLookedAt) {
  const std::string labels[2] = {"X", "Y"}, names[2] = {"Axis.X", "Axis.Y"};
  const TOverlay::TLabelledLine lines[] = {
      {{{1, 2}, {3, 4}}, {4, 6}, &labels[0], &names[0], 0x123456, true},
      {{{-5, 6}, {0, -7}}, {-5, -1}, &labels[1], &names[1], 0xFF, false},
  };
  const M33f shifted{{2, 0, 0, 0, 2, 0, 10, 20, 1}};
  // what the items must be: made at once, the overlay then changed
  TOverlay expected("e");
  expected.refSys = shifted;
  expected.AddText({0, 0}, "before");
  expected.AddLabelledLines(lines, 2, 5, 1, 14, 3, "Arial", 12, fsBold);
  (void)expected.GetCount();
  // The system and pen mode change only after GetCount has forced the items into being, so this
  // overlay shows what the lines looked like under the settings of their own call.
  expected.refSys = IdentityM33f;
  expected.penMode = 2;
  expected.AddText({1, 1}, "after")->name = "after";
  const std::string want = test::OverlayItemsText(expected);
  // This makes sure that the reference text really contains the lines. If they were missing from
  // both overlays, the comparisons below would agree without testing anything.
  ASSERT_NE(want.find("Axis.Y"), std::string::npos);

  // each way of looking at the items or adding to them
  const std::vector<std::pair<const char*, std::function<void(TOverlay&)>>> readers = {
      {"GetCount", [](TOverlay& o) { (void)o.GetCount(); }},
      {"GetItem", [](TOverlay& o) { (void)o.GetItem(0); }},
      {"FindItem", [](TOverlay& o) { EXPECT_NE(o.FindItem("Axis.Y"), nullptr); }},
      {"IndexOfItem", [](TOverlay& o) { EXPECT_EQ(o.IndexOfItem("Axis.X"), 1); }},
      {"DeleteItem", [](TOverlay& o) { EXPECT_FALSE(o.DeleteItem("Axis.Z")); }},
      {"HitTest", [](TOverlay& o) { EXPECT_TRUE(o.HitTest({12, 24}, {1, 1}).found); }},
      {"AddText", [](TOverlay&) {}},
  };
  for (const auto& [what, read] : readers) {
    TOverlay o("o");
    o.refSys = shifted;
    o.AddText({0, 0}, "before");
    {
      // The font is changed and then destroyed before the items are made, so the overlay must have
      // taken its own copy when the lines were added.
      std::string font = "Arial";  // gone before the items are made
      o.AddLabelledLines(lines, 2, 5, 1, 14, 3, font, 12, fsBold);
      font = "Courier";
    }
    // For the AddText entry this does nothing, so the lines are still waiting when the system and
    // pen mode change below. They must then be made by the AddText that follows, with the settings
    // from their own call and in front of the new text.
    read(o);
    o.refSys = IdentityM33f;
    o.penMode = 2;
    o.AddText({1, 1}, "after")->name = "after";
    EXPECT_EQ(test::OverlayItemsText(o), want) << what;
    // the pen defaults are the lines' at once
    EXPECT_EQ(o.edgeColor, 0xFFu) << what;
    EXPECT_EQ(o.vertexStyle, 14) << what;
  }

  TOverlay o("o");
  o.AddLabelledLines(lines, 2, 5, 1, 14, 3, "Arial", 12, fsBold);
  o.Clear();
  EXPECT_EQ(o.GetCount(), 0);
  // a second set added before anyone looks comes after the first
  o.AddLabelledLines(lines, 1, 5, 1, 14, 3, "Arial", 12, fsBold);
  o.AddLabelledLines(lines + 1, 1, 5, 1, 14, 3, "Arial", 12, fsBold);
  // Each labelled line becomes two items, the line and its text. Two sets of one line therefore
  // give four, with the first set at 0 and 1 and the second at 2 and 3; the cleared set adds
  // nothing.
  ASSERT_EQ(o.GetCount(), 4);
  EXPECT_EQ(o.GetItem(0)->name, "Axis.X");
  EXPECT_EQ(o.GetItem(3)->name, "Axis.Y");
}

namespace {
// This is the input block handed to the overlay, which passes it back to PlaceTwo as an untyped
// pointer. Both sides must agree on this type, since nothing checks the cast.
struct TTwoLines {
  Lin2f line[2];
  XYf at[2];
};
// PlaceTwo is a plain function and can capture nothing, so its calls are counted in this variable.
// The test sets it to zero before its first use.
int placings = 0;
// It fills the first count places from the start of the input, whichever lines the caller passed,
// and count must not exceed the two that the input holds.
void PlaceTwo(const void* input, Lin2f* lines, XYf* labelsAt, int count) {
  const auto& in = *static_cast<const TTwoLines*>(input);
  for (int i = 0; i < count; ++i) lines[i] = in.line[i], labelsAt[i] = in.at[i];
  ++placings;
}
}  // namespace

// Lines placed when made are the lines of their input as it was added, through the system as
// it was then, made once in their place among the items, and not placed at all after a Clear.
TEST(OverlayLabelledLines, PlacedWhenMadeAreTheLinesOfTheirInputAsAdded) {
  const std::string labels[2] = {"X", "Y"}, names[2] = {"Axis.X", "Axis.Y"};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TTwoLines input{{{{1, 2}, {3, 4}}, {{-5, 6}, {0, -7}}}, {{4, 6}, {nan, -1}}};
  TOverlay::TLabelledLine lines[] = {
      {input.line[0], input.at[0], &labels[0], &names[0], 0x123456, true},
      {input.line[1], input.at[1], &labels[1], &names[1], 0xFF, false},
  };
  const M33f shifted{{2, 0, 0, 0, 2, 0, 10, 20, 1}};
  TOverlay expected("e");
  expected.refSys = shifted;
  expected.AddText({0, 0}, "before");
  expected.AddLabelledLines(lines, 2, 5, 1, 14, 3, "Arial", 12, fsBold);
  expected.AddText({1, 1}, "after");
  const std::string want = test::OverlayItemsText(expected);

  // the lines as given carry no places; the input and the system change after the call
  for (TOverlay::TLabelledLine& l : lines) l.line = {{nan, nan}, {nan, nan}}, l.labelAt = {nan, nan};
  // Only names, colours and visibility still come from the lines. Their places are now NaN, so a
  // correct position can only have come from PlaceTwo.
  TOverlay o("o");
  o.refSys = shifted;
  o.AddText({0, 0}, "before");
  placings = 0;
  o.AddPlacedLabelledLines(lines, 2, PlaceTwo, input, 5, 1, 14, 3, "Arial", 12, fsBold);
  // The caller's input is changed after the call. The placing must use the overlay's own copy with
  // the start (1, 2), or the item text would show (100, 100).
  input.line[0].p = {100, 100};
  o.refSys = IdentityM33f;
  // Adding must not run the placing function yet, although the pen defaults already change. The
  // first look, GetCount, runs it once and finds one text plus two items for each of the two
  // lines.
  EXPECT_EQ(placings, 0);
  EXPECT_EQ(o.edgeColor, 0xFFu);
  EXPECT_EQ(o.vertexStyle, 14);
  EXPECT_EQ(o.GetCount(), 5);
  EXPECT_EQ(placings, 1);
  o.refSys = shifted;  // (AddText's own point goes through the system of its call)
  o.AddText({1, 1}, "after");
  EXPECT_EQ(test::OverlayItemsText(o), want);
  EXPECT_EQ(placings, 1);

  // dropped unplaced by a Clear; a plain set added after a placed one comes after it
  o.Clear();
  o.refSys = IdentityM33f;
  o.AddPlacedLabelledLines(lines, 2, PlaceTwo, input, 5, 1, 14, 3, "Arial", 12, fsBold);
  o.Clear();
  EXPECT_EQ(o.GetCount(), 0);
  o.AddLabelledLines(lines, 1, 5, 1, 14, 3, "Arial", 12, fsBold);
  EXPECT_EQ(o.GetCount(), 2);
  EXPECT_EQ(placings, 1);
  o.Clear();
  // The entry is the second one, but the placing function starts at input.line[0] for a count of
  // 1. The item is therefore called Axis.Y and starts at the x of 100 that was set earlier,
  // unchanged by the identity system.
  o.AddPlacedLabelledLines(lines + 1, 1, PlaceTwo, input, 5, 1, 14, 3, "Arial", 12, fsBold);
  o.AddLabelledLines(lines, 1, 5, 1, 14, 3, "Arial", 12, fsBold);
  ASSERT_EQ(o.GetCount(), 4);
  EXPECT_EQ(placings, 2);
  EXPECT_EQ(o.GetItem(0)->name, "Axis.Y");
  EXPECT_EQ(static_cast<TOverlayPolygon*>(o.GetItem(0))->vertices[0].point.x, 100.0f);
  EXPECT_EQ(o.GetItem(2)->name, "Axis.X");
}

// Drawing threads looking at once all wait for the one that makes the items.
TEST(OverlayLabelledLines, AreMadeOnceForReadersOnSeveralThreads) {
  // The names are sized once and never grow afterwards. The lines point at the strings in this
  // vector, and a reallocation would leave those pointers dangling.
  std::vector<std::string> names(200);
  std::vector<TOverlay::TLabelledLine> lines(names.size());
  const std::string label = "L";
  for (size_t i = 0; i < names.size(); ++i) {
    names[i] = "Line" + std::to_string(i);
    lines[i] = {{{float(i), 0}, {1, 1}}, {float(i), 1}, &label, &names[i], TOverlayColor(i), true};
  }
  TOverlay made("m");
  made.AddLabelledLines(lines.data(), int(lines.size()), 5, 1, 14, 3, "Arial", 12, 0);
  const std::string want = test::OverlayItemsText(made);
  // A new overlay is needed in each round, because the items are made only on the first look.
  // Repeating this gives the threads more chances to arrive at the same moment.
  for (int round = 0; round < 20; ++round) {
    TOverlay o("o");
    o.AddLabelledLines(lines.data(), int(lines.size()), 5, 1, 14, 3, "Arial", 12, 0);
    // Each thread writes only to its own element, so the results need no lock. They are read after
    // all threads have been joined, which also keeps the checks on the main thread.
    std::vector<int> seen(8, -1);
    std::vector<std::string> last(8);
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t)
      readers.emplace_back([&, t] {
        seen[size_t(t)] = o.GetCount();
        last[size_t(t)] = o.GetItem(seen[size_t(t)] - 1)->name;
      });
    for (std::thread& r : readers) r.join();
    for (int t = 0; t < 8; ++t) {
      // The 200 lines make 400 items, the last being the text of Line199. A thread let through too
      // early would see a smaller count, and items made twice would give a larger one.
      EXPECT_EQ(seen[size_t(t)], 400) << round;
      EXPECT_EQ(last[size_t(t)], "Line199") << round;
    }
    EXPECT_EQ(test::OverlayItemsText(o), want) << round;
  }
}

}  // namespace zyl
