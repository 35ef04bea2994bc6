// Blob4's results: the summary, the five sort orders, the values of each blob, the child
// reference system from the first blob, and the blobs' overlay items.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "checker/ToolMapping.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikHull.h"
#include "tools/blob/Blob3.h"
#include "tools/blob/Blob4Pass.h"
#include "tools/blob/BlobUnit.h"
#include "tools/blob/PolygonBlobTool.h"
#include "views/Overlay.h"

namespace zyl::blob4 {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Indexed(const char* name, int i) { return blob::IndexedName(name, i); }

}  // namespace

// Runs after totals and clustering, because the maxima, the sums and the final number of records
// come from them.
void TPass::Summary() {
  tool_.SetFloatValue("BlobTimeout", blobTimeout_ ? 1 : 0);
  tool_.SetFloatValue("ClusterTimeout", clusterTimeout_ ? 1 : 0);
  tool_.SetFloatValue("MaxContourArea", maxContour_);
  tool_.SetFloatValue("MaxBlobArea", maxBlob_);
  tool_.SetFloatValue("TotalContourArea", totalContour_);
  tool_.SetFloatValue("TotalBlobArea", totalBlob_);
  // Counts the records left after filtering and clustering, including blobs beyond the drawing
  // limit. HighlightBlob loops up to this value.
  tool_.SetFloatValue("Count", static_cast<double>(records_.size()));
  // A percentage: a blob area of 250 in a search area of 1000 gives 25. An area of zero is skipped
  // to avoid the division, and Coverage is then not set here.
  if (searchArea_ != 0) tool_.SetFloatValue("Coverage", totalBlob_ * 100 / searchArea_);
  tool_.SetFloatValue("MaxClusteredArea", maxClustered_);
  tool_.SetFloatValue("BorderBlobs", borderBlobs_);
  DominantResults();
}

// Returns indices into records_ and leaves the records in place. The position in the result, plus
// 1, is the blob number used for values and overlay items.
std::vector<int> TPass::Order() const {
  std::vector<int> order(records_.size());
  std::iota(order.begin(), order.end(), 0);
  // Descending order is reached by negating the key: centres at 3 and 8 become -3 and -8, so the
  // one at 8 comes first.
  const float sx = tool_.AscendingX->Value() ? 1.0f : -1.0f, sy = tool_.AscendingY->Value() ? 1.0f : -1.0f;
  // The sort is stable, so records with equal keys keep their present order and the numbering is
  // repeatable.
  auto sortBy = [&](auto key) {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return key(records_[static_cast<size_t>(a)]) < key(records_[static_cast<size_t>(b)]);
    });
  };
  const int sort = tool_.SortOrder->Value();
  switch (sort) {
    case 0: {
      const bool ascending = tool_.AscendingContourArea->Value();
      // Compared as float, so areas that differ only beyond float precision count as equal and
      // keep their order.
      sortBy([&](const TRecord& r) { return static_cast<float>(ascending ? r.ContourArea : -r.ContourArea); });
      break;
    }
    case 1: sortBy([&](const TRecord& r) { return sx * r.Center.x; }); break;
    case 2: sortBy([&](const TRecord& r) { return sy * r.Center.y; }); break;
    case 3:
    case 4: {
      std::vector<XYf> points;
      points.reserve(records_.size());
      for (const TRecord& r : records_) {
        const float x = sx * r.Center.x, y = sy * r.Center.y;
        // Order 4 swaps the coordinates, so one routine serves both orders with the axes' roles
        // exchanged. The points stand in record order, which makes the returned indices valid for
        // records_.
        points.push_back(sort == 3 ? XYf{x, y} : XYf{y, x});
      }
      order = SortPointIndicesXY(points, tool_.DistThreshold->Value());
      break;
    }
    default:
      // no sort order: the records as they are
      break;
  }
  return order;
}

