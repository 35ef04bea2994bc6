// The execution of TTemplateFinder3D: the templates warped for every pose step, the search
// area resampled, every step searched on worker threads (merged in step order, so the thread
// count never changes a result), each candidate placed in 3D and optionally fitted by its
// polygons, then filtered, ordered, published and drawn.
#include <algorithm>
#include <cmath>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/CheckerUtils.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/NamedValues.h"
#include "foundation/NumberFormat.h"
#include "foundation/VectorAlgebra.h"
#include "platform/arrtools/ArrToolsSusan.h"
#include "platform/arrtools/ArrToolsTree.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/geometry3d/TemplateFinder3D.h"
#include "tools/geometry3d/TemplateFinder3DFit.h"
#include "tools/template/FinderResampling.h"
#include "tools/template/TemplateFinder3Keys.h"
#include "tools/template/TemplateFinder3Publish.h"
#include "tools/template/TemplateFinder3Search.h"
#include "tools/template/TemplateSet.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

constexpr double kDegToRad = 0.017453292519943295769;
constexpr double kRadToDeg = 57.295779513082320877;

// The element type is asked for only after the array has proved to be a matrix.
bool IsU8(const void* m) { return IsMatrixArray(m) && ArrElemType(m) == kravik::t::uint8; }

// Rounds first and limits afterwards: 254.6 becomes 255, 300 becomes 255 and -3 becomes 0.
uint8_t RoundU8(float v) { return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0f, 255.0f)); }

M33f TurnOf(float ax, float ay, float az) {
  return RotationM33fAngles(ax * kDegToRad, ay * kDegToRad, az * kDegToRad, false);
}

XYf Map(XYf p, const M33f& m) { return TransformXYf(p, m); }

// Each point the mean of itself and `factor` neighbours on each side, fewer at the ends; the
// end points stay.
std::vector<XYf> SmoothPath(const std::vector<XYf>& p, int factor) {
  // Means are read from p and written to out, so a smoothed point does not feed into its
  // neighbour. With 5 points and factor 2, point 1 is the mean of points 0 to 3. Fewer than 3
  // points come back unchanged.
  std::vector<XYf> out = p;
  const int n = static_cast<int>(p.size());
  for (int i = 1; i + 1 < n; ++i) {
    const int a = std::max(0, i - factor), b = std::min(n - 1, i + factor);
    double x = 0, y = 0;
    for (int k = a; k <= b; ++k) x += p[static_cast<size_t>(k)].x, y += p[static_cast<size_t>(k)].y;
    out[static_cast<size_t>(i)] = {static_cast<float>(x / (b - a + 1)), static_cast<float>(y / (b - a + 1))};
  }
  return out;
}

}  // namespace

// Meets the viewing ray through image offset o with a plane through the origin turned by R, seen
// from height D, and gives the point in the plane's own axes. With the identity, t is 1 and p
// equals o. Returns false and leaves p alone when the ray runs along the plane or meets it behind
// the camera.
bool PlanePointOf3D(XYf o, const M33f& R, float D, XYf& p) {
  const float* r = R.m;
  // A ray point is (t * o.x, t * o.y, D * (1 - t)): the camera at t = 0, the image plane at t = 1.
  // Setting its product with the normal r[6..8] to zero gives t. With normal (0.6, 0, 0.8), D 100
  // and o (10, 0), den is 6 - 80 = -74 and t is 80 / 74, about 1.08.
  const double den = o.x * static_cast<double>(r[6]) + o.y * static_cast<double>(r[7]) - D * static_cast<double>(r[8]);
  if (den == 0) return false;
  const double t = -D * static_cast<double>(r[8]) / den;
  if (!(t > 0) || !std::isfinite(t)) return false;  // behind the camera
  const double qx = t * o.x, qy = t * o.y, qz = D * (1 - t);
  // The first two rows of R are the axes of the turned plane, so these products give the position
  // within it. In the example above, with first row (0.8, 0, -0.6), p.x is about 13.5.
  p = {static_cast<float>(qx * r[0] + qy * r[1] + qz * r[2]), static_cast<float>(qx * r[3] + qy * r[4] + qz * r[5])};
  return true;
}

// Works backwards: for each output pixel it looks up the template point seen there, which leaves
// no holes. The size stays that of the input, so parts turned out of the frame are lost and
// uncovered pixels get fill. The caller owns the result; null means a wrong image type or a failed
// allocation.
void* RotateTemplate3D(ArrState state, const void* image, uint8_t fill, float ax, float ay, float az, float D) {
  if (!IsU8(image)) return nullptr;
  const int rows = MatrRows(image), cols = MatrCols(image);
  void* out = NewMatrAlign(state, kravik::t::uint8, rows, cols);
  if (!out) return nullptr;
  // Without a turn the pixels are copied row by row, with no interpolation.
  if (ax == 0 && ay == 0 && az == 0) {
    for (int i = 0; i < rows; ++i)
      std::copy_n(kravik::matrRow<uint8_t>(image, i), cols, kravik::matrRow<uint8_t>(out, i));
    return out;
  }
  const M33f R = TurnOf(ax, ay, az);
  // The turn is about the middle between the first and last pixel centres: 5 rows give 2, 4 rows
  // give 1.5. x counts rows and y columns.
  const float cx = (rows - 1) / 2.0f, cy = (cols - 1) / 2.0f;
  for (int i = 0; i < rows; ++i) {
    uint8_t* d = kravik::matrRow<uint8_t>(out, i);
    for (int j = 0; j < cols; ++j) {
      XYf p{i - cx, j - cy};
      // Where the ray misses the plane, the pixel's own position is used in place of a turned one.
      if (!PlanePointOf3D({i - cx, j - cy}, R, D, p)) p = {i - cx, j - cy};
      const float x = p.x + cx, y = p.y + cy;
      // a hair of tolerance keeps exact quarter turns from losing their border to rounding
      const bool inside = x >= -1e-4f && y >= -1e-4f && x <= rows - 1 + 1e-4f && y <= cols - 1 + 1e-4f;
      // Points let in by the tolerance may lie slightly outside, so they are pulled back onto the
      // matrix before interpolation.
      d[j] = inside ? RoundU8(BilinearUint8(image, std::clamp(x, 0.0f, rows - 1.0f), std::clamp(y, 0.0f, cols - 1.0f)))
                    : fill;
    }
  }
  return out;
}

