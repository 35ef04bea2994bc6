/*
 * Filters the grey values of an 8-bit image inside a region made of polygons or the whole picture.
 * Execute hands Core to the tool framework; Core picks the array to write, turns the region into
 * pixel runs (blobs), optionally reshapes them, and runs one of four filters over exactly those
 * pixels, followed by optional grey limits. The pixel loops share ForEachPixel, whose fixed
 * visiting order lets a filter compute its results in one pass and store them in a second.
 * SetFirCoeffs keeps the coefficient text and the kernel built from it in step. While an image
 * cache exists, Core holds its lock until the result is ready to be published.
 */
#include "tools/image/AreaFilter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <vector>

#include "cameras/CustomImageSource.h"
#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/ImageStats.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"
#include "platform/opencvwrap/OpenCvWrap.h"
#include "tools/image/ImageToolFrame.h"

namespace zyl {

using kravik::Blob;
using kravik::BlobSlice;
using kravik::BlobStrip;

namespace {

// Calls `visit(row, column)` for every pixel of the set inside the image's rows x cols: blob by
// blob, strip by strip, row by row, run start to run end (a dilated region may reach outside).
template <class F>
void ForEachPixel(const void* blobs, const void* image, F&& visit) {
  // The bounds come from the array passed in, so a two-pass filter must pass the same array both
  // times; otherwise the number of visits could differ and the stored results would shift.
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  const Blob* b = kravik::vecData<Blob>(blobs);
  for (int i = 0; i < kravik::vecLen(blobs); ++i) {
    const BlobStrip* first = b[i].strips;
    if (!first) continue;
    const BlobStrip* s = first;
    // The strip list may be a ring or end in null; the loop stops at either, and handles the first
    // strip before it tests for the return to it.
    do {
      for (int k = 0; k < s->count; ++k) {
        const int r = s->row + k;
        if (r < 0 || r >= rows) continue;
        // Run ends are exclusive: a run from -2 to 3 visits columns 0, 1 and 2. A run wholly
        // outside the image gives an end at or below its start and visits nothing.
        const int end = std::min(s->runs[k].end, cols);
        for (int c = std::max(s->runs[k].start, 0); c < end; ++c) visit(r, c);
      }
      s = s->next;
    } while (s && s != first);
  }
}

uint8_t ClampRound(float v) {
  if (!(v > 0)) return 0;  // below 0 or not a number
  if (v > 255) return 255;
  return static_cast<uint8_t>(std::nearbyint(v));
}

void* NewPolygonVec(kravik::ArrState state, const XYfArr& points) {
  const int n = static_cast<int>(points.size());
  void* v = kravik::_newVecAlign(state, kravik::t::XYf, n, n, 0);
  if (v && n) std::copy(points.begin(), points.end(), kravik::vecData<XYf>(v));
  return v;
}

// The pixels covered by any of the polygons as one labelled set.
void* RegionBlobs(kravik::ArrState state, const std::vector<void*>& polygons, kravik::BlobSpace& space) {
  // The blobs are copied with their strip pointers, not their strips, so the pixels still belong
  // to the sets they came from while the joined vector is read.
  std::vector<Blob> all;
  for (void* p : polygons) {
    void* set = kravik::_polygonBlob(state, p, &space);
    if (!set) return nullptr;
    const Blob* b = kravik::vecData<Blob>(set);
    all.insert(all.end(), b, b + kravik::vecLen(set));
  }
  const int n = static_cast<int>(all.size());
  void* joined = kravik::_newVecAlign(state, kravik::t::Blob, n, n, 0);
  if (!joined) return nullptr;
  std::copy(all.begin(), all.end(), kravik::vecData<Blob>(joined));
  // Going through row runs merges polygons that overlap. Simply joining the sets would visit
  // shared pixels once per polygon, so EnergyInBlobs would count them repeatedly and the in-place
  // NormalizeWith would scale them repeatedly.
  int first = 0;
  std::vector<int> off;
  std::vector<BlobSlice> runs;
  if (!kravik::detail::collectRowRuns(joined, first, off, runs)) {
    kravik::detail::fail(state, "AreaFilter: region too large");
    return nullptr;
  }
  return kravik::detail::labelRowRuns(state, first, off, runs, 8, &space, "AreaFilter");
}

// The whole text must be one number that fits an int: "12" passes, while "12x", " 12", "+12" and
// an empty text fail.
bool ParseInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && p == end && !text.empty();
}

}  // namespace

