/*
 * Cuts a region out of an 8-bit image, combines it pixel by pixel with weighted terms and
 * publishes the result, and on request a running average, under names in the checker. Execute
 * leads to Pass, which decides whether the input is new, refreshes the ROI maps, prepares the
 * buffers and starts one worker per band of rows. The workers share the tool's matrices without
 * locks, since each writes just its own rows and Pass waits for them all. Average, FIR ring and
 * stored mean survive between passes. DefineItems must run first, because the parameter pointers
 * are null until then.
 */
#include "tools/image/ImageCombiner.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "foundation/ArrBinding.h"
#include "foundation/BitmapList.h"
#include "foundation/SectionPath.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"
#include "foundation/XVrk2.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/image/ImageToolFrame.h"

namespace zyl {

// One band of rows of the combination, on its own thread with its own array state.
struct TImageCombinerWorker {
  kravik::ArrState WorkerState = nullptr;
  TImageCombiner* Tool = nullptr;
  int FirstRow = 0;
  int EndRow = 0;
  // One matrix shared by all bands; each worker writes rows FirstRow up to but not including
  // EndRow, which is what makes it work without a lock.
  cv::Mat* Sum = nullptr;
  bool UpdateAverage = false;
  std::string Error;  // what went wrong, empty when nothing did
  // The settings of the pass, read once on the tool's thread.
  struct TTerms {
    // Pass fills these members by position in a brace list, so a member added or moved here must
    // be added or moved there too.
    bool incoming, running, normalized, stored, offset;
    float f1, f2, fn, f3, off, iir;
    int type, count;
  } Terms{};

  // An exception that left a thread's function would end the process, so it is turned into text
  // here; Pass reads Error after the join.
  void Run() noexcept {
    try {
      Body();
    } catch (const std::exception& e) {
      Error = e.what();
    } catch (...) {
      Error = "unknown failure";
    }
  }

