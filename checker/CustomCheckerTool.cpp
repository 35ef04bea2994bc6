#include "checker/CustomCheckerTool.h"

#include <cmath>
#include <cstdio>

#include "checker/Checker.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomToolBox.h"
#include "checker/DynVar.h"
#include "checker/Guards.h"
#include "checker/ImageCache.h"
#include "checker/ToolResultDialog.h"
#include "checker/ToolTemplates.h"
#include "foundation/AsciiCase.h"
#include "foundation/MainThread.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCalib.h"

namespace zyl {

namespace {

std::string Format(const char* fmt, const std::string& a, const std::string& b) {
  int n = std::snprintf(nullptr, 0, fmt, a.c_str(), b.c_str());
  std::string s(static_cast<size_t>(n), '\0');
  std::snprintf(s.data(), s.size() + 1, fmt, a.c_str(), b.c_str());
  return s;
}

}  // namespace


bool DynListLinksTo(const TDynList& list, const TCustomCheckerTool* tool) {
  for (const auto& v : list)
    if (v->IsLinkedTo(tool)) return true;
  return false;
}

TCustomCheckerTool::TCustomCheckerTool(TChecker& checker, const std::string& name)
    : checker_(checker),
      results_(this, name),
      locals_(this, name) {
  InheritImageIndex = checker.IsToolBoxList();
  InheritColorPlane = InheritImageIndex;
  ArrState = GlobalArrState;
  ChildSystem = IdentityM33f;
  ChildReference3D = IdentityPoseM43f;
  name_ = name;
  InsertToolScripts(scripts_);
  if (TToolTemplateList* list = checker.Templates())
    list->Subscribe(this, [this](const TCustomCheckerTool* sender, TToolTemplate& t) { TemplateChanged(sender, t); });
}

void TCustomCheckerTool::AfterConstruction() {
  // One index of the results at the end instead of one after every definition.
  struct TUpdate {
    TVectorDescriptor& d;
    explicit TUpdate(TVectorDescriptor& d) : d(d) { d.BeginUpdate(); }
    ~TUpdate() { d.EndUpdate(); }
  } update(results_);
  DefineItems();
  statusText_ = results_.InsertText(results_.Count(), "StatusText", "StatusText");
  status_ = results_.InsertScalar(results_.Count(), "Status", "Status", "", 0);
  analyzeTime_ = results_.InsertScalar(results_.Count(), "AnalyzeTime", "Analysis time", "ms", 1);
}

TCustomCheckerTool::~TCustomCheckerTool() {
  CloseResults();
  if (TToolTemplateList* list = checker_.Templates()) list->Unsubscribe(this);
  auto subs = std::move(subscribers_);
  for (auto& s : subs) {
    try {
      if (s.second) s.second(this);
    } catch (...) {
    }
  }
  UnregisterScriptClass();
}

// ---- result dialog ----------------------------------------------------------------------

namespace {
TToolResultDialogFactory& ResultDialogFactorySlot() {
  static TToolResultDialogFactory factory;
  return factory;
}
}  // namespace

void SetToolResultDialogFactory(TToolResultDialogFactory factory) {
  ResultDialogFactorySlot() = std::move(factory);
}

const TToolResultDialogFactory& ToolResultDialogFactory() { return ResultDialogFactorySlot(); }

void TCustomCheckerTool::ShowResults(QWidget* owner) {
  // A dialog whose window went with its owner is made anew.
  if (resultDialog_ && !resultDialog_->Widget()) resultDialog_.reset();
  if (!resultDialog_) {
    const TToolResultDialogFactory& factory = ToolResultDialogFactory();
    if (!factory) return;
    resultDialog_ = factory(*this, owner);
    if (!resultDialog_) return;
  }
  resultDialog_->SetCaption("Results for " + GetFullName());
  resultDialog_->Show();
}

void TCustomCheckerTool::CloseResults() {
  if (!resultDialog_) return;
  std::unique_ptr<IToolResultDialog> dialog = std::move(resultDialog_);
  if (dialog->Widget()) dialog->Close();
}

IToolResultDialog* TCustomCheckerTool::ResultDialog() const {
  return resultDialog_ && resultDialog_->Widget() ? resultDialog_.get() : nullptr;
}

bool TCustomCheckerTool::ResultsVisible() const {
  const IToolResultDialog* d = ResultDialog();
  return d && d->IsVisible();
}

void TCustomCheckerTool::RefreshResults() {
  // A window is only touched from the user-interface thread.
  if (IsMainThread() && ResultsVisible()) resultDialog_->Update();
}

// ---- virtual operations ----------------------------------------------------------------

M33f TCustomCheckerTool::GetReferenceSystem() {
  if (reference_) return reference_->ChildSystem;
  if (TCustomToolBox* box = GetToolBox()) return box->InnerList().ReferenceSystem;
  return IdentityM33f;
}

M33f TCustomCheckerTool::GetResultReferenceSystem() {
  if (resultReference_) return resultReference_->ChildSystem;
  if (TCustomToolBox* box = GetToolBox()) return box->GetResultReferenceSystem();
  return IdentityM33f;
}

M43f TCustomCheckerTool::GetReference3D() {
  if (reference_) return reference_->ChildReference3D;
  if (TCustomToolBox* box = GetToolBox()) return box->InnerList().Reference3D;
  return IdentityPoseM43f;
}

M33f TCustomCheckerTool::GetCameraReferenceSystem() {
  if (reference_) return reference_->GetCameraReferenceSystem();
  if (TCustomToolBox* box = GetToolBox()) return box->InnerList().CameraReferenceSystem;
  return IdentityM33f;
}

void TCustomCheckerTool::ReadConfig(IXInifile&, const std::string&) {}

void TCustomCheckerTool::WriteConfig(IXInifile& store, const std::string& section) {
  if (store.ReadString(section, "Tool", ClassName()) != ClassName()) store.EraseSection(section);
}

bool TCustomCheckerTool::UsesColorImage() const {
  return CheckerClassList().UsesColorImage(ClassName());
}
bool TCustomCheckerTool::Is3DTool() const { return CheckerClassList().Is3DTool(ClassName()); }
bool TCustomCheckerTool::SupportsTemplates() const {
  TCheckerToolClass c = CheckerClassList().FindClass(ClassName());
  return c && c->SupportsTemplates;
}

void TCustomCheckerTool::PrefetchRun(int stage) const {
  if (stage == 0) {
    const char* p = reinterpret_cast<const char*>(this);
    for (size_t at = 0; at < sizeof(TCustomCheckerTool); at += 64) __builtin_prefetch(p + at);
    return;
  }
  results_.Prefetch(stage - 1);
}

void TCustomCheckerTool::Reset() {
  if (GetActive()) SetState(toolstate::Unknown);
  ChildSystem = GetReferenceSystem();
  ChildReference3D = GetReference3D();
  ReferenceValid = false;
  if (KeepResults) {
    if (analyzeTime_) analyzeTime_->SetValue(0);
  } else {
    results_.ClearItems();
  }
  locals_.Clear();  // local values are never link targets
  if (statusText_) statusText_->SetAsText("");
}

bool TCustomCheckerTool::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (cmd.IsCommand("RESET") && cmd.GetCount() == 0) {
    Reset();
    return true;
  }
  if ((cmd.IsCommand("GET") || cmd.IsCommand("SET")) &&
      (cmd.ValueEquals("OBJECT", "LOCALS") ||
       (SupportsTemplates() && cmd.ValueEquals("OBJECT", "CENTER")))) {
    answer.clear();
    return true;
  }
  std::string msg = "ERROR : " + GetFullName() + " - " + ToolTypeName(ClassName()) +
                    ": Illegal executeCmd string \"" + cmd.GetText() + "\"";
  ReportConfigError(msg);
  return false;
}