TAreaFilter::TAreaFilter(TChecker& checker, const std::string& name)
    : TVisualCheckerTool(checker, name), Polygons(this) {
  Polygons.SetUseCenterOfGravity(true);
  // Builds the kernel from the initial text, so that the two agree even if no configuration is
  // ever read.
  kernel_ = BuildFirKernel(firCoeffs_);
}

TAreaFilter::~TAreaFilter() = default;

void TAreaFilter::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds = {};  // no reference system for later tools
  WholeImage = AddDynBool(false, "WholeImage");
  ROIMorph = AddDynString("", "ROIMorph", true);
  FilterType = AddDynInt(0, "FilterType", true);
  OutputType = AddDynInt(0, "OutputType", true);
  Commit = AddDynBool(true, "Commit");
  Destination = AddDynString("", "Destination", true);
  LowThreshold = AddDynInt(7, "LowThreshold", true);
  HighThreshold = AddDynInt(25, "HighThreshold", true);
  LowNeighbourFilter = AddDynBool(false, "LowNeighbourFilter");
  MeanDevFactor = AddDynFloat("MeanDevFactor", true, 1.0f);
  StdDevFactor = AddDynFloat("StdDevFactor", true, 0.0f);
  SquareDevFactor = AddDynFloat("SquareDevFactor", true, 0.0f);
  WeightedDevLimit = AddDynFloat("WeightedDevLimit", true, 31.875f);
  FIROffset = AddDynFloat("FIROffset", true, 0.0f);
  NormalizeAperture = AddDynInt(21, "NormalizeAperture", true);
  NormalizePercentile = AddDynInt(50, "NormalizePercentile", true);
  NormalizeFactor = AddDynFloat("NormalizeFactor", true, 255.0f);
  MedianAperture = AddDynInt(21, "MedianAperture", true);
  MedianPercentile = AddDynInt(50, "MedianPercentile", true);
  ActiveMinLimit = AddDynBool(false, "ActiveMinLimit");
  ActiveMaxLimit = AddDynBool(false, "ActiveMaxLimit");
  MinLimit = AddDynInt(50, "MinLimit", true);
  MaxLimit = AddDynInt(150, "MaxLimit", true);
  AddFloatResult("ModifyCount", "Modified pixels", 0, "");
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("ROIHoles", true, 0xFFFF);
  // Core uses this object without testing the pointer, so the items must be defined before the
  // tool is executed.
  openCv_ = std::make_unique<TTessarinOpenCVCApi>();
}

void TAreaFilter::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  // A polygon text that cannot be loaded leaves no polygons at all, rather than a partly loaded or
  // earlier list.
  if (!Polygons.LoadFromText(store.ReadString(section, "PolygonList", ""))) Polygons.Clear();
  // The current text serves as the default, so a section without this key keeps the present
  // coefficients.
  SetFirCoeffs(store.ReadString(section, "FIRCoeffs", firCoeffs_));
}

void TAreaFilter::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  store.WriteString(section, "PolygonList", Polygons.SaveToText());
  store.WriteString(section, "FIRCoeffs", firCoeffs_);
}

// The one way to change the coefficients after construction: setting the text alone would leave
// FirInBlobs working with the old kernel.
void TAreaFilter::SetFirCoeffs(const std::string& text) {
  firCoeffs_ = text;
  kernel_ = BuildFirKernel(firCoeffs_);
}