// Factors up to 100, and masks of any factor, go to the shared routines. A larger factor takes a
// fixed grid of 100 by 100 samples from each block, so the cost per output pixel no longer grows
// with f.
void* DecimateImage3D(ArrState state, const void* image, int f, bool mask, int threads) {
  if (f <= 100 || mask) return mask ? TF2DecimateMatrix(state, image, f, true) : TF3DecimateImage(state, image, f, threads);
  if (!IsU8(image)) return nullptr;
  const int rows = MatrRows(image) / f, cols = MatrCols(image) / f;
  // An image smaller than f in either direction leaves no pixel and gives null.
  if (rows <= 0 || cols <= 0) return nullptr;
  void* out = NewMatrAlign(state, kravik::t::uint8, rows, cols);
  if (!out) return nullptr;
  // The number of samples per output pixel. Their sum is at most 255 * 10000 = 2550000, well
  // within 32 bits.
  constexpr uint32_t kCount = 100 * 100;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      uint32_t sum = 0;
      for (int a = 0; a < 100; ++a) {
        // Spreads the samples evenly over the block by integer division: with f 250 the offsets
        // are 0, 2, 5 and so on up to 247, so they stay inside the block.
        const uint8_t* row = kravik::matrRow<uint8_t>(image, f * i + f * a / 100) + static_cast<size_t>(f) * j;
        for (int b = 0; b < 100; ++b) sum += row[f * b / 100];
      }
      // Half the count is added to round to nearest: a sum of 1275000, a mean of 127.5, gives 128.
      kravik::matrRow<uint8_t>(out, i)[j] = static_cast<uint8_t>((sum + kCount / 2) / kCount);
    }
  return out;
}