// Writes one record under names that carry its 1-based rank i. Lists that are empty are left unset
// instead of being written empty.
void TPass::WriteValues(const TRecord& r, int i) {
  TBlob4& t = tool_;
  const bool simplify = t.ContourSimplify->Value();
  // Gives the points back unchanged when simplification is off. Otherwise it keeps a subset of the
  // original points, in the order the index list gives.
  auto simplified = [&](const XYfArr& points) {
    if (!simplify) return points;
    std::vector<int> idx;
    // The tolerance is multiplied by the units per pixel because the points are in result units:
    // 0.5 at 0.02 units per pixel becomes 0.01.
    kravik::simplifyClosedIndices(points.data(), static_cast<int>(points.size()),
                                  t.ContourTolerance->Value() * unitsPerPixel_, idx);
    XYfArr out;
    for (int k : idx) out.push_back(points[static_cast<size_t>(k)]);
    return out;
  };
  if (t.ContourStrings->Value()) {
    t.SetXYArrayValue(Indexed("Contour", i), simplified(r.Contour));
    if (!r.HoleAreas.empty()) {
      // the largest holes first
      std::vector<int> byArea(r.HoleAreas.size());
      std::iota(byArea.begin(), byArea.end(), 0);
      // Indices are sorted because areas and polygons are parallel lists. Areas 4, 9 and 6 give
      // the order 1, 2, 0, so Hole1 takes the second hole and Hole2 the third.
      std::stable_sort(byArea.begin(), byArea.end(), [&](int a, int b) {
        return static_cast<float>(r.HoleAreas[static_cast<size_t>(a)]) > static_cast<float>(r.HoleAreas[static_cast<size_t>(b)]);
      });
      // Hole polygons are held in pixels, so they are mapped first; the simplification expects
      // result units. HoleCount may exceed the two holes written here.
      t.SetXYArrayValue(Indexed("Hole1", i), simplified(ToResult(r.HolePolygons[static_cast<size_t>(byArea[0])])));
      if (byArea.size() > 1)
        t.SetXYArrayValue(Indexed("Hole2", i), simplified(ToResult(r.HolePolygons[static_cast<size_t>(byArea[1])])));
    }
  }
  if (t.ConvexHullStrings->Value() && !r.ConvexHull.empty()) t.SetXYArrayValue(Indexed("ConvexHull", i), r.ConvexHull);
  if (t.BoundingBoxStrings->Value() && !r.BoundingBox.empty()) t.SetXYArrayValue(Indexed("BoundingBox", i), r.BoundingBox);
  t.SetFloatValue(Indexed("ContourArea", i), r.ContourArea);
  t.SetFloatValue(Indexed("ContourLength", i), r.ContourLength);
  t.SetFloatValue(Indexed("BlobArea", i), r.BlobArea);
  t.SetFloatValue(Indexed("HoleCount", i), r.HoleCount);
  t.SetFloatValue(Indexed("IgnoredHoles", i), r.IgnoredHoles);
  // the classifier's feature "Hole area", for the references taught from this blob
  t.SetFloatValue(Indexed("HoleArea", i), r.Clustered ? 0 : r.HoleArea);
  if (t.IntensityCalc->Value()) {
    t.SetFloatValue(Indexed("MinValue", i), r.MinValue);
    t.SetFloatValue(Indexed("MaxValue", i), r.MaxValue);
    t.SetFloatValue(Indexed("Intensity", i), r.Intensity);
    t.SetFloatValue(Indexed("StdIntensity", i), r.StdIntensity);
  }
  t.SetFloatValue(Indexed("ThresholdDistance", i), r.ThresholdDistance);
  t.SetFloatValue(Indexed("Volume", i), r.Volume);
  t.SetPointValue(Indexed("Center", i), r.Center);
  t.SetFloatValue(Indexed("CenterDistance", i), r.CenterDistance);
  t.SetFloatValue(Indexed("MajorAxis", i), r.MajorAxis);
  t.SetFloatValue(Indexed("MinorAxis", i), r.MinorAxis);
  t.SetFloatValue(Indexed("Circularity", i), r.Circularity);
  t.SetFloatValue(Indexed("AxisRatio", i), r.AxisRatio);
  t.SetFloatValue(Indexed("ContourSmooth", i), r.ContourSmooth);
  // Records hold radians and the result is in degrees, so a quarter turn reads as 90.
  t.SetFloatValue(Indexed("Angle", i), r.Angle * 180 / kPi);
  t.SetFloatValue(Indexed("Length", i), r.Length);
  t.SetFloatValue(Indexed("Width", i), r.Width);
  t.SetFloatValue(Indexed("AlignedLengthX", i), r.AlignedLengthX);
  t.SetFloatValue(Indexed("AlignedWidthY", i), r.AlignedWidthY);
  t.SetFloatValue(Indexed("AlignedRectArea", i), r.AlignedRectArea);
  // Computed from length and width, so it has a value even when the record has no box corners. It
  // differs from AlignedRectArea when the blob is turned.
  t.SetFloatValue(Indexed("BoundingBoxArea", i), r.Length * r.Width);
  t.SetStringValue(Indexed("Classification", i), r.ClassName);
  t.SetFloatValue(Indexed("Distance", i), r.ClassDistance);
  t.SetFloatValue(Indexed("Separation", i), r.Separation);
  t.SetBoolValue(Indexed("Clustered", i), r.Clustered);
}