bool TAreaFilter::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  // A host frame may take over region commands. An empty optional means it declined, and the
  // command is then handled below as usual.
  if (FramePasteRoi && IsSetRoiCmd(cmd))
    if (const std::optional<bool> pasted = FramePasteRoi()) return *pasted;
  auto reloaded = [this] {
    if (FrameReload) FrameReload();
    return true;
  };
  if (cmd.IsCommand("SET")) {
    float x = 0, y = 0, a = 0;
    // The angle is reset before the second attempt, because the first may have filled it before
    // failing; a command with only a point then moves the polygons with angle 0.
    if (GetSetCenter(cmd, x, y, a) || (a = 0, GetSetCenterPoint(cmd, x, y))) {
      Polygons.MoveAll(true, x, y, a);
      return true;
    }
    if (cmd.GetCount() == 2 && cmd.ValueEquals("OBJECT", "WHOLEPICTURE") && cmd.HasKey("VALUE")) {
      WholeImage->Constant = cmd.GetIntDef("VALUE", 0) != 0;
      return true;
    }
    if (cmd.ValueEquals("OBJECT", "ROI") && cmd.HasKey("VALUE")) {
      if (cmd.GetCount() == 3 && cmd.HasKey("NUMBER")) {
        int n = 0;
        const std::string number = cmd.GetValue("NUMBER");
        // NUMBER counts from 1. Missing polygons are created up to it: NUMBER 3 with one polygon
        // present adds two, then places the one at index 2.
        if (!ParseInt(number, n) || n < 1) {
          ReportError("ERROR: ExecuteCmd index \"" + number + "\" not valid");
          return false;
        }
        while (Polygons.Count() < n) Polygons.Add();
        Polygons.PlaceOne(n - 1, cmd.GetValue("VALUE"));
        return reloaded();
      }
      if (cmd.GetCount() == 2) {
        if (Polygons.Count() == 0) Polygons.Add();
        Polygons.PlaceAll(cmd.GetValue("VALUE"));
        return reloaded();
      }
    }
    // SET and GET forms not recognised here end with false and are not passed on to the base
    // class; only other commands reach it.
    return false;
  }
  if (cmd.IsCommand("GET")) {
    if (cmd.ValueEquals("OBJECT", "CENTER")) {
      XYf o{0, 0};
      double angle = 0;
      Polygons.GetOrigin(o, angle);
      return ReplyCenter(cmd, o.x, o.y, static_cast<float>(angle), answer);
    }
    if (cmd.GetCount() == 1 && cmd.ValueEquals("OBJECT", "WHOLEPICTURE")) {
      answer.assign(1, WholeImage->Value() ? '1' : '0');
      return true;
    }
    return false;
  }
  if (cmd.IsCommand("DELETEALL")) {
    if (cmd.GetCount() != 0) return false;
    Polygons.Clear();
    return reloaded();
  }
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

bool TAreaFilter::Execute(void* image) {
  return RunImageToolFramed(*this, image, [this](void* img) { return Core(img); }, true);
}

// Weighted sum over the kernel window, with the kernel applied as it stands, not mirrored.
// Positions outside the image take the nearest border pixel. With an even size the window leans to
// the lower side: 4 columns cover c-2 to c+1.
void TAreaFilter::FirInBlobs(const void* blobs, const void* input, void* output, const TFirKernel& kernel,
                             float offset) {
  const int rows = kravik::arrRows(input), cols = kravik::arrCols(input);
  const int hr = kernel.Rows / 2, hc = kernel.Cols / 2;
  // computed first: the output may be the input
  std::vector<uint8_t> values;
  ForEachPixel(blobs, output ? output : input, [&](int r, int c) {
    float s = 0;
    for (int i = 0; i < kernel.Rows; ++i) {
      const int rr = std::clamp(r + i - hr, 0, rows - 1);
      const uint8_t* row = kravik::matrRow<uint8_t>(const_cast<void*>(input), rr);
      for (int j = 0; j < kernel.Cols; ++j) s += kernel.At(i, j) * row[std::clamp(c + j - hc, 0, cols - 1)];
    }
    values.push_back(ClampRound(s + offset));
  });
  // The same blobs and array give the same visiting order, so the k-th stored value belongs to the
  // k-th pixel.
  size_t k = 0;
  void* out = output ? output : const_cast<void*>(input);
  ForEachPixel(blobs, out, [&](int r, int c) { kravik::matrRow<uint8_t>(out, r)[c] = values[k++]; });
}

