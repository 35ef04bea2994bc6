/*
 * Finds an object's 3D position from two to four cameras by locating the same pattern or blob in
 * their images and intersecting the view lines. Core gathers the active cameras, may choose a
 * height with ScanHeight, then runs LocatePass once or twice. LocatePass cuts images with
 * RoiImage, finds one point per camera and hands the points to Combine. RoiImage switches the
 * tool's Reference to the camera at hand, and this tool's pixel conversions depend on it, so Core
 * saves the entry value and selects the own camera again before it publishes and draws.
 */
#include "tools/geometry3d/ObjectPosition3D.h"

#include <algorithm>
#include <cmath>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ImageCache.h"
#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/ImageStats.h"
#include "foundation/LinesPlanes.h"
#include "foundation/TextForms.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikSpace.h"

namespace zyl {

using namespace geo3d;

namespace geo3d {

// The factor is 4π, so a circle gives 1 and a longer outline around the same area gives less: a
// square of side 2 has area 4 and perimeter 8, hence 12.566 · 4 / 64 ≈ 0.785. A zero perimeter
// gives 0 in place of a division by zero.
double TRoiBlob::Circularity() const {
  return Perimeter > 0 ? 12.566370614359172 * Area / (Perimeter * Perimeter) : 0;
}

// Sets up a blob space for a single search. The upper grey is exclusive, and an empty range
// returns before the space is built. A space that cannot be set up also gives an empty list.
std::vector<TRoiBlob> FindRoiBlobs(ArrState state, const void* image, int lower, int upper, const std::string& morph,
                                   int smooth) {
  if (!IsMatrixArray(image) || std::min(256, upper) <= std::max(0, lower)) return {};
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return {};
  return FindRoiBlobs(state, space, image, lower, upper, morph, smooth);
}

std::vector<TRoiBlob> FindRoiBlobs(ArrState state, kravik::BlobSpace& space, const void* image, int lower, int upper,
                                   const std::string& morph, int smooth) {
  std::vector<TRoiBlob> out;
  lower = std::max(0, lower);
  upper = std::min(256, upper);
  if (!IsMatrixArray(image) || upper <= lower) return out;
  // The exclusive upper bound becomes inclusive here: a caller that accepts greys 50 to 100 passes
  // upper = 101, and 100 goes to the scan.
  void* blobs = kravik::_imageBlobs(state, image, lower, upper - 1, 4, &space);
  if (blobs && !morph.empty()) blobs = ApplyBlobMorphology(state, blobs, morph, 4, &space);
  if (!blobs) return out;
  const int rows = MatrRows(image), cols = MatrCols(image);
  for (int i = 0; i < VecLength(blobs); ++i) {
    const kravik::Blob& b = vecData<kravik::Blob>(blobs)[i];
    void* poly = kravik::_blobPolygon(state, &b, 0);
    if (!poly) continue;
    // A failed smoothing falls back to the raw polygon. Area and perimeter come from the outline
    // in use, but the mean grey comes from the blob's pixels, so smoothing does not change it.
    void* used = smooth > 0 ? kravik::_polygonSmooth(state, poly, smooth) : poly;
    if (!used) used = poly;
    TRoiBlob c;
    c.Outline.assign(vecData<XYf>(used), vecData<XYf>(used) + VecLength(used));
    c.Area = std::fabs(kravik::_polygonArea2f(state, used));
    c.Perimeter = kravik::_polygonPerimeter2f(state, used);
    double sum = 0;
    long count = 0;
    // The strips may form a ring, so the walk ends at a null link or on coming back to the first
    // strip. Rows and runs are clipped to the image because its pixels are read directly.
    if (const kravik::BlobStrip* st = b.strips) {
      const kravik::BlobStrip* first = st;
      do {
        for (int k = 0; k < st->count; ++k) {
          const int row = st->row + k;
          if (row < 0 || row >= rows) continue;
          const uint8_t* px = matrRow<uint8_t>(image, row);
          for (int col = std::max(0, st->runs[k].start); col < std::min(cols, st->runs[k].end); ++col) {
            sum += px[col];
            ++count;
          }
        }
        st = st->next;
      } while (st && st != first);
    }
    c.MeanGrey = count ? sum / count : 0;
    out.push_back(std::move(c));
  }
  // The outlines were copied into vectors above, so the result does not depend on the blobs freed
  // here.
  kravik::_deleteBlobs(state, blobs);
  return out;
}

// Copies the outline into a temporary library vector, the form the centroid routine takes, and
// frees it before returning. If that vector cannot be made the result is (0, 0).
XYf OutlineCentre(ArrState state, const std::vector<XYf>& poly) {
  XYf c{0, 0};
  void* v = kravik::_newVecAlign(state, kravik::t::XYf, static_cast<int>(poly.size()), static_cast<int>(poly.size()), 0);
  if (!v) return c;
  std::copy(poly.begin(), poly.end(), vecData<XYf>(v));
  kravik::_polygonCenterOfGravity2f(state, v, &c);
  kravik::_delArr(state, v);
  return c;
}

// Turns a stored lower and upper height into a middle and a span: 0 and 150 become 75 and 150. If
// either key is missing nothing changes. The old keys are deleted, so a second read of the section
// returns at the first test.
void ReadOlderHeightRange(IXInifile& store, const std::string& section, TDynFloat& nomZ, TDynFloat& rangeZ) {
  if (!store.ValueExists(section, "MinZ") || !store.ValueExists(section, "MaxZ")) return;
  const double minZ = store.ReadFloat(section, "MinZ", 0), maxZ = store.ReadFloat(section, "MaxZ", 150);
  for (const char* k : {"MinZ", "MaxZ", "MinZVI", "MaxZVI"}) store.DeleteKey(section, k);
  nomZ.Constant = static_cast<float>((minZ + maxZ) / 2);
  rangeZ.Constant = static_cast<float>(maxZ - minZ);
}

}  // namespace geo3d

namespace {

constexpr const char* kSlotNone = "None";
constexpr float kHuge = 3.4e38f;
constexpr TItemColor kRed = 0x0000FF;
// Templates up to this many pixels keep their sums of squares within 32 bits.
constexpr double kMapPixels = 32000;

std::string N(int i) { return std::to_string(i); }

// Copies the pixels into a dense buffer with pixel (r, c) at r · Cols + c, so the picture does not
// depend on the matrix afterwards. Anything but an 8-bit matrix gives an empty picture.
TRoiPicture Picture(const void* m) {
  TRoiPicture p;
  if (!IsMatrixArray(m) || ArrElemType(m) != kravik::t::uint8) return p;
  p.Rows = MatrRows(m);
  p.Cols = MatrCols(m);
  p.Pixels.resize(static_cast<size_t>(p.Rows) * p.Cols);
  for (int r = 0; r < p.Rows; ++r) std::copy_n(matrRow<uint8_t>(m, r), p.Cols, &p.Pixels[static_cast<size_t>(r) * p.Cols]);
  return p;
}

// The mean grey and its spread of a rows × cols box at (0, 0).
bool BoxSums(const void* m, int rows, int cols, double& s, double& q) {
  // s receives the sum of the greys and q the sum of their squares. Callers form n·q − s², which
  // is n² times the variance: greys 1 and 3 give s = 4, q = 10 and 2·10 − 16 = 4, a variance of 1.
  return RectSumAndSumOfSquaresD(m, Box2i{{0, 0}, {rows, cols}}, s, q);
}

// Restores a tool's Reference when it goes.
class TReferenceKeeper {
 public:
  explicit TReferenceKeeper(TCustomCheckerTool& tool) : tool_(tool), saved_(tool.Reference()) {}
  ~TReferenceKeeper() { tool_.SetReference(saved_); }
  // A copy would restore the Reference a second time, at the end of its own life.
  TReferenceKeeper(const TReferenceKeeper&) = delete;
  TReferenceKeeper& operator=(const TReferenceKeeper&) = delete;