bool TCustomCheckerTool::DependsOn(const TCustomCheckerTool* tool) const {
  if (!tool) return false;
  if (tool == reference_ || tool == resultReference_) return true;
  if (guard_ && guard_->Tool() == tool) return true;
  if (configVariant_ && static_cast<const TCustomCheckerTool*>(configVariant_) == tool)
    return true;
  if (DynListLinksTo(dynamicValues_, tool)) return true;
  return imageRef_ && ToolOfItem(imageRef_) == tool;
}

void TCustomCheckerTool::Prepare() {
  ArrayImage = false;
  PlainImage = false;
}

// ---- identity ---------------------------------------------------------------------------

void TCustomCheckerTool::SetName(const std::string& name) {
  name_ = name;
  results_.SetName(name);
  locals_.SetName(name);
  checker_.ToolNameChanged();
}

std::string TCustomCheckerTool::GetFullName() const {
  if (TCustomToolBox* box = GetToolBox()) return box->GetFullName() + "." + name_;
  return name_;
}

int TCustomCheckerTool::NestingDepth() const {
  int d = 1;
  for (TCustomToolBox* box = GetToolBox(); box; box = box->GetToolBox()) ++d;
  return d;
}

bool TCustomCheckerTool::IsInToolBox() const { return checker_.IsToolBoxList(); }
TCustomToolBox* TCustomCheckerTool::GetToolBox() const { return checker_.OwnerToolBox(); }