// Replaces a pixel that stands out from its eight neighbours by their mean and returns how many
// values really changed. With neighbours of 100 and the default settings, a pixel of 130 deviates
// by 30, reaches the high threshold of 25 and becomes 100. A pixel of 110 deviates by 10: it
// passes the low threshold of 7, but its energy of 10 stays below the limit of 31.875, so it is
// kept.
int TAreaFilter::EnergyInBlobs(const void* blobs, const void* input, void* output, const TEnergySettings& e) {
  const int rows = kravik::arrRows(input), cols = kravik::arrCols(input);
  void* in = const_cast<void*>(input);
  std::vector<int16_t> values;  // -1: unchanged; computed first, the output may be the input
  ForEachPixel(blobs, output ? output : input, [&](int r, int c) {
    int sum = 0, sq = 0, darkest = 255;
    for (int dr = -1; dr <= 1; ++dr) {
      const uint8_t* row = kravik::matrRow<uint8_t>(in, std::clamp(r + dr, 0, rows - 1));
      for (int dc = -1; dc <= 1; ++dc) {
        if (dr == 0 && dc == 0) continue;
        const int v = row[std::clamp(c + dc, 0, cols - 1)];
        sum += v, sq += v * v;
        darkest = std::min(darkest, v);
      }
    }
    const int p = kravik::matrRow<uint8_t>(in, r)[c];
    const float mean = sum / 8.0f;
    const float d = std::fabs(p - mean);
    // Standard deviation of the neighbours as the mean of squares less the squared mean; the pixel
    // itself is left out, so an outlier does not raise it.
    const float s = std::sqrt(std::max(0.0f, sq / 8.0f - mean * mean));
    const float energy = e.MeanDev * d + e.StdDev * s + e.SquareDev * d * d / 255.0f;
    // Reaching the low threshold alone changes nothing; it only admits the pixel to the energy and
    // dark-neighbour tests.
    const bool weak = d >= e.Threshold1;
    const bool replace = d >= e.Threshold2 || (weak && energy > e.Limit) || (weak && e.LowNeighbour && darkest < e.Threshold1);
    const int16_t v = replace ? ClampRound(mean) : -1;
    // A replacement equal to the old value is marked unchanged too, so it is not counted as
    // modified.
    values.push_back(v == p ? -1 : v);
  });
  size_t k = 0;
  int modified = 0;
  void* out = output ? output : in;
  ForEachPixel(blobs, out, [&](int r, int c) {
    const int16_t v = values[k++];
    if (v < 0) return;
    kravik::matrRow<uint8_t>(out, r)[c] = static_cast<uint8_t>(v);
    ++modified;
  });
  return modified;
}

// Divides each pixel by its background and scales by the factor: value 100 over background 200
// with factor 255 gives 127.5, stored as 128. Each result needs only its own pixel and the
// separate background, so writing over the input needs no second pass.
void TAreaFilter::NormalizeWith(const void* blobs, const void* input, const void* background, const Box2i& box,
                                float factor, void* output) {
  ForEachPixel(blobs, output, [&](int r, int c) {
    // The background matrix starts at the box corner, with x as row and y as column: for a corner
    // at (10, 20), image pixel (12, 25) is read at (2, 5).
    const int br = r - box.min.x, bc = c - box.min.y;
    const float v = kravik::matrRow<uint8_t>(const_cast<void*>(input), r)[c];
    const float g = kravik::matrRow<uint8_t>(const_cast<void*>(background), br)[bc];
    uint8_t out;
    // A zero background allows no division: black stays black and any other value becomes white.
    if (g == 0)
      out = v == 0 ? 0 : 255;
    else
      out = ClampRound(v * factor / g);
    kravik::matrRow<uint8_t>(output, r)[c] = out;
  });
}