 private:
  // The order of the passes matters. The work image is both input and output, so it is overwritten
  // only after the sum and the average have read it, and the terms use the average as it was
  // before this image is folded in.
  void Body() {
    TImageCombiner& t = *Tool;
    const TTerms& k = Terms;
    cv::Mat& work = t.workImage_;
    const int cols = work.cols;
    // a missing running average or stored mean reads as zeros
    const bool haveAverage = !t.runningAverage_.empty();
    const bool haveMean = !t.storedMean_.empty();
    auto rows = [&](auto&& f) {
      for (int r = FirstRow; r < EndRow; ++r) f(r);
    };
    // each term is one pass over the band, each step stored in single precision
    rows([&](int r) {
      const uint8_t* I = work.ptr<uint8_t>(r);
      float* S = Sum->ptr<float>(r);
      // This pass runs even when the incoming term is off, because the sum matrix arrives
      // uninitialised and the later terms add to what is stored here.
      for (int c = 0; c < cols; ++c) S[c] = k.incoming ? static_cast<float>(double(k.f1) * I[c]) : 0.0f;
    });
    if (k.running && haveAverage)
      rows([&](int r) {
        const float* A = t.runningAverage_.ptr<float>(r);
        float* S = Sum->ptr<float>(r);
        for (int c = 0; c < cols; ++c) S[c] = static_cast<float>(double(S[c]) - double(k.f2) * A[c]);
      });
    if (k.normalized)
      rows([&](int r) {
        const uint8_t* I = work.ptr<uint8_t>(r);
        const float* A = haveAverage ? t.runningAverage_.ptr<float>(r) : nullptr;
        float* S = Sum->ptr<float>(r);
        for (int c = 0; c < cols; ++c) {
          const double i = I[c], a = A ? A[c] : 0.0;
          // The ratio of the smaller to the larger value on a 0 to 255 scale: image 100 against
          // average 200 gives 127.5, equal values give 255. Two zeros are caught first, as they
          // would divide 0 by 0.
          const double n = i == 0 && a == 0 ? 0.0 : 255.0 * std::min(i, a) / std::max(i, a);
          S[c] = static_cast<float>(double(S[c]) + double(k.fn) * n);
        }
      });
    if (k.stored && haveMean)
      rows([&](int r) {
        const float* M = t.storedMean_.ptr<float>(r);
        float* S = Sum->ptr<float>(r);
        for (int c = 0; c < cols; ++c) S[c] = static_cast<float>(double(S[c]) - double(k.f3) * M[c]);
      });
    if (k.offset)
      rows([&](int r) {
        float* S = Sum->ptr<float>(r);
        for (int c = 0; c < cols; ++c) S[c] = static_cast<float>(double(S[c]) + k.off);
      });
    if (UpdateAverage && haveAverage) {
      // The recursive average keeps the share IIRFactor of its old value: with 0.9, an average of
      // 100 and a pixel of 200 it becomes 110. It starts at 0, so a first pixel of 200 yields 20.
      if (k.type == 0) {
        rows([&](int r) {
          const uint8_t* I = work.ptr<uint8_t>(r);
          float* A = t.runningAverage_.ptr<float>(r);
          for (int c = 0; c < cols; ++c)
            A[c] = static_cast<float>((1.0 - k.iir) * I[c] + double(k.iir) * A[c]);
        });
      } else if (!t.history_.empty()) {
        // The moving average swaps one image in the ring without summing the others. With a count
        // of 4, an average of 50, an oldest pixel of 40 and a new one of 80: 4 * 50 - 40 = 160,
        // then (80 + 160) / 4 = 60. This holds only while the average is the mean of exactly the
        // images in the ring.
        const float inv = static_cast<float>(1.0 / k.count);
        cv::Mat& oldest = t.history_[static_cast<size_t>(t.historyIndex_)];
        rows([&](int r) {
          const uint8_t* I = work.ptr<uint8_t>(r);
          float* A = t.runningAverage_.ptr<float>(r);
          uint8_t* H = oldest.ptr<uint8_t>(r);
          for (int c = 0; c < cols; ++c) {
            A[c] = static_cast<float>(double(k.count) * A[c] - H[c]);
            // The oldest pixel may be replaced only after it was subtracted above; the slot then
            // holds the newest image.
            H[c] = I[c];
            A[c] = static_cast<float>((double(I[c]) + A[c]) * inv);
          }
        });
      }
    }
    // From here on the work image holds the combined result, and the incoming pixels of this band
    // are gone from it.
    rows([&](int r) {
      const float* S = Sum->ptr<float>(r);
      uint8_t* W = work.ptr<uint8_t>(r);
      for (int c = 0; c < cols; ++c) W[c] = TImageCombiner::ToByte(S[c]);
    });
    if (UpdateAverage && haveAverage)
      rows([&](int r) {
        const float* A = t.runningAverage_.ptr<float>(r);
        uint8_t* V = t.averageImage_.ptr<uint8_t>(r);
        for (int c = 0; c < cols; ++c) V[c] = TImageCombiner::ToByte(A[c]);
      });
  }
};

namespace {

// The time stamp of an image list: its creation time as 100-ns ticks.
int64_t TimeStamp(const TImageCache* cache) {
  // Without a cache or a list the stamp is 0, the value lastTimeStamp_ also starts with.
  const TCustomBitmapList* list = cache ? cache->Images() : nullptr;
  if (!list) return 0;
  return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
             list->Created.time_since_epoch())
      .count();
}

}  // namespace

// The two ROI maps are raw pointers owned by the tool and must be freed by hand; the matrices
// release themselves.
TImageCombiner::~TImageCombiner() { FreeGrids(); }