TToolGroup TCustomCheckerTool::ClassGroup() const {
  return CheckerClassList().GetGroup(ClassName());
}

TCustomCheckerTool* TCustomCheckerTool::NextTool() const {
  int i = checker_.IndexOf(this);
  return (i >= 0 && i + 1 < checker_.Count()) ? checker_.GetTool(i + 1) : nullptr;
}

bool TCustomCheckerTool::IsToolBefore(const TCustomCheckerTool* tool) const {
  if (!tool || &tool->checker_ != &checker_) return false;
  int a = checker_.IndexOf(tool), b = checker_.IndexOf(this);
  return a >= 0 && b >= 0 && a < b;
}

bool TCustomCheckerTool::IsResultBefore(const TVectorItem* item) const {
  return IsToolBefore(ToolOfItem(item));
}

TCustomCheckerTool* TCustomCheckerTool::ToolOfItem(const TVectorItem* item) {
  if (!item || !item->Owner()) return nullptr;
  // Descriptors of other owners (the tag database, alias lists) hold no tool.
  return dynamic_cast<TCustomCheckerTool*>(item->Owner()->Owner());
}

// ---- state and reporting ------------------------------------------------------------------

void TCustomCheckerTool::SetState(TToolState state) {
  state_ = state;
  if (status_) status_->SetValue(state);
}

void TCustomCheckerTool::SetActive(bool active) {
  if (active != GetActive()) SetState(active ? toolstate::Unknown : toolstate::Inactive);
}

void TCustomCheckerTool::SetStatusText(const std::string& text) {
  if (statusText_) statusText_->SetAsText(text);
}

void TCustomCheckerTool::ReportInfo(const std::string& text) {
  SetStatusText(text);
  checker_.Report(TChecker::rkInfo, this,
                  GetFullName() + " - " + ClassName() + " " + text);
}

void TCustomCheckerTool::ReportError(const std::string& text) {
  SetStatusText(text);
  checker_.Report(TChecker::rkError, this,
                  GetFullName() + " - " + ClassName() + " " + text);
}

void TCustomCheckerTool::ReportConfigError(const std::string& text) {
  SetStatusText(text);
  checker_.Report(TChecker::rkWarning, this,
                  GetFullName() + " - " + ClassName() + " " + text);
}

// ---- links ------------------------------------------------------------------------------