void TAreaFilter::CopyBackground(const void* blobs, const void* background, const Box2i& box, void* output) {
  ForEachPixel(blobs, output, [&](int r, int c) {
    kravik::matrRow<uint8_t>(output, r)[c] =
        kravik::matrRow<uint8_t>(const_cast<void*>(background), r - box.min.x)[c - box.min.y];
  });
}

// The upper limit is applied last and wins if the two cross: with lo 150 and hi 50 every pixel
// becomes 50. The final clamp is needed because the limits are free integers; a limit of 300 must
// not wrap round in a byte.
void TAreaFilter::ClampInBlobs(const void* blobs, void* output, int lo, int hi) {
  ForEachPixel(blobs, output, [&](int r, int c) {
    uint8_t& p = kravik::matrRow<uint8_t>(output, r)[c];
    int v = p;
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    p = static_cast<uint8_t>(std::clamp(v, 0, 255));
  });
}

// Computes the local percentile image over the box around all blobs and returns that box for
// translating coordinates. The set must not be empty, since the first blob starts the box. Failure
// shows either as null or, when the median call reports an error text, as an exception.
void* TAreaFilter::Background(kravik::ArrState state, const void* blobs, void* input, int percentile, int aperture,
                              void*& sub, Box2i& box) {
  const Blob* b = kravik::vecData<Blob>(blobs);
  box = b[0].box;
  for (int i = 1; i < kravik::vecLen(blobs); ++i) {
    box.min.x = std::min(box.min.x, b[i].box.min.x), box.min.y = std::min(box.min.y, b[i].box.min.y);
    box.max.x = std::max(box.max.x, b[i].box.max.x), box.max.y = std::max(box.max.y, b[i].box.max.y);
  }
  const int rows = kravik::arrRows(input), cols = kravik::arrCols(input);
  // The region may reach past the image after dilation, while the sub-matrix must lie within it.
  box.min.x = std::max(box.min.x, 0), box.min.y = std::max(box.min.y, 0);
  box.max.x = std::min(box.max.x, rows), box.max.y = std::min(box.max.y, cols);
  sub = input;
  if (box.min.x != 0 || box.min.y != 0 || box.max.x != rows || box.max.y != cols)
    sub = kravik::_subMatr(state, input, box.min.x, box.min.y, box.max.x, box.max.y);
  if (!sub) return nullptr;
  // The 50th percentile is the median, which OpenCV computes directly; other percentiles take the
  // general filter, which expects half sizes, so apertures 20 and 21 both give 10.
  if (percentile == 50) {
    void* g = kravik::_newMatrAlign(state, kravik::t::uint8, kravik::arrRows(sub), kravik::arrCols(sub), 0);
    if (!g) return nullptr;
    if (const char* err = openCv_->Smooth(state, sub, g, opencvwrap::SmoothMedian, aperture, 0, 0, 0, 0, 0, 0))
      throw std::runtime_error(err);
    return g;
  }
  return PercentileFilterMatr(state, sub, aperture / 2, aperture / 2, percentile);
}

bool TAreaFilter::WritesImageInPlace() const { return OutputType->Value() == 0; }