void TImageCombiner::DefineItems() {
  TCachedResampleTool::DefineItems();
  ProvidedReferenceKinds = {};  // no reference system for later tools
  NThreads = AddDynInt(0, "NThreads", false);
  WholeImage = AddDynBool(false, "WholeImage");
  Center = AddDynXYfLinked({100, 100}, "Center.X", "Center.Y", "CenterXVI", "CenterYVI");
  Size = AddDynXYf({100, 100}, "Size", true);
  Pitch = AddDynFloat("Pitch", true, 1);
  IncomingActive = AddDynBool(true, "IncomingActive");
  RunningActive = AddDynBool(true, "RunningActive");
  NormalizedActive = AddDynBool(false, "NormalizedActive");
  StoredActive = AddDynBool(false, "StoredActive");
  OffsetActive = AddDynBool(true, "OffsetActive");
  Factor1 = AddDynFloat("Factor1", true, 1);
  Factor2 = AddDynFloat("Factor2", true, 1);
  FactorN = AddDynFloat("FactorN", true, 1);
  Factor3 = AddDynFloat("Factor3", true, 1);
  // With the default switches and factors the result is image minus average plus 128, so a pixel
  // equal to its average turns mid grey and 140 against 130 gives 138.
  Offset = AddDynFloat("Offset", true, 128);
  AverageType = AddDynInt(0, "AverageType", false);
  IIRFactor = AddDynFloat("IIRFactor", true, 0.9f);
  FIRCount = AddDynInt(10, "FIRCount", true);
  UseTimestamp = AddDynBool(true, "UseTimestamp");
  Destination = AddDynString("", "Destination", true);
  AvgDestination = AddDynString("", "AvgDestination", true);
  AddFloatResult("MeanPixRatio", "Mean pixel ratio", 2, "");
  AddFloatResult("ImageInput", "Image input", 0, "");
  OverlayItems().AddItem("ROI", true, 0xFF0000);
}

// Ten rows for three workers give [0, 3), [3, 6) and [6, 10). With more workers than rows the band
// height is 0, so all bands but the last are empty and the last takes every row. A worker count
// below 1 is taken as 1.
std::vector<std::pair<int, int>> TImageCombiner::Bands(int rows, int workers) {
  workers = std::max(1, workers);
  const int band = rows / workers;
  std::vector<std::pair<int, int>> b;
  for (int i = 0; i < workers; ++i) b.emplace_back(i * band, (i + 1) * band);
  b.back().second += rows % workers;
  return b;
}

uint8_t TImageCombiner::ToByte(float s) {
  // Written as a negated comparison so that not-a-number, which fails every comparison, ends here
  // too; converting it to an integer would be undefined. In the default rounding mode 2.5 becomes
  // 2 and 3.5 becomes 4.
  if (!(s > 0)) return 0;
  if (s >= 255) return 255;
  return static_cast<uint8_t>(std::nearbyint(s));
}

// Nothing is allocated here: the next pass that updates the average finds the sizes different and
// creates zeroed buffers.
void TImageCombiner::ResetAverage() {
  history_.clear();
  historyIndex_ = 0;
  runningAverage_.release();
}

void TImageCombiner::FreeGrids() {
  if (rowMap_) kravik::_delArr(ArrState, rowMap_);
  if (colMap_) kravik::_delArr(ArrState, colMap_);
  // Cleared pointers let this run repeatedly, from RebuildGrids and again from the destructor,
  // without freeing a map twice.
  rowMap_ = colMap_ = nullptr;
}

void TImageCombiner::RebuildGrids() {
  FreeGrids();
  const XYi size = CachedSize();
  const XYf extent = Size->Value();
  const float pitch = Pitch->Value();
  // Leaves both maps null when the size, extent or pitch is not positive; the negated comparisons
  // also catch not-a-number.
  if (size.x <= 0 || size.y <= 0 || !(extent.x > 0) || !(extent.y > 0) || !(pitch > 0)) return;
  ArrScope scope(ArrState);
  TRoiParams roi;
  roi.Center = Center->Value();
  roi.Size = extent;
  roi.WholeImage = WholeImage->Value();
  // Pitch is the distance between samples in pixels, so a pitch of 2 asks for 0.5 samples per
  // pixel.
  roi.SamplesPerPixel = {1 / pitch, 1 / pitch};
  TRoiGrid grid;
  if (ComputeRoiGrid(*this, ArrState, size, roi, true, grid) && grid.RowGrid && grid.ColGrid) {
    // Arrays made in this function belong to the scope opened above. Taking the two maps out of
    // its chain lets them outlive it until FreeGrids; if either map is absent, neither is kept.
    kravik::_unchainArr(ArrState, grid.RowGrid);
    kravik::_unchainArr(ArrState, grid.ColGrid);
    rowMap_ = grid.RowGrid;
    colMap_ = grid.ColGrid;
  }
  // Records the same list of values that Pass hands to CacheChanged, so the two argument lists
  // must stay in step.
  StoreCache(size, roi.WholeImage, roi.Center, extent, 0, GetReferenceSystem(), GetCalibration(*this), {pitch, pitch});
}