void TCustomCheckerTool::SetReference(TCustomCheckerTool* tool) {
  bool follow = resultReference_ == reference_;
  reference_ = tool == this ? nullptr : tool;
  if (reference_) {
    const TReferenceKinds& p = reference_->ProvidedReferenceKinds;
    if ((NeededReferenceKinds.Kind2D && !p.Kind2D) || (NeededReferenceKinds.Kind3D && !p.Kind3D)) {
      std::string refused = reference_->GetName();
      reference_ = nullptr;
      ReportConfigError(Format("Configuration error for %s - %s is not a valid reference", name_,
                               refused));
    }
  }
  if (follow) resultReference_ = reference_;
  // A tool with a reference uses its chain's calibration.
  if (reference_) calibration_ = nullptr;
}

void TCustomCheckerTool::SetResultReference(TCustomCheckerTool* tool) {
  if (tool && !IsToolBefore(tool)) tool = reference_;
  resultReference_ = tool;
}

void TCustomCheckerTool::SetConfigVariant(TCustomCheckerTool* tool) {
  auto* v = dynamic_cast<TConfigVariantTool*>(tool);
  configVariant_ = (v && IsToolBefore(v)) ? v : nullptr;
}

bool TCustomCheckerTool::VariantSwitching() const {
  return configVariant_ && configVariant_->Switching;
}

void TCustomCheckerTool::SetGuardText(const std::string& text) {
  if (text.empty() || text == "<None>") {
    guard_.reset();
  } else if (guard_) {
    guard_->SetText(text);
  } else {
    guard_ = std::make_unique<TToolGuard>(this, text);
  }
}

std::string TCustomCheckerTool::GetGuardText() const {
  return guard_ ? guard_->GetText() : std::string("<None>");
}

bool TCustomCheckerTool::HasGuard() const { return GetGuardText() != "<None>"; }

std::string TCustomCheckerTool::GetGuardCaption() const {
  return guard_ ? guard_->GetCaption() : std::string("<None>");
}

bool TCustomCheckerTool::GuardPasses() {
  if (!guard_) return true;
  return guard_->Evaluate() != InvGuard;
}

bool TCustomCheckerTool::ReferenceReady() const {
  if (reference_) return reference_->ReferenceValid;
  if (TCustomToolBox* box = GetToolBox()) return box->ReferenceReady();
  return true;
}

bool TCustomCheckerTool::ResultReferenceReady() const {
  if (resultReference_) return resultReference_->ReferenceValid;
  if (TCustomToolBox* box = GetToolBox()) return box->ResultReferenceReady();
  return true;
}

TCustomCheckerTool* TCustomCheckerTool::GetReferenceTool() const {
  if (reference_) return reference_;
  return GetToolBox();
}

TVectorItem* TCustomCheckerTool::FindImageRef(const std::string& toolName) const {
  TCustomCheckerTool* t = checker_.FindTool(toolName);
  if (!t || !IsToolBefore(t)) return nullptr;
  return t->Results().FindItem("Value");
}

void TCustomCheckerTool::SetGroup(const std::string& group) {
  group_ = group;
  if (group.empty() || !checker_.Groups) return;
  for (const std::string& g : *checker_.Groups) {
    if (SameText(g, group)) {
      group_ = g;
      return;
    }
  }
  checker_.Groups->push_back(group);
}

void TCustomCheckerTool::ForgetTool(const TCustomCheckerTool* tool) {
  if (reference_ == tool) reference_ = nullptr;
  if (resultReference_ == tool) resultReference_ = nullptr;
  if (configVariant_ && static_cast<const TCustomCheckerTool*>(configVariant_) == tool)
    configVariant_ = nullptr;
  std::vector<const TVectorItem*> items;
  for (int i = 0; i < tool->Results().Count(); ++i) items.push_back(tool->Results().GetItem(i));
  ForgetItems(items);
}