 private:
  TCustomCheckerTool& tool_;
  TCustomCheckerTool* saved_;
};

}  // namespace

// Lists the heights from nom − range/2 to nom + range/2. Nominal 75, range 150 and step 10 give
// the 16 heights 0, 10, … 150. A step that is not positive, a non-finite number or too many steps
// give an empty list, which Core treats as invalid input.
std::vector<float> TObjectPosition3D::ScanHeights(float nom, float range, float step) {
  std::vector<float> z;
  if (!(step > 0) || !std::isfinite(nom) || !std::isfinite(range) || range / step > kMaxHeights) return z;
  // The small addition keeps the top height in the list when rounding puts it a hair above the
  // limit. Multiplying by the index, not summing steps, stops rounding errors from piling up.
  const double from = nom - range / 2.0, to = nom + range / 2.0 + 1e-10;
  for (int i = 0; from + i * double(step) <= to; ++i) z.push_back(static_cast<float>(from + i * double(step)));
  return z;
}

// ---- declaration and storage ----------------------------------------------------------------

void TObjectPosition3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({false, false}, {true, true});
  TemplateCam = AddDynInt(1, "TemplateCam", false);
  DeclareCameraLimits();
  IncludeMatch = AddDynBool(false, "IncludeMatch");
  IncludeCoordinates = AddDynBool(true, "IncludeCoordinates");
  IncludeDeviation = AddDynBool(true, "IncludeDeviation");
  Coord2D = AddDynBool(true, "2DCoord");
  Center = AddDynXYZf({100, 100, 0}, "Center", true);
  SearchZ = AddDynBool(false, "SearchZ");
  NomZ = AddDynFloat("NomZ", true, 75);
  RangeZ = AddDynFloat("RangeZ", true, 150);
  StepZ = AddDynFloat("StepZ", true, 10);
  Size = AddDynXYf({20, 20}, "Size", true);
  // At the defaults the search area of 40 leaves 10 on either side of the pattern of 20. A search
  // image smaller than the template in rows or columns takes its camera out of the match.
  SearchSize = AddDynXYf({40, 40}, "SearchSize", true);
  Decimate1 = AddDynBool(false, "Decimate1");
  DecimatedSize1 = AddDynInt(10, "DecimatedSize1", false);
  Decimate2 = AddDynBool(false, "Decimate2");
  DecimatedSize2 = AddDynInt(15, "DecimatedSize2", false);
  DeclareRoiBlobSearch(*this);
  PixSize = AddDynFloat("PixSize", true, 1);
  MinMatch = AddDynFloat("MinMatch", true, 100);
  DeclareHeightBlob(*this);

  AddPoint3DResult("Position", "Position", 2, "");
  AddFloatResult("Deviation", "Deviation", 2, "");
  AddFloatResult("CamerasUsed", "Cameras used", 0, "");
  AddFloatResult("TemplateCamera", "Template camera", 0, "");
  AddTextResult("CamerasInUse", "Cameras in use", "");
  for (int n = 1; n <= kCameras; ++n) AddFloatResult("Threshold" + N(n), "Threshold" + N(n), 0, "");
  for (int n = 1; n <= kCameras; ++n) AddFloatResult("Match" + N(n), "Match" + N(n), 0, "");

  TOverlayItemControlList& items = OverlayItems();
  items.AddItem("ROI", true, kBlue);
  items.AddItem("AcceptedPoint", true, kLime);
  items.AddItem("FailedPoint", true, kRed);
  items.AddItem("OKDescription", true, kBlue);
  items.AddItem("FailDescription", true, kRed);
  items.AddItem("Blob", true, kBlue);
}

// Starts from the TVisualCheckerTool read and calls ReadDynParams itself, so that the older height
// keys are converted between the two steps.
void TObjectPosition3D::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadOlderHeightRange(store, section, *NomZ, *RangeZ);
  ReadDynParams(store, section);
  for (int c = 0; c < kCameras; ++c) {
    const std::string name = store.ReadString(section, "3DRef" + N(c + 1), kSlotNone);
    TCustomCheckerTool* t = name == kSlotNone ? nullptr : Checker().FindTool(name);
    // A name that finds no tool, or a tool that may not serve as a camera, leaves the slot empty.
    Cameras[c] = IsCameraCandidate(t) ? t : nullptr;
  }
  // Must follow the loop, because the own camera is searched among the slots just filled.
  UpdateOwnReference();
}

