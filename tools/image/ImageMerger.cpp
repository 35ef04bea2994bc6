/*
 * Pastes camera tiles of a regular grid into one large 8-bit image and tells a host where the
 * robot has to stand for each cell. ExecuteCmd drives it: the host sets GRIDINDEX, reads ROBOT,
 * hands over that cell's picture with SNAPSHOT and ends with MERGE or MERGEPARTIAL. Calibrate
 * supplies the matrix behind ROBOT, and UpdateGrid the steps, the grid size and the tile tables;
 * both run after a configuration load and after commands that change their inputs. Throughout, x
 * runs along rows and y along columns, so a size is {rows, cols}, whereas cv::Rect takes the
 * column first.
 */
#include "tools/image/ImageMerger.h"

#include <cmath>
#include <exception>
#include <memory>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/ImageStats.h"
#include "foundation/SectionPath.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"
#include "foundation/XVrk2.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikDlt.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

namespace {

// Each coordinate has its own default, so a caller that passes the member's present value keeps it
// where a key is missing.
XYf ReadXY(IXInifile& store, const std::string& section, const std::string& key, XYf def) {
  const std::string sub = JoinSectionPath({section, key});
  return {static_cast<float>(store.ReadFloat(sub, "X", def.x)), static_cast<float>(store.ReadFloat(sub, "Y", def.y))};
}

void WriteXY(IXInifile& store, const std::string& section, const std::string& key, XYf v) {
  const std::string sub = JoinSectionPath({section, key});
  store.WriteFloat(sub, "X", v.x);
  store.WriteFloat(sub, "Y", v.y);
}

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// An overlap that leaves no step between tiles.
bool OverlapValid(XYf o) { return o.x < 100 && o.y < 100; }

// An empty image becomes an empty string, which ReadConfig takes as "no image". Pixels are
// gathered row by row because a cv::Mat may have padding between rows; the result is exactly rows
// × cols bytes, the count ReadConfig checks.
std::string ImageXml(const cv::Mat& m) {
  if (m.empty()) return "";
  TXVrk2 doc("CalibImage");
  doc.Vrk().WriteInteger("", "Rows", m.rows);
  doc.Vrk().WriteInteger("", "Cols", m.cols);
  TVrkBytes bytes;
  for (int r = 0; r < m.rows; ++r) bytes.insert(bytes.end(), m.ptr<uint8_t>(r), m.ptr<uint8_t>(r) + m.cols);
  doc.Vrk().WriteBinary("", "Bitmap", bytes);
  return doc.GetXml();
}

// The 8-bit picture of a named image of the list, empty when there is none.
cv::Mat NamedImage(TChecker& list, const std::string& name) {
  TBitmap* bitmap = name.empty() ? nullptr : list.FindImage(name);
  if (!bitmap) return {};
  ArrScope scope(GlobalArrState);
  void* a = BitmapToArray(GlobalArrState, bitmap);
  if (!a || kravik::arrType(a) != kravik::t::uint8 || kravik::arrRows(a) == 0 || kravik::arrCols(a) == 0) return {};
  // The clone has its own pixels, so the returned picture does not depend on the array the view
  // looks into.
  return kravik::matView(a).clone();
}

}  // namespace

void TImageMerger::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds = {};  // no reference system for later tools
  // With the tables dropped InGrid refuses every cell, so no tile can be stored until UpdateGrid
  // has sized them.
  ResetTiles(true);
}

bool TImageMerger::Execute(void* image) {
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  return true;
}