void TImageCombiner::ReadConfig(IXInifile& store, const std::string& section) {
  TCachedResampleTool::ReadConfig(store, section);
  // NThreads lives only as long as the tool
  const int threads = NThreads->Constant;
  // The values in force before the read are kept as the fallback for refused ones.
  const int averageType = AverageType->Constant, firCount = FIRCount->Constant;
  ReadDynParams(store, section);
  NThreads->Constant = threads;
  // A Percent key takes precedence over Pitch: 50 percent becomes a pitch of 2, 200 becomes 0.5,
  // and 0 becomes 1 instead of a division by zero. The key is then deleted, so that a later read
  // does not override the Pitch saved since.
  if (store.ValueExists(section, "Percent")) {
    const double percent = store.ReadFloat(section, "Percent", 100);
    Pitch->Constant = percent == 0 ? 1.0f : static_cast<float>(100 / percent);
    store.DeleteKey(section, "Percent");
  }
  // values the pass has no rule for are refused
  if (AverageType->Constant != 0 && AverageType->Constant != 1) {
    ReportConfigError("Configuration error for " + GetName() + " - unknown state AverageType " +
                      std::to_string(AverageType->Constant));
    AverageType->Constant = averageType;
  }
  // A linked count is let through, as its value comes from the link at run time; Pass checks for a
  // count that is not positive.
  if (FIRCount->Constant <= 0 && !FIRCount->LinkedItem()) {
    ReportConfigError("Configuration error for " + GetName() + " - unknown state FIRCount " +
                      std::to_string(FIRCount->Constant));
    FIRCount->Constant = firCount;
  }
  // Once an image size is cached, the buffers may no longer fit the new settings, so averages,
  // stored images and ROI matrices are dropped and the maps rebuilt.
  const XYi cached = CachedSize();
  if (cached.x > 0 && cached.y > 0) {
    ResetAverage();
    storedMean_.release();
    StoredImages.clear();
    RebuildGrids();
    incomingRoi_.release();
    workImage_.release();
    averageImage_.release();
  }
  if (store.ReadInteger(section, "Version", 0) == 1) {
    StoredImages.clear();
    storedMean_.release();
    const int count = std::max(0, store.ReadInteger(section, "ImageCount", 0));
    // All slots are created up front, so an entry that cannot be read stays an empty matrix and
    // the images after it keep their numbers.
    StoredImages.resize(static_cast<size_t>(count));
    const std::string sub = JoinSectionPath({section, "StoredImages"});
    for (int i = 0; i < count; ++i) {
      try {
        TXVrk2 doc("StoredImage");
        doc.SetXml(store.ReadString(sub, std::to_string(i), ""));
        bool found = false;
        const int rows = doc.Vrk().ReadInteger("", "Rows", found);
        const int cols = doc.Vrk().ReadInteger("", "Cols", found);
        if (rows <= 0 || cols <= 0) continue;
        const TVrkBytes bytes = doc.Vrk().ReadBinary("", "Bitmap", found);
        // The byte count must match exactly, for instance 20 bytes for 4 rows of 5, because the
        // copy below fills a matrix of just that size.
        if (!found || bytes.size() != static_cast<size_t>(rows) * static_cast<size_t>(cols)) continue;
        cv::Mat m(rows, cols, CV_8U);
        std::copy(bytes.begin(), bytes.end(), m.data);
        StoredImages[static_cast<size_t>(i)] = m;
      } catch (const std::exception&) {
        // One entry that throws ends the loading; it and the entries after it stay empty.
        ReportError("Error in configured XML string");
        break;
      }
    }
  }
}