// Builds for each usable template one entry per pose step, in the order Z, X, Y, Rz, which
// SearchTemplates walks again to pair entries with poses. Templates whose image and mask are not
// 8-bit matrices of equal size are skipped. When edges is given, it receives the outline polylines
// of the template at editIndex.
void TTemplateFinder3D::PrepareTemplates(int editIndex, std::vector<std::vector<XYf>>* edges) {
  ClearPrepared();
  if (edges) edges->clear();
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  const TTF3DPoseSteps steps = PoseSteps();
  const float D = ReferenceDistance();
  // The distance used for the warps is stored, and the search reads it from here, so that poses
  // are computed with the same camera height as the templates.
  preparedD_ = D;
  // SearchTemplates compares this with the present rotation count and uses no template when they
  // differ, since entries and poses could then no longer be paired.
  rotationSteps_ = std::max(1, steps.RotationCount());
  const int f = DecimationFactor();
  const bool zActive = B("ZActive");
  const float minZ = F("MinZ"), stepZ = F("StepZ");
  for (size_t ti = 0; ti < Templates.size(); ++ti) {
    TTF3DTemplate& t = Templates[ti];
    if (!IsU8(t.Image.Get()) || !IsU8(t.Mask.Get()) || MatrRows(t.Image.Get()) != MatrRows(t.Mask.Get()) ||
        MatrCols(t.Image.Get()) != MatrCols(t.Mask.Get()))
      continue;
    if (edges && static_cast<int>(ti) == editIndex) {
      // the template's edges as polylines: median filtered, no zero pixel, edges black,
      // inverted to a binary map and chained
      cv::Mat grey = kravik::matView(t.Image.Get()).clone(), median;
      cv::medianBlur(grey, median, 3);
      median.setTo(1, median == 0);
      kravik::_newArrChain(state);
      void* marked = arrtools::susan(state, kravik::matToArr(state, median, kravik::t::uint8), "eb", 80, 4.0f);
      if (marked) {
        cv::Mat binary;
        // The comparison gives 255 where the marked picture is black and 0 elsewhere. The factor
        // turns that into 1 and 0.
        cv::Mat(kravik::matView(marked) == 0).convertTo(binary, CV_8U, 1.0 / 255);
        if (void* tree = arrtools::findChains(state, kravik::matToArr(state, binary, kravik::t::uint8))) {
          for (const char* name : {"chains", "loops"}) {
            const void* group = arrtools::ParamChild(tree, name);
            const bool loops = name[0] == 'l';
            for (int i = 0; group && i < kravik::vecLen(group); ++i) {
              const void* v = kravik::vecData<void*>(group)[i];
              // The points are copied out, so nothing put into edges refers to arrays released by
              // _deleteUnkept below.
              std::vector<XYf> pts(kravik::vecData<XYf>(v), kravik::vecData<XYf>(v) + kravik::vecLen(v));
              // An open chain keeps its end points when smoothed, while a loop has no ends and is
              // smoothed as a closed polygon. Chains of up to 2 points and loops of up to 4 are
              // dropped.
              if (!loops && pts.size() > 2) {
                edges->push_back(SmoothPath(pts, 2));
              } else if (loops && pts.size() > 4) {
                void* poly = kravik::_newVecAlign(state, kravik::t::XYf, static_cast<int>(pts.size()),
                                                  static_cast<int>(pts.size()), 0);
                std::copy(pts.begin(), pts.end(), kravik::vecData<XYf>(poly));
                if (void* sm = kravik::_polygonSmooth(state, poly, 2))
                  edges->emplace_back(kravik::vecData<XYf>(sm), kravik::vecData<XYf>(sm) + kravik::vecLen(sm));
              }
            }
          }
        }
      }
      kravik::_clearErr(state);
      kravik::_deleteUnkept(state, 0);
    }
    const void* image = t.Image.Get();
    const void* mask = t.Mask.Get();
    // Declared outside the branch because image and mask may point into them until the last step
    // of this template is made.
    TArrOwner clipImage, clipMask;
    if (t.ClipActive) {
      const Box2i& c = t.Clip;
      // a clip box that does not fit leaves the whole template in use
      if (c.min.x >= 0 && c.min.y >= 0 && c.max.x <= MatrRows(image) && c.max.y <= MatrCols(image) &&
          c.max.x > c.min.x && c.max.y > c.min.y) {
        clipImage.Reset(state, kravik::_subMatr(state, image, c.min.x, c.min.y, c.max.x, c.max.y));
        clipMask.Reset(state, kravik::_subMatr(state, mask, c.min.x, c.min.y, c.max.x, c.max.y));
        // Both cuts or neither: with only one of them, image and mask would differ in size.
        if (clipImage && clipMask) image = clipImage.Get(), mask = clipMask.Get();
      }
    }
    // Each pass through these loops must push exactly one entry, even an empty one. The search
    // finds its entry by counting, so a missing one would shift the poses of all that follow.
    for (float k : steps.Z) {
      // The camera distance at the template's own height over the distance at this step. With D
      // 1000, TemplateZ 0, MinZ 0 and StepZ 50, step 2 gives 1000 / 900 = 1.11: nearer to the
      // camera looks larger.
      const double s = zActive ? (D - t.TemplateZ) / ((D - t.TemplateZ - minZ) - stepZ * k) : 1.0;
      TArrOwner scaled, scaledMask;
      // A height at or above the camera gives a negative or infinite scale. Such steps, and those
      // of 100 times or more, stay without pictures.
      if (s > 0 && std::isfinite(s) && s < 100) {
        scaled.Reset(state, ScaleTemplateImage(state, image, static_cast<float>(s)));
        scaledMask.Reset(state, ScaleTemplateImage(state, mask, static_cast<float>(s)));
      }
      for (float ax : steps.X)
        for (float ay : steps.Y)
          for (float az : steps.Rz) {
            TTF2Prepared p;
            // Stored in percent. The search divides by 100 to get the scale back.
            p.Size = static_cast<float>(100 * s);
            p.Angle = az;
            if (scaled && scaledMask) {
              p.Full.Reset(state, RotateTemplate3D(state, scaled.Get(), 0, ax, ay, az, D));
              // The mask gets the same turn as the image and is filled with 0, so pixels that come
              // from outside the template are zero in the mask too.
              p.FullMask.Reset(state, RotateTemplate3D(state, scaledMask.Get(), 0, ax, ay, az, D));
            }
            if (p.Full && p.FullMask) {
              p.Decimated.Reset(state, DecimateImage3D(state, p.Full.Get(), f, false));
              p.DecimatedMask.Reset(state, DecimateImage3D(state, p.FullMask.Get(), f, true));
              p.FullSpans = MaskRowSpans(p.FullMask.Get());
              if (p.Decimated && p.DecimatedMask) {
                p.DecimatedSpans = MaskRowSpans(p.DecimatedMask.Get());
                p.DecimatedMasked = FillMaskedTemplate(p.Decimated.Get(), p.DecimatedMask.Get());
              }
              p.FullMasked = FillMaskedTemplate(p.Full.Get(), p.FullMask.Get());
            }
            t.Steps.push_back(std::move(p));  // a step that leaves nothing stays empty
          }
    }
  }
  kravik::_clearErr(state);
}

// Makes the search picture and the transform from its pixels to local coordinates. resampled_ and
// toLocal are replaced only after each step has succeeded, so a failure leaves the former picture
// in place.
bool TTemplateFinder3D::MakeResampled(void* image, M33f& toLocal) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  const XYf center{F("Center.X"), F("Center.Y")}, extent{F("Size.X"), F("Size.Y")};
  const bool whole = B("WholePicture"), usePitch = B("UsePitch");
  const float scale = usePitch ? F("ResamplePitch") : F("ResamplePercent");
  // Written as a negation so that NaN is refused along with zero and negative values. Infinity is
  // caught by the second test.
  if (!(scale > 0) || !std::isfinite(scale)) {
    SetStatusText("Invalid pitch");
    return false;
  }
  const TRoiParams roi = FinderRoiParams(center, extent, whole, usePitch, scale);
  float ratio = 1;
  M33f system = IdentityM33f;
  void* r = ExtractFinderRoi(*this, state, image, roi, scale, rowGrid_, colGrid_, ratio, system);
  if (!r) return false;
  // the incoming image itself is copied: it is kept for teaching
  TArrOwner kept(state, r == image ? kravik::_cloneArr(state, image) : r);
  if (kept && r == image && !kravik::_copyArrData(state, image, kept.Get())) return false;
  if (!kept) return false;
  resampled_ = std::move(kept);
  ResampleRatio = ratio;
  toLocal = system;
  FinderPictureCorners(resampled_.Get(), system, PictureOrigin, PictureEnd);
  return true;
}