void TCustomCheckerTool::ForgetItems(const std::vector<const TVectorItem*>& items) {
  for (const TVectorItem* it : items) {
    if (imageRef_ == it) imageRef_ = nullptr;
    if (guard_) guard_->ForgetItem(it);
    for (auto& v : dynamicValues_)
      if (v->LinkedItem() == it) v->SetLinkedItem(nullptr);
  }
}

void TCustomCheckerTool::DropLinks(const TChecker* only) {
  for (auto& v : dynamicValues_)
    if (!only || v->Checker() == only) v->SetLinkedItem(nullptr);
  if (only) return;
  reference_ = resultReference_ = nullptr;
  configVariant_ = nullptr;
  imageRef_ = nullptr;
  if (guard_ && guard_->Item()) guard_->ForgetItem(guard_->Item());
}

// ---- image --------------------------------------------------------------------------------

int TCustomCheckerTool::GetImageIndex() const {
  TCustomToolBox* box = GetToolBox();
  if (InheritImageIndex && box) return box->GetImageIndex();
  if (imageRef_) return static_cast<int>(std::nearbyint(imageRef_->Value() - 1.0));
  return ImageIndex;
}

TColorPlane TCustomCheckerTool::GetColorPlane() const {
  TCustomToolBox* box = GetToolBox();
  if (InheritColorPlane && box) return box->GetColorPlane();
  return ColorPlane;
}

// ---- results by name ------------------------------------------------------------------------

double TCustomCheckerTool::GetResultFloat(const std::string& name) const {
  return results_.GetValue(name);
}

void TCustomCheckerTool::SetResultFloat(const std::string& name, double value) {
  if (TVectorItem* it = results_.FindItem(name)) it->SetValue(value);
}

void TCustomCheckerTool::DeleteResultItems(int index, int count) {
  if (index < 0 || count <= 0 || index + count > results_.Count()) return;
  std::vector<const TVectorItem*> gone;
  for (int i = index; i < index + count; ++i) gone.push_back(results_.GetItem(i));
  checker_.ForgetItems(gone);
  for (const TVectorItem* it : gone) {
    if (imageRef_ == it) imageRef_ = nullptr;
    if (it == statusText_) statusText_ = nullptr;
    if (it == status_) status_ = nullptr;
    if (it == analyzeTime_) analyzeTime_ = nullptr;
  }
  results_.BeginUpdate();
  for (int k = 0; k < count; ++k) results_.Delete(index);
  results_.EndUpdate();
}

// ---- dynamic parameters ---------------------------------------------------------------------

template <class D>
D* TCustomCheckerTool::EnterDyn(std::unique_ptr<D> p) {
  D* raw = p.get();
  dynamicValues_.push_back(std::move(p));
  return raw;
}

TDynFloat* TCustomCheckerTool::AddDynFloat(const std::string& name, bool linkable, float def) {
  return EnterDyn(std::make_unique<TDynFloat>(this, name, linkable ? name + "VI" : "", def));
}
TDynFloat* TCustomCheckerTool::AddDynFloatLinked(const std::string& name,
                                                 const std::string& linkKey, float def) {
  return EnterDyn(std::make_unique<TDynFloat>(this, name, linkKey, def));
}
TDynInt* TCustomCheckerTool::AddDynInt(int32_t def, const std::string& name, bool linkable) {
  return EnterDyn(std::make_unique<TDynInt>(this, name, linkable ? name + "VI" : "", def));
}
TDynInt* TCustomCheckerTool::AddDynIntLinked(int32_t def, const std::string& name,
                                             const std::string& linkKey) {
  return EnterDyn(std::make_unique<TDynInt>(this, name, linkKey, def));
}
TDynString* TCustomCheckerTool::AddDynString(const std::string& def, const std::string& name,
                                             bool linkable) {
  return EnterDyn(std::make_unique<TDynString>(this, name, linkable ? name + "VI" : "", def));
}
TDynString* TCustomCheckerTool::AddDynStringLinked(const std::string& def,
                                                   const std::string& name,
                                                   const std::string& linkKey) {
  return EnterDyn(std::make_unique<TDynString>(this, name, linkKey, def));
}
TDynBool* TCustomCheckerTool::AddDynBool(bool def, const std::string& name) {
  return EnterDyn(std::make_unique<TDynBool>(this, name, "", def));
}