void TImageCombiner::WriteConfig(IXInifile& store, const std::string& section) {
  TCachedResampleTool::WriteConfig(store, section);
  // every dynamic setting but NThreads
  WriteDynParams(store, section);
  store.DeleteKey(section, "NThreads");
  store.WriteInteger(section, "Version", 1);
  store.WriteInteger(section, "ImageCount", static_cast<int>(StoredImages.size()));
  const std::string sub = JoinSectionPath({section, "StoredImages"});
  for (size_t i = 0; i < StoredImages.size(); ++i) {
    const cv::Mat& m = StoredImages[i];
    TXVrk2 doc("StoredImage");
    // An empty image is written with 0 rows and 0 columns, which ReadConfig skips, so its position
    // in the list is preserved.
    doc.Vrk().WriteInteger("", "Rows", m.empty() ? 0 : m.rows);
    doc.Vrk().WriteInteger("", "Cols", m.empty() ? 0 : m.cols);
    if (!m.empty()) {
      TVrkBytes bytes;
      bytes.reserve(m.total());
      // Copied row by row, since the rows of a matrix need not lie directly behind each other; the
      // result is the packed rows times columns that ReadConfig expects.
      for (int r = 0; r < m.rows; ++r) bytes.insert(bytes.end(), m.ptr<uint8_t>(r), m.ptr<uint8_t>(r) + m.cols);
      doc.Vrk().WriteBinary("", "Bitmap", bytes);
    }
    store.WriteString(sub, std::to_string(i), doc.GetXml());
  }
}

bool TImageCombiner::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  // While the configuration frame is open the command goes to its handler and the tool's own
  // centre and size are not set here.
  if (ConfigFrameOpen && PasteRoiHandler && IsSetRoiCmd(cmd)) {
    PasteRoiHandler();
    return true;
  }
  float cx, cy, ex, ey;
  if (GetSetRoiBox(cmd, cx, cy, ex, ey)) {
    Center->X->Constant = cx, Center->Y->Constant = cy;
    Size->X->Constant = ex, Size->Y->Constant = ey;
    // The ROI moved, so the cache is cleared and the maps are due for a rebuild in the next pass.
    ClearCache();
    return true;
  }
  if (GetSetRoiPoint(cmd, cx, cy)) {
    Center->X->Constant = cx, Center->Y->Constant = cy;
    ClearCache();
    return true;
  }
  const XYf c = Center->Value(), s = Size->Value();
  if (ReplyRoiBox(cmd, c.x, c.y, s.x, s.y, answer)) return true;
  const int count = static_cast<int>(StoredImages.size());
  // Teaching needs an ROI image from an earlier pass; without one the command falls through to the
  // base class. The clone gives the list its own pixels.
  if (cmd.IsCommand("ADDIMAGE") && !incomingRoi_.empty()) {
    StoredImages.push_back(incomingRoi_.clone());
    StoredImagesChanged();
    answer.clear();
    return true;
  }
  if (cmd.IsCommand("CLEARALL")) {
    StoredImages.clear();
    StoredImagesChanged();
    answer.clear();
    return true;
  }
  if (cmd.IsCommand("DELETEIMAGE") && cmd.HasKey("INDEX")) {
    const int i = cmd.GetInt("INDEX");
    // INDEX counts from 1, so 1 addresses StoredImages[0]. A number outside the list is left to
    // the base class.
    if (i >= 1 && i <= count) {
      StoredImages.erase(StoredImages.begin() + (i - 1));
      StoredImagesChanged();
      answer.clear();
      return true;
    }
  }
  if (cmd.IsCommand("REPLACEIMAGE") && cmd.HasKey("INDEX") && !incomingRoi_.empty()) {
    const int i = cmd.GetInt("INDEX");
    if (i >= 1 && i <= count) {
      StoredImages[static_cast<size_t>(i - 1)] = incomingRoi_.clone();
      StoredImagesChanged();
      answer.clear();
      return true;
    }
  }
  return TCachedResampleTool::ExecuteCmd(cmd, answer);
}

bool TImageCombiner::Execute(void* image) {
  return RunImageToolFramed(*this, image, [this](void* img) { return Pass(img); });
}

