/*
 * Searches for blobs in a list of polygons and judges each polygon as OK or error. Pass does the
 * work inside blob::RunWrapped: it optionally turns contained polygons into holes of their
 * container, builds a pixel region per remaining polygon, takes a histogram for percentiles and
 * contrast, scans for blobs and measures them. Constraints decide which blobs are accepted;
 * Conditions and Contrast then judge the polygon from the accepted ones. Extremes gathered over
 * all polygons are published at the end, under the names registered in DefineItems. ReadConfig and
 * WriteConfig must use the same keys and the same integer or float choice for each bound.
 */
#include "tools/blob/MultiBlob.h"

#include <algorithm>
#include <cmath>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/ImageStats.h"
#include "foundation/NamedValues.h"
#include "foundation/SectionPath.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/BlobUnit.h"

namespace zyl {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Indexed by the ct constants, as kConditionKeys is by the cd constants. The order of the strings
// must follow the enums, or bounds are loaded into the wrong entry.
const char* const kConstraintKeys[TMultiBlob::ctCount] = {"ContourArea", "BlobArea", "HoleCount",
                                                          "HoleArea",    "Circularity", "Intensity"};
const char* const kConditionKeys[TMultiBlob::cdCount] = {"BlobCount", "HoleCount", "IgnoredHoleCount", "BlobArea",
                                                         "BlobCoverage"};

// The current bounds serve as defaults, so missing keys leave them unchanged. With integers set, a
// default loses its fraction through the cast. The invert flag tells whether an Invert key belongs
// to this section at all.
void ReadBounds(IXInifile& store, const std::string& s, TMultiBlob::TBounds& b, bool integers, bool invert) {
  b.ActiveMin = store.ReadBool(s, "ActiveMin", b.ActiveMin);
  b.ActiveMax = store.ReadBool(s, "ActiveMax", b.ActiveMax);
  b.Min = integers ? store.ReadInteger(s, "Min", static_cast<int32_t>(b.Min)) : store.ReadFloat(s, "Min", b.Min);
  b.Max = integers ? store.ReadInteger(s, "Max", static_cast<int32_t>(b.Max)) : store.ReadFloat(s, "Max", b.Max);
  if (invert) b.Invert = store.ReadBool(s, "Invert", b.Invert);
}

void WriteBounds(IXInifile& store, const std::string& s, const TMultiBlob::TBounds& b, bool integers, bool invert) {
  store.WriteBool(s, "ActiveMin", b.ActiveMin);
  store.WriteBool(s, "ActiveMax", b.ActiveMax);
  if (integers) {
    store.WriteInteger(s, "Min", static_cast<int32_t>(b.Min));
    store.WriteInteger(s, "Max", static_cast<int32_t>(b.Max));
  } else {
    store.WriteFloat(s, "Min", b.Min);
    store.WriteFloat(s, "Max", b.Max);
  }
  if (invert) store.WriteBool(s, "Invert", b.Invert);
}

// Running smallest and largest of a measure, set by the first value.
struct TExtreme {
  double Min = 0, Max = 0;
  bool Seen = false;
  // Seen keeps the initial 0 out of the range: adding 5 and then 8 gives 5 and 8, not 0 and 8. If
  // nothing is added, both ends stay 0, and that is what gets published or judged.
  void Add(double v) {
    if (!Seen) Min = Max = v;
    Min = std::min(Min, v), Max = std::max(Max, v);
    Seen = true;
  }
};

}  // namespace

TMultiBlob::TMultiBlob(TChecker& checker, const std::string& name) : TPolygonBlobTool(checker, name) {
  // Rows follow the ct order, and the condition table below follows the cd order. These are only
  // preset bounds; the one condition switched on here is the blob count, with 1 to 2 blobs.
  const double limits[ctCount][2] = {{0, 1000}, {0, 1000}, {1, 1}, {0, 1000}, {0.9, 1}, {0, 0}};
  for (int c = 0; c < ctCount; ++c) Constraints[c].Min = limits[c][0], Constraints[c].Max = limits[c][1];
  const double conditions[cdCount][2] = {{1, 2}, {1, 2}, {1, 2}, {0, 1000}, {30, 70}};
  for (int c = 0; c < cdCount; ++c) Conditions[c].Min = conditions[c][0], Conditions[c].Max = conditions[c][1];
  Conditions[cdBlobCount].ActiveMin = Conditions[cdBlobCount].ActiveMax = true;
}