// Run calls this for the first blob in sort order, so a change of the sort settings can move the
// child system to another blob.
void TPass::SetChildReference(const TRecord& r) {
  const M33f ref = tool_.GetReferenceSystem();
  if (!tool_.RotateChildRef->Value()) {
    // Without rotation only the position is taken over. With an identity reference and a local
    // centre of (10, 5), the product is the shift by (-10, -5), which brings the centre to the
    // origin.
    tool_.ChildSystem = MulM33f(ref, InvertMatrix33(TranslationM33fXYf(r.LocalCenter)));
    return;
  }
  const Lin2f axis{r.Center, {static_cast<float>(std::cos(r.Angle)), static_cast<float>(std::sin(r.Angle))}};
  // The angle is known in result coordinates, and the mapping to local ones may turn it. So the
  // whole line is mapped, and both centre and direction are read from the mapped line.
  const Lin2f l = identity_ ? axis : ResultToLocalLine(tool_, state_, axis);
  // atan2 needs no unit vector, so a scale in the mapping does no harm.
  const float phi = std::atan2(l.d.y, l.d.x);
  // Both factors are inverses, and their order matters, as matrix products do not commute.
  tool_.ChildSystem = MulM33f3(ref, InvertMatrix33(TranslationM33fXYf(l.p)), InvertMatrix33(RotationM33f(phi)));
}