void TImageMerger::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  Destination = store.ReadString(section, "Destination", Destination);
  CalibInput = store.ReadString(section, "CalibInput", CalibInput);
  ImageStart = ReadXY(store, section, "ImageStart", ImageStart);
  ImageEnd = ReadXY(store, section, "ImageEnd", ImageEnd);
  // The value is tested before it is taken over: a refused overlap is reported and the previous
  // one stays in force.
  const XYf overlap = ReadXY(store, section, "Overlap", Overlap);
  if (OverlapValid(overlap))
    Overlap = overlap;
  else
    ReportConfigError("Configuration error for " + GetName() + " - unknown state Overlap " + XYfToStr(overlap, 5));
  // The stored grid matters only when UpdateGrid cannot derive one. With an image size of {0, 0},
  // for example, the steps are 0 and this value stays; otherwise it is replaced by the computed
  // grid.
  const TPoint grid = store.ReadPoint(section, "GridSize", {GridSize.x, GridSize.y});
  GridSize = {grid.X, grid.Y};
  Pitch = ReadXY(store, section, "Pitch", Pitch);
  const TPoint size = store.ReadPoint(section, "ImgSize", {ImgSize.x, ImgSize.y});
  ImgSize = {size.X, size.Y};
  for (int k = 0; k < 4; ++k) {
    Position[static_cast<size_t>(k)] = ReadXY(store, section, "Position" + std::to_string(k + 1), Position[static_cast<size_t>(k)]);
    Robot[static_cast<size_t>(k)] = ReadXY(store, section, "Robot" + std::to_string(k + 1), Robot[static_cast<size_t>(k)]);
  }
  Threshold1 = static_cast<float>(store.ReadFloat(section, "Threshold1", Threshold1));
  Threshold2 = static_cast<float>(store.ReadFloat(section, "Threshold2", Threshold2));
  Morphology = store.ReadString(section, "Morphology", Morphology);
  SmoothFactor = store.ReadInteger(section, "SmoothFactor", SmoothFactor);
  // WriteConfig writes Version 1 together with the calibration images. For any other value the
  // images already in memory are left alone.
  if (store.ReadInteger(section, "Version", 0) == 1) {
    const std::string sub = JoinSectionPath({section, "CalibImage"});
    for (int k = 0; k < 4; ++k) {
      cv::Mat& target = CalibImages[static_cast<size_t>(k)];
      try {
        const std::string text = store.ReadString(sub, std::to_string(k + 1), "");
        // Released before the emptiness test, so a slot stored without an image ends up empty
        // instead of keeping its former picture.
        target.release();
        if (text.empty()) continue;
        TXVrk2 doc("CalibImage");
        doc.SetXml(text);
        bool found = false;
        const int rows = doc.Vrk().ReadInteger("", "Rows", found);
        const int cols = doc.Vrk().ReadInteger("", "Cols", found);
        const TVrkBytes bytes = doc.Vrk().ReadBinary("", "Bitmap", found);
        // The byte count must match the stated size, so 3 rows of 4 columns need 12 bytes; the
        // copy below relies on it. On a mismatch the slot stays empty and the next one is tried.
        if (rows <= 0 || cols <= 0 || !found || bytes.size() != static_cast<size_t>(rows) * static_cast<size_t>(cols))
          continue;
        target.create(rows, cols, CV_8U);
        // The matrix was released above, so create() allocates one continuous block and a single
        // copy fills all rows.
        std::copy(bytes.begin(), bytes.end(), target.data);
      } catch (const std::exception&) {
        // One unreadable entry ends the loop; the slots after it keep what they held before.
        ReportError("Error in configured XML string");
        break;
      }
    }
  }
  // Both work from the values read above, images included, so they have to come last.
  Calibrate();
  UpdateGrid();
}

void TImageMerger::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  store.WriteString(section, "Destination", Destination);
  store.WriteString(section, "CalibInput", CalibInput);
  WriteXY(store, section, "ImageStart", ImageStart);
  WriteXY(store, section, "ImageEnd", ImageEnd);
  WriteXY(store, section, "Overlap", Overlap);
  store.WritePoint(section, "GridSize", {GridSize.x, GridSize.y});
  WriteXY(store, section, "Pitch", Pitch);
  store.WritePoint(section, "ImgSize", {ImgSize.x, ImgSize.y});
  for (int k = 0; k < 4; ++k) {
    WriteXY(store, section, "Position" + std::to_string(k + 1), Position[static_cast<size_t>(k)]);
    WriteXY(store, section, "Robot" + std::to_string(k + 1), Robot[static_cast<size_t>(k)]);
  }
  store.WriteFloat(section, "Threshold1", Threshold1);
  store.WriteFloat(section, "Threshold2", Threshold2);
  store.WriteString(section, "Morphology", Morphology);
  store.WriteInteger(section, "SmoothFactor", SmoothFactor);
  store.WriteInteger(section, "Version", 1);
  const std::string sub = JoinSectionPath({section, "CalibImage"});
  // All four slots are written, missing ones as empty text, so that loading also clears slots that
  // had no image.
  for (int k = 0; k < 4; ++k) store.WriteString(sub, std::to_string(k + 1), ImageXml(CalibImages[static_cast<size_t>(k)]));
}