TDynXYf* TCustomCheckerTool::AddDynXYfLinked(const XYf& def, const std::string& xKey,
                                             const std::string& yKey, const std::string& xLinkKey,
                                             const std::string& yLinkKey) {
  auto c = std::make_shared<TDynXYf>();
  c->X = AddDynFloatLinked(xKey, xLinkKey, def.x);
  c->Y = AddDynFloatLinked(yKey, yLinkKey, def.y);
  compounds_.push_back(c);
  return c.get();
}
TDynXYf* TCustomCheckerTool::AddDynXYf(const XYf& def, const std::string& name, bool linkable) {
  std::string l = linkable ? name + "VI" : "";
  return AddDynXYfLinked(def, name + ".X", name + ".Y", linkable ? l + ".X" : "",
                         linkable ? l + ".Y" : "");
}
TDynXYf* TCustomCheckerTool::AddDynXYfKeys(const XYf& def, const std::string& xKey,
                                           const std::string& yKey) {
  return AddDynXYfLinked(def, xKey, yKey, "", "");
}

TDynXYZf* TCustomCheckerTool::AddDynXYZf(const XYZf& def, const std::string& name,
                                         bool linkable) {
  auto c = std::make_shared<TDynXYZf>();
  std::string l = linkable ? name + "VI" : "";
  c->X = AddDynFloatLinked(name + ".X", linkable ? l + ".X" : "", def.x);
  c->Y = AddDynFloatLinked(name + ".Y", linkable ? l + ".Y" : "", def.y);
  c->Z = AddDynFloatLinked(name + ".Z", linkable ? l + ".Z" : "", def.z);
  compounds_.push_back(c);
  return c.get();
}
TDynXYZf* TCustomCheckerTool::AddDynXYZfKeys(const XYZf& def, const std::string& xKey,
                                             const std::string& yKey, const std::string& zKey) {
  auto c = std::make_shared<TDynXYZf>();
  c->X = AddDynFloatLinked(xKey, "", def.x);
  c->Y = AddDynFloatLinked(yKey, "", def.y);
  c->Z = AddDynFloatLinked(zKey, "", def.z);
  compounds_.push_back(c);
  return c.get();
}
TDynXYZWf* TCustomCheckerTool::AddDynXYZWf(const XYZWf& def, const std::string& name,
                                           bool linkable) {
  auto c = std::make_shared<TDynXYZWf>();
  std::string l = linkable ? name + "VI" : "";
  c->X = AddDynFloatLinked(name + ".X", linkable ? l + ".X" : "", def.x);
  c->Y = AddDynFloatLinked(name + ".Y", linkable ? l + ".Y" : "", def.y);
  c->Z = AddDynFloatLinked(name + ".Z", linkable ? l + ".Z" : "", def.z);
  c->W = AddDynFloatLinked(name + ".W", linkable ? l + ".W" : "", def.w);
  compounds_.push_back(c);
  return c.get();
}
TDynXYi* TCustomCheckerTool::AddDynXYi(const XYi& def, const std::string& name, bool linkable) {
  auto c = std::make_shared<TDynXYi>();
  std::string l = linkable ? name + "VI" : "";
  c->X = AddDynIntLinked(def.x, name + ".X", linkable ? l + ".X" : "");
  c->Y = AddDynIntLinked(def.y, name + ".Y", linkable ? l + ".Y" : "");
  compounds_.push_back(c);
  return c.get();
}