void TMultiBlob::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = false;
  AddFloatResult("OKCount", "OK count", 0, "");
  AddFloatResult("ErrorCount", "Error count", 0, "");
  AddFloatResult("TotalCount", "Total count", 0, "");
  AddFloatResult("AllOK", "All OK", 0, "");
  AddFloatResult("AllError", "All Error", 0, "");
  AddTextResult("OKIndex", "OKIndex");
  // The third entry is a single digit giving the decimals, turned into a number by subtracting
  // '0'. The first entry is the lookup name and must match Pass exactly, including the space in
  // the two coverage names.
  const char* const pairs[][3] = {{"LowMinPercentileVal", "Low min percentile value", "0"},
                                  {"HighMinPercentileVal", "High min percentile value", "0"},
                                  {"LowMaxPercentileVal", "Low max percentile value", "0"},
                                  {"HighMaxPercentileVal", "High max percentile value", "0"},
                                  {"MinContourArea", "Min contour area", "2"},
                                  {"MaxContourArea", "Max contour area", "2"},
                                  {"MinArea", "Min area", "2"},
                                  {"MaxArea", "Max area", "2"},
                                  {"MinBlobCount", "Min blob count", "0"},
                                  {"MaxBlobCount", "Max blob count", "0"},
                                  {"MinHoleCount", "Min hole count", "0"},
                                  {"MaxHoleCount", "Max hole count", "0"},
                                  {"MinIgnoredHoleCount", "Min ignored hole count", "0"},
                                  {"MaxIgnoredHoleCount", "Max ignored hole count", "0"},
                                  {"MinHoleArea", "Min hole area", "2"},
                                  {"MaxHoleArea", "Max hole area", "2"},
                                  {"MinCircularity", "Min circularity", "2"},
                                  {"MaxCircularity", "Max circularity", "2"},
                                  {"MinIntensity", "Min intensity", "0"},
                                  {"MaxIntensity", "Max intensity", "0"},
                                  {"MinContrast", "Min contrast", "0"},
                                  {"MaxContrast", "Max contrast", "0"},
                                  {"Min coverage", "Min coverage", "1"},
                                  {"Max coverage", "Max coverage", "1"}};
  for (const auto& p : pairs) AddFloatResult(p[0], p[1], p[2][0] - '0', "");
  TOverlayItemControlList& items = OverlayItems();
  items.AddItem("ROI", true, 0xFF0000);
  items.AddItem("ROIHole", true, 0x00A5FF);
  items.AddItem("Blob", true, 0x00FF00);
  items.AddItem("Hole", true, 0x00FFFF);
  items.AddItem("IgnoredHole", true, 0xFFFF00);
  items.AddItem("CenterOfGravity", true, 0xFF00FF);
  items.AddItem("OK", false, 0x00FF00);
  items.AddItem("Error", false, 0x0000FF);
  items.AddItem("BlobOnError", false, 0x0000FF);
  items.AddItem("PathNumber", false, 0x00FF00);
  items.AddItem("PathNumberOnError", false, 0x0000FF);
  items.AddItem("CenterAxes", false, 0x000080);
  AddPolygonActions("Ctrl+Shift+");
}