void TObjectPosition3D::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::WriteConfig(store, section);
  for (int c = 0; c < kCameras; ++c)
    store.WriteString(section, "3DRef" + N(c + 1), Cameras[c] ? Cameras[c]->GetName() : kSlotNone);
}

bool TObjectPosition3D::ViewLineAtZ(XYf point, float z, XYf& out) {
  TCustomCheckerTool* ref = Reference();
  if (!ref) return false;
  // The point goes from this tool's system to a pixel and from there to the camera's view ray. The
  // conversion uses the current Reference, so the result fails without one or when the ray does
  // not reach height z.
  const Lin3f line = PixToChildRay3D(*ref, ArrState, LocalToPixPoint(*this, ArrState, point));
  return Lin3fAtZ(line, z, out.x, out.y) != 0;
}

bool TObjectPosition3D::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  switch (SetRoiPoint(cmd, OnFramePasteRoi, *Center->X, *Center->Y)) {
    case TRoiSet::kNone:
      return TGeometry3DTool::ExecuteCmd(cmd, answer);
    case TRoiSet::kPasted:
      return true;
    case TRoiSet::kPointSet:
      break;
  }
  // With 2D coordinates the point just set is already what Center holds. Otherwise X and Y belong
  // to the 3D system, so the 2D point is followed along its view line to height Z and replaced by
  // the place found there.
  if (Coord2D->Value()) return true;
  XYf at{};
  if (!ViewLineAtZ(Center->ValueXY(), Center->Z->Value(), at)) return false;
  Center->X->Constant = at.x;
  Center->Y->Constant = at.y;
  return true;
}

// ---- execution ------------------------------------------------------------------------------

struct TObjectPosition3D::TCam {
  int Slot = 0;  // 0-based
  TCustomCheckerTool* Tool = nullptr;
  void* Image = nullptr;
  // LocatePass sets Template and Search anew in each pass, under that pass's ArrScope, so treat
  // them as good for that pass only.
  void* Template = nullptr;
  M33f TemplateSystem{};
  void* Search = nullptr;
  M33f SearchSystem{};
  XYf Point{0, 0};  // found, in the camera tool's own 2D system
  int Score = 0;
};

struct TObjectPosition3D::TCandidate {
  int Count = 0;
  bool HasPosition = false;
  XYZf Position{0, 0, 0};
  float Deviation = kHuge;
  std::string CameraList;
  // Indexed by camera slot, not by position in the list of active cameras; a camera that was not
  // searched keeps 0.
  int Scores[kCameras] = {};
};

struct TObjectPosition3D::TPassResult {
  int Chosen = -1;  // list position of the chosen template camera, -1 for none
  TCandidate Result;
};

// With 2D coordinates the centre slides along the own camera's view line as z changes, so it stays
// at the same place in that image. With 3D coordinates X and Y stay fixed and z alone varies.
bool TObjectPosition3D::CentreAt(TCam& own, float z, XYZf& centre) {
  if (!Coord2D->Value()) {
    centre = {Center->X->Value(), Center->Y->Value(), z};
    return true;
  }
  const Lin3f line = PixToChildRay3D(*own.Tool, ArrState, LocalToPixPoint(*this, ArrState, Center->ValueXY()));
  float x = 0, y = 0;
  if (!Lin3fAtZ(line, z, x, y)) {
    SetStatusText("View line does not intersect 2D plane");
    return false;
  }
  centre = {x, y, z};
  return true;
}

namespace {
// The size of a 3D rectangle (x, y) at p seen in a camera's own 2D system.
XYf ProjectedSize(TCustomCheckerTool& cam, ArrState state, XYZf p, XYf size) {
  // Projects p and the corner offset by the size, and takes the difference. The absolute value is
  // needed because an image axis may run against the 3D axis.
  const XYf c = Child3DToChildPoint(cam, state, p);
  return AbsXYf(SubXYf(Child3DToChildPoint(cam, state, {p.x + size.x, p.y + size.y, p.z}), c));
}
}  // namespace

void* TObjectPosition3D::RoiImage(TCam& cam, XYZf p, XYf size, float factor, bool stretch, M33f& system) {
  // This change outlasts the call. The corner test and the extraction below convert through this
  // tool's Reference, so it must be the camera whose image is cut.
  SetReference(cam.Tool);
  TRoiParams roi;
  roi.Center = Child3DToChildPoint(*cam.Tool, ArrState, p);
  roi.Size = size;
  roi.SamplesPerPixel = {factor, factor};
  // A ROI that leaves the image would sample its border again: it has no image.
  const XYf h = ScaleXYf(size, 0.5);
  for (XYf corner : {SubXYf(roi.Center, h), AddXYf(roi.Center, h), XYf{roi.Center.x - h.x, roi.Center.y + h.y},
                     XYf{roi.Center.x + h.x, roi.Center.y - h.y}}) {
    const XYf px = LocalToPixPoint(*this, ArrState, corner);
    // x runs along the rows and y along the columns. The negated form also refuses a NaN
    // coordinate.
    if (!(px.x >= 0 && px.y >= 0 && px.x <= MatrRows(cam.Image) - 1 && px.y <= MatrCols(cam.Image) - 1)) return nullptr;
  }
  float scale = 1;
  void* m = ExtractRoiImage(*this, ArrState, cam.Image, kravik::ipBilinear, nullptr, nullptr, roi, scale, system);
  if (m && m == cam.Image) m = kravik::_subMatr(ArrState, cam.Image, 0, 0, MatrRows(cam.Image), MatrCols(cam.Image));
  // If stretching fails the unstretched image is returned, so null still means that there is no
  // ROI image.
  if (m && stretch)
    if (void* s = zyl::StretchContrast(ArrState, m, MinDist->Value(), PercentLevel->Value())) m = s;
  return m;
}