namespace {

// What the placement of a step's candidates needs of its template and step.
struct TStepInfo {
  // An entry belongs to the work item with the same Order, so this vector and the items must be
  // filled side by side.
  int Template = 0;  // index
  float K = 0, Ax = 0, Ay = 0, Az = 0, Scale = 1;
  Box2i Box{{0, 0}, {0, 0}};
  XYf Center{0, 0};
  bool PolygonFit = false;
  // Points at the template's own list without owning it, so the templates must stay unchanged
  // until the search is over.
  const TXPolygonList* Polygons = nullptr;
};

// The measured pose corrections of a fitted transform at a point c (resampled pixels): the
// turn about Z (degrees), the tilts about X and Y from its perspective terms (degrees) and the
// height change from its scale, under the camera at distance D above a match at height Z.
struct TFitCorrection {
  double AngleX = 0, AngleY = 0, AngleZ = 0, DZ = 0;
};

TFitCorrection CorrectionOf(const M33f& F, XYf c, double D, double Z) {
  const float* m = F.m;
  TFitCorrection k;
  k.AngleZ = std::atan2(-m[1], m[0]) * kRadToDeg;
  // The divisor of the projective transform at c, with points as row vectors. Perspective terms
  // and scale are divided by it to hold at this point.
  const double w = c.x * m[2] + c.y * m[5] + m[8];
  // At a vanishing or NaN divisor no pose can be measured. The values returned are so large that
  // ordinary limits refuse them.
  if (!(std::fabs(w) > 1e-12)) return {90, 90, k.AngleZ, 1e30};
  // The limit of 1 keeps the arcsine defined. A term of 0.0001 with D 1000 and w 1 gives
  // asin(0.1), about 5.7 degrees.
  k.AngleX = std::asin(std::min(1.0, std::fabs(m[5] * D / w))) * kRadToDeg;
  k.AngleY = std::asin(std::min(1.0, std::fabs(m[2] * D / w))) * kRadToDeg;
  const double det = std::fabs(static_cast<double>(m[0]) * m[4] - static_cast<double>(m[1]) * m[3]);
  // The length scale at c is the root of the area scale. The division by w covers the growth from
  // the transform's own divisor.
  const double scale = std::sqrt(det) / std::fabs(w);
  // A picture grown by 1.25 means a distance shrunk by 1.25: with D - Z of 1000 that is 1000 * (1
  // - 0.8) = 200 towards the camera. A scale of 0 gives a change beyond ordinary limits.
  k.DZ = scale > 0 ? (D - Z) * (1 - 1 / scale) : 1e30;
  return k;
}

}  // namespace