void TMultiBlob::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadPolygons(store, section);
  const std::string th = JoinSectionPath({section, "Threshold"});
  ThresholdMin = static_cast<float>(store.ReadFloat(th, "Min", ThresholdMin));
  ThresholdMax = static_cast<float>(store.ReadFloat(th, "Max", ThresholdMax));
  AsPercentile = store.ReadBool(th, "AsPercentile", AsPercentile);
  InvertThreshold = store.ReadBool(th, "Invert", InvertThreshold);
  // Links are stored as full item names and resolved again through the checker. A missing key
  // falls back to the name of the present link, while a stored empty text clears it.
  auto link = [&](const char* key, TVectorItem* current) -> TVectorItem* {
    const std::string text = store.ReadString(th, key, current ? current->GetFullName() : "");
    return text.empty() ? nullptr : Checker().FindResultItem(text);
  };
  MinLink = link("MinThresholdVID", MinLink);
  MaxLink = link("MaxThresholdVID", MaxLink);
  for (int c = 0; c < ctCount; ++c)
    ReadBounds(store, JoinSectionPath({section, kConstraintKeys[c]}), Constraints[c], c == ctHoleCount, false);
  SmoothFactor = store.ReadInteger(section, "SmoothFactor", SmoothFactor);
  Morph = store.ReadString(section, "Morph", Morph);
  ActiveSobel = store.ReadBool(section, "ActiveSobel", ActiveSobel);
  ContainedAsHoles = store.ReadBool(section, "ContainedAsHoles", ContainedAsHoles);
  ReadDialogSettings(store, section);
  // The comparison treats the conditions up to cdIgnoredHoleCount as whole numbers and the rest as
  // floats. A new count condition must therefore be placed before the area conditions in the enum,
  // or its bounds are stored as floats.
  for (int c = 0; c < cdCount; ++c)
    ReadBounds(store, JoinSectionPath({section, "Conditions", kConditionKeys[c]}), Conditions[c], c <= cdIgnoredHoleCount,
               true);
  const std::string ct = JoinSectionPath({section, "Contrast"});
  // Contrast is a difference of two grey levels, so its bounds are integers. Its Invert flag is
  // read separately below, because this call leaves that key alone.
  ReadBounds(store, ct, Contrast, true, false);
  ContrastLow = store.ReadInteger(ct, "Low", ContrastLow);
  ContrastHigh = store.ReadInteger(ct, "High", ContrastHigh);
  Contrast.Invert = store.ReadBool(ct, "Invert", Contrast.Invert);
  ReadPolygonFileAtStartup();
}

void TMultiBlob::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WritePolygons(store, section);
  const std::string th = JoinSectionPath({section, "Threshold"});
  store.WriteFloat(th, "Min", ThresholdMin);
  store.WriteFloat(th, "Max", ThresholdMax);
  store.WriteBool(th, "AsPercentile", AsPercentile);
  store.WriteBool(th, "Invert", InvertThreshold);
  store.WriteString(th, "MinThresholdVID", MinLink ? MinLink->GetFullName() : "");
  store.WriteString(th, "MaxThresholdVID", MaxLink ? MaxLink->GetFullName() : "");
  for (int c = 0; c < ctCount; ++c)
    WriteBounds(store, JoinSectionPath({section, kConstraintKeys[c]}), Constraints[c], c == ctHoleCount, false);
  store.WriteInteger(section, "SmoothFactor", SmoothFactor);
  store.WriteString(section, "Morph", Morph);
  store.WriteBool(section, "ActiveSobel", ActiveSobel);
  store.WriteBool(section, "ContainedAsHoles", ContainedAsHoles);
  WriteDialogSettings(store, section);
  for (int c = 0; c < cdCount; ++c)
    WriteBounds(store, JoinSectionPath({section, "Conditions", kConditionKeys[c]}), Conditions[c],
                c <= cdIgnoredHoleCount, true);
  const std::string ct = JoinSectionPath({section, "Contrast"});
  WriteBounds(store, ct, Contrast, true, false);
  store.WriteInteger(ct, "Low", ContrastLow);
  store.WriteInteger(ct, "High", ContrastHigh);
  store.WriteBool(ct, "Invert", Contrast.Invert);
}

bool TMultiBlob::Execute(void* image) {
  blob::TWrapperOptions options;
  options.FailureMarker = false;
  return blob::RunWrapped(*this, image, options, [this](void* img, XYf&) { return Pass(img); });
}

bool TMultiBlob::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  bool handled = false;
  // The return value of PolygonCommand counts only when it sets handled; otherwise the command
  // goes on to the base class, which then decides the result.
  const bool ok = PolygonCommand(cmd, answer, handled);
  return handled ? ok : TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