// Locates the mark in each image as the centre of gravity of its largest blob's smoothed outline,
// then fits a matrix to the four point pairs. A single missing mark rules out the fit, but the
// loop goes on, so MarkPoints and MarkContours are still filled for the images that worked.
void TImageMerger::Calibrate() {
  kravik::ArrState state = ArrState;
  ArrScope scope(state);
  // Identity stands until a fit succeeds; RobotPosition then returns merge coordinates unchanged.
  CalibMatrix = IdentityM33f;
  bool ok = true;
  MarkPoints = {};
  MarkContours = {};
  kravik::BlobSpace space;
  kravik::_initBlobSpace(state, &space);
  for (size_t k = 0; k < 4; ++k) {
    const cv::Mat& img = CalibImages[k];
    // All four images must have the common size ImgSize; one of another size counts as having no
    // mark.
    if (img.empty() || img.rows != ImgSize.x || img.cols != ImgSize.y) {
      ok = false;
      continue;
    }
    void* a = kravik::matToArr(state, img, kravik::t::uint8);
    void* blobs = a ? kravik::_imageBlobs(state, a, static_cast<int>(Threshold1), static_cast<int>(Threshold2), 8, &space)
                    : nullptr;
    if (blobs && !Morphology.empty()) blobs = ApplyBlobMorphology(state, blobs, Morphology, 8, &space);
    if (!blobs || kravik::vecLen(blobs) == 0) {
      ok = false;
      continue;
    }
    const kravik::Blob* all = kravik::vecData<kravik::Blob>(blobs);
    const kravik::Blob* best = &all[0];
    // The comparison is strict, so of several blobs with the same largest area the first one is
    // taken.
    for (int b = 1; b < kravik::vecLen(blobs); ++b)
      if (static_cast<uint32_t>(all[b].area) > static_cast<uint32_t>(best->area)) best = &all[b];
    void* contour = kravik::_blobPolygon(state, best, 0);
    void* smooth = contour ? kravik::_polygonSmooth(state, contour, SmoothFactor) : nullptr;
    XYf c{0, 0};
    if (!smooth || !kravik::_polygonCenterOfGravity2f(state, smooth, &c)) {
      ok = false;
      continue;
    }
    MarkPoints[k] = c;
    VecToXYfArr(smooth, MarkContours[k]);
  }
  if (ok) {
    void* robots = kravik::_newVecAlign(state, kravik::t::XYf, 4, 4, 0);
    void* centres = kravik::_newVecAlign(state, kravik::t::XYf, 4, 4, 0);
    for (size_t k = 0; k < 4; ++k) {
      const cv::Mat& img = CalibImages[k];
      kravik::vecData<XYf>(robots)[k] = Robot[k];
      // Computes where the image centre lies in merge coordinates, given that the mark lies at
      // Position. With 100 rows, the mark at row 40, a pitch of 0.5 and Position.x 200 this is 200
      // + (50 - 40) * 0.5 = 205. RobotPosition maps tile centres too, so the fit and its use refer
      // to the same point.
      kravik::vecData<XYf>(centres)[k] = {Position[k].x + (img.rows / 2.0f - MarkPoints[k].x) * Pitch.x,
                                          Position[k].y + (img.cols / 2.0f - MarkPoints[k].y) * Pitch.y};
    }
    kravik::M33d h1{}, h2{};
    // merge coordinates (local) → robot coordinates (external)
    if (kravik::_dlt33(state, robots, centres, h1, h2) < 0) {
      ok = false;
    } else {
      for (int i = 0; i < 9; ++i) CalibMatrix.m[i] = static_cast<float>(h1.m[i]);
    }
  }
  // A failed step shows only in Calibrated; the library's error is cleared so that it does not
  // linger in the tool's array state.
  if (kravik::_errStr(state)) kravik::_clearErr(state);
  if (!ok) CalibMatrix = IdentityM33f;
  Calibrated = ok;
}