// Runs one search: resample, decimate, one work item per prepared step, parallel matching, then 3D
// poses and Publish. PrepareTemplates must have filled the steps before. Returns true when a match
// reached Threshold, and only then are center, angleZ and the turn in match set.
bool TTemplateFinder3D::SearchTemplates(void* image, XYf& center, float& angleZ, M33f& match) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  match = IdentityM33f;
  // Cleared before the first possible return, so a failed run does not leave the matches of the
  // one before.
  LastMatches.clear();
  LastThreadCount = 0;
  if (SampleChart) {
    SampleChart->ClearSeries();
    SampleChart->SetCaption("Best match trace line samples, polygon " + std::to_string(I("PolygonNumber")));
  }
  const int f = DecimationFactor();
  const float A0 = B("AngleStartActive") ? F("AngleStart") : 0;
  const XYf roiCenter{F("Center.X"), F("Center.Y")}, extent{F("Size.X"), F("Size.Y")};
  if (!B("WholePicture")) DrawFinderRoiOutline(*this, state, roiCenter, extent);
  M33f toLocal = IdentityM33f;
  if (!MakeResampled(image, toLocal)) return false;
  const void* I0 = resampled_.Get();
  const int threads = TF3ThreadCount(Threads, 1 << 20);
  // a picture smaller than f decimates to no pixels: every step is then too small for it
  const bool decimates = f == 1 || (MatrRows(I0) >= f && MatrCols(I0) >= f);
  TArrOwner coarse(state, f == 1 || !decimates ? nullptr : DecimateImage3D(state, I0, f, false, threads));
  // At factor 1 the full picture serves as the coarse one and coarse stays empty.
  const void* Id = f == 1 ? I0 : coarse.Get();
  // Only a real failure to decimate ends the run here. A picture too small for f goes on, so that
  // the results are still published, with no match.
  if (decimates && !Id) return false;
  ++InspectionCount;

  TTF3SearchSettings s;
  // The raw search works with a share of the final threshold: 200 with RawPercent 80 lets
  // candidates in from 160.
  s.RawThreshold = F("Threshold") * F("RawPercent") / 100;
  s.TrueMask = true;
  ReadTF3IntensityLimits(*this, s);
  s.StdRatioOneSided = true;
  s.RematchPercent = std::max(0, I("RematchPercent"));
  s.DecimateFactor = f;
  s.RunRematch = B("RunRematch");
  s.MustMatch = B("MustMatch");
  s.PolygonWeight = F("PolygonWeight");
  s.ResampleToLocal = toLocal;
  {
    TTF3SearchSettings::TFit& t = s.Fit;
    ReadTF3CommonFitKeys(*this, SampleChart != nullptr, t);
    t.A = 1;
    t.PercentThresholdMode = true;  // the frame's third edge mode, "Percent threshold"
    t.EdgeMatchType %= 128;
    // The limit on the turn about Z travels with the fit settings. Those on the tilts and the
    // height are tested in the placement below, where the height of the step is known.
    t.MaxDAngleActive = B("MaxDAngleZActive"), t.MaxDAngle = F("MaxDAngleZ");
  }
  const bool limitAX = B("MaxDAngleXActive"), limitAY = B("MaxDAngleYActive"), limitDZ = B("MaxDZActive");
  const float maxAX = F("MaxDAngleX"), maxAY = F("MaxDAngleY"), maxDZ = F("MaxDZ");
  const float D = preparedD_, minZ = F("MinZ"), stepZ = F("StepZ");
  const TTF3DPoseSteps steps = PoseSteps();
  const bool stepsMatch = steps.RotationCount() == rotationSteps_;

  // one work item per template and prepared step, in template, Z and rotation order
  std::vector<TTF3WorkItem> items;
  std::vector<TStepInfo> info;
  for (size_t ti = 0; ti < Templates.size(); ++ti) {
    TTF3DTemplate& t = Templates[ti];
    // Reset before the skip below, so that inactive templates also start the run at zero.
    t.Stats.RunBest = t.Stats.RunMatches = t.Stats.RunBestFlag = t.Stats.RunMatchedFlag = 0;
    if (!t.Active || t.Steps.empty() || !stepsMatch) continue;
    const int h = MatrRows(t.Image.Get()), w = MatrCols(t.Image.Get());
    Box2i box{{0, 0}, {h, w}};
    const Box2i& c = t.Clip;
    // The same test as in PrepareTemplates. Both must agree, or the box would not be the one the
    // prepared pictures were cut to.
    if (t.ClipActive && c.min.x >= 0 && c.min.y >= 0 && c.max.x <= h && c.max.y <= w && c.max.x > c.min.x && c.max.y > c.min.y)
      box = c;
    size_t at = 0;
    for (float k : steps.Z)
      for (float ax : steps.X)
        for (float ay : steps.Y)
          for (float az : steps.Rz) {
            if (at >= t.Steps.size()) break;
            // The counter moves on before the empty test, so an empty step still uses up its place
            // and the next pose meets its own entry.
            const TTF2Prepared& level = t.Steps[at++];
            if (!level.Full || !level.Decimated) continue;
            TTF3WorkItem item;
            item.Level = &level;
            item.CoarseImage = Id;
            item.Image = I0;
            item.TemplateNumber = static_cast<int>(ti) + 1;
            // Order is the index shared by items and info. It later brings the merged results back
            // into this sequence.
            item.Order = static_cast<int>(items.size());
            items.push_back(item);
            info.push_back({static_cast<int>(ti), k, ax, ay, az, level.Size / 100.0f, box, t.Center, t.PolygonFit,
                            t.Polygons.get()});
          }
  }
  // the placement of a candidate: the template box turned about its middle and scaled, put at
  // the candidate's position, then corrected by the polygon fit
  s.Place = [&](kravik::ArrState ws, const TTF3WorkItem& item, const TTF3Candidate& c, std::string* error) {
    const TStepInfo& in = info[static_cast<size_t>(item.Order)];
    const TTF3DTemplate& t = Templates[static_cast<size_t>(in.Template)];
    TTF3Record rec;
    const float h = static_cast<float>(in.Box.max.x - in.Box.min.x), w = static_cast<float>(in.Box.max.y - in.Box.min.y);
    const M33f R = TurnOf(in.Ax, in.Ay, in.Az);
    // Keeps only the part of the turn within the picture plane. The corners drawn for a tilted
    // template are thus a parallelogram without perspective.
    const M33f R2{{R.m[0], R.m[1], 0, R.m[3], R.m[4], 0, 0, 0, 1}};
    // Applied from left to right: the middle of the box to the origin, the turn, back again, then
    // the scale of the height step.
    const M33f L = MulM33f4(TranslationM33f(-(h - 1) / 2, -(w - 1) / 2), R2, TranslationM33f((h - 1) / 2, (w - 1) / 2),
                            ScalingM33f(in.Scale, in.Scale));
    const M33f T0 = TranslationM33f(c.Position.x, c.Position.y);
    // Polygons and center are given in pixels of the whole template, while L starts at the corner
    // of the clip box. With a box from (20, 30), the point (25, 50) becomes (5, 20).
    const M33f Tc = TranslationM33f(static_cast<float>(-in.Box.min.x), static_cast<float>(-in.Box.min.y));
    const float Z = minZ + t.TemplateZ + in.K * stepZ;
    M33f Fm = IdentityM33f;
    bool fitOK = true;
    double phi = 0;
    if (in.PolygonFit && in.Polygons) {
      std::string message;
      // Leads from whole-template pixels to resampled pixels at the candidate's position, before
      // any correction by the fit.
      const M33f placement = MulM33f3(Tc, L, T0);
      fitOK = TF3DFitPolygons(ws, s.Fit, item.Image, *in.Polygons, placement, Fm, rec, message);
      if (!message.empty() && error) *error = message;
      // The mean of the turns of the two axes. For a pure rotation both are equal, and under shear
      // the mean lies between them.
      phi = (std::atan2(Fm.m[1], Fm.m[0]) + std::atan2(-Fm.m[3], Fm.m[4])) / 2 * kRadToDeg;
      if (fitOK && (limitAX || limitAY || limitDZ)) {
        const TFitCorrection k = CorrectionOf(Fm, Map(in.Center, placement), D, Z);
        // Negated comparisons, so that a NaN correction fails its limit rather than passing it.
        if ((limitAX && !(k.AngleX <= maxAX)) || (limitAY && !(k.AngleY <= maxAY)) ||
            (limitDZ && !(std::fabs(k.DZ) <= maxDZ)))
          fitOK = false;
      }
    }
    const M33f P = MulM33f3(L, T0, Fm);
    // Scales the unit square to the box and moves it by half a pixel, so the corners lie on the
    // outer pixel borders: 10 rows reach from -0.5 to 9.5.
    const M33f corner = MulM33f3(ScalingM33f(h, w), TranslationM33f(-0.5f, -0.5f), P);
    const XYf unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) rec.Corners[k] = Map(unit[k], corner);
    rec.ResampledCenter = Map(in.Center, MulM33f(Tc, P));
    rec.LocalCenter = Map(rec.ResampledCenter, toLocal);
    // The factor 2.55 brings the percentage to the range 0 to 255 before weighting. Score 200,
    // percent 80 and weight 40 give (60 * 200 + 40 * 204) / 100 = 201.6.
    rec.Score = in.PolygonFit ? ((100 - s.PolygonWeight) * c.Score + s.PolygonWeight * 2.55f * rec.PolygonMatchPercent) / 100
                              : c.Score;
    rec.Intensity = c.Intensity, rec.STD = c.STD;
    rec.TemplateNumber = item.TemplateNumber;
    rec.TemplateAngle = t.AngleZ;
    rec.MatchAngle = static_cast<float>(phi);
    rec.Pose = Fm;
    rec.PolygonMatchOK = in.PolygonFit && fitOK;
    // Without MustMatch a candidate with a failed fit stays accepted, and PolygonMatchOK alone
    // reports the failure.
    rec.Accepted = !s.MustMatch || fitOK;
    return rec;
  };
  std::vector<TTF3WorkerOutput> outputs;
  if (!items.empty() && !Id) {
    SetStatusText("TemplateFinder3D: Resampled image too small for template");
  } else if (!items.empty()) {
    const std::shared_ptr<const TTF3ImageTables> tables = TF3MakeImageTables(Id, threads);
    // The items hold plain pointers to the shared tables, whose owner stays in scope until the
    // workers are done.
    for (TTF3WorkItem& w : items) w.CoarseTables = tables.get();
    LastThreadCount = TF3ThreadCount(Threads, static_cast<int>(items.size()));
    outputs = TF3RunItemsParallel(state, s, items, LastThreadCount);
  }
  std::vector<TTF3DMatch> matches;
  int initial = 0;
  std::vector<std::pair<int, std::string>> errors;
  for (const TTF3WorkerOutput& o : outputs) {
    initial += o.InitialCount;
    for (const TTF3Record& r : o.Results) matches.push_back({r});
    errors.insert(errors.end(), o.ItemErrors.begin(), o.ItemErrors.end());
  }
  // The outputs come grouped by worker. Step and then sub-index give a sequence that does not
  // depend on which worker took which item.
  std::stable_sort(matches.begin(), matches.end(), [](const TTF3DMatch& a, const TTF3DMatch& b) {
    return a.Record.Order != b.Record.Order ? a.Record.Order < b.Record.Order : a.Record.Sub < b.Record.Sub;
  });
  // the status text of the last step with an error
  std::sort(errors.begin(), errors.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (!errors.empty()) {
    const std::string& e = errors.back().second;
    SetStatusText(e.rfind("Resampled image", 0) == 0 ? "TemplateFinder3D: " + e : e);
  }
  // the 3D values of each match
  for (TTF3DMatch& m : matches) {
    const TTF3Record& r = m.Record;
    const TStepInfo& in = info[static_cast<size_t>(r.Order)];
    const TTF3DTemplate& t = Templates[static_cast<size_t>(in.Template)];
    const float Z = minZ + t.TemplateZ + in.K * stepZ;
    // the viewing ray through the match (the camera above the local origin) at height Z
    const double q = D != 0 ? (D - Z) / D : 0;
    m.Position = {static_cast<float>(r.LocalCenter.x * q), static_cast<float>(r.LocalCenter.y * q), Z};
    double az = in.Az + r.MatchAngle + t.AngleZ;
    if (B("AngleCHSActive")) az = -az;
    if (std::isfinite(az)) {
      // Brings the angle into the 360 degrees from AngleStart upwards. With start -180, 190 leaves
      // a remainder of 10 and gives -170. With start 0, -30 stays negative and becomes 330 below.
      az = A0 + std::fmod(az - A0, 360.0);
      if (az < A0) az += 360;
      // Adding 360 to a tiny negative remainder can round to exactly the upper end, which is no
      // longer part of the range.
      if (az >= A0 + 360.0) az -= 360;
    }
    m.Angles = {in.Ax + t.AngleX, in.Ay + t.AngleY, static_cast<float>(az)};
    m.FitOK = r.PolygonMatchOK;
    m.Valid = r.Accepted;
  }
  SetFloatValue("InitialCount", initial);
  bool any = false;
  Publish(matches, toLocal, image, center, angleZ, match, any);
  return any;
}