// Runs in stages that depend on each other: collect active polygons, find containers, then handle
// each polygon from region to verdict. Kravik failures mostly return false at once, before results
// are set. A polygon that is degenerate, outside the image or split does not stop the pass; it
// goes through the verdict with no blobs and a false contrastOk, and so counts as an error.
bool TMultiBlob::Pass(void* image) {
  kravik::ArrState state = this->ArrState;
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return false;
  const int n = Polygons.Count();
  if (n == 0) {
    SetStatusText("No ROI defined");
    return false;
  }
  // Both values index the 101-entry percentile table later, so they are checked before any polygon
  // is handled.
  if (ContrastLow < 0 || ContrastLow > 100 || ContrastHigh < 0 || ContrastHigh > 100) {
    SetStatusText("Contrast percentiles outside 0 ... 100");
    return false;
  }
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  // All three vectors keep the index of the polygon list, with inactive entries left empty, so
  // that numbers and verdicts still refer to the user's list.
  std::vector<XYfArr> polygons(static_cast<size_t>(n));
  std::vector<int> owner(static_cast<size_t>(n), -1);
  std::vector<bool> active(static_cast<size_t>(n), false);
  int activeCount = 0;
  for (int i = 0; i < n; ++i)
    if (Polygons.GetActive(i)) {
      polygons[static_cast<size_t>(i)] = Polygons.GetPoints(i);
      active[static_cast<size_t>(i)] = true;
      ++activeCount;
    }
  // axes of the first entry, or of every entry while the frame shows the polygons
  for (int i = 0; i < (AxesForEveryPolygon() ? n : 1); ++i) {
    const XYfArr& q = polygons[static_cast<size_t>(i)];
    if (!active[static_cast<size_t>(i)] || q.size() < 2) continue;
    const XYf p0 = q[0], p1 = q[1];
    const double a = std::atan2(p1.y - p0.y, p1.x - p0.x);
    // Places the axes at the first vertex and turns them along the first edge. For an edge from
    // (10, 10) to (10, 30) the differences are 0 in x and 20 in y, which gives an angle of 90
    // degrees.
    DrawAxesOf(MulM33f3(GetReferenceSystem(), TranslationM33f(-p0.x, -p0.y), RotationM33f(-a)),
               "CenterAxes." + std::to_string(i + 1), 30, -3);
  }
  // Containment is judged by bounding boxes in local coordinates, not by the outlines themselves,
  // so a polygon lying in the empty corner of another one's box also counts as contained.
  if (ContainedAsHoles) {
    std::vector<Box2f> box(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      if (active[static_cast<size_t>(i)]) {
        void* v = blob::NewXYfVec(state, polygons[static_cast<size_t>(i)]);
        box[static_cast<size_t>(i)] = v ? kravik::_polygonBox2f(state, v) : Box2f{{0, 0}, {0, 0}};
      }
    auto inside = [](const Box2f& a, const Box2f& b) {
      return a.min.x >= b.min.x && a.min.y >= b.min.y && a.max.x <= b.max.x && a.max.y <= b.max.y;
    };
    auto area = [](const Box2f& b) { return std::fabs(b.max.x - b.min.x) * std::fabs(b.max.y - b.min.y); };
    for (int p = 0; p < n; ++p)
      for (int i = p + 1; i < n; ++i) {
        if (!active[static_cast<size_t>(p)] || !active[static_cast<size_t>(i)]) continue;
        const Box2f& bp = box[static_cast<size_t>(p)];
        const Box2f& bi = box[static_cast<size_t>(i)];
        // Keeps the container with the largest box. With a 10x10 box inside a 20x20 box inside a
        // 30x30 box, both smaller polygons belong to the largest, and the middle one is not
        // searched on its own. Of two equal boxes, the later polygon becomes the child of the
        // earlier one, since that case is tested first.
        auto take = [&](int child, int parent) {
          int& o = owner[static_cast<size_t>(child)];
          if (o == -1 || area(box[static_cast<size_t>(o)]) < area(box[static_cast<size_t>(parent)])) o = parent;
        };
        if (inside(bi, bp))
          take(i, p);
        else if (inside(bp, bi))
          take(p, i);
      }
  }

  std::string verdicts = "(";
  int okCount = 0, errorCount = 0, contained = 0;
  TExtreme lowPct, highPct, contourArea, blobArea, blobCount, holeCount, ignoredCount, holeArea, circularity,
      intensity, contrastX, coverage;
  double minHoleArea = 0, maxHoleArea = 0;
  bool holeSeen = false;
  for (int j = 0; j < n; ++j) {
    // Polygons without a verdict of their own still write an entry, so the position in OKIndex
    // matches the list. Three polygons, the first good, the second bad and the third contained,
    // give "(1,0,-1,)".
    if (!active[static_cast<size_t>(j)] || owner[static_cast<size_t>(j)] >= 0) {
      if (active[static_cast<size_t>(j)]) ++contained;
      verdicts += "-1,";
      continue;
    }
    const int number = j + 1;
    int blobs = 0;
    TExtreme roiHoles, roiIgnored, roiArea;
    double covered = 0, area = 0;
    bool contrastOk = false;
    std::vector<XYfArr> accepted;
    XYf anchor{0, 0};
    bool formed = false;
    void* local = blob::NewXYfVec(state, polygons[static_cast<size_t>(j)]);
    // This variable changes its meaning on the way: first the local area, to detect a degenerate
    // polygon, then the clipped pixel area, to detect one outside the image, and finally the local
    // area less holes, used for the coverage. A zero at either of the first two steps skips the
    // search.
    area = local ? kravik::_polygonArea2f(state, local) : 0;
    void* clipped = nullptr;
    if (area == 0) {
      SetStatusText(blob::FormatInt("Degenerate ROI polygon %d", number));
    } else {
      void* pix = LocalToPixArr(*this, state, local);
      clipped = pix ? blob::ClipPolygonToImage(state, pix, rows, cols) : nullptr;
      if (!clipped) return false;
      area = kravik::_polygonArea2f(state, clipped);
      if (area == 0) SetStatusText(blob::FormatInt("ROI polygon %d outside image", number));
    }
    if (area != 0) {
      kravik::_polygonCenterOfGravity2f(state, clipped, &anchor);
      std::vector<void*> parts{clipped};
      // The clipped outline comes first in parts, followed by the polygons it owns. Children with
      // nothing left inside the image are dropped.
      for (int k = 0; k < n; ++k)
        if (owner[static_cast<size_t>(k)] == j) {
          void* hp = LocalToPixArr(*this, state, blob::NewXYfVec(state, polygons[static_cast<size_t>(k)]));
          void* hc = hp ? blob::ClipPolygonToImage(state, hp, rows, cols) : nullptr;
          if (hc && kravik::vecLen(hc) > 0) parts.push_back(hc);
        }
      void* list = kravik::_newVecAlign(state, kravik::t::arr, static_cast<int>(parts.size()), static_cast<int>(parts.size()), 0);
      if (!list) return false;
      std::copy(parts.begin(), parts.end(), kravik::vecData<void*>(list));
      void* roi = kravik::_polygonBlob(state, list, &space);
      if (!roi || kravik::_errStr(state)) return false;
      // The blob search needs one connected body. A child that cuts right through its container,
      // for example, leaves two bodies, and the polygon is reported instead of searched.
      if (kravik::vecLen(roi) != 1) {
        SetStatusText(blob::FormatInt("ROI polygon %d contains disjoint bodies", number));
      } else {
        formed = true;
        const kravik::Blob* r = kravik::vecData<kravik::Blob>(roi);
        blob::DrawSetContours(*this, state, roi, "ROI", "ROIHole");
        area = 0;
        // Contour 0 is the outer outline and the following ones are holes. Absolute values make
        // the sum independent of the contour direction: an outline of 100 with a hole of 20 gives
        // 80.
        for (int h = 0; h <= r->holes; ++h) {
          void* c = kravik::_blobPolygon(state, r, h);
          if (!c) return false;
          void* m = PixToLocalArr(*this, state, c);
          const double a = m ? std::fabs(kravik::_polygonArea2f(state, m)) : 0;
          area += h == 0 ? a : -a;
        }
        // histogram and percentiles of the region (gradient levels with Sobel)
        const int mgn = ActiveSobel ? 1 : 0;
        int32_t hist[256] = {};
        int count = 0;
        {
          void* one = kravik::_blobToVec(state, r);
          kravik::BlobRescan rescan;
          Box2i box;
          if (!one || !kravik::_initBlobRescan(state, one, &rescan, &box)) return false;
          // Sized for the worst case, in which every second column starts a run. A box 9 columns
          // wide can hold 5 runs in a row, and 9 / 2 + 2 reserves 6. Here x counts rows and y
          // counts columns.
          std::vector<kravik::BlobSlice> runs(static_cast<size_t>(box.max.y - box.min.y) / 2 + 2);
          for (int rr = box.min.x; rr < box.max.x; ++rr) {
            // Must be called for every row, also for those skipped below, because each call moves
            // the rescan on by one row. Sobel leaves out a one-pixel border of the image.
            const int nr = kravik::_blobRescanRow(state, runs.data(), &rescan);
            if (nr < 0) return false;
            if (rr < mgn || rr >= rows - mgn) continue;
            const uint8_t* row = kravik::matrRow<uint8_t>(image, rr);
            for (int q = 0; q < nr; ++q)
              for (int c = std::max(runs[static_cast<size_t>(q)].start, mgn);
                   c < std::min(runs[static_cast<size_t>(q)].end, cols - mgn); ++c) {
                // Gradients are brought to a quarter of the Sobel magnitude: a squared value of
                // 6400 becomes level 20. Levels above 255 are collected in the last bin to stay
                // inside hist.
                const int v = ActiveSobel ? static_cast<int>(std::sqrt(blob::SobelSquared(image, rr, c) / 16.0)) : row[c];
                ++hist[std::min(v, 255)];
                ++count;
              }
          }
          kravik::_endBlobRescan(state, &rescan);
        }
        int pct[101] = {};
        if (count > 0) {
          long cum = 0;
          int i = 1;
          bool first = true;
          // Entry 0 is the lowest level present, and entry i the first level at which i percent of
          // the pixels are reached. Levels 10, 20, 20, 200 give 10 up to entry 25, 20 from 26 to
          // 75 and 200 above that. An empty histogram leaves zeros.
          for (int v = 0; v < 256; ++v) {
            cum += hist[v];
            if (first && cum > 0) pct[0] = v, first = false;
            while (i <= 100 && i / 100.0 <= static_cast<double>(cum) / count) pct[i++] = v;
          }
        }
        double tMin = MinThreshold(), tMax = MaxThreshold();
        if (AsPercentile) {
          // In percentile mode the thresholds are positions in the table. They are rounded and
          // clamped to 0 to 100, so a linked or configured value beyond that cannot index outside
          // it.
          tMin = pct[std::clamp(static_cast<int>(std::nearbyint(tMin)), 0, 100)];
          tMax = pct[std::clamp(static_cast<int>(std::nearbyint(tMax)), 0, 100)];
          lowPct.Add(tMin);
          highPct.Add(tMax);
        }
        const int contrast = pct[ContrastHigh] - pct[ContrastLow];
        contrastX.Add(contrast);
        contrastOk = Contrast.Holds(contrast, contrast);
        blob::TThresholdWindow window;
        window.Sobel = ActiveSobel;
        // For Sobel the limits are converted to the squared scale that matches the histogram
        // levels: a threshold of 20 becomes 16 * 20 * 20 = 6400. The upper limit gets 1 added
        // after rounding, so 200 without Sobel is passed as 201.
        window.Lo = static_cast<int>(std::nearbyint(ActiveSobel ? 16 * tMin * tMin : tMin));
        window.Hi = static_cast<int>(std::nearbyint(ActiveSobel ? 16 * tMax * tMax : tMax)) + 1;  // inclusive
        void* found = blob::ScanBlobSet(state, image, roi, window, InvertThreshold, Morph, space);
        // The error text is tested before the pointer, because a null result without an error is
        // no failure; the polygon is then judged with no blobs.
        if (kravik::_errStr(state)) return false;
        if (found) {
          if (TOverlay* o = Overlay()) {
            o->vertexStyle = 0;
            o->SetPenStyle(0);
          }
          const kravik::Blob* b = kravik::vecData<kravik::Blob>(found);
          for (int k = 0; k < kravik::vecLen(found); ++k) {
            void* outer = kravik::_blobPolygon(state, &b[k], 0);
            void* sm = outer ? kravik::_polygonSmooth(state, outer, SmoothFactor) : nullptr;
            void* mp = sm ? PixToLocalArr(*this, state, sm) : nullptr;
            if (!mp) return false;
            const double ca = std::fabs(kravik::_polygonArea2f(state, mp));
            const double per = kravik::_polygonPerimeter2f(state, mp);
            // A circle gives 1 and other shapes less. A square with side 10 has area 100 and
            // perimeter 40, which gives about 0.785. A zero perimeter yields 0 instead of a
            // division.
            const double circ = per != 0 ? 4 * kPi * ca / (per * per) : 0;
            const float inten = blob::BlobMeanIntensity(b[k], image);
            double ba = ca, smallest = 0, largest = 0;
            int counted = 0, ignored = 0;
            std::vector<bool> holeIgnored;
            if (b[k].holes > 0) {
              // The large start value lets the first hole replace it. A blob without holes keeps 0
              // for both ends.
              smallest = 3.4e38;
              for (int h = 1; h <= b[k].holes; ++h) {
                void* hp = kravik::_blobPolygon(state, &b[k], h);
                void* hs = hp ? kravik::_polygonSmooth(state, hp, SmoothFactor) : nullptr;
                void* hl = hs ? PixToLocalArr(*this, state, hs) : nullptr;
                if (!hl) return false;
                const double a = std::fabs(kravik::_polygonArea2f(state, hl));
                smallest = std::min(smallest, a), largest = std::max(largest, a);
                const TBounds& hb = Constraints[ctHoleArea];
                // The hole area bounds sort holes and do not reject the blob. With an active
                // minimum of 10, holes of 5 and 50 give one ignored and one counted hole, and only
                // the 50 is taken off the blob area.
                const bool ign = (hb.ActiveMin && a < hb.Min) || (hb.ActiveMax && a > hb.Max);
                holeIgnored.push_back(ign);
                if (ign) {
                  ++ignored;
                } else {
                  ++counted;
                  ba -= a;
                }
              }
            }
            // Hole area is absent here because it has already been applied to the single holes.
            // Blobs that fail are left out of counts, extremes, coverage and drawing alike.
            const bool ok = Constraints[ctContourArea].Holds(ca, ca) && Constraints[ctBlobArea].Holds(ba, ba) &&
                            Constraints[ctHoleCount].Holds(counted, counted) &&
                            Constraints[ctCircularity].Holds(circ, circ) && Constraints[ctIntensity].Holds(inten, inten);
            if (!ok) continue;
            ++blobs;
            roiHoles.Add(counted), roiIgnored.Add(ignored), roiArea.Add(ba);
            contourArea.Add(ca), blobArea.Add(ba), holeCount.Add(counted), ignoredCount.Add(ignored);
            circularity.Add(circ), intensity.Add(inten);
            // The first accepted blob sets both ends, and later ones widen them. Ignored holes
            // take part in these extremes too.
            if (!holeSeen) minHoleArea = smallest, maxHoleArea = largest, holeSeen = true;
            minHoleArea = std::min(minHoleArea, smallest), maxHoleArea = std::max(maxHoleArea, largest);
            const XYfArr pixel = blob::XYfArrOf(sm);
            AddOverlayPolygon(pixel, "Blob", 0, 1, 0, 0, true);
            XYf c;
            kravik::_polygonCenterOfGravity2f(state, mp, &c);
            if (TOverlay* o = Overlay())
              if (TOverlayPolygon* mk = o->AddMarker(LocalToPixPoint(*this, state, c), 4,
                                                     OverlayItemColor("CenterOfGravity"), 4))
                NameItem(mk, "CenterOfGravity");
            accepted.push_back(pixel);
            for (int h = 1; h <= b[k].holes; ++h)
              if (void* hc = kravik::_blobContour(state, &b[k], h)) {
                // The flags were pushed from hole 1 on, hence the index h - 1. The tag names the
                // overlay item under which the contour is shown.
                kravik::_tagArr(state, hc, holeIgnored[static_cast<size_t>(h - 1)] ? "IgnoredHole" : "Hole");
                AddArrayOverlays(hc, 0, 1, 0, 0, true);
              }
            covered += ba;
          }
        }
      }
    }
    (void)formed;
    // Both areas are in local units once the region is formed: 20 covered out of 80 gives 25
    // percent. The test avoids a division by zero for skipped polygons.
    const double cov = area != 0 ? covered * 100 / area : 0;
    blobCount.Add(blobs);
    coverage.Add(cov);
    // Hole counts and blob areas are passed as the smallest and largest value among the accepted
    // blobs, so the condition sees the whole spread. Without accepted blobs these ranges are 0 to
    // 0, and active conditions are judged on that.
    const bool good = Conditions[cdBlobCount].Holds(blobs, blobs) &&
                      Conditions[cdHoleCount].Holds(roiHoles.Min, roiHoles.Max) &&
                      Conditions[cdIgnoredHoleCount].Holds(roiIgnored.Min, roiIgnored.Max) && contrastOk &&
                      Conditions[cdBlobArea].Holds(roiArea.Min, roiArea.Max) &&
                      Conditions[cdBlobCoverage].Holds(cov, cov);
    AddOverlayText(anchor, "PathNumber", "  " + std::to_string(number));
    if (good) {
      ++okCount;
      verdicts += "1";
    } else {
      ++errorCount;
      verdicts += "0";
      // Draws the accepted outlines a second time under another item, so the blobs of a failed
      // polygon can be shown in their own colour.
      for (const XYfArr& p : accepted) AddOverlayPolygon(p, "BlobOnError", 0, 1, 0, 0, true);
      AddOverlayText(anchor, "PathNumberOnError", "  " + std::to_string(number));
    }
    if (area != 0)
      if (TOverlay* o = Overlay()) {
        const char* item = good ? "OK" : "Error";
        if (TOverlayPolygon* mk = o->AddMarker(anchor, 21, OverlayItemColor(item), 5)) NameItem(mk, item);
      }
    verdicts += ",";
  }
  verdicts += ")";
  SetFloatValue("OKCount", okCount);
  SetFloatValue("ErrorCount", errorCount);
  SetFloatValue("TotalCount", okCount + errorCount);
  SetStringValue("OKIndex", verdicts);
  SetFloatValue("LowMinPercentileVal", lowPct.Min);
  SetFloatValue("HighMinPercentileVal", lowPct.Max);
  SetFloatValue("LowMaxPercentileVal", highPct.Min);
  SetFloatValue("HighMaxPercentileVal", highPct.Max);
  SetFloatValue("MinContourArea", contourArea.Min);
  SetFloatValue("MaxContourArea", contourArea.Max);
  SetFloatValue("MinArea", blobArea.Min);
  SetFloatValue("MaxArea", blobArea.Max);
  SetFloatValue("MinBlobCount", blobCount.Min);
  SetFloatValue("MaxBlobCount", blobCount.Max);
  SetFloatValue("MinHoleCount", holeCount.Min);
  SetFloatValue("MaxHoleCount", holeCount.Max);
  SetFloatValue("MinIgnoredHoleCount", ignoredCount.Min);
  SetFloatValue("MaxIgnoredHoleCount", ignoredCount.Max);
  SetFloatValue("MinHoleArea", minHoleArea);
  SetFloatValue("MaxHoleArea", maxHoleArea);
  SetFloatValue("MinCircularity", circularity.Min);
  SetFloatValue("MaxCircularity", circularity.Max);
  SetFloatValue("MinIntensity", intensity.Min);
  SetFloatValue("MaxIntensity", intensity.Max);
  SetFloatValue("MinContrast", contrastX.Min);
  SetFloatValue("MaxContrast", contrastX.Max);
  SetFloatValue("Min coverage", coverage.Min);
  SetFloatValue("Max coverage", coverage.Max);
  // Contained polygons have no verdict but are active, so they are added to the good ones. With
  // three active polygons, one of them contained and two OK, 2 + 1 equals 3 and the result is 1.
  SetFloatValue("AllOK", okCount + contained == activeCount ? 1 : 0);
  SetFloatValue("AllError", errorCount == activeCount ? 1 : 0);
  // A bad verdict does not fail the run; it shows only in the results. With every polygon
  // inactive, the results are still set but the pass returns false.
  return activeCount > 0;
}

}  // namespace zyl