// Scores each height by how well the other cameras' ROI images match the own camera's, since the
// views agree best near the object's true height. A score of −1 marks a height that could not be
// judged; if that holds for the whole scan, bestZ is left alone and bestScore stays −1. The return
// value is false only when the centre cannot be placed.
bool TObjectPosition3D::ScanHeight(std::vector<TCam>& cams, int own, float& bestZ, double& bestScore) {
  bestScore = -1;
  const std::vector<float> heights = ScanHeights(NomZ->Value(), RangeZ->Value(), StepZ->Value());
  TCam& me = cams[static_cast<size_t>(own)];
  const bool blobs = ActiveHeightBlob->Value();
  const double ratio2 = double(MinStdRatio->Value()) * MinStdRatio->Value();
  for (float z : heights) {
    // The images of one height are scoped to its turn of the loop, so a long scan does not pile
    // them up.
    ArrScope scope(ArrState);
    XYZf centre;
    if (!CentreAt(me, z, centre)) return false;
    const XYf size = ProjectedSize(*me.Tool, ArrState, centre, Size->Value());
    float factor = 1 / PixSize->Value();
    // Chooses the samples per pixel so that the ROI's diagonal gets about 1.5 times DecimatedSize1
    // samples: size 10 and a diagonal of 60 pixels give 15 / 60 = 0.25.
    if (Decimate1->Value()) {
      SetReference(me.Tool);
      const XYf c = Child3DToChildPoint(*me.Tool, ArrState, centre), h = ScaleXYf(size, 0.5);
      const double d = DistXYf(LocalToPixPoint(*this, ArrState, SubXYf(c, h)), LocalToPixPoint(*this, ArrState, AddXYf(c, h)));
      if (d > 0) factor = static_cast<float>(DecimatedSize1->Value() * 1.5 / d);
    }
    std::vector<void*> roi(cams.size(), nullptr);
    M33f system;
    bool all = true;
    int rows = 1 << 30, cols = 1 << 30;
    for (size_t i = 0; i < cams.size(); ++i) {
      // One camera without an ROI image rules out the height for the whole group. These images are
      // not stretched.
      roi[i] = RoiImage(cams[i], centre, size, factor, false, system);
      if (!roi[i]) {
        all = false;
        break;
      }
      rows = std::min(rows, MatrRows(roi[i]));
      cols = std::min(cols, MatrCols(roi[i]));
    }
    double score = -1;
    std::vector<int> scores;
    std::vector<std::vector<XYf>> chosenBlob(cams.size());
    if (all) {
      // The projected sizes differ between cameras, so the images are cut to the common rows and
      // columns; correlation and variances need the same pixel count n.
      for (void*& m : roi)
        if (MatrRows(m) > rows || MatrCols(m) > cols) m = kravik::_subMatr(ArrState, m, 0, 0, rows, cols);
      std::vector<bool> counts(cams.size(), true);
      int counting = static_cast<int>(cams.size());
      if (blobs) {
        counting = 0;
        for (size_t i = 0; i < cams.size(); ++i) {
          counts[i] = false;
          // The first blob within the limits makes the camera count; later ones are not looked at.
          // The upper threshold gets + 1 because FindRoiBlobs treats it as exclusive.
          for (const TRoiBlob& b :
               FindRoiBlobs(ArrState, roi[i], static_cast<int>(HeightMinThreshold->Value()),
                            static_cast<int>(HeightMaxThreshold->Value()) + 1, HeightMorph->Value(), HeightSmooth->Value())) {
            if (ActiveHeightBlobCircularity->Value() && b.Circularity() < HeightBlobCircularity->Value()) continue;
            if (ActiveHeightBlobSize->Value() && (b.Area < HeightMinBlobSize->Value() || b.Area > HeightMaxBlobSize->Value()))
              continue;
            counts[i] = true;
            chosenBlob[i] = b.Outline;
            ++counting;
            break;
          }
        }
      }
      // With too few counting cameras the score stays −1. With the blob test off, every active
      // camera counts.
      if (!(ActiveMinCameras->Value() && counting < MinCameras->Value())) {
        const double n = double(rows) * cols;
        double s = 0, q = 0;
        BoxSums(roi[static_cast<size_t>(own)], rows, cols, s, q);
        const double v = (n * q - s * s) / (n * n);
        score = 0;
        for (size_t i = 0; i < cams.size(); ++i) {
          if (static_cast<int>(i) == own || !counts[i]) continue;
          double si = 0, qi = 0;
          BoxSums(roi[i], rows, cols, si, qi);
          const double vi = (n * qi - si * si) / (n * n);
          // Compares variances with the squared ratio, which saves the square roots. At a ratio of
          // 0.5, variances 400 and 90 fail because 0.25 · 400 = 100 exceeds 90. One such camera
          // sets the height's score to 0, which still ranks above −1.
          if (StdFilter->Value() && (ratio2 * v > vi || ratio2 * vi > v)) {
            score = 0;
            scores.clear();
            break;
          }
          // The own camera's sums s and q are computed once per height and reused for each
          // partner.
          const int c = TemplateCorrelationD(roi[i], XYi{0, 0}, roi[static_cast<size_t>(own)], s, q, si, qi);
          scores.push_back(c);
          // The sum is compared, not the mean, so a height at which more cameras count can score
          // higher.
          score += c;
        }
      }
    }
    if (CollectDiagnostics) {
      if (score < 0) {
        Diagnostics.MatchCurve.push_back({z, -1});
        Diagnostics.DiffCurve.push_back({z, 0});
      } else {
        const auto [lo, hi] = std::minmax_element(scores.begin(), scores.end());
        // The curves hold the mean score and the gap between best and worst. The iterators may be
        // read only when there are scores, hence the tests for an empty list.
        Diagnostics.MatchCurve.push_back({z, scores.empty() ? 0.f : static_cast<float>(score / scores.size())});
        Diagnostics.DiffCurve.push_back({z, scores.empty() ? 0.f : static_cast<float>(*hi - *lo)});
      }
    }
    // The strict comparison keeps the lowest height on a tie, because the heights ascend.
    if (score > bestScore) {
      bestScore = score;
      bestZ = z;
      if (CollectDiagnostics)
        for (size_t i = 0; i < cams.size(); ++i) {
          TRoiPicture& pic = Diagnostics.ZSearch[cams[i].Slot];
          pic = Picture(roi[i]);
          if (!chosenBlob[i].empty()) pic.Blobs.push_back({chosenBlob[i], kCyan});
        }
    }
  }
  return true;
}