TDynInt* TCustomCheckerTool::AddInnerDynInt(int32_t def, const std::string& name) {
  TDynInt* v = AddDynInt(def, name, true);
  if (TChecker* inner = InnerChecker()) v->SetChecker(inner);
  return v;
}
TDynString* TCustomCheckerTool::AddInnerDynString(const std::string& def,
                                                  const std::string& name) {
  TDynString* v = AddDynString(def, name, true);
  if (TChecker* inner = InnerChecker()) v->SetChecker(inner);
  return v;
}
TDynXYZf* TCustomCheckerTool::AddInnerDynXYZf(const XYZf& def, const std::string& name) {
  TDynXYZf* v = AddDynXYZf(def, name, true);
  if (TChecker* inner = InnerChecker()) {
    v->X->SetChecker(inner);
    v->Y->SetChecker(inner);
    v->Z->SetChecker(inner);
  }
  return v;
}

void TCustomCheckerTool::ReadDynParams(IXInifile& store, const std::string& section) {
  for (auto& v : dynamicValues_) v->Read(store, section);
}

void TCustomCheckerTool::WriteDynParams(IXInifile& store, const std::string& section) {
  for (auto& v : dynamicValues_) v->Write(store, section);
}

bool TCustomCheckerTool::DynParamsValid() const {
  for (const auto& v : dynamicValues_)
    if (v->LinkedItem() && !v->LinkedItem()->Assigned()) return false;
  return true;
}

// ---- calibration -------------------------------------------------------------------------

void* TCustomCheckerTool::GetCalibration() {
  TCustomCheckerTool* root = this;
  for (int guard = 0; root->reference_ && guard < 10000; ++guard) root = root->reference_;
  if (root->reference_) return nullptr;  // a reference loop has no root
  if (root != this) return root->GetCalibration();
  if (calibration_)
    return kravik::isCalibration(calibration_) || kravik::isLensCalibration(calibration_) ? calibration_ : nullptr;
  if (TCustomToolBox* box = GetToolBox()) return box->GetCalibration();
  return nullptr;
}

void TCustomCheckerTool::SetCalibration(void* calibration) {
  if (reference_) return;
  calibration_ = calibration;
}

// ---- image access ------------------------------------------------------------------------

std::unique_lock<std::recursive_mutex> TCustomCheckerTool::LockImages() const {
  // A toolbox's inner list reads the images of the list that holds the cache.
  TChecker* list = &checker_;
  while (!list->ImageCache && list->OwnerToolBox()) list = &list->OwnerToolBox()->Checker();
  if (TImageCache* cache = list->ImageCache) return cache->Lock();
  return std::unique_lock<std::recursive_mutex>(list->Lock());
}

TCustomCheckerTool::TImageAccess TCustomCheckerTool::AccessImage(void* image) {
  auto lock = LockImages();
  TImageCache* cache = checker_.ImageCache;
  if (image && ImageFromCache && cache)
    image = WritesImageInPlace() ? cache->GetWritableMatrix(GetImageIndex(), GetColorPlane())
                                 : cache->GetMatrix(GetImageIndex(), GetColorPlane());
  return TImageAccess(std::move(lock), image);
}

// ---- subscriptions ------------------------------------------------------------------------

void TCustomCheckerTool::Subscribe(const void* owner, TSubscriberEvent event) {
  subscribers_.emplace_back(owner, std::move(event));
}

void TCustomCheckerTool::Unsubscribe(const void* owner) {
  std::erase_if(subscribers_, [owner](const auto& s) { return s.first == owner; });
}

int TCustomCheckerTool::VariantIndex() const {
  if (!configVariant_) return 0;
  const std::string cur = configVariant_->CurrentVariant();
  for (int i = 0; i < configVariant_->VariantCount(); ++i)
    if (configVariant_->VariantName(i) == cur) return i;
  return 0;
}

}  // namespace zyl
