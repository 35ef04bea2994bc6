/*
 * Runs a list of tools as one tool with its own origin and rotation. Execute places the inner
 * list's reference system, runs the inner tools, copies their mapped values into the exported
 * results, draws the marks and may pass on the system of one inner tool as its own. Handlers wired
 * into the inner list forward its events to the outer list and keep exports, child reference and
 * mark reference in step with inner tools that are renamed or deleted. importing_ keeps copied
 * values from flowing back, and dying_ silences the handlers during destruction.
 */
#include "tools/toolbox/ToolBox.h"

#include <any>
#include <cmath>
#include <exception>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ConfigVariantTool.h"
#include "checker/DynVar.h"
#include "checker/ModuleScriptHost.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/NamedValues.h"
#include "foundation/OrderedSections.h"
#include "foundation/Poses.h"
#include "foundation/SectionPath.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "scripting/ZylPythonModule.h"
#include "tools/toolbox/AliasValues.h"

namespace zyl {

namespace {

// Rotations are held in degrees, while the matrix functions take radians.
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

TZylPythonModule* ModuleOf(TChecker& list) {
  auto* host = dynamic_cast<TModuleScriptHost*>(list.ScriptHost);
  return host ? host->Module() : nullptr;
}

// Pops the script context however the run ends.
struct TContextScope {
  // Without a module both push and pop are skipped.
  explicit TContextScope(TZylPythonModule* m, TCustomToolBox* box) : module(m) {
    if (module) module->PushContext(std::any(box));
  }
  ~TContextScope() {
    if (module) module->PopContext();
  }
  TZylPythonModule* module;
};

}  // namespace

TToolBox::~TToolBox() {
  // Set before anything is taken down, so that handlers still called do not touch the toolbox or
  // notify the outer list.
  dying_ = true;
  // With the connections gone, clearing the inner list below raises no handler of the toolbox.
  connections_.clear();
  // Inner tools go while the toolbox's own members still exist (they call back on going).
  for (int i = 0; i < InnerList().Count(); ++i) InnerList().GetTool(i)->Unsubscribe(this);
  InnerList().Clear();
}

void TToolBox::DefineItems() {
  TCustomToolBox::DefineItems();
  KeepResults = true;
  Origo = AddDynXYZfKeys({0, 0, 0}, "Origo.X", "Origo.Y", "Origo.Z");
  // The third key is plain "Rotation": the Z angle, which is the one used in the plane, is stored
  // under that name.
  Rotation = AddDynXYZfKeys({0, 0, 0}, "Rotation.X", "Rotation.Y", "Rotation");
  Pass = AddInnerDynInt(1, "Pass");
  PassDescription = AddInnerDynString("", "PassDescription");
  ErrorDescription = AddInnerDynString("ERROR", "ErrorDescription");
  VisOffset = AddInnerDynXYZf({0, 0, 0}, "VisOffset");
  AxisLength = AddInnerDynXYZf({30, 30, 30}, "AxisLength");
  ColumnWidths.clear();
  OnInspectionReset = [this](TChecker*) { ResetValues(); };
  OnAfterInspect = [this](TChecker*) { InnerList().FireAfterInspect(); };
  OverlayItems().AddItem("Origo", false, 0xFFFF00);
  OverlayItems().AddItem("Axes", false, 0xFFFF00);
  OverlayItems().AddItem("Pass", true, 0x00FF00);
  OverlayItems().AddItem("PassDescription", true, 0x00FF00);
  OverlayItems().AddItem("Error", true, 0x0000FF);
  OverlayItems().AddItem("ErrorDescription", true, 0x0000FF);
  Define3DAxesOverlayItems(false, false, true);
  exports_.Clear();
  TToolBoxChecker& inner = InnerList();
  inner.SectionName = "ToolBox";
  inner.BasePath = Checker().BasePath;
  inner.ScriptHost = Checker().ScriptHost;
  inner.ToolDraw = Checker().ToolDraw;
  inner.ThreadingAllowed = Checker().ThreadingAllowed;
  // Wiring and reference systems come last: they use the dynamic values and the inner list set up
  // above.
  WireInnerList();
  UpdateReferenceSystems();
}

void TToolBox::WireInnerList() {
  TChecker& outer = Checker();
  TToolBoxChecker& inner = InnerList();
  // These four handlers are copied as they are now. Most of those below ask the outer list when
  // the event comes, and so follow later changes there.
  inner.OnGetOverlayImage = outer.OnGetOverlayImage;
  inner.OnShowImage = outer.OnShowImage;
  inner.OnBeforeTool = outer.OnBeforeTool;
  inner.OnVariantChanged = outer.OnVariantChanged;
  inner.OnAfterTool = [this](TCustomCheckerTool& tool) {
    // Exports of a tool are refreshed as soon as it has run, so inner tools after it and the outer
    // handler already see the new values.
    for (int i = 0; i < exports_.Count(); ++i) {
      const TParameterAlias& a = *exports_.GetAlias(i);
      if (a.IsMapped() && a.MappedToolName() == tool.GetName()) ImportAlias(a);
    }
    if (Checker().OnAfterTool) Checker().OnAfterTool(tool);
  };
  inner.OnEditTool = [this](TChecker&, TCustomCheckerTool& tool) {
    // The outer handler may open the toolbox's frame, so FrameOpen is tested again before the
    // inner tool is handed to it.
    if (!FrameOpen && Checker().OnEditTool) Checker().OnEditTool(Checker(), *this);
    return FrameOpen && FrameEditTool ? FrameEditTool(tool) : false;
  };
  inner.OnConfigDialog = [this](QWidget* dialog, TCustomCheckerTool&, bool open) {
    if (Checker().OnConfigDialog) Checker().OnConfigDialog(dialog, *this, open);
  };
  // The inner tool set lives in the toolbox's own section ("<outer>.<toolbox>.ToolBox"):
  // variant switches, renames and window positions of inner tools find it there. The outer
  // list's answer already holds the path of enclosing toolboxes.
  inner.OnGetConfigStore = [this](TChecker&, IXInifile*& store, std::string& section) {
    // Cleared first so that a missing answer can be told from a real one; without a store the
    // section is left untouched.
    store = nullptr;
    TChecker& outerList = Checker();
    std::string outerSection;
    if (outerList.OnGetConfigStore) outerList.OnGetConfigStore(outerList, store, outerSection);
    if (!store) return;
    section = JoinSectionPath({outerSection, GetName(), InnerList().SectionName});
  };
  inner.OnBrowseValue = [this](QWidget*, std::string& text) {
    return FrameOpen && FrameBrowseValue ? FrameBrowseValue(text) : false;
  };
  // Messages get the toolbox name in front, so "Edge: no result" from "Box1" becomes "Box1.Edge:
  // no result". Warnings are passed on as configuration errors.
  inner.OnInfo = [this](TReportSender*, const std::string& text) { ReportInfo(GetName() + "." + text); };
  inner.OnError = [this](TReportSender*, const std::string& text) { ReportError(GetName() + "." + text); };
  inner.OnWarning = [this](TReportSender*, const std::string& text) { ReportConfigError(GetName() + "." + text); };
  // Dropping the old connections lets this be called again without handlers running twice.
  connections_.clear();
  connections_.push_back(inner.OnToolsAdded.Connect([this](int, int) {
    // New tools are watched even while the list is not announcing; only the notification is held
    // back.
    WatchInnerTools();
    if (InnerList().Announcing()) InnerListChanged();
  }));
  connections_.push_back(inner.OnToolsMoved.Connect([this](int, int, int) { InnerListChanged(); }));
  connections_.push_back(inner.OnToolChanged.Connect([this](int) { InnerListChanged(); }));
  connections_.push_back(inner.OnListReset.Connect([this]() {
    WatchInnerTools();
    InnerToolsDeleted();
  }));
  connections_.push_back(inner.OnToolsDeleted.Connect([this](int, int) { InnerToolsDeleted(); }));
  connections_.push_back(inner.OnToolRenamed.Connect(
      [this](int index, const std::string& oldName) { InnerToolRenamed(index, oldName); }));
}

void TToolBox::WatchInnerTools() {
  for (int i = 0; i < InnerList().Count(); ++i) {
    TCustomCheckerTool* t = InnerList().GetTool(i);
    // Unsubscribing first leaves one subscription per tool, however often the list is walked.
    t->Unsubscribe(this);
    t->Subscribe(this, [this](TCustomCheckerTool* gone) {
      if (!dying_) InnerToolGone(gone);
    });
  }
}

// A going inner tool: the toolbox's links to it and to its results are dropped while its
// results still exist.
void TToolBox::InnerToolGone(const TCustomCheckerTool* tool) {
  if (childRef_ == tool) childRef_ = nullptr;
  if (visTool_ == tool) {
    visTool_ = nullptr;
    // Kind 2 needs a tool; without one the mark falls back to the outgoing reference.
    if (visKind_ == 2) visKind_ = 1;
  }
  ForgetTool(tool);
}

bool TToolBox::InInnerList(const TCustomCheckerTool* tool) const {
  return tool && InnerList().IndexOf(tool) >= 0;
}

// Clears whichever links no longer lead to a tool in the list. This also covers a reset, where no
// single tool is named.
void TToolBox::InnerToolsDeleted() {
  if (!InInnerList(childRef_)) childRef_ = nullptr;
  if (!InInnerList(visTool_)) {
    visTool_ = nullptr;
    if (visKind_ == 2) visKind_ = 1;
  }
  if (InnerList().Announcing()) InnerListChanged();
}

void TToolBox::InnerToolRenamed(int index, const std::string& oldName) {
  if (index < 0 || index >= InnerList().Count()) return;
  const std::string newName = InnerList().GetTool(index)->GetName();
  for (int i = 0; i < exports_.Count(); ++i) {
    TParameterAlias& a = *exports_.GetAlias(i);
    // Only the tool part changes: after renaming "Edge" to "Edge2", "Edge.X" becomes "Edge2.X".
    // Without this the export would no longer find its tool.
    if (a.IsMapped() && a.MappedToolName() == oldName) a.Param = newName + "." + a.MappedParamName();
  }
  InnerListChanged();
}

void TToolBox::InnerListChanged(int) {
  if (dying_) return;
  if (FrameRefresh) FrameRefresh();
  Checker().NotifyToolChanged(*this);
}

// Membership is checked at each reading, so callers get null instead of a tool that has left the
// list.
TCustomCheckerTool* TToolBox::ChildReference() const { return InInnerList(childRef_) ? childRef_ : nullptr; }

void TToolBox::SetChildReference(TCustomCheckerTool* tool) { childRef_ = InInnerList(tool) ? tool : nullptr; }

TCustomCheckerTool* TToolBox::VisReferenceTool() const { return InInnerList(visTool_) ? visTool_ : nullptr; }

// Kind 0 places the mark at Origo, 1 at the outgoing child reference and 2 at a given inner tool.
// Kind 2 with a tool outside the list becomes 1, as does any other number but 0.
void TToolBox::SetVisReference(int kind, TCustomCheckerTool* tool) {
  if (kind == 2 && InInnerList(tool)) {
    visKind_ = 2;
    visTool_ = tool;
    return;
  }
  visKind_ = kind == 0 ? 0 : 1;
  visTool_ = nullptr;
}

bool TToolBox::DependsOn(const TCustomCheckerTool* tool) const {
  // The child reference counts as a dependency because its system is passed on as the toolbox's
  // own.
  return (tool && tool == childRef_) || TCustomToolBox::DependsOn(tool);
}

bool TToolBox::Is3DMode() const {
  const TCustomCheckerTool* ref = Reference();
  return ref && ref->ProvidedReferenceKinds.Kind3D;
}

// Computes the toolbox's own system from Origo and Rotation and hands it to the inner list. It has
// to run again whenever the incoming reference may have moved, and before inner tools are loaded
// or run.
void TToolBox::UpdateReferenceSystems() {
  TToolBoxChecker& inner = InnerList();
  if (Is3DMode()) {
    const XYZf r = Rotation->Value();
    const M33f R = RotationM33fXYZ({static_cast<float>(r.x * kDegToRad), static_cast<float>(r.y * kDegToRad),
                                    static_cast<float>(r.z * kDegToRad)},
                                   false);
    // The pose built from rotation and origin is combined with the incoming 3D reference, so both
    // are given relative to the reference tool.
    ChildReference3D = MulM43f(MakeM43f(R, Origo->Value()), GetReference3D());
    UpdateReferenceFrom3D(*this, false);
    inner.ReferenceSystem = ChildSystem;
    inner.Reference3D = ChildReference3D;
    inner.CameraReferenceSystem = GetCameraReferenceSystem();
    ProvidedReferenceKinds = Reference()->ProvidedReferenceKinds;
    return;
  }
  const double theta = Rotation->Z->Value() * kDegToRad;
  const XYf o = Origo->ValueXY();
  // The signs are negated because the system leads into the toolbox's frame. With Origo (10, 5)
  // and 90 degrees, the translation is (-10, -5), which takes that point to (0, 0), and the turn
  // is -90 degrees.
  ChildSystem = MulM33f3(GetReferenceSystem(), TranslationM33f(-o.x, -o.y), RotationM33f(-theta));
  inner.ReferenceSystem = ChildSystem;
  inner.Reference3D = ChildReference3D;
  ProvidedReferenceKinds = {true, false};
}

void TToolBox::BuildExports() {
  BuildAliasResults(*this, exports_, &InnerList(), [this](TVectorItem* item) { ExportChanged(item); });
}

void TToolBox::ImportAlias(const TParameterAlias& a) {
  if (!a.IsMapped()) return;
  TCustomCheckerTool* t = InnerList().FindTool(a.MappedToolName());
  if (!t) return;
  TAliasPlaneMap map;
  // Only a tool with both references gets a mapping: its points and lines go from its frame into
  // the toolbox's local frame and from there into result coordinates. Otherwise they are copied as
  // they are.
  if (t->Reference() && t->ResultReference()) {
    // Holding t and this in the functions is fine because the map ends with this call.
    map.Point = [this, t](const XYf& p) {
      return LocalToResultPoint(*this, ArrState, ForeignToLocalPoint(*this, ArrState, p, *t));
    };
    map.Line = [this, t](const Lin2f& l) {
      return LocalToResultLine(*this, ArrState, ForeignToLocalLine(*this, ArrState, l, *t));
    };
  }
  const TFlagScope importing(importing_);
  CopyAliasValue(*this, a, *t, &map);
}

void TToolBox::ImportAliases() {
  for (int i = 0; i < exports_.Count(); ++i) ImportAlias(*exports_.GetAlias(i));
}

void TToolBox::ExportChanged(TVectorItem* item) {
  // Values set by ImportAlias or cleared by ResetValues are held off by the flag; other changes go
  // to the inner result.
  if (!importing_) WriteBackAliasValue(exports_, item, InnerList());
}

void TToolBox::ResetValues() {
  if (ResetExported) {
    // Clearing is no value a script set: nothing goes back into the inner results.
    const TFlagScope importing(importing_);
    Results().ClearItems();
  }
  // Inner tools are reset whether or not the exported results are cleared.
  InnerList().ResetAll();
}

// The order matters: the origin is read before the reference systems are computed, these before
// the inner tools are loaded, and the tools before any name is looked up among them. Exports come
// last, since they take settings and values from inner results.
void TToolBox::ReadConfig(IXInifile& store, const std::string& section) {
  const TConfigVariantTool* variant = ConfigVariant();
  bool firstVariant = true;
  if (variant) {
    const std::string cur = variant->CurrentVariant();
    // True without variants, with the first one current or with no current name. For any other
    // variant the exports already loaded stay in use.
    firstVariant = variant->VariantCount() <= 0 || variant->VariantName(0) == cur || cur.empty();
  }
  if (firstVariant) exports_.Load(store, section + ".Exports");
  TCustomToolBox::ReadConfig(store, section);
  for (TDynFloat* f : {Origo->X, Origo->Y, Origo->Z, Rotation->X, Rotation->Y, Rotation->Z}) f->Read(store, section);
  ResetExported = store.ReadBool(section, "ResetExported", ResetExported);
  InnerList().ShowToolbox = store.ReadBool(section, "ShowToolbox", InnerList().ShowToolbox);
  UpdateReferenceSystems();
  InnerList().LoadTools(store, section + ".ToolBox");
  WatchInnerTools();
  const std::string child = store.ReadString(section, "ChildReference", "None");
  // An unknown name, normally including "None", gives no child reference.
  childRef_ = InnerList().FindTool(child);
  const std::string vis = store.ReadString(section, "VisReference", "Origo");
  // Tools are looked up before the fixed words, so an inner tool that is itself named "Origo" is
  // chosen over the origin.
  if (TCustomCheckerTool* t = InnerList().FindTool(vis))
    SetVisReference(2, t);
  else
    SetVisReference(vis == "Origo" ? 0 : 1);
  ReadDynParams(store, section);
  std::vector<int> widths = ColumnWidths;
  const std::string text = store.ReadString(section, "ColumnWidths", "");
  if (!text.empty()) {
    widths.clear();
    size_t start = 0;
    // The comparison includes the end of the text so that an empty last part is noticed. "80;120"
    // gives 80 and 120, while "80;" or "80;x" discards all widths. An empty or absent entry keeps
    // the current ones.
    while (start <= text.size()) {
      const size_t end = text.find(';', start);
      const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      char* stop = nullptr;
      const long v = std::strtol(part.c_str(), &stop, 10);
      if (part.empty() || !stop || *stop) {
        widths.clear();
        break;
      }
      widths.push_back(static_cast<int>(v));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  ColumnWidths = widths;
  BuildExports();
  ImportAliases();
}

void TToolBox::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomToolBox::WriteConfig(store, section);
  WriteDynParams(store, section);
  store.WriteBool(section, "ResetExported", ResetExported);
  // While the frame is open its own state is saved, as it may differ from the list's.
  store.WriteBool(section, "ShowToolbox", FrameOpen ? FrameShowToolbox : InnerList().ShowToolbox);
  InnerList().SaveTools(store, section + ".ToolBox");
  const TCustomCheckerTool* child = ChildReference();
  store.WriteString(section, "ChildReference", child ? child->GetName() : std::string("None"));
  const TCustomCheckerTool* vis = VisReferenceTool();
  // These words are the ones ReadConfig expects: a tool name for kind 2, "Origo" for 0 and
  // "Outgoing" for 1.
  store.WriteString(section, "VisReference",
                    visKind_ == 2 && vis ? vis->GetName() : visKind_ == 0 ? std::string("Origo") : std::string("Outgoing"));
  exports_.Save(store, section + ".Exports");
  std::string widths;
  for (size_t i = 0; i < ColumnWidths.size(); ++i) widths += (i ? ";" : "") + std::to_string(ColumnWidths[i]);
  store.WriteString(section, "ColumnWidths", widths);
}

bool TToolBox::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  // An open frame gets the command first and can answer it in place of the toolbox.
  if (FrameExecuteCmd && FrameExecuteCmd(cmd, answer)) return true;
  if (IsGetCenterCmd(cmd)) return ReplyDynCenter(cmd, *Origo->X, *Origo->Y, *Rotation->Z, answer);
  if (IsSetCenterCmd(cmd)) return SetDynCenter(cmd, *Origo->X, *Origo->Y, Rotation->Z);
  if (IsGetRoiCmd(cmd))
    return ReplyRoiCenter(cmd, Origo->X->Value(), Origo->Y->Value(), Rotation->Z->Value(), answer);
  if (IsSetRoiCmd(cmd)) {
    float x = 0, y = 0, angle = 0;
    std::string value;
    GetSetRoiValue(cmd, value);
    // The value is tried as a centre with an angle first and only then as points.
    if (ParseCenterText(value, x, y, angle)) {
      Origo->X->Constant = x;
      Origo->Y->Constant = y;
      Rotation->Z->Constant = angle;
      return true;
    }
    XYfArr pts;
    bool closed = false;
    // One point moves the origin and leaves the angle. With two, the angle is the direction from
    // first to second: (10, 10) and (10, 20) give 90 degrees. Other counts are refused.
    if (GetSetRoiPoints(cmd, pts, closed) && (pts.size() == 1 || pts.size() == 2)) {
      Origo->X->Constant = pts[0].x;
      Origo->Y->Constant = pts[0].y;
      if (pts.size() == 2)
        Rotation->Z->Constant = static_cast<float>(
            std::atan2(static_cast<double>(pts[1].y - pts[0].y), static_cast<double>(pts[1].x - pts[0].x)) / kDegToRad);
      return true;
    }
    return false;
  }
  return TCustomToolBox::ExecuteCmd(cmd, answer);
}

// Finds the pixel position of the pass or error mark: the chosen reference plus VisOffset. When
// the chosen tool is missing, or in 3D mode offers no 3D reference, Origo is used instead.
XYf TToolBox::MarkPosition(bool mode3D, TCustomCheckerTool* refTool) {
  const XYZf off = VisOffset->Value();
  TCustomCheckerTool* child = ChildReference();
  TCustomCheckerTool* vis = VisReferenceTool();
  if (mode3D && refTool) {
    if (visKind_ == 1 && child && child->ProvidedReferenceKinds.Kind3D)
      return ChildToPixPoint(*child, ArrState, Child3DToChildPoint(*child, ArrState, off));
    if (visKind_ == 2 && vis && vis->ProvidedReferenceKinds.Kind3D)
      return ChildToPixPoint(*vis, ArrState, Child3DToChildPoint(*vis, ArrState, off));
    // Origo and offset are added in the reference tool's space before projection, so the offset
    // follows that tool's axes.
    const XYZf o = Origo->Value();
    return LocalToPixPoint(*this, ArrState, Child3DToChildPoint(*refTool, ArrState, {o.x + off.x, o.y + off.y, o.z + off.z}));
  }
  if (visKind_ == 1 && child) return ChildToPixPoint(*child, ArrState, {off.x, off.y});
  if (visKind_ == 2 && vis) return ChildToPixPoint(*vis, ArrState, {off.x, off.y});
  const XYf o = Origo->ValueXY();
  // With Origo (100, 50) and offset (5, -10) the mark is at local (105, 40).
  return LocalToPixPoint(*this, ArrState, {o.x + off.x, o.y + off.y});
}

bool TToolBox::Execute(void*) {
  // An empty toolbox counts as failed, and its reference is invalid.
  if (InnerList().Count() == 0) {
    ReferenceValid = false;
    return false;
  }
  bool result = false;
  {
    // Opened outside the try block, so the context is still in place while a caught error is
    // reported and is popped after that.
    TContextScope context(ModuleOf(Checker()), this);
    try {
      // The reference tool may have moved since the last run, and a child reference may have
      // replaced ChildSystem at its end, so the toolbox's own system is computed afresh.
      UpdateReferenceSystems();
      if (InnerList().ImageCache != Checker().ImageCache) InnerList().SetImageCache(Checker().ImageCache);
      InnerList().ExecuteAll(-2);
      // Copies everything once more after the whole list has run, which also picks up results
      // changed after their own tool had finished.
      ImportAliases();
      TCustomCheckerTool* refTool = GetReferenceTool();
      const bool mode3D = refTool && refTool->ProvidedReferenceKinds.Kind3D;
      if (TCheckerToolOverlay* o = Overlay()) {
        o->Clear();
        XYf origin{};
        if (mode3D)
          origin = LocalToPixPoint(*this, ArrState, Child3DToChildPoint(*refTool, ArrState, Origo->Value()));
        else
          origin = LocalToPixPoint(*this, ArrState, Origo->ValueXY());
        AddOverlayPolygon({origin}, "Origo", 5, 1, 4, 5, false);
        if (!mode3D) DrawAxesOf(InnerList().ReferenceSystem, "Axes", -7, 70);
        const XYf mark = MarkPosition(mode3D, refTool);
        // Pass starts at 1, so the pass mark is shown unless something sets it to 0.
        if (Pass->Value() != 0) {
          AddOverlayPolygon({mark}, "Pass", 5, 1, 4, 5, false);
          AddOverlayTextFont(mark, "PassDescription", PassDescription->Value(), 10, true, "Arial");
        } else {
          AddOverlayPolygon({mark}, "Error", 5, 1, 21, 5, false);
          AddOverlayTextFont(mark, "ErrorDescription", ErrorDescription->Value(), 10, true, "Arial");
        }
      }
      if (TCustomCheckerTool* child = ChildReference()) {
        // From here on the toolbox offers the child's systems to tools that refer to it. The inner
        // list keeps the system it was given before the run.
        ChildReference3D = child->ChildReference3D;
        ChildSystem = child->ChildSystem;
        TCustomCheckerTool* childRef = child->Reference();
        // A child without a reference of its own leaves the offered kinds as they were.
        ProvidedReferenceKinds = childRef ? childRef->ProvidedReferenceKinds : ProvidedReferenceKinds;
      }
      if (mode3D && Overlay()) Draw3DAxes(AxisLength->Value(), true);
      result = true;
    } catch (const std::exception&) {
      // A standard exception ends as a report and a failed run; the outer list is not interrupted
      // by it.
      ReportConfigError(GetName() + " execution error");
      result = false;
    }
  }
  ReferenceValid = result;
  return result;
}

}  // namespace zyl