// Example for x: 100 rows with 10 % overlap give a step of 90. An area from 0 to 1000 at pitch 1
// leaves 900 rows after the first tile, hence ten more steps and a grid of 11, which covers 100 +
// 10 * 90 = 1000. Tiles collected so far are lost, because their cells may no longer mean the same
// place.
void TImageMerger::UpdateGrid() {
  const XYi overlap{RoundEven(ImgSize.x * Overlap.x / 100.0), RoundEven(ImgSize.y * Overlap.y / 100.0)};
  StepPixels = {ImgSize.x - overlap.x, ImgSize.y - overlap.y};
  StepUnits = {StepPixels.x * Pitch.x, StepPixels.y * Pitch.y};
  ImageUnits = {ImgSize.x * Pitch.x, ImgSize.y * Pitch.y};
  // a step of 0 or less (an overlap of 100 % or more) covers nothing: the grid stays
  if (StepUnits.x != 0 && StepUnits.y != 0 && StepPixels.x > 0 && StepPixels.y > 0) {
    // The first tile covers ImgSize by itself, so counting starts at 1 and only the remainder is
    // divided into steps. An area no larger than one tile gives a single cell.
    XYi grid{1, 1};
    int rest = RoundEven((ImageEnd.x - ImageStart.x) / Pitch.x) - ImgSize.x;
    while (rest > 0) ++grid.x, rest -= StepPixels.x;
    rest = RoundEven((ImageEnd.y - ImageStart.y) / Pitch.y) - ImgSize.y;
    while (rest > 0) ++grid.y, rest -= StepPixels.y;
    GridSize = grid;
  }
  ResetTiles(true);
  // Negative grid sizes are raised to 0 before the cast; as size_t they would turn into a huge
  // count.
  const size_t n = static_cast<size_t>(std::max(0, GridSize.x)) * static_cast<size_t>(std::max(0, GridSize.y));
  tiles_.assign(n, cv::Mat());
  tileMerged_.assign(n, 0);
}

// Without dropTables the tables keep their length, so new tiles can be stored at once. With it
// they become empty and must be sized again by UpdateGrid. Either way the current cell returns to
// {0, 0}.
void TImageMerger::ResetTiles(bool dropTables) {
  GridIndex = {0, 0};
  merged_.release();
  for (cv::Mat& t : tiles_) t.release();
  std::fill(tileMerged_.begin(), tileMerged_.end(), 0);
  if (dropTables) {
    tiles_.clear();
    tileMerged_.clear();
  }
}

// The table length is checked as well, because GridSize is public and can change without the
// tables following. A cell that passes can be used as an index into tiles_ and tileMerged_.
bool TImageMerger::InGrid(XYi cell) const {
  return cell.x >= 0 && cell.y >= 0 && cell.x < GridSize.x && cell.y < GridSize.y &&
         tiles_.size() == static_cast<size_t>(GridSize.x) * static_cast<size_t>(GridSize.y);
}

bool TImageMerger::HasTile(int i, int j) const {
  // Cells lie row by row: in a 3 × 4 grid cell {1, 2} has index 1 * 4 + 2 = 6. InGrid is tested
  // first so that the index stays within the table.
  return InGrid({i, j}) && !tiles_[static_cast<size_t>(i) * static_cast<size_t>(GridSize.y) + static_cast<size_t>(j)].empty();
}