// Adds the overlay items for the first blobs in order, up to the visible limit, and then writes
// the centres of the complete list. Item names end in the blob number where other code needs to
// find one blob.
void TPass::Draw(const std::vector<int>& order) {
  TBlob4& t = tool_;
  TOverlay* o = t.Overlay();
  XYfArr centers;
  centers.reserve(order.size());
  for (int k : order) centers.push_back(records_[static_cast<size_t>(k)].Center);
  // A negative limit is raised to 0 before the cast, as it would otherwise become a huge unsigned
  // number. With 12 blobs, a limit of 5 draws 5 and a limit of -1 draws none.
  const size_t drawn = t.ActiveLimitVisCount->Value()
                           ? std::min(order.size(), static_cast<size_t>(std::max(0, t.LimitVisCount->Value())))
                           : order.size();
  if (o && drawn > 0) {
    // the looks of the items, taken once
    struct TLook {
      const char* name;
      TItemColor color;
      bool visible;
    };
    auto look = [&](const char* name) { return TLook{name, t.OverlayItemColor(name), t.OverlayItemVisible(name)}; };
    const TLook allContours = look("AllContours"), contour = look("Contour"), allCenters = look("AllCenters"),
                center = look("Center"), major = look("MajorAxis"), minor = look("MinorAxis"), hull = look("ConvexHull"),
                box = look("BoundingBox"), aligned = look("AlignedRect"), holes = look("AllHoles"),
                description = look("Description"), invalid = look("Description (invalid)"), index = look("Index");
    // The pen and vertex style are set first because AddPolygon takes no colour. Hidden items are
    // still added and named, with their visibility switched off.
    auto polygon = [&](const XYf* points, size_t n, const TLook& l, const std::string& name, int penStyle, int width) {
      o->SetPen(penStyle, l.color, width);
      o->SetVertexStyle(0, l.color, width);
      if (TOverlayPolygon* p = o->AddPolygon(points, static_cast<int>(n))) {
        p->closed = true;
        p->name = name;
        p->SetVisible(l.visible);
      }
    };
    auto text = [&](XYf at, const TLook& l, const std::string& name, const std::string& value, TItemColor color) {
      if (TOverlayText* x = o->AddText(at, value)) {
        x->font = "Arial";
        x->textSize = 12;
        x->textStyle = fsBold;
        x->textColor = x->textBackColor = color;  // a transparent background
        x->name = name;
        x->SetVisible(l.visible);
      }
    };
    // the drawn blobs' result points in pixels, in one mapping: the centres, the rectangles,
    // the hulls and the axis-aligned rectangles' corners
    XYfArr points;
    // The order of insertion is a contract with the second loop, which reads the mapped points
    // back by a running position. A blob with 4 box corners and 6 hull points takes 11 entries.
    for (size_t w = 0; w < drawn; ++w) {
      const TRecord& r = records_[static_cast<size_t>(order[w])];
      points.push_back(r.Center);
      points.insert(points.end(), r.BoundingBox.begin(), r.BoundingBox.end());
      // A cluster's hull is left out because its pixel contour is drawn as the hull below.
      if (!r.Clustered) points.insert(points.end(), r.ConvexHull.begin(), r.ConvexHull.end());
    }
    const XYfArr pixels = ToPixels(points);
    // The running position would read past the end if the mapping returned fewer points. Leaving
    // here also skips the AllCenters value and the axes.
    if (pixels.size() != points.size()) return;
    XYfArr centrePixels;
    std::vector<Lin2f> axes[2];
    centrePixels.reserve(drawn), axes[0].reserve(drawn), axes[1].reserve(drawn);
    size_t at = 0;
    char buf[64];
    for (size_t w = 0; w < drawn; ++w) {
      const TRecord& r = records_[static_cast<size_t>(order[w])];
      const int i = static_cast<int>(w) + 1;
      const std::string n = std::to_string(i);
      const XYf cp = pixels[at++];
      const XYf* pixelBox = pixels.data() + at;
      at += r.BoundingBox.size();
      // Must branch just as the collecting loop did: for a cluster no hull points were stored, so
      // the position does not advance.
      const XYf* pixelHull = r.Clustered ? r.PixelContour.data() : pixels.data() + at;
      const size_t hullSize = r.Clustered ? r.PixelContour.size() : r.ConvexHull.size();
      if (!r.Clustered) at += r.ConvexHull.size();
      // HighlightBlob finds the outline by this name, so the two must change together.
      polygon(r.PixelContour.data(), r.PixelContour.size(), allContours, "AllContours." + n, 0, 1);
      centrePixels.push_back(cp);
      // the description: number, class, distance and separation as chosen
      std::string d;
      if (t.ShowIndex->Value()) d += n + ":";
      if (t.ShowName->Value()) d += r.ClassName;
      if (t.ShowDistance->Value()) std::snprintf(buf, sizeof buf, " %.2f", r.ClassDistance), d += buf;
      if (t.ShowSeparation->Value()) std::snprintf(buf, sizeof buf, " %.2fdB", r.Separation), d += buf;
      // A blob that violates its limits gets the invalid look and keeps that colour even when it
      // has a class colour.
      const TLook& dl = r.LimitsViolated ? invalid : description;
      text(cp, dl, std::string(dl.name) + "." + n, d,
           !r.LimitsViolated && r.ClassColor != kNoClassColor ? r.ClassColor : dl.color);
      // The first blob is drawn a second time under unnumbered names, so it can have a look of its
      // own.
      if (w == 0) {
        polygon(r.PixelContour.data(), r.PixelContour.size(), contour, contour.name, 0, 1);
        if (TOverlayPolygon* m = o->AddMarker(cp, 4, center.color, 4)) {
          m->name = center.name;
          m->SetVisible(center.visible);
        }
      }
      for (int axis = 0; axis < 2; ++axis) {
        // Axis 1 is turned by a quarter. The direction vector carries the half length: angle 0
        // with axes 20 and 5 gives (20, 0) and about (0, 5).
        const double a = r.Angle + axis * kPi / 2, len = axis == 0 ? r.MajorAxis : r.MinorAxis;
        const Lin2f line{r.Center, {static_cast<float>(std::cos(a) * len), static_cast<float>(std::sin(a) * len)}};
        axes[axis].push_back(identity_ ? line : ResultToPixLine(t, state_, line));
      }
      if (hullSize > 0) polygon(pixelHull, hullSize, hull, "ConvexHull." + n, 0, 1);
      // The box was mapped as loose points, so the four corners are drawn as they come, with no
      // second mapping.
      if (r.BoundingBox.size() == 4) polygon(pixelBox, 4, box, "BoundingBox." + n, 4, 1);
      // the axis-aligned rectangle, outlined in pixels
      if (identity_) {
        // Result coordinates are pixels here, so the two stored corners give the other two
        // directly.
        const XYf c[4] = {r.AlignedMin, {r.AlignedMax.x, r.AlignedMin.y}, r.AlignedMax, {r.AlignedMin.x, r.AlignedMax.y}};
        polygon(c, 4, aligned, "AlignedRect." + n, 3, 1);
      } else {
        const XYf a = ResultToLocalPoint(t, state_, r.AlignedMin), b = ResultToLocalPoint(t, state_, r.AlignedMax);
        // The mapping can exchange the corners' order, hence the absolute sizes: corners (8, 2)
        // and (3, 6) give the centre (5.5, 4) and the size 5 by 4.
        if (void* outline = t.NewRotatedRectOutline(state_, XYf{(a.x + b.x) / 2, (a.y + b.y) / 2},
                                                    XYf{std::fabs(b.x - a.x), std::fabs(b.y - a.y)}, 0, "AlignedRect")) {
          const XYfArr p = blob::XYfArrOf(outline);
          polygon(p.data(), p.size(), aligned, "AlignedRect." + n, 3, 1);
          // The points have been copied out, so the array is released now instead of piling up
          // over the loop until the scope ends.
          kravik::_delArr(state_, outline);
        }
      }
      // These polygons are already in pixels and need no mapping. They share one name, without a
      // blob number.
      for (const XYfArr& h : r.HolePolygons) polygon(h.data(), h.size(), holes, holes.name, 0, 1);
      text(cp, index, index.name, "  " + n, index.color);
    }
    // the centre markers and the half axes of all blobs, one item each
    if (TOverlayPolygon* mk = o->NewPolygon(static_cast<int>(drawn))) {
      mk->closed = false;
      mk->edgeStyle = 5;
      // One open item with a vertex per blob. The vertices are filled by hand, so each point is
      // passed through ToImage here.
      for (size_t w = 0; w < drawn; ++w) {
        TVertex& v = mk->vertices[w];
        v.style = 4;
        v.color = allCenters.color;
        v.size = 4;
        v.point = o->ToImage(centrePixels[w]);
      }
      mk->name = allCenters.name;
      mk->SetVisible(allCenters.visible);
    }
    for (int axis = 0; axis < 2; ++axis) {
      const TLook& l = axis == 0 ? major : minor;
      o->SetPen(5, l.color, 1);
      o->SetVertexStyle(14, l.color, 3);
      // Both lists hold one line per drawn blob, which is why drawn serves as the count.
      if (TOverlayPolygon* lm = o->AddLineMarkers(axes[axis].data(), static_cast<int>(drawn), 0, 1)) {
        lm->closed = false;
        lm->edgeStyle = 5;
        lm->name = l.name;
        lm->SetVisible(l.visible);
      }
    }
    // Puts the styles back to 0, so that items added later do not inherit the axis markers' look.
    o->vertexStyle = 0;
    o->SetPenStyle(0);
  }
  // Holds the centres of the full sorted list in result coordinates, whatever the drawing limit
  // and even with no overlay.
  if (t.AllCentersString->Value()) t.SetXYArrayValue("AllCenters", centers);
  t.DrawAllAxes();
}

}  // namespace zyl::blob4