bool TImageCombiner::Publish(const std::string& name, const cv::Mat& image) {
  // An empty name counts as failure, so a pass on a new image without a Destination returns false
  // even if the combination worked.
  if (name.empty() || image.empty()) return false;
  void* a = kravik::matToArr(ArrState, image, kravik::t::uint8);
  std::unique_ptr<TBitmap> bitmap = a ? ArrayToBitmap(a) : nullptr;
  return bitmap && Checker().SetImage(name, std::move(bitmap));
}

bool TImageCombiner::Pass(void* image) {
  if (ArrElemType(image) != kravik::t::uint8) return false;
  const std::string destination = Destination->Value(), avgDestination = AvgDestination->Value();
  // the pass reads the input after the destinations were emptied: they must not be the input
  for (const std::string* d : {&destination, &avgDestination})
    if (NamesOwnImage(*this, *d)) {
      SetStatusText("Destination is the tool's own input image");
      return false;
    }
  TImageCache* cache = Checker().ImageCache;
  const int64_t stamp = TimeStamp(cache);
  // State 2 is a new image, 1 the same image again, 0 an image older than the last one. If the
  // last stamp was 7, a stamp of 5 gives 0, and 7 gives 1 at the same address but 2 at another.
  // Without UseTimestamp it stays 2.
  int state = 2;
  if (UseTimestamp->Value() && stamp == lastTimeStamp_ && image == lastInput_)
    state = 1;
  else if (UseTimestamp->Value() && lastTimeStamp_ > stamp)
    state = 0;
  if (state == 2) {
    lastInput_ = image;
    lastTimeStamp_ = stamp;
  }
  // Emptied before the work, so a pass that fails later leaves no earlier result under these
  // names. An older image leaves the newer results in place.
  if (state != 0) {
    if (!destination.empty()) Checker().SetImage(destination, nullptr);
    if (!avgDestination.empty()) Checker().SetImage(avgDestination, nullptr);
  }
  kravik::ArrState arr = ArrState;
  const XYf center = Center->Value(), extent = Size->Value();
  const float pitch = Pitch->Value();
  if (!(pitch > 0)) {
    SetStatusText("Invalid pitch");
    return false;
  }
  if (!WholeImage->Value()) {
    if (void* r = NewRotatedRectArray(center, extent, 0, "ROI")) {
      AddArrayOverlays(r, 2, 1, 0, 0, true);
      kravik::_delArr(arr, r);
    }
  }
  const XYi size{kravik::arrRows(image), kravik::arrCols(image)};
  if (CacheChanged(size, WholeImage->Value(), center, extent, 0, GetReferenceSystem(), GetCalibration(*this),
                   {pitch, pitch})) {
    ClearCache();
    // The size must be stored before RebuildGrids, which reads it back through CachedSize.
    StoreCache(size, WholeImage->Value(), center, extent, 0, GetReferenceSystem(), GetCalibration(*this),
               {pitch, pitch});
    RebuildGrids();
  }
  bool result = false;
  if (state == 2) {
    TRoiParams roi;
    roi.Center = center;
    roi.Size = extent;
    roi.WholeImage = WholeImage->Value();
    roi.SamplesPerPixel = {1 / pitch, 1 / pitch};
    float scale = 1;
    M33f system;
    void* region = ExtractRoiImage(*this, arr, image, 0, rowMap_, colMap_, roi, scale, system);
    if (!region) return false;
    meanPixRatio_ = scale;
    // The workers overwrite this matrix, and state 1 publishes it again in a later pass, so it
    // needs pixels of its own rather than a view of the region.
    workImage_ = kravik::matView(region).clone();
    const int R = workImage_.rows, C = workImage_.cols;
    if (averageImage_.rows != R || averageImage_.cols != C) averageImage_ = cv::Mat::zeros(R, C, CV_8U);
    const int type = AverageType->Value(), count = FIRCount->Value();
    bool update = RunningActive->Value() || NormalizedActive->Value() || !avgDestination.empty();
    // A linked FIRCount can be 0 or less, which would break the division and the modulo by it; the
    // average is then left as it is. The recursive type does not use the count.
    if (type != 0 && count <= 0) update = false;
    if (update) {
      if (runningAverage_.rows != R || runningAverage_.cols != C) runningAverage_ = cv::Mat::zeros(R, C, CV_32F);
      // Ring and average restart together from zero, because the moving average relies on being
      // the mean of the ring. The size test comes first, so front() is not reached on an empty
      // ring.
      if (type == 1 && (static_cast<int>(history_.size()) != count || history_.front().rows != R ||
                        history_.front().cols != C)) {
        history_.assign(static_cast<size_t>(count), cv::Mat());
        for (cv::Mat& h : history_) h = cv::Mat::zeros(R, C, CV_8U);
        historyIndex_ = 0;
        runningAverage_.setTo(0);
      }
    }
    if (StoredActive->Value() && storedMean_.empty()) {
      for (const cv::Mat& m : StoredImages) {
        if (m.empty()) {
          SetStatusText("Stored image missing. Memory error?");
          return false;
        }
        if (m.rows != R || m.cols != C) {
          SetStatusText("Stored images of differing sizes - Execute aborted");
          return false;
        }
      }
      storedMean_ = cv::Mat::zeros(R, C, CV_32F);
      // The output type has to be given, since a float and an 8-bit matrix are added. With no
      // stored images the mean stays zero and the division is skipped.
      for (const cv::Mat& m : StoredImages) cv::add(storedMean_, m, storedMean_, cv::noArray(), CV_32F);
      if (!StoredImages.empty()) storedMean_ /= static_cast<double>(StoredImages.size());
    }
    incomingRoi_ = workImage_.clone();
    // The mean may have been built for an earlier ROI size, and the workers index it by the rows
    // and columns of the current one.
    if (StoredActive->Value() && (storedMean_.rows != R || storedMean_.cols != C)) {
      SetStatusText("Stored images of wrong size - Execute aborted");
      return false;
    }
    cv::Mat sum(R, C, CV_32F);
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
    const int threads = NThreads->Value() >= 1 ? NThreads->Value()
                                                : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const TImageCombinerWorker::TTerms terms{IncomingActive->Value(), RunningActive->Value(), NormalizedActive->Value(),
                                             StoredActive->Value(),   OffsetActive->Value(),  Factor1->Value(),
                                             Factor2->Value(),        FactorN->Value(),       Factor3->Value(),
                                             Offset->Value(),         IIRFactor->Value(),     type,
                                             count};
    std::vector<TImageCombinerWorker> workers;
    for (auto [first, end] : Bands(R, threads)) {
      TImageCombinerWorker w;
      w.WorkerState = kravik::newArrState(0, 0, 0);
      w.Tool = this;
      w.FirstRow = first;
      w.EndRow = end;
      w.Sum = &sum;
      w.UpdateAverage = update;
      w.Terms = terms;
      workers.push_back(std::move(w));
    }
    {
      // The threads hold references to elements of workers, so that vector must be complete before
      // the first one starts; a later push_back could move the elements.
      std::vector<std::thread> running;
      running.reserve(workers.size());
      for (TImageCombinerWorker& w : workers) running.emplace_back([&w] { w.Run(); });
      for (std::thread& t : running) t.join();
    }
    std::string failures;
    for (TImageCombinerWorker& w : workers) {
      if (!w.Error.empty()) failures += (failures.empty() ? "" : "; ") + w.Error;
      kravik::delArrState(w.WorkerState, arr);
    }
    // Advanced once per image after the join, so that all bands replaced the same slot; with 10
    // slots, 9 is followed by 0.
    if (update && type == 1 && count > 0) historyIndex_ = (historyIndex_ + 1) % count;
    if (!failures.empty()) {
      // a band that failed holds part of a result: nothing is published
      ReportError("Worker failed: " + failures);
      return false;
    }
    result = Publish(destination, workImage_);
    if (!avgDestination.empty()) Publish(avgDestination, averageImage_);
  } else if (state == 1) {
    // The same image again republishes the last result without touching the average, so an image
    // is not counted twice.
    result = Publish(destination, workImage_);
    if (!avgDestination.empty()) Publish(avgDestination, averageImage_);
  } else {
    result = true;
  }
  SetFloatValue("MeanPixRatio", meanPixRatio_);
  SetFloatValue("ImageInput", state);
  return result;
}

}  // namespace zyl