XYf TImageMerger::RobotPosition() const {
  // Half a tile leads from the corner to the centre. With a start of 0, a tile of 100 units and a
  // step of 90, index 2 gives 0 + 50 + 180 = 230. The index is not limited to the grid; cells
  // outside continue the same spacing.
  const XYf centre{ImageStart.x + ImageUnits.x / 2 + GridIndex.x * StepUnits.x,
                   ImageStart.y + ImageUnits.y / 2 + GridIndex.y * StepUnits.y};
  return TransformXYf(centre, CalibMatrix);
}

bool TImageMerger::StoreTile(const std::string& imageName) {
  try {
    if (!InGrid(GridIndex)) return false;
    cv::Mat tile = NamedImage(Checker(), imageName);
    if (tile.empty()) return false;
    const size_t at = static_cast<size_t>(GridIndex.x) * static_cast<size_t>(GridSize.y) + static_cast<size_t>(GridIndex.y);
    tiles_[at] = tile;
    // A cell that is taken again becomes unmerged, so the next Merge pastes the new picture over
    // the old one.
    tileMerged_[at] = 0;
    return true;
  } catch (const std::exception& e) {
    ReportError(std::string("EXCEPTION: ") + e.what());
    return false;
  }
}

// Pastes in grid order, so where tiles overlap the later cell's pixels remain. Each stored tile is
// pasted once, which lets MERGEPARTIAL be repeated while tiles are still coming in.
bool TImageMerger::Merge() {
  // the merge's outcome is the tool's valid flag, which tools referring to it test
  ReferenceValid = false;
  // Written as a negated comparison so that NaN is refused too; both pitches are divisors below.
  if (!(Pitch.x > 0) || !(Pitch.y > 0)) {
    SetStatusText("Invalid pitch");
    return false;
  }
  const int W = RoundEven((ImageEnd.x - ImageStart.x) / Pitch.x);
  const int H = RoundEven((ImageEnd.y - ImageStart.y) / Pitch.y);
  if (W <= 0 || H <= 0) {
    SetStatusText("Empty merge area");
    return false;
  }
  // Kept from one partial merge to the next. UpdateGrid releases it, so a changed area starts
  // again from a black image of the new size.
  if (merged_.empty()) merged_ = cv::Mat::zeros(W, H, CV_8U);
  for (int i = 0; i < GridSize.x; ++i)
    for (int j = 0; j < GridSize.y; ++j) {
      if (!InGrid({i, j})) continue;
      const size_t at = static_cast<size_t>(i) * static_cast<size_t>(GridSize.y) + static_cast<size_t>(j);
      const cv::Mat& tile = tiles_[at];
      if (tile.empty() || tileMerged_[at]) continue;
      const int ox = i * StepPixels.x, oy = j * StepPixels.y;
      // Tiles at the far edge are cut to the area: with W = 950 and ox = 900 a tile of 100 rows
      // contributes 50. A tile wholly outside gives a count of 0 or less and is skipped, yet still
      // marked as merged.
      const int rows = std::min(tile.rows, W - ox), cols = std::min(tile.cols, H - oy);
      if (rows > 0 && cols > 0) tile(cv::Rect(0, 0, cols, rows)).copyTo(merged_(cv::Rect(oy, ox, cols, rows)));
      tileMerged_[at] = 1;
    }
  ArrScope scope(ArrState);
  void* a = kravik::matToArr(ArrState, merged_, kravik::t::uint8);
  std::unique_ptr<TBitmap> bitmap = a ? ArrayToBitmap(a) : nullptr;
  ReferenceValid = bitmap && Checker().SetImage(Destination, std::move(bitmap));
  return ReferenceValid;
}

// The positions are taken over even when the named image is missing; the slot then keeps its
// earlier picture.
void TImageMerger::SetCalibImage(int k, const std::string& imageName, XYf robot, XYf position) {
  if (k < 1 || k > 4) return;
  Position[static_cast<size_t>(k - 1)] = position;
  Robot[static_cast<size_t>(k - 1)] = robot;
  cv::Mat img = NamedImage(Checker(), imageName);
  if (!img.empty()) {
    CalibImages[static_cast<size_t>(k - 1)] = img;
    // The newest image sets the common size. Calibrate rejects the other slots if theirs differ,
    // so after a change of camera format all four have to be supplied again.
    ImgSize = {img.rows, img.cols};
  }
  Calibrate();
  UpdateGrid();
}

