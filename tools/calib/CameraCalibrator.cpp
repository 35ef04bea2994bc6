/*
 * Runs a private chain of three tools that corrects camera images. Reading settings loads the
 * tools and then calls LinkTools, which links each to the last active one before it and executes
 * them without an image. Process later sends each picture through the resampler alone, whose
 * OnResampled callback delivers the output to TakeResampledImage. The two meet in processTarget_,
 * which is set only while Process runs the resampler, so one calibrator handles one Process call
 * at a time.
 */
#include "tools/calib/CameraCalibrator.h"

#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "checker/ImageCache.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/BitmapList.h"
#include "foundation/Stopwatch.h"
#include "foundation/StrUtils.h"
#include "foundation/VrkXXInifile.h"
#include "tools/calib/CalibToolsRegistration.h"
#include "tools/calib/Calibrator.h"
#include "tools/calib/ExternalReference.h"
#include "tools/calib/ImageResampler.h"

namespace zyl {

TCameraCalibrator::TEditHook TCameraCalibrator::EditHook;

// The tool classes are registered before AddTool asks for them by class name. A null camera is
// accepted and leaves BasePath unset.
TCameraCalibrator::TCameraCalibrator(TCamera* camera) : TCustomCameraCalibrator(camera) {
  RegisterCalibTools();
  images_ = std::make_unique<TBitmapList>();
  cache_ = std::make_unique<TImageCache>(images_.get());
  tools_ = std::make_unique<TCameraCalibratorChecker>(this, nullptr);
  tools_->SetImageCache(cache_.get());
  if (camera && camera->List()) tools_->BasePath = camera->List()->BaseFolder;
  // The positions 0, 1 and 2 are fixed: the getters below look the tools up by index, and
  // LinkTools executes them in this order.
  tools_->AddTool(0, TCalibrator::ToolClassName, "Calibrator");
  tools_->AddTool(1, TExternalReference::ToolClassName, "ExternalReference");
  tools_->AddTool(2, TImageResampler::ToolClassName, "Resampler");
  // With all tools inactive, Process returns plain copies until the settings switch the resampler
  // on.
  for (int i = 0; i < tools_->Count(); ++i) tools_->GetTool(i)->SetActive(false);
  // The resampler's output is the calibrated image from the start.
  if (TImageResampler* r = GetResampler())
    r->OnResampled = [this](TImageResampler& res, TBitmap* b) { return TakeResampledImage(res, b); };
}

// The tool list uses the cache and the cache uses the image list through raw pointers, so users go
// before what they use.
TCameraCalibrator::~TCameraCalibrator() {
  tools_->SetImageCache(nullptr);
  tools_.reset();
  cache_.reset();
  images_.reset();
}

// Yields null when the slot is missing or holds another class, so callers check the result; the
// next two getters work the same way.
TCalibrator* TCameraCalibrator::GetCalibrator() const {
  return tools_->Count() > 0 ? dynamic_cast<TCalibrator*>(tools_->GetTool(0)) : nullptr;
}
TExternalReference* TCameraCalibrator::GetExternalReference() const {
  return tools_->Count() > 1 ? dynamic_cast<TExternalReference*>(tools_->GetTool(1)) : nullptr;
}
TImageResampler* TCameraCalibrator::GetResampler() const {
  return tools_->Count() > 2 ? dynamic_cast<TImageResampler*>(tools_->GetTool(2)) : nullptr;
}

std::string TCameraCalibrator::GetToolSection(const void* object) const {
  if (object == tools_.get()) return "Tools";
  for (int i = 0; i < tools_->Count(); ++i)
    if (object == tools_->GetTool(i)) return "Tools." + tools_->GetTool(i)->GetName();
  return std::string();
}

void TCameraCalibrator::LoadTool(IXInifile& ini, const std::string& section, TCustomCheckerTool& tool) {
  tools_->LoadToolSettings(ini, JoinDotted({section, "Tools"}), tool);
}

void TCameraCalibrator::SaveTool(IXInifile& ini, const std::string& section, TCustomCheckerTool& tool) {
  tools_->SaveToolSettings(ini, JoinDotted({section, "Tools"}), tool);
}

// Every tool is loaded before linking, because the active flags of all three decide the chain.
void TCameraCalibrator::ReadConfig(IXInifile& ini, const std::string& section) {
  TCustomCameraCalibrator::ReadConfig(ini, section);
  for (int i = 0; i < tools_->Count(); ++i) LoadTool(ini, section, *tools_->GetTool(i));
  LinkTools();
}

void TCameraCalibrator::WriteConfig(IXInifile& ini, const std::string& section) {
  TCustomCameraCalibrator::WriteConfig(ini, section);
  for (int i = 0; i < tools_->Count(); ++i) SaveTool(ini, section, *tools_->GetTool(i));
}

std::string TCameraCalibrator::GetConfigText() {
  TVrkXXInifile doc;
  WriteConfig(doc, "");
  return doc.GetXml();
}

// Unparsable text is reported as a warning and replaced by an empty document. ReadConfig still
// runs on that, so the chain is relinked either way.
void TCameraCalibrator::SetConfigText(const std::string& text) {
  TVrkXXInifile doc;
  doc.OnError = [this](TXVrk2*, const std::string& msg) { tools_->Report(TChecker::rkWarning, this, msg); };
  try {
    doc.SetXml(text);
  } catch (const std::exception& e) {
    tools_->Report(TChecker::rkWarning, this, e.what());
    doc.SetXml("");
  }
  ReadConfig(doc, "");
}

// An active external reference wins over the calibrator, as it comes later in the chain and its
// pixel size already includes the system it refers to. With neither active, the pitch is reset to
// its default.
void TCameraCalibrator::GetPitch(TPitch& pitch) {
  TCustomCheckerTool* source = nullptr;
  if (GetExternalReference() && GetExternalReference()->GetActive()) source = GetExternalReference();
  else if (GetCalibrator() && GetCalibrator()->GetActive()) source = GetCalibrator();
  if (!source) {
    pitch = TPitch{};
    return;
  }
  bool valid = false;
  source->GetFloatValue("PixelSize_x", pitch.X, valid);
  source->GetFloatValue("PixelSize_y", pitch.Y, valid);
}

// Inactive tools are skipped as references: with the calibrator and resampler active but not the
// external reference, the resampler refers to the calibrator directly and lastActive_ ends as the
// resampler.
void TCameraCalibrator::LinkTools() {
  lastActive_ = nullptr;
  TCalibrator* cal = GetCalibrator();
  TExternalReference* ext = GetExternalReference();
  TImageResampler* res = GetResampler();
  if (!cal || !ext || !res) return;
  // All links are cleared before new ones are made, so none from the previous chain remains.
  cal->SetReference(nullptr);
  ext->SetReference(nullptr);
  res->SetReference(nullptr);
  res->OnResampled = [this](TImageResampler& r, TBitmap* b) { return TakeResampledImage(r, b); };
  if (cal->GetActive()) lastActive_ = cal;
  ext->SetReference(lastActive_);
  if (ext->GetActive()) lastActive_ = ext;
  res->SetReference(lastActive_);
  if (res->GetActive()) lastActive_ = res;
  // Runs in list order because a tool needs the result of the one it refers to. Overlays are
  // cleared and times set for inactive tools too.
  for (int i = 0; i < tools_->Count(); ++i) {
    TCustomCheckerTool* tool = tools_->GetTool(i);
    const int64_t stamp = GetTimeStamp();
    if (auto* visual = dynamic_cast<TVisualCheckerTool*>(tool))
      if (TCheckerToolOverlay* o = visual->Overlay()) o->Clear();
    if (tool->GetActive()) {
      // An exception is reported and the loop goes on. The tool is still marked as executed
      // afterwards.
      try {
        tool->Execute(nullptr);
      } catch (const std::exception& e) {
        tools_->Report(TChecker::rkError, tool, e.what());
      }
      tool->SetState(toolstate::Executed);
    }
    tool->SetFloatValue("AnalyzeTime", static_cast<double>(ElapsedSince(tuMilliseconds, stamp)));
  }
}

// Outside Process there is no target, as when LinkTools executes the resampler; the image is then
// accepted without being stored.
bool TCameraCalibrator::TakeResampledImage(TImageResampler&, TBitmap* bitmap) {
  if (!bitmap) return false;
  if (processTarget_) processTarget_->Assign(*bitmap);
  return true;
}

// Returns a new bitmap: the resampler's output when that tool is active, otherwise a copy of the
// input.
std::unique_ptr<TXBitmap> TCameraCalibrator::Process(const TXBitmap& bitmap) {
  const int64_t stamp = GetTimeStamp();
  auto result = std::make_unique<TXBitmap>();
  TImageResampler* res = GetResampler();
  if (res && res->GetActive()) {
    processTarget_ = result.get();
    // Resets processTarget_ when the block is left, also by an exception, so it cannot outlive the
    // bitmap it points to.
    struct TClear {
      TXBitmap*& target;
      ~TClear() { target = nullptr; }
    } clear{processTarget_};
    void* matrix = BitmapToArray(GlobalArrState, &bitmap);
    if (TCheckerToolOverlay* o = res->Overlay()) o->Clear();
    try {
      res->Execute(matrix);
    } catch (...) {
      // The array copy of the picture belongs to this method and is freed on the failing path as
      // well as the normal one.
      if (matrix) _delArr(GlobalArrState, matrix);
      throw;
    }
    if (matrix) _delArr(GlobalArrState, matrix);
  } else {
    result->Assign(bitmap);
  }
  // Measured in nanoseconds and stored in milliseconds with fractions: 2,500,000 becomes 2.5.
  if (res)
    res->SetFloatValue("AnalyzeTime", static_cast<double>(ElapsedSince(tuNanoseconds, stamp)) / 1000000.0);
  return result;
}

bool TCameraCalibrator::Edit(QWidget* owner, TXBitmap* image, const THelpHandler& help) {
  if (!EditHook) return false;
  return EditHook(*this, owner, image, help);
}

std::unique_ptr<TCustomCameraCalibrator> CreateCameraCalibrator(TCamera* camera) {
  return std::make_unique<TCameraCalibrator>(camera);
}

}  // namespace zyl