// Intersects the view lines through the cameras' found points and averages the midpoints. Lines
// that stray too far can be dropped first. A candidate without a usable position leaves
// HasPosition false, and LocatePass then passes over it.
void TObjectPosition3D::Combine(std::vector<TCam>& cams, TCustomCheckerTool& ownTool, XYZf initial, TCandidate& cand) {
  cand.Count = 0;
  // A single view line fixes no point in space.
  if (cams.size() < 2) return;
  std::vector<Lin3f> lines;
  for (TCam& c : cams) lines.push_back(PixToChildRay3D(*c.Tool, ArrState, ChildToPixPoint(*c.Tool, ArrState, c.Point)));
  std::vector<int> order(cams.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Two view lines rarely cross exactly, so the shortest link between them stands for the
  // crossing: its length is the error and its middle the point. A near-zero return from the
  // intersection counts as no meeting. a and b index lines, so callers map through order once it
  // has changed.
  const auto meet = [&](int a, int b, float& dist, XYZf* mid) {
    XYf params{};
    Lin3f link{};
    if (kravik::_linIntersectLin3f(ArrState, lines[a], lines[b], params, link) < 1e-10f) return false;
    dist = LengthXYZf(link.d);
    if (mid) *mid = PointOnLin3f(link, 0.5f);
    return true;
  };
  float dMin = kHuge;
  if (ActiveIgnoreRatio->Value()) {
    int ba = -1, bb = -1;
    for (size_t a = 0; a < order.size(); ++a)
      for (size_t b = a + 1; b < order.size(); ++b) {
        float d = 0;
        if (meet(static_cast<int>(a), static_cast<int>(b), d, nullptr) && d < dMin) {
          dMin = d;
          ba = static_cast<int>(a);
          bb = static_cast<int>(b);
        }
      }
    // Moves the closest pair to the front and keeps the rest in order: with best pair 1 and 3 of
    // four lines, order becomes 1, 3, 0, 2. The rejection below measures the others against these
    // two.
    if (ba >= 0) {
      std::vector<int> moved{ba, bb};
      for (int i : order)
        if (i != ba && i != bb) moved.push_back(i);
      order.swap(moved);
    }
  }
  std::vector<bool> rejected(order.size(), false);
  cand.Count = static_cast<int>(order.size());
  if ((ActiveIgnoreRatio->Value() || ActiveIgnoreValue->Value()) && order.size() > 2) {
    // The ratio is logarithmic: 10 gives a factor of about 3.16 and 20 gives 10. With a closest
    // pair 0.5 apart, a setting of 10 drops lines whose mean distance exceeds about 1.58.
    const double factor = std::pow(10.0, IgnoreRatio->Value() / 20.0);
    // Starts at 2 because the first two lines are the yardstick and are not rejected. When only
    // the value limit is active, they are simply the first two cameras in the list.
    for (size_t k = 2; k < order.size(); ++k) {
      float d1 = 0, d2 = 0;
      if (!meet(order[k], order[0], d1, nullptr)) d1 = 0;
      if (!meet(order[k], order[1], d2, nullptr)) d2 = 0;
      const double e = (double(d1) + d2) / 2;
      if ((ActiveIgnoreRatio->Value() && factor * dMin < e) || (ActiveIgnoreValue->Value() && e > IgnoreValue->Value())) {
        rejected[k] = true;
        --cand.Count;
      }
    }
  }
  double sum = 0, sx = 0, sy = 0, sz = 0;
  int k = 0;
  for (size_t a = 0; a < order.size(); ++a)
    for (size_t b = a + 1; b < order.size(); ++b) {
      if (rejected[a] || rejected[b]) continue;
      float d = 0;
      XYZf mid{};
      if (!meet(order[a], order[b], d, &mid)) continue;
      sum += d;
      sx += mid.x, sy += mid.y, sz += mid.z;
      ++k;
    }
  // If no remaining pair meets there is nothing to average, and HasPosition stays false although
  // Count is set.
  if (k == 0) return;
  cand.HasPosition = true;
  cand.Position = {static_cast<float>(sx / k), static_cast<float>(sy / k), static_cast<float>(sz / k)};
  const double d3 = sum / k;
  const double d2 =
      DistXYf(Child3DToChildPoint(ownTool, ArrState, cand.Position), Child3DToChildPoint(ownTool, ArrState, initial));
  const double p = DevPercent->Value();
  // Blends the mean gap between the lines with the 2D distance from the start position in the own
  // camera's view. At 50 percent, gaps of 0.4 and a shift of 2 give (50 · 0.4 + 50 · 2) · 0.01 =
  // 1.2; at 100 the shift has no effect.
  cand.Deviation = static_cast<float>((p * d3 + (100 - p) * d2) * 0.01);
  std::vector<int> slots;
  for (size_t i = 0; i < order.size(); ++i)
    if (!rejected[i]) slots.push_back(cams[static_cast<size_t>(order[i])].Slot + 1);
  std::sort(slots.begin(), slots.end());
  cand.CameraList = "(";
  // Numbers the cameras from 1 and leaves a comma after each, so slots 0 and 2 give "(1,3,)".
  for (int s : slots) cand.CameraList += N(s) + ",";
  cand.CameraList += ")";
}

// Searches once around p and picks the best candidate. r carries the coarse sampling step from
// pass 1 to pass 2, while initial stays the point that the deviation is measured from. False means
// a wrong setting; a search that finds nothing returns true with Chosen at −1.
bool TObjectPosition3D::LocatePass(std::vector<TCam>& cams, int own, int pass, float& r, XYZf p, XYZf initial,
                                   TPassResult& out) {
  ArrScope scope(ArrState);
  const bool correlation = SearchType->Value() == 0;
  const bool twoPass = correlation && Decimate2->Value();
  TCam& me = cams[static_cast<size_t>(own)];
  float factor = 1 / PixSize->Value();
  // The coarse pass samples the template's diagonal with 1.5 times DecimatedSize2 samples. At size
  // 15 and a diagonal of 90 pixels the factor is 22.5 / 90 = 0.25, and r becomes 4 pixels per
  // sample.
  if (twoPass && pass == 1) {
    SetReference(me.Tool);
    const XYf c = Child3DToChildPoint(*me.Tool, ArrState, p);
    const XYf h = ScaleXYf(ProjectedSize(*me.Tool, ArrState, p, Size->Value()), 0.5);
    const double d = DistXYf(LocalToPixPoint(*this, ArrState, SubXYf(c, h)), LocalToPixPoint(*this, ArrState, AddXYf(c, h)));
    if (d > 0) factor = static_cast<float>(DecimatedSize2->Value() * 1.5 / d);
    r = 1 / factor;
  }
  const bool stretch = StretchContrast->Value();
  for (TCam& c : cams) {
    c.Template = c.Search = nullptr;
    const XYf t = ProjectedSize(*c.Tool, ArrState, p, Size->Value());
    if (correlation) c.Template = RoiImage(c, p, t, factor, stretch, c.TemplateSystem);
    // The second pass need only make up for the coarse step: with r = 4 the area is 12 larger than
    // the template, 6 on either side. This relies on p being the position that pass 1 found.
    const XYf s = twoPass && pass == 2 ? AddXYf(t, {3 * r, 3 * r}) : ProjectedSize(*c.Tool, ArrState, p, SearchSize->Value());
    c.Search = RoiImage(c, p, s, factor, stretch, c.SearchSystem);
  }

  std::vector<int> candidates;
  // A blob search uses no template, so one candidate stands for the whole set of cameras. For
  // correlation, TemplateCam 0 tries each active camera as the template.
  if (!correlation) {
    candidates.push_back(0);
  } else if (TemplateCam->Value() == 0) {
    for (size_t i = 0; i < cams.size(); ++i) candidates.push_back(static_cast<int>(i));
  } else {
    for (size_t i = 0; i < cams.size(); ++i)
      if (cams[i].Slot + 1 == TemplateCam->Value()) candidates.push_back(static_cast<int>(i));
    if (candidates.empty()) {
      SetStatusText("Invalide template camera");
      return false;
    }
  }

  const auto showSearch = [&](size_t i) {
    if (CollectDiagnostics) Diagnostics.Template[cams[i].Slot] = Picture(cams[i].Search);
  };
  std::vector<TCandidate> results(candidates.size());
  for (size_t ci = 0; ci < candidates.size(); ++ci) {
    const int t = candidates[ci];
    std::vector<TCam> left;
    TCandidate& cand = results[ci];
    if (correlation) {
      const TCam& tc = cams[static_cast<size_t>(t)];
      // Skipping leaves HasPosition false, so a camera without a template image drops out of the
      // choice.
      if (!tc.Template) continue;
      const int R = MatrRows(tc.Template), C = MatrCols(tc.Template);
      const double n = double(R) * C;
      double sT = 0, qT = 0;
      BoxSums(tc.Template, R, C, sT, qT);
      const double vT = n * qT - sT * sT;
      const double ratio2 = double(MinStdRatio->Value()) * MinStdRatio->Value();
      for (size_t i = 0; i < cams.size(); ++i) {
        // Works on a copy, because the point found depends on the template camera and must not
        // leak into the next candidate.
        TCam c = cams[i];
        if (static_cast<int>(i) == t) {
          // The template camera needs no search: its point is the centre of its template.
          c.Point = TransformXYf({R / 2.0f, C / 2.0f}, tc.TemplateSystem);
          left.push_back(c);
          continue;
        }
        void* m = c.Search;
        if (!m) continue;
        const int H = MatrRows(m), W = MatrCols(m);
        if (R > H || C > W) {
          SetStatusText("Too small Z search area height or width");
          continue;
        }
        const Box2i whole{{0, 0}, {H, W}};
        // The integral images give the sum and the sum of squares of any box in constant time,
        // which the standard deviation filter needs at each offset.
        void* i1 = IntegralImageD(ArrState, m, whole);
        void* i2 = i1 ? IntegralImageOfSquaresD(ArrState, m, whole) : nullptr;
        if (!i1 || !i2) throw std::runtime_error("integral image");
        // Every score at once where the map's 32-bit sums hold; scores that can reach the least
        // accepted one are exact there.
        void* map = n <= kMapPixels ? TemplateCorrelationMap(ArrState, m, tc.Template,
                                                             std::max(0, static_cast<int>(MinMatch->Value()) - 1))
                                    : nullptr;
        // A null map is expected for large templates, which are scored offset by offset below; for
        // the others it is a failure.
        if (n <= kMapPixels && !map) throw std::runtime_error("correlation map");
        int best = 0;
        bool found = false;
        XYi at{0, 0};
        // Both limits are inclusive, so a template of 20 rows in 40 has 21 row offsets.
        for (int a = 0; a <= H - R; ++a)
          for (int b = 0; b <= W - C; ++b) {
            const Box2i box{{a, b}, {a + R, b + C}};
            const double sI = IntegralRectSumD(i1, box), qI = IntegralRectSumD(i2, box);
            const double vI = n * qI - sI * sI;
            // Both sides carry the same factor n², so it cancels and the test compares variances
            // as ScanHeight does.
            if (StdFilter->Value() && (ratio2 * vT > vI || ratio2 * vI > vT)) continue;
            const int score = std::min(255, map ? matrRow<int32_t>(map, a)[b]
                                                : TemplateCorrelationD(m, XYi{a, b}, tc.Template, sT, qT, sI, qI));
            // Starting from 0 with a strict comparison means that offsets scoring 0 are not a
            // find, and the first offset wins a tie.
            if (score > best) {
              best = score;
              at = {a, b};
              found = true;
            }
          }
        // Stored before the limit is tested, so the score of a camera that drops out can still be
        // reported.
        cand.Scores[c.Slot] = best;
        // A camera without any scoring offset has no point, whatever the least score.
        if (!found || best < MinMatch->Value()) continue;
        // The centre of the best box in samples, taken through SearchSystem into the camera's 2D
        // system, where Combine expects it.
        c.Point = TransformXYf({at.x + R / 2.0f, at.y + C / 2.0f}, c.SearchSystem);
        left.push_back(c);
      }
    } else {
      for (size_t i = 0; i < cams.size(); ++i) {
        TCam c = cams[i];
        void* m = c.Search;
        if (!m) continue;
        int lower = 0, upper = 256;
        if (ThresholdType->Value() == 0) {
          lower = static_cast<int>(MinThreshold->Value());
          upper = static_cast<int>(MaxThreshold->Value()) + 1;
        } else {
          // Type 1 keeps greys below the threshold found, and the other automatic types keep greys
          // from it upwards. The remaining bound stays at 0 or 256.
          const int th = OtsuThreshold(m, !Bimodal->Value(), ThresholdPosition->Value());
          (ThresholdType->Value() == 1 ? upper : lower) = th;
          SetFloatValue("Threshold" + N(c.Slot + 1), th);
        }
        std::vector<TRoiBlob> blobs = FindRoiBlobs(ArrState, m, lower, upper, Morph->Value(), Smooth->Value());
        if (ActiveBlobCircularity->Value() || ActiveBlobSize->Value()) {
          std::vector<TRoiBlob> kept;
          for (TRoiBlob& b : blobs) {
            if (ActiveBlobCircularity->Value() && b.Circularity() < BlobCircularity->Value()) continue;
            if (ActiveBlobSize->Value() && (b.Area < MinBlobSize->Value() || b.Area > MaxBlobSize->Value())) continue;
            kept.push_back(std::move(b));
          }
          blobs.swap(kept);
        }
        const TRoiBlob* chosen = nullptr;
        // Choice 3 demands exactly one blob; with none or several the camera contributes nothing.
        if (BlobSelect->Value() == 3) {
          if (blobs.size() == 1) chosen = &blobs[0];
        } else {
          double bestValue = 0;
          for (const TRoiBlob& b : blobs) {
            // The largest value wins: 0 selects by area, 1 the darkest blob and other codes the
            // brightest. For the darkest, a mean of 40 gives 216 and beats a mean of 100 with 156.
            const double v = BlobSelect->Value() == 0 ? b.Area : BlobSelect->Value() == 1 ? 256 - b.MeanGrey : b.MeanGrey;
            if (!chosen || v > bestValue) {
              bestValue = v;
              chosen = &b;
            }
          }
        }
        if (CollectDiagnostics) {
          showSearch(i);
          for (const TRoiBlob& b : blobs) Diagnostics.Template[c.Slot].Blobs.push_back({b.Outline, &b == chosen ? kLime : kRed});
        }
        if (!chosen) continue;
        c.Point = TransformXYf(OutlineCentre(ArrState, chosen->Outline), c.SearchSystem);
        // The overlay lies on this tool's own image, so pixel outlines from other cameras' images
        // would land in the wrong place.
        if (c.Tool->GetImageIndex() == GetImageIndex()) {
          std::vector<XYf> pix;
          for (XYf q : chosen->Outline)
            pix.push_back(ChildToPixPoint(*c.Tool, ArrState, TransformXYf(q, c.SearchSystem)));
          AddOverlayPolygon(pix, "Blob", 0, 1, 0, 0, true);
        }
        left.push_back(c);
      }
    }
    Combine(left, *me.Tool, initial, cand);
  }

  // The best candidate: the least deviation per cube of cameras.
  out.Chosen = -1;
  double bestValue = 0;
  for (size_t ci = 0; ci < candidates.size(); ++ci) {
    const TCandidate& c = results[ci];
    if (!c.HasPosition || c.Count < 1 || (ActiveMinCameras->Value() && c.Count < MinCameras->Value())) continue;
    // The cube favours more cameras: three with a deviation of 1.0 give 1 / 27 ≈ 0.037 and beat
    // two with 0.5, which give 0.5 / 8 ≈ 0.063.
    const double v = c.Deviation / (double(c.Count) * c.Count * c.Count);
    if (out.Chosen < 0 || v < bestValue) {
      bestValue = v;
      out.Chosen = candidates[ci];
      out.Result = c;
    }
  }
  if (CollectDiagnostics && correlation) {
    for (size_t i = 0; i < cams.size(); ++i) showSearch(i);
    const int shown = out.Chosen >= 0 ? out.Chosen : candidates.front();
    const TCam& tc = cams[static_cast<size_t>(shown)];
    TRoiPicture& pic = Diagnostics.Template[tc.Slot];
    // Without a choice the template itself is shown. Otherwise it is laid centred on a black
    // picture of the search area's size, and the bounds test clips a template that is larger.
    if (out.Chosen < 0 || !tc.Search) {
      pic = Picture(tc.Template);
    } else if (tc.Template) {
      const TRoiPicture t = Picture(tc.Template);
      pic.Pixels.assign(pic.Pixels.size(), 0);
      const int r0 = (pic.Rows - t.Rows) / 2, c0 = (pic.Cols - t.Cols) / 2;
      for (int rr = 0; rr < t.Rows; ++rr)
        for (int cc = 0; cc < t.Cols; ++cc)
          if (r0 + rr >= 0 && r0 + rr < pic.Rows && c0 + cc >= 0 && c0 + cc < pic.Cols)
            pic.Pixels[static_cast<size_t>(r0 + rr) * pic.Cols + c0 + cc] = t.Pixels[static_cast<size_t>(rr) * t.Cols + cc];
    }
  }
  return true;
}

bool TObjectPosition3D::Core() {
  if (CollectDiagnostics) Diagnostics = TDiagnostics{};
  if (!DynParamsValid()) return InvalidInput();
  // Numbers that size the images and steer the loops.
  if (!(PixSize->Value() > 0) || DecimatedSize1->Value() < 1 || DecimatedSize2->Value() < 1 ||
      (SearchZ->Value() && ScanHeights(NomZ->Value(), RangeZ->Value(), StepZ->Value()).empty()))
    return InvalidInput();
  TImageCache* cache = Checker().ImageCache;
  if (!cache) {
    SetStatusText("No images assigned");
    return false;
  }
  std::vector<TCam> cams;
  int own = -1;
  for (int s = 0; s < kCameras; ++s) {
    TCustomCheckerTool* t = Cameras[s];
    // An empty slot, or a camera that has neither a valid reference nor an executed state, is left
    // out, and the tool goes on with the rest.
    if (!t || !t->ProvidedReferenceKinds.Kind3D || !(t->ReferenceValid || t->State() == toolstate::Executed)) continue;
    TCam c;
    c.Slot = s;
    c.Tool = t;
    c.Image = cache->GetMatrix(t->GetImageIndex(), 3);
    if (!c.Image) {
      SetStatusText("Missing image");
      // An active camera without an image fails the whole run; it is not skipped like an inactive
      // one.
      return false;
    }
    // own is a position in cams, not a slot: with slots 0, 2 and 3 active and the own image in
    // slot 2, it is 1.
    if (t->GetImageIndex() == GetImageIndex()) own = static_cast<int>(cams.size());
    cams.push_back(c);
  }
  if (own < 0) {
    SetStatusText("Image index confusion - no template camera for z search, or no drawRef");
    return false;
  }
  if (cams.size() < 2) {
    SetStatusText("Too few active cameras");
    return false;
  }
  // Refers to an element of cams, so the vector must not grow from here on.
  TCam& me = cams[static_cast<size_t>(own)];
  // Puts the entry Reference back on each of the returns below, failures included.
  TReferenceKeeper keep(*this);

  float z = Center->Z->Value();
  if (SearchZ->Value()) {
    double best = -1;
    if (!ScanHeight(cams, own, z, best)) return false;
    // No height could be judged, so there is no z to search at.
    if (best < 0) return false;
  }
  XYZf initial;
  if (!CentreAt(me, z, initial)) return false;

  const bool correlation = SearchType->Value() == 0;
  // ScanHeight may have left another camera as the Reference, and the ROI drawing converts through
  // it.
  SetReference(me.Tool);
  {
    const XYf c = Child3DToChildPoint(*me.Tool, ArrState, initial);
    const XYf size = ProjectedSize(*me.Tool, ArrState, initial, correlation ? Size->Value() : SearchSize->Value());
    if (void* outline = NewRotatedRectOutline(ArrState, c, size, 0, "ROI")) AddArrayOverlays(outline, 0, 1, 0, 0, true);
    AddOverlayPolygon({LocalToPixPoint(*this, ArrState, c)}, "ROI", 5, 1, 3, 3, false);
  }

  const int passes = correlation && Decimate2->Value() ? 2 : 1;
  TPassResult result;
  XYZf centre = initial;
  float r = 1;
  for (int pass = 1; pass <= passes; ++pass) {
    TPassResult pr;
    if (!LocatePass(cams, own, pass, r, centre, initial, pr)) return false;
    // A failed second pass also discards the first pass's position, since a coarse result alone is
    // not reported.
    if (pr.Chosen < 0) {
      result.Chosen = -1;
      break;
    }
    result = pr;
    // The next pass searches around the position just found, while initial keeps measuring the
    // deviation from the set start.
    centre = pr.Result.Position;
  }
  SetReference(me.Tool);
  if (result.Chosen < 0) return false;

  const TCandidate& c = result.Result;
  PublishPoint("Position", c.Position);
  SetFloatValue("Deviation", c.Deviation);
  SetFloatValue("CamerasUsed", c.Count);
  SetStringValue("CamerasInUse", c.CameraList);
  if (correlation) {
    SetFloatValue("TemplateCamera", cams[static_cast<size_t>(result.Chosen)].Slot + 1);
    // The scores belong to the chosen template camera's run, in which that camera itself was not
    // searched and shows 0.
    for (const TCam& cam : cams) SetFloatValue("Match" + N(cam.Slot + 1), c.Scores[cam.Slot]);
  }

  std::string text;
  if (correlation && IncludeMatch->Value()) {
    std::string list = "[";
    for (size_t i = 0; i < cams.size(); ++i) list += (i ? "," : "") + N(c.Scores[cams[i].Slot]);
    text += "Match:" + list + "] ";
  }
  if (IncludeCoordinates->Value()) text += FormatLocal("Pos:(%.2f,%.2f,%.2f) ", c.Position.x, c.Position.y, c.Position.z);
  if (IncludeDeviation->Value()) text += FormatLocal("Dev:%.2f ", c.Deviation);
  const XYf pix = LocalToPixPoint(*me.Tool, ArrState, Child3DToLocalPoint(*me.Tool, ArrState, c.Position));
  // Too large a deviation makes the run fail, but the position and deviation are already published
  // and the point is drawn as failed, so the user can see what was found.
  const bool fails = ActiveMaxDeviation->Value() && c.Deviation > MaxDeviation->Value();
  AddOverlayPolygon({pix}, fails ? "FailedPoint" : "AcceptedPoint", 5, 1, 5, 3, false);
  AddOverlayText(pix, fails ? "FailDescription" : "OKDescription", text);
  return !fails;
}

}  // namespace zyl