// The corners are in resampled pixels and need toLocal first. LocalCenter is already local and
// goes straight to picture pixels.
void TTemplateFinder3D::DrawMatch(const TTF3DMatch& m, const char* rect, const char* center, const char* text,
                                  const std::string& description, const M33f& toLocal) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  std::vector<XYf> corners;
  for (const XYf& c : m.Record.Corners) corners.push_back(LocalToPixPoint(*this, state, Map(c, toLocal)));
  AddOverlayPolygon(corners, rect, 0, 1, 0, 0, true);
  const XYf pc = LocalToPixPoint(*this, state, m.Record.LocalCenter);
  AddOverlayPolygon({pc}, center, 5, 0, 3, 4, true);
  AddOverlayText(pc, text, description);
}

// Narrows the matches by position, by mutual distance and by number, then sorts what is left,
// writes the results and draws them. Dropped matches stay in recs with Valid cleared, so that the
// indices in byScore and order hold throughout.
void TTemplateFinder3D::Publish(std::vector<TTF3DMatch>& recs, const M33f& toLocal, void* image, XYf& center,
                                float& angleZ, M33f& match, bool& any) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  const size_t n = recs.size();
  // The index sort is ascending, so negated scores put the strongest first.
  std::vector<float> neg(n);
  for (size_t i = 0; i < n; ++i) neg[i] = -recs[i].Record.Score;
  const std::vector<int> byScore = TF3IndexSort(neg);
  int valid = static_cast<int>(std::count_if(recs.begin(), recs.end(), [](const TTF3DMatch& m) { return m.Valid; }));
  auto drop = [&](TTF3DMatch& m) {
    // Counts down only when the match was still valid, so dropping twice does not spoil the count.
    if (m.Valid) m.Valid = false, --valid;
  };
  for (TTF3DMatch& m : recs) {
    const XYZf p = m.Position;
    if ((B("MinCenterXActive") && p.x < F("MinCenterX")) || (B("MaxCenterXActive") && p.x > F("MaxCenterX")) ||
        (B("MinCenterYActive") && p.y < F("MinCenterY")) || (B("MaxCenterYActive") && p.y > F("MaxCenterY")) ||
        (B("MinCenterZActive") && p.z < F("MinCenterZ")) || (B("MaxCenterZActive") && p.z > F("MaxCenterZ")))
      drop(m);
  }
  {
    const bool active = B("MinDistActive");
    // Without a limit of its own the distance comes from the template size, which is in pixels, so
    // the comparison must be in pixels too.
    const bool pixels = !active || B("MinDistPix");
    float limit = 0;
    if (active) {
      limit = F("MinDist");
    } else {
      float smallest = 0;
      bool seen = false;
      for (const TTF3DTemplate& t : Templates) {
        if (!t.Image) continue;
        const float mean = t.ClipActive ? (t.Clip.max.x - t.Clip.min.x + t.Clip.max.y - t.Clip.min.y) / 2.0f
                                        : (MatrRows(t.Image.Get()) + MatrCols(t.Image.Get())) / 2.0f;
        smallest = seen ? std::min(smallest, mean) : mean, seen = true;
      }
      // Three quarters of the smallest mean side: a template of 40 by 60 has a mean of 50 and
      // gives 37.5 pixels.
      limit = 0.75f * smallest;
    }
    std::vector<XYf> where(n);
    for (size_t i = 0; i < n; ++i)
      where[i] = pixels ? LocalToPixPoint(*this, state, recs[i].Record.LocalCenter) : XYf{recs[i].Position.x, recs[i].Position.y};
    // Goes from the strongest down, each survivor removing weaker matches too close to it. A match
    // already dropped removes nothing, so a chain of close neighbours is not lost as a whole.
    for (size_t a = 0; a < n; ++a) {
      const size_t ia = static_cast<size_t>(byScore[a]);
      if (!recs[ia].Valid) continue;
      for (size_t b = a + 1; b < n; ++b) {
        const size_t ib = static_cast<size_t>(byScore[b]);
        if (!recs[ib].Valid) continue;
        const double d = std::hypot(where[ia].x - where[ib].x, where[ia].y - where[ib].y);
        if (d < limit || std::isnan(d)) drop(recs[ib]);
      }
    }
  }
  const bool maxCountActive = B("MaxCountActive");
  const int maxCount = I("MaxCount");
  if (B("KeepStrongest") && maxCountActive)
    for (size_t a = n; a-- > 0 && valid > maxCount;) drop(recs[static_cast<size_t>(byScore[a])]);

  std::vector<int> order;
  const int sortOrder = I("SortOrder");
  auto key = [](float v, bool ascending) { return ascending ? v : -v; };
  if (sortOrder == 4 || sortOrder == 5) {
    std::vector<XYf> pts(n);
    for (size_t i = 0; i < n; ++i) {
      const float kx = key(recs[i].Position.x, B("AscendingX")), ky = key(recs[i].Position.y, B("AscendingY"));
      // For sort order 5 the coordinates are swapped, so the same routine sorts by Y first, with
      // the Y threshold.
      pts[i] = sortOrder == 4 ? XYf{kx, ky} : XYf{ky, kx};
    }
    order = SortPointIndicesXY(pts, sortOrder == 4 ? F("DistThresholdX") : F("DistThresholdY"));
  } else {
    std::vector<float> keys(n);
    for (size_t i = 0; i < n; ++i)
      keys[i] = sortOrder == 1   ? key(recs[i].Position.x, B("AscendingX"))
                : sortOrder == 2 ? key(recs[i].Position.y, B("AscendingY"))
                : sortOrder == 3 ? key(recs[i].Position.z, B("AscendingZ"))
                                 : key(recs[i].Record.Score, B("AscendingScore"));
    order = TF3IndexSort(keys);
  }

  const float threshold = F("Threshold");
  const bool centersResult = B("CentersResult"), namesResult = B("NamesResult");
  const std::string separator = S("NamesSeparator");
  // g counts matches that reach Threshold and low those below it. Only g numbers the results.
  int g = 0, low = 0;
  float smallestScore = 100000, largestScore = 0, sum = 0;
  std::string centers, names;
  for (int idx : order) {
    TTF3DMatch& m = recs[static_cast<size_t>(idx)];
    if (!m.Valid) continue;
    const TTF3Record& r = m.Record;
    TTF3DTemplate& t = Templates[static_cast<size_t>(r.TemplateNumber - 1)];
    std::vector<std::string> parts;
    // A match below the threshold gets no number, since g does not count it.
    if (B("IncludeOrderStr") && r.Score >= threshold) parts.push_back(std::to_string(g + 1));
    if (B("IncludeScoreStr")) parts.push_back(FormatNumber("%.0f", r.Score));
    if (B("IncludeIndexStr") && B("IncludeNameStr"))
      parts.push_back(std::to_string(r.TemplateNumber) + ":" + t.Name);
    else if (B("IncludeIndexStr"))
      parts.push_back(std::to_string(r.TemplateNumber));
    else if (B("IncludeNameStr"))
      parts.push_back(t.Name);
    if (B("IncludePositionStr")) parts.push_back(FormatNumber("(%.1f,%.1f,%.1f)", m.Position.x, m.Position.y, m.Position.z));
    if (B("IncludeAnglesStr"))
      parts.push_back(FormatNumber("(%.1f,%.1f,%.1f)", m.Angles.x, m.Angles.y, m.Angles.z) + "\u00B0");
    if (B("IncludePercentStr")) parts.push_back(FormatNumber("%.0f%%", r.PolygonMatchPercent));
    std::string text = "  ";
    for (size_t k = 0; k < parts.size(); ++k) text += (k ? ", " : "") + parts[k];
    // A low match is drawn and remembered but gets no published values, does not enter the
    // statistics and does not count towards MaxCount.
    if (r.Score < threshold) {
      ++low;
      m.Low = true;
      DrawMatch(m, "LowMatchRects", "LowMatchCenters", "LowMatchDescription", text, toLocal);
      LastMatches.push_back(m);
      continue;
    }
    ++g;
    ++t.Stats.RunMatches, t.Stats.RunMatchedFlag = 1;
    if (namesResult) names += (g > 1 ? separator : std::string()) + t.Name;
    if (centersResult) centers += FormatNumber("(%.5g;%.5g;%.5g);", m.Position.x, m.Position.y, m.Position.z);
    smallestScore = std::min(smallestScore, r.Score), largestScore = std::max(largestScore, r.Score), sum += r.Score;
    // Only the numbered values end at MaxResults. Names, centers, score figures and drawings go on
    // for further matches.
    if (g <= MaxResults) {
      SetPoint3DValue(IndexedName("MatchCenter", g), m.Position);
      SetFloatValue(IndexedName("Score", g), r.Score);
      SetFloatValue(IndexedName("TemplateNumber", g), r.TemplateNumber);
      SetStringValue(IndexedName("Name", g), t.Name);
      SetPoint3DValue(IndexedName("Angle", g), m.Angles);
      SetFloatValue(IndexedName("PolygonMatchOK", g), r.PolygonMatchOK ? 1 : 0);
      SetFloatValue(IndexedName("PolygonMatchPercent", g), r.PolygonMatchPercent);
      SetFloatValue(IndexedName("Intensity", g), r.Intensity);
      SetFloatValue(IndexedName("STD", g), r.STD);
    }
    // The first in the chosen sort order, which need not be the highest score when the sorting is
    // by position.
    if (g == 1) {
      ++t.Stats.RunBest, t.Stats.RunBestFlag = 1;
      ++MatchedInspectionCount;
      any = true;
      // The position in the plane at height 0, not the one corrected for height in m.Position.
      center = r.LocalCenter;
      angleZ = m.Angles.z;
      match = RotationM33f(-t.AngleZ * kDegToRad);
      if (SampleChart && t.PolygonFit) ShowTF3Samples(*SampleChart, r);
      DrawMatch(m, "BestMatchRect", "BestMatchCenter", "BestDescription", text, toLocal);
    } else {
      DrawMatch(m, "MatchRects", "MatchCenters", "Description", text, toLocal);
    }
    DrawTF3FitOverlays(*this, state, r, toLocal);
    LastMatches.push_back(m);
    // Without KeepStrongest this keeps the first matches in sort order, not the strongest. A
    // MaxCount of 0 is never equal to g, so it sets no limit here.
    if (maxCountActive && g == maxCount) break;
  }
  // Counts all merged matches, including those dropped above.
  SetFloatValue("RawCount", static_cast<double>(n));
  // Both are published on every run: "()" and empty when their switches are off.
  std::string all = "(" + centers + ")";
  // The centers were joined with semicolons so that a decimal comma can be told from a separator.
  // Commas must become points first: "(1,5;2;3);" ends as "(1.5,2,3),". The other order would turn
  // the separators into points.
  std::replace(all.begin(), all.end(), ',', '.');
  std::replace(all.begin(), all.end(), ';', ',');
  SetStringValue("AllCenters", all);
  SetStringValue("AllNames", names);
  SetMatchScoreResults(*this, g, smallestScore, largestScore, sum, low);
  // Low matches also hold back the marker. It appears only when nothing at all was drawn.
  if (g == 0 && low == 0) {
    // The "Error" marker at the middle of the search area, with its text.
    const XYf at = B("WholePicture") ? XYf{static_cast<float>(MatrRows(image) / 2), static_cast<float>(MatrCols(image) / 2)}
                                     : LocalToPixPoint(*this, state, {F("Center.X"), F("Center.Y")});
    AddOverlayPolygon({at}, "Error", 5, 1, 21, 4, false);
    AddOverlayText(at, "Error", "Error");
  }
  // Runs for each template, matched or not, after the run figures are complete.
  for (TTF3DTemplate& t : Templates) t.Stats.AddRunToTotals();
  if (ConfigFrameOpen && OnStatisticsChanged) OnStatisticsChanged();
}

// Checks the image and the settings before the shared execution starts. A refused run returns with
// a status text and leaves the results of SearchTemplates untouched.
bool TTemplateFinder3D::Execute(void* image) {
  if (!IsMatrixArray(image) || ArrElemType(image) != kravik::t::uint8) {
    SetStatusText("Bad image pointer");
    return false;
  }
  const std::string bad = SettingsError();
  if (!bad.empty()) {
    SetStatusText(bad);
    ReportError(bad);
    return false;
  }
  return ExecuteTF3Finder(*this, [&] {
    XYf center{0, 0};
    float angle = 0;
    M33f match = IdentityM33f;
    const bool found = SearchTemplates(image, center, angle, match);
    if (found) {
      // The child system is set only after a match. Without one this code leaves it as it was.
      ChildSystem = TF3ChildSystem(*this, GetReferenceSystem(), match, center, angle, nullptr);
      DrawAllAxes();
    }
    return found;
  });
}

}  // namespace zyl