// Commands not handled here, and some that fail such as a SNAPSHOT without a usable image, go on
// to the base class, whose answer is then returned.
bool TImageMerger::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  const std::string object = cmd.GetValue("OBJECT");
  auto is = [&](const char* o) { return cmd.ValueEquals("OBJECT", o); };
  if (cmd.IsCommand("GET")) {
    if (is("CALIBRATED")) return answer = Calibrated ? "True" : "False", true;
    if (is("IMAGESTART")) return answer = XYfToStr(ImageStart, 5), true;
    if (is("IMAGEEND")) return answer = XYfToStr(ImageEnd, 5), true;
    if (is("OVERLAP")) return answer = XYfToStr(Overlap, 5), true;
    if (is("GRIDSIZE")) return answer = XYfToStr({float(GridSize.x), float(GridSize.y)}, 0), true;
    if (is("GRIDINDEX")) return answer = XYfToStr({float(GridIndex.x), float(GridIndex.y)}, 5), true;
    if (is("ROBOT")) return answer = XYfToStr(RobotPosition(), 6), true;
  } else if (cmd.IsCommand("SET")) {
    if ((is("IMAGESTART") || is("IMAGEEND") || is("OVERLAP")) && cmd.HasKey("VALUE")) {
      const XYf v = StrToXYf(cmd.GetValue("VALUE"));
      if (is("OVERLAP") && !OverlapValid(v)) {
        // tiles overlapping by 100 % or more leave no step to cover the image with
        ReportError("Overlap must stay below 100 %");
        return false;
      }
      (is("IMAGESTART") ? ImageStart : is("IMAGEEND") ? ImageEnd : Overlap) = v;
      // Besides new steps this empties the tiles, so the area and the overlap have to be set
      // before the first SNAPSHOT.
      Calibrate();
      UpdateGrid();
      if (OnConfigFrameChanged) OnConfigFrameChanged();
      return true;
    }
    if (is("CALIBIMAGE") && cmd.HasKey("NUMBER")) {
      const int k = cmd.GetIntDef("NUMBER", 0);
      if (k >= 1 && k <= 4) {
        SetCalibImage(k, cmd.GetValue("IMAGENAME"), StrToXYf(cmd.GetValue("ROBOT")), StrToXYf(cmd.GetValue("POSITION")));
        if (OnConfigFrameChanged) OnConfigFrameChanged();
        return true;
      }
    }
    if (is("GRIDINDEX") && cmd.HasKey("VALUE")) {
      const XYf v = StrToXYf(cmd.GetValue("VALUE"));
      // Any index is accepted here; StoreTile refuses it later if it lies outside the grid.
      GridIndex = {RoundEven(v.x), RoundEven(v.y)};
      return true;
    }
  } else if (cmd.IsCommand("DELETE")) {
    if (is("CALIBIMAGE") && cmd.HasKey("NUMBER")) {
      const int k = cmd.GetIntDef("NUMBER", 0);
      if (k >= 1 && k <= 4) {
        CalibImages[static_cast<size_t>(k - 1)].release();
        Calibrate();
        UpdateGrid();
        if (OnConfigFrameChanged) OnConfigFrameChanged();
        return true;
      }
    }
  } else if (cmd.IsCommand("SNAPSHOT")) {
    if (StoreTile(cmd.GetValue("IMAGENAME"))) return true;
  } else if (cmd.IsCommand("RESET")) {
    ResetTiles(false);
    return true;
  } else if (cmd.IsCommand("MERGEPARTIAL")) {
    // The command succeeds whatever the merge did; the outcome is found in ReferenceValid.
    Merge();
    return true;
  } else if (cmd.IsCommand("MERGE")) {
    Merge();
    // Prepares for the next series of tiles. ReferenceValid is untouched by the reset and still
    // tells how the merge went.
    ResetTiles(false);
    return true;
  }
  (void)object;
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