// Runs one filtering pass: choose the output, build the region, draw its outlines, filter, limit,
// publish. The order matters, as the output choice may replace the image pointer or turn
// committing on, and later steps depend on both.
bool TAreaFilter::Core(void* image) {
  kravik::ArrState state = ArrState;
  bool commit = Commit->Value();
  if (ArrElemType(image) != kravik::t::uint8) {
    SetStatusText("Invalid image format");
    return false;
  }
  // Checked for every filter type, even those that do not call OpenCV themselves.
  if (!openCv_->IsAvailable()) {
    SetStatusText(opencvwrap::MissingText);
    return false;
  }
  TChecker& list = Checker();
  TImageCache* cache = list.ImageCache;
  // Filtering an array of the shared image cache happens under the cache's lock.
  std::unique_lock<std::recursive_mutex> cacheLock;
  if (cache) cacheLock = cache->Lock();
  std::string target;
  void* output = nullptr;
  const int outputType = OutputType->Value();
  if (outputType == 0) {
    const int index = GetImageIndex();
    TCustomImageSource* source = cache ? cache->ImageSource : nullptr;
    if (source && index >= 0 && index < source->GetCount()) target = source->GetName(index);
    // handed the cache's matrix by a caller that did not ask for a writable one: the
    // cache's own copy is filtered, never the bitmap's pixels
    if (cache && index >= 0 && index < cache->Count() && image == cache->GetMatrix(index, GetColorPlane())) {
      image = cache->GetWritableMatrix(index, GetColorPlane());
      if (!image) return false;
    }
  } else {
    target = Destination->Value();
    const int index = cache ? cache->IndexOfName(target) : -1;
    if (index < 0) {
      SetStatusText("Invalid destination");
      return false;
    }
    // An index that is not negative implies a cache, so it needs no further test. A fresh clone is
    // not part of the cache, so committing is forced; otherwise the result would be lost. The
    // copied pixels also give everything outside the region its input values.
    if (!cache->GetImage(index) || commit) {
      output = kravik::_cloneArr(state, image);
      if (!output || !kravik::_copyArrData(state, image, output)) return false;
      commit = true;
    } else {
      // the destination's cached array, never its bitmap's pixels
      output = cache->GetWritableMatrix(index, 0);
      if (!output || ArrElemType(output) != kravik::t::uint8 || kravik::arrRows(output) != kravik::arrRows(image) ||
          kravik::arrCols(output) != kravik::arrCols(image)) {
        // the filters need an 8-bit destination of the input's shape
        SetStatusText("Invalid destination");
        return false;
      }
    }
  }
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  const int filter = FilterType->Value();
  Box2i box{{0, 0}, {rows, cols}};
  // These two filters read neighbours around each pixel, so the region keeps off the image border,
  // where positions outside would be filled by repeating border pixels.
  if (filter == 0 || filter == 1) box = ShrinkBox2i(box, 1);
  std::vector<void*> region;
  if (WholeImage->Value()) {
    // Pixel centres lie on whole coordinates, so the edges are moved by half a pixel to enclose
    // whole pixels: 480 rows run from -0.5 to 479.5.
    const float x0 = box.min.x - 0.5f, y0 = box.min.y - 0.5f, x1 = box.max.x - 0.5f, y1 = box.max.y - 0.5f;
    if (x1 > x0 && y1 > y0) region.push_back(NewPolygonVec(state, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}));
  } else {
    if (Polygons.Count() == 0) {
      SetStatusText("No ROI defined");
      return false;
    }
    for (int i = 0; i < Polygons.Count(); ++i) {
      if (!Polygons.GetActive(i)) continue;
      XYfArr points = Polygons.GetPoints(i);
      void* local = NewPolygonVec(state, points);
      if (!local) return false;
      // A polygon without area is reported but does not stop the run; the remaining polygons are
      // still used.
      if (kravik::_polygonArea2f(state, local) == 0) {
        SetStatusText("Degenerate ROI polygon " + std::to_string(i + 1));
        continue;
      }
      // With a calibration, a straight edge may become a curve in pixel coordinates, so points are
      // added along the edges before the conversion.
      if (GetCalibration(*this)) local = NewPolygonVec(state, DensifyPolygon(state, points));
      void* pix = local ? LocalToPixArr(*this, state, local) : nullptr;
      void* clipped = pix ? kravik::_clipPolygon2f(state, pix, box.min.x - 0.5f, box.min.y - 0.5f,
                                                   box.max.x - 0.5f, box.max.y - 0.5f)
                          : nullptr;
      if (!clipped) return false;
      // A polygon that lies wholly outside the permitted box is dropped without a message; the run
      // fails only if nothing is left.
      if (kravik::vecLen(clipped) > 0) region.push_back(clipped);
    }
  }
  if (region.empty()) {
    SetStatusText("No non-empty polygons defined");
    return false;
  }
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return false;
  void* blobs = RegionBlobs(state, region, space);
  if (!blobs) return false;
  const std::string morph = ROIMorph->Value();
  if (!morph.empty()) {
    blobs = ApplyBlobMorphology(state, blobs, morph, 8, &space);
    if (!blobs) return false;
  }
  const Blob* b = kravik::vecData<Blob>(blobs);
  for (int i = 0; i < kravik::vecLen(blobs); ++i)
    for (int h = 0; h <= b[i].holes; ++h) {
      void* c = kravik::_blobPolygon(state, &b[i], h);
      if (!c) return false;
      kravik::_tagArr(state, c, h == 0 ? "ROI" : "ROIHoles");
      AddArrayOverlays(c, 2, 1, 0, 0, true);
    }
  void* out = output ? output : image;
  // Morphology can leave no blobs, and Background needs at least one.
  const bool any = kravik::vecLen(blobs) > 0;
  switch (filter) {
    case 0: {
      TEnergySettings e;
      e.Threshold1 = LowThreshold->Value();
      e.Threshold2 = HighThreshold->Value();
      e.LowNeighbour = LowNeighbourFilter->Value();
      e.MeanDev = MeanDevFactor->Value();
      e.StdDev = StdDevFactor->Value();
      e.SquareDev = SquareDevFactor->Value();
      e.Limit = WeightedDevLimit->Value();
      const int modified = EnergyInBlobs(blobs, image, out, e);
      // Only this filter sets the count, and it does so before the grey limits, whose changes are
      // not included.
      if (!kravik::_errStr(state)) SetFloatValue("ModifyCount", modified);
      break;
    }
    case 1:
      FirInBlobs(blobs, image, out, kernel_, FIROffset->Value());
      break;
    case 2:
    case 3:
      if (any) {
        void* sub = nullptr;
        Box2i bb;
        const bool normalize = filter == 2;
        void* g = Background(state, blobs, image, normalize ? NormalizePercentile->Value() : MedianPercentile->Value(),
                             normalize ? NormalizeAperture->Value() : MedianAperture->Value(), sub, bb);
        if (!g) return false;
        if (normalize)
          NormalizeWith(blobs, image, g, bb, NormalizeFactor->Value(), out);
        else
          CopyBackground(blobs, g, bb, out);
      }
      break;
    // An unknown type filters nothing, but the grey limits below still apply.
    default:
      break;
  }
  // An inactive limit is replaced by the end of the byte range, where it has no effect.
  if (ActiveMinLimit->Value() || ActiveMaxLimit->Value())
    ClampInBlobs(blobs, out, ActiveMinLimit->Value() ? MinLimit->Value() : 0,
                 ActiveMaxLimit->Value() ? MaxLimit->Value() : 255);
  // Errors recorded in the array state by earlier calls are caught here, before the result can be
  // published.
  if (kravik::_errStr(state)) return false;
  // Without a commit the result stays in the array just written, and no image is set in the
  // checker.
  if (!commit) return true;
  // The bitmap is made under the lock, because the array may belong to the cache. This function's
  // hold on the lock is then given up before the image is set.
  std::unique_ptr<TBitmap> bitmap = ArrayToBitmap(out);
  cacheLock = {};
  return bitmap && list.SetImage(target, std::move(bitmap));
}

}  // namespace zyl
