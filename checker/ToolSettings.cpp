/*
 * Moves one tool's settings between memory and a store section, and turns its scripts into a
 * Python class. LoadFromBag and SaveToBag handle the common keys first, then either the few keys a
 * templated tool keeps for itself or its full configuration, parameters and scripts. References to
 * other tools are stored as names and looked up again among earlier tools, so a list has to be
 * loaded in order. Loading takes the old script class down before the texts change and registers
 * the new one afterwards; RunScript calls into that instance.
 */
#include "checker/ToolSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <memory>

#include "checker/Checker.h"
#include "checker/CheckerUtils.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "checker/ToolTemplates.h"
#include "foundation/AsciiCase.h"
#include "foundation/OrderedSections.h"
#include "foundation/SectionPath.h"
#include "foundation/StrUtils.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XInifile.h"
#include "foundation/XVrk2.h"
#include "foundation/ZylCmd.h"
#include "scripting/ScriptConvert.h"

namespace zyl {


// ---- script list ----------------------------------------------------------------------------

namespace {
// The six tool scripts inserted in their positions.
void InsertSixToolScripts(TToolScriptList& list);
}  // namespace

TToolScript* TToolScriptList::FindScript(std::string_view name) const {
  // The predefined scripts may still be pending, and a search without them would miss their names.
  Materialize();
  for (auto& s : scripts_)
    if (SameText(s->Name, name)) return s.get();
  return nullptr;
}

TToolScript* TToolScriptList::Insert(int index, const std::string& name,
                                     const std::string& defaultText, const std::string& params,
                                     int type) {
  // Names are unique without regard to case; a duplicate gives null and leaves the list as it was.
  // The search also brings pending scripts in, so the index below is clamped against the real
  // count.
  if (FindScript(name)) return nullptr;
  auto s = std::make_unique<TToolScript>();
  s->Name = name;
  s->DefaultText = defaultText;
  s->Params = params;
  s->ScriptType = type;
  // With six scripts, index 10 becomes 6 and appends, and -3 becomes 0.
  index = std::clamp(index, 0, Count());
  TToolScript* raw = s.get();
  scripts_.insert(scripts_.begin() + index, std::move(s));
  return raw;
}

TToolScript* TToolScriptList::InsertBlock(int index, const std::string& name,
                                          const std::string& defaultText) {
  return Insert(index, name, defaultText, "", 0);
}
TToolScript* TToolScriptList::InsertFunction(int index, const std::string& name,
                                             const std::string& defaultText,
                                             const std::string& params) {
  return Insert(index, name, defaultText, params, 2);
}
TToolScript* TToolScriptList::InsertUserFunction(int index, const std::string& name,
                                                 const std::string& defaultText,
                                                 const std::string& params) {
  // Type 1 marks a user function: loading drops these and builds them again from the store, and
  // saving keeps them even without lines. Types 0 and 2 stay in the list on loading and just lose
  // their lines.
  return Insert(index, name, defaultText, params, 1);
}

int TToolScriptList::ActiveCount() const {
  if (predefinedPending_) return 0;  // the six hold no lines yet
  int n = 0;
  for (auto& s : scripts_)
    if (s->IsActive() && !s->Lines.empty()) ++n;
  return n;
}

void TToolScriptList::CopyFrom(const TToolScriptList* other) {
  // Cancelled even for a null source, which leaves the list truly empty instead of waiting for the
  // six.
  predefinedPending_ = false;
  scripts_.clear();
  if (!other) return;
  // The source fills in its pending scripts first so they are copied too; each script is copied as
  // an object of its own.
  other->Materialize();
  for (auto& s : other->scripts_) scripts_.push_back(std::make_unique<TToolScript>(*s));
}

void TToolScriptList::LoadFromConfig(IXInifile& store, const std::string& base) {
  std::string container = JoinSectionPath({base, "Script"});
  std::vector<std::string> names;
  ReadIndexedSections(store, container, JoinSectionPath({base, "XIndex"}), names);
  // Six scripts still to come hold no lines and no user function: nothing stored, nothing to do.
  if (predefinedPending_ && names.empty()) return;
  // Runs backwards so that erasing does not shift the entries still to be visited.
  for (int i = Count() - 1; i >= 0; --i) {
    if (scripts_[i]->ScriptType == 1)
      scripts_.erase(scripts_.begin() + i);
    else
      scripts_[i]->Lines.clear();
  }
  for (size_t k = 0; k < names.size(); ++k) {
    TToolScript* s = FindScript(names[k]);
    // An unknown name can only be a user function, and it goes to its stored position, so the
    // saved order comes back.
    if (!s) s = InsertUserFunction(static_cast<int>(k), names[k], "", "");
    if (!s) continue;
    std::string sec = JoinSectionPath({container, names[k]});
    s->Lines = FromCommaText(store.ReadString(sec, "Script", ""));
    // RunState 3 marks a script stored as inactive. Registration and calls set 1, and a Python
    // error sets 2.
    if (!store.ReadBool(sec, "Active", s->IsActive())) s->RunState = 3;
  }
}

void TToolScriptList::SaveToConfig(IXInifile& store, const std::string& base) const {
  std::string container = JoinSectionPath({base, "Script"});
  std::vector<std::string> noted;
  for (auto& s : scripts_) {  // (six still to come would be left out: they hold no lines)
    // A predefined script without lines needs no entry, but an empty user function does, or it
    // would be gone after the next load.
    if (s->ScriptType != 1 && s->Lines.empty()) continue;
    std::string sec = JoinSectionPath({container, s->Name});
    store.WriteInteger(sec, "ScriptType", s->ScriptType);
    store.WriteString(sec, "Script", ToCommaText(s->Lines));
    store.WriteBool(sec, "Active", s->IsActive());
    noted.push_back(s->Name);
  }
  // The index keeps the script order for LoadFromConfig; sections of scripts not written this time
  // are then deleted.
  WriteSectionIndex(store, JoinSectionPath({base, "XIndex"}), noted);
  if (store.SectionExists(container)) DeleteUnlistedSections(store, container, noted);
}

void InsertToolScripts(TToolScriptList& list) {
  // For an empty list just a flag is set, and the six are built when something first needs them.
  // Otherwise they are inserted at once, and Insert refuses names that are already there.
  if (list.scripts_.empty() && !list.predefinedPending_) {
    list.predefinedPending_ = true;
    return;
  }
  list.Materialize();
  InsertSixToolScripts(list);
}

void TToolScriptList::Materialize() const {
  if (!predefinedPending_) return;
  // Cleared before the insertion, because Insert calls FindScript, which comes back here and would
  // otherwise recurse without end.
  predefinedPending_ = false;
  InsertSixToolScripts(const_cast<TToolScriptList&>(*this));
}

namespace {
void InsertSixToolScripts(TToolScriptList& list) {
  static const char* const kInit =
      "# use self.name to get this tool instance# tool=GetTool(self.name)%pass";
  static const char* const kBegin =
      "# use self.name to get this tool instance# tool=GetTool(self.name)# Return 1 if handled "
      "by script, 0 for default handling%return 0";
  static const char* const kAfter =
      "# use self.name to get this tool instance# tool=GetTool(self.name)#Return 1 for OK, 0 "
      "for new execution%return 1";
  static const char* const kEnd =
      "# use self.name to get this tool instance# tool=GetTool(self.name)#Return 1 for OK, 0 "
      "for error%return 1";
  // Positions 0 to 5 place the six in front of scripts already in the list.
  list.InsertFunction(0, "init", kInit, "");
  list.InsertFunction(1, "close", kInit, "");
  list.InsertFunction(2, "beginExecute", kBegin, "");
  list.InsertFunction(3, "beforeExecute", kBegin, "");
  list.InsertFunction(4, "afterExecute", kAfter, "");
  list.InsertFunction(5, "endExecute", kEnd, "");
}
}  // namespace

// ---- common keys ----------------------------------------------------------------------------

namespace {
constexpr const char* kNone = "<None>";
// Stands for "same as Reference", as opposed to no result reference at all.
constexpr const char* kIncoming = "<Incoming>";

std::string Fmt(const char* f, const std::string& a, const std::string& b) {
  char buf[1024];
  // Longer messages are cut to 1023 characters.
  std::snprintf(buf, sizeof buf, f, a.c_str(), b.c_str());
  return buf;
}
std::string Fmt(const char* f, const std::string& a, const std::string& b, const std::string& c) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, f, a.c_str(), b.c_str(), c.c_str());
  return buf;
}

// A tool of the list before `self`, by exact name.
TCustomCheckerTool* EarlierTool(TCustomCheckerTool& self, const std::string& name) {
  // A tool that exists but stands at or behind this one counts as not found. References thus point
  // backwards only, which rules out cycles and means the target was loaded first.
  TCustomCheckerTool* t = self.Checker().FindTool(name);
  return t && self.IsToolBefore(t) ? t : nullptr;
}

}  // namespace

void TCustomCheckerTool::ReadSettings(IXInifile& store, const std::string& section) {
  // A missing "Tool" key falls back to this class and counts as a match.
  std::string stored = MapLegacyToolClassName(store.ReadString(section, "Tool", ClassName()));
  if (stored == ClassName()) {
    // Here and for most keys below, the current value is the default, so a missing key leaves the
    // setting as it is.
    SetActive(store.ReadBool(section, "Active", GetActive()));
    ManualExecute = store.ReadBool(section, "ManualExecute", ManualExecute);
    if (ThreadingAllowed)
      ThreadExecute = store.ReadBool(section, "ThreadExecute", ThreadExecute);
    else
      ThreadExecute = false;
    SetImageRef(FindImageRef(store.ReadString(section, "ImageRef", "")));
    ImageIndex = store.ReadInteger(section, "ImageIndex", ImageIndex);
    Description = store.ReadString(section, "Description", Description);
    ColorPlane = static_cast<TColorPlane>(store.ReadInteger(section, "ColorPlane", ColorPlane));
    SetGroup(store.ReadString(section, "Group", Group()));

    std::string ref = store.ReadString(section, "Reference", kNone);
    if (ref == kNone) {
      SetReference(nullptr);
    } else if (TCustomCheckerTool* t = EarlierTool(*this, ref)) {
      SetReference(t);
    } else {
      // An unknown name is reported but does not stop the load; the tool goes on without a
      // reference.
      SetReference(nullptr);
      ReportConfigError(Fmt("Configuration error for %s - unknown state %s", GetName(), ref));
    }

    // Cleared first, so a stored none, an unknown name and a tool that is no variant tool all end
    // without one.
    SetConfigVariant(nullptr);
    std::string var = store.ReadString(section, "ConfigVariant", kNone);
    if (var != kNone) {
      TCustomCheckerTool* t = EarlierTool(*this, var);
      if (t && dynamic_cast<TConfigVariantTool*>(t))
        SetConfigVariant(t);
      else
        ReportConfigError(
            Fmt("Configuration error for %s - unknown type variant %s", GetName(), var));
    }

    // Read after Reference, because a missing key or "<Incoming>" copies it. An unknown name falls
    // back to it as well, whereas an unknown Reference falls back to none.
    std::string rr = store.ReadString(section, "ResultReference", kIncoming);
    if (rr == kIncoming) {
      SetResultReference(Reference());
    } else if (rr == kNone) {
      SetResultReference(nullptr);
    } else if (TCustomCheckerTool* t = EarlierTool(*this, rr)) {
      SetResultReference(t);
    } else {
      SetResultReference(Reference());
      ReportConfigError(Fmt("Configuration error for %s - unknown state %s", GetName(), rr));
    }

    SetGuardText(store.ReadString(section, "Guard", kNone));
    InvGuard = store.ReadBool(section, "InvGuard", InvGuard);
    std::string tmplName = store.ReadString(section, "ToolTemplate", "");
    TToolTemplateList* list = Checker().Templates();
    TToolTemplate* tmpl =
        (list && !tmplName.empty() && tmplName != kNone) ? list->FindTemplate(tmplName) : nullptr;
    // SetTemplate returns at once for the template already in use, so that case is reloaded from
    // its file here. A null template passed to SetTemplate clears the name.
    if (tmpl && tmpl == Template())
      LoadToolTemplate(*this, tmpl->FileName(), false);
    else
      SetTemplate(tmpl);
    // Outside a tool box there is nothing to inherit from, so stored flags are ignored.
    if (IsInToolBox()) {
      InheritImageIndex = store.ReadBool(section, "InheritImageIndex", false);
      InheritColorPlane = store.ReadBool(section, "InheritColorPlane", false);
    } else {
      InheritImageIndex = false;
      InheritColorPlane = false;
    }
  } else {
    // A class mismatch skips the common settings, but the window positions and the child system
    // below are still set.
    ReportConfigError(
        Fmt("Configuration error - unknown tool %s or wrong name %s", stored, GetName()));
  }
  ConfigPositions.LoadFromConfig(store, JoinSectionPath({section, "GUI", "Config"}));
  ResultPositions.LoadFromConfig(store, JoinSectionPath({section, "GUI", "Results"}));
  // Taken after the reference is settled, so the child system starts from the new reference and
  // not the former one.
  ChildSystem = GetReferenceSystem();
}

void TCustomCheckerTool::WriteSettings(IXInifile& store, const std::string& section) {
  store.WriteString(section, "Tool", ClassName());
  store.WriteString(section, "ConfigVariant", ConfigVariant() ? ConfigVariant()->GetName() : kNone);
  store.WriteString(section, "Reference", Reference() ? Reference()->GetName() : kNone);
  // With Reference "Edge", a result reference to "Edge" is stored as "<Incoming>" and an absent
  // one as "<None>". If both are absent they are equal too, and "<Incoming>" reads back as none.
  if (ResultReference() == Reference())
    store.WriteString(section, "ResultReference", kIncoming);
  else
    store.WriteString(section, "ResultReference",
                      ResultReference() ? ResultReference()->GetName() : kNone);
  store.WriteString(section, "Guard", GetGuardText());
  store.WriteBool(section, "InvGuard", InvGuard);
  store.WriteBool(section, "Active", GetActive());
  store.WriteBool(section, "ManualExecute", ManualExecute);
  store.WriteBool(section, "ThreadExecute", ThreadExecute);
  // The image reference is stored by its owning tool's name alone.
  TCustomCheckerTool* refOwner = ImageRef() ? ToolOfItem(ImageRef()) : nullptr;
  store.WriteString(section, "ImageRef", refOwner ? refOwner->GetName() : "");
  store.WriteInteger(section, "ImageIndex", ImageIndex);
  store.WriteString(section, "Description", Description);
  store.WriteInteger(section, "ColorPlane", ColorPlane);
  store.WriteString(section, "Group", Group());
  // Writes the remembered name even if the template cannot be found at the moment, so the link is
  // not lost by saving.
  store.WriteString(section, "ToolTemplate", templateName_.empty() ? kNone : templateName_);
  if (IsInToolBox()) {
    store.WriteBool(section, "InheritImageIndex", InheritImageIndex);
    store.WriteBool(section, "InheritColorPlane", InheritColorPlane);
  }
  ConfigPositions.SaveToConfig(store, JoinSectionPath({section, "GUI", "Config"}));
  ResultPositions.SaveToConfig(store, JoinSectionPath({section, "GUI", "Results"}));
}

void TCustomCheckerTool::ReadValuesAndScripts(IXInifile& store, const std::string& section) {
  Results().LoadParameters(store, section);
  // The "close" script has to run with the old texts, so the class goes before they are replaced
  // and is registered again from the new ones.
  UnregisterScriptClass();
  scripts_.LoadFromConfig(store, JoinSectionPath({section, "Scripts"}));
  RegisterScriptClass();
}

void TCustomCheckerTool::WriteValuesAndScripts(IXInifile& store, const std::string& section) {
  Results().SaveParameters(store, section);
  scripts_.SaveToConfig(store, JoinSectionPath({section, "Scripts"}));
}

void TCustomCheckerTool::LoadFromBag(IXInifile& store, const std::string& section) {
  // Must come first: it settles the template name that decides which keys are read next, and it
  // loads the template's values.
  ReadSettings(store, section);
  // A templated tool takes just its place and its LOCALS from the store, and its template supplies
  // the rest. If the name is set but the template is not found, the full configuration is read
  // instead.
  if (!templateName_.empty() && Template()) {
    if (SupportsTemplates()) {
      // CENTER wins over ROI when both are stored.
      if (store.ValueExists(section, "CENTER"))
        SetObjectText("CENTER", store.ReadString(section, "CENTER", ""));
      else if (store.ValueExists(section, "ROI"))
        SetObjectText("ROI", store.ReadString(section, "ROI", ""));
    }
    if (store.ValueExists(section, "LOCALS"))
      SetObjectText("LOCALS", store.ReadString(section, "LOCALS", ""));
    return;
  }
  ReadConfig(store, section);
  ReadValuesAndScripts(store, section);
}

void TCustomCheckerTool::SaveToBag(IXInifile& store, const std::string& section) {
  WriteSettings(store, section);
  // The same test as in LoadFromBag, so what is written matches what is read back.
  if (!templateName_.empty() && Template()) {
    std::string text;
    // Empty answers are not stored, as before.
    if (SupportsTemplates() && GetObjectText("CENTER", text) && !text.empty())
      store.WriteString(section, "CENTER", text);
    if (GetObjectText("LOCALS", text) && !text.empty()) store.WriteString(section, "LOCALS", text);
    return;
  }
  WriteConfig(store, section);
  WriteValuesAndScripts(store, section);
}

std::string TCustomCheckerTool::GetConfigText() {
  TVrkXXInifile* store = nullptr;
  std::string section;
  // A stored section is returned as it stands, without saving the live tool first. Only when there
  // is none is the tool written into a temporary store.
  if (GetToolStore(*this, store, section) && store->SectionExists(section))
    return store->GetSectionXml(section);
  TVrkXXInifile temp(GetName());
  SaveToBag(temp, "");
  return temp.GetXml();
}

void TCustomCheckerTool::SetConfigText(const std::string& text) {
  TVrkXXInifile* store = nullptr;
  std::string section;
  if (!GetToolStore(*this, store, section)) return;
  // The text replaces the stored section first and is then read from there, so the store and the
  // tool hold the same settings.
  store->SetSectionXml(section, text);
  LoadFromBag(*store, section);
}

// ---- result references ----------------------------------------------------------------------

namespace {
enum RefKind { rkPoint, rkLine, rkPlane, rkCircle, rkText, rkArray };

// arg means "3D" for points and lines and the array kind for arrays; the other kinds ignore it.
void ReadRef(TCustomCheckerTool& self, IXInifile& store, const std::string& section,
             const std::string& toolKey, const std::string& nameKey, TVectorPointItem& ref,
             RefKind kind, int arg) {
  std::string tool = store.ReadString(section, toolKey, "");
  std::string name = store.ReadString(section, nameKey, "");
  // Nothing stored is not an error: the reference keeps what it had. A stored name that is not
  // found does overwrite it, with a negative index, and is reported.
  if (tool.empty() || name.empty()) return;
  TChecker& c = self.Checker();
  switch (kind) {
    case rkPoint: ref = c.FindPointItem(tool, name, arg != 0); break;
    case rkLine: ref = c.FindLineItem(tool, name, arg != 0); break;
    case rkPlane: ref = c.FindPlaneItem(tool, name); break;
    case rkCircle: ref = c.FindCircleItem(tool, name); break;
    case rkText: ref = c.FindTextItem(tool, name); break;
    case rkArray: ref = c.FindArrayItem(tool, name, arg); break;
  }
  if (ref.Index < 0)
    self.ReportError(
        Fmt("Configuration error for tool %s, result %s.%s not found", self.GetName(), tool, name));
}

void WriteRef(IXInifile& store, const std::string& section, const std::string& toolKey,
              const std::string& nameKey, const TVectorPointItem& ref) {
  // An unset reference writes two empty strings, which also replace names from an earlier save and
  // which ReadRef takes as nothing stored.
  bool ok = ref.Index >= 0 && ref.Tool;
  store.WriteString(section, toolKey, ok ? ref.Tool->GetName() : "");
  store.WriteString(section, nameKey, ok ? ref.Name : "");
}
}  // namespace

void TCustomCheckerTool::ReadPointRef(IXInifile& s, const std::string& sec, const std::string& tk,
                                      const std::string& nk, TVectorPointItem& r, bool is3D) {
  ReadRef(*this, s, sec, tk, nk, r, rkPoint, is3D);
}
void TCustomCheckerTool::ReadLineRef(IXInifile& s, const std::string& sec, const std::string& tk,
                                     const std::string& nk, TVectorPointItem& r, bool is3D) {
  ReadRef(*this, s, sec, tk, nk, r, rkLine, is3D);
}
void TCustomCheckerTool::ReadPlaneRef(IXInifile& s, const std::string& sec, const std::string& tk,
                                      const std::string& nk, TVectorPointItem& r) {
  ReadRef(*this, s, sec, tk, nk, r, rkPlane, 0);
}
void TCustomCheckerTool::ReadCircleRef(IXInifile& s, const std::string& sec,
                                       const std::string& tk, const std::string& nk,
                                       TVectorPointItem& r) {
  ReadRef(*this, s, sec, tk, nk, r, rkCircle, 0);
}
void TCustomCheckerTool::ReadTextRef(IXInifile& s, const std::string& sec, const std::string& tk,
                                     const std::string& nk, TVectorPointItem& r) {
  ReadRef(*this, s, sec, tk, nk, r, rkText, 0);
}
void TCustomCheckerTool::ReadArrayRef(IXInifile& s, const std::string& sec, const std::string& tk,
                                      const std::string& nk, TVectorPointItem& r, int kind) {
  ReadRef(*this, s, sec, tk, nk, r, rkArray, kind);
}
void TCustomCheckerTool::WritePointRef(IXInifile& s, const std::string& sec,
                                       const std::string& tk, const std::string& nk,
                                       const TVectorPointItem& r) {
  WriteRef(s, sec, tk, nk, r);
}
void TCustomCheckerTool::WriteLineRef(IXInifile& s, const std::string& sec, const std::string& tk,
                                      const std::string& nk, const TVectorPointItem& r) {
  WriteRef(s, sec, tk, nk, r);
}
void TCustomCheckerTool::WritePlaneRef(IXInifile& s, const std::string& sec,
                                       const std::string& tk, const std::string& nk,
                                       const TVectorPointItem& r) {
  WriteRef(s, sec, tk, nk, r);
}
void TCustomCheckerTool::WriteCircleRef(IXInifile& s, const std::string& sec,
                                        const std::string& tk, const std::string& nk,
                                        const TVectorPointItem& r) {
  WriteRef(s, sec, tk, nk, r);
}
void TCustomCheckerTool::WriteTextRef(IXInifile& s, const std::string& sec, const std::string& tk,
                                      const std::string& nk, const TVectorPointItem& r) {
  WriteRef(s, sec, tk, nk, r);
}
void TCustomCheckerTool::WriteArrayRef(IXInifile& s, const std::string& sec,
                                       const std::string& tk, const std::string& nk,
                                       const TVectorPointItem& r) {
  WriteRef(s, sec, tk, nk, r);
}

// ---- templates ------------------------------------------------------------------------------

TToolTemplate* TCustomCheckerTool::Template() const {
  // Looked up by name on each call instead of keeping a pointer, so a refreshed template list
  // needs no update here. Null can therefore also mean that the name is set but its template is
  // gone.
  TToolTemplateList* list = checker_.Templates();
  return list && !templateName_.empty() ? list->FindTemplate(templateName_) : nullptr;
}

bool TCustomCheckerTool::CanUseTemplate(const TToolTemplate* tmpl) const {
  // No template is a valid choice for any tool.
  if (!tmpl) return true;
  if (!tmpl->ToolClass() || !SameText(tmpl->ToolClass()->ClassName, ClassName())) return false;
  // Checks every enclosing box outward. A box template containing a tool that uses that same
  // template would load itself again without end.
  for (const TCustomToolBox* box = GetToolBox(); box; box = box->GetToolBox())
    if (box->Template() == tmpl) return false;
  return true;
}

void TCustomCheckerTool::SetTemplate(TToolTemplate* tmpl) {
  if (tmpl && tmpl == Template()) return;
  if (!tmpl) {
    templateName_.clear();
    return;
  }
  if (!CanUseTemplate(tmpl)) {
    // A refused template also drops the former one's name, so the tool ends without a template.
    templateName_.clear();
    ReportConfigError("Recursive Template error. Template " + tmpl->GetName() +
                      " is used in parent tool chain");
    return;
  }
  templateName_ = tmpl->GetName();
  LoadToolTemplate(*this, tmpl->FileName(), false);
}

void TCustomCheckerTool::TemplateChanged(const TCustomCheckerTool* sender, TToolTemplate& tmpl) {
  // The sender already has the new values, and a tool without a template or with another one is
  // not concerned.
  if (sender == this || templateName_.empty() || Template() != &tmpl) return;
  LoadToolTemplate(*this, tmpl.FileName(), true);
}

bool TCustomCheckerTool::GetObjectText(const std::string& object, std::string& text) {
  // GetCenter, for example, sends "GET;OBJECT=CENTER" this way; text is emptied first, so no old
  // content is left when the command fails.
  TZylCmd cmd("GET;OBJECT=" + object);
  text.clear();
  return ExecuteCmd(cmd, text);
}

bool TCustomCheckerTool::SetObjectText(const std::string& object, const std::string& text) {
  TZylCmd cmd("SET;OBJECT=" + object + ";VALUE=" + text);
  std::string answer;
  return ExecuteCmd(cmd, answer);
}

// ---- script class ---------------------------------------------------------------------------

namespace {
std::string Identifier(const std::string& text) {
  std::string r = text;
  // Works byte by byte: "Edge 1.a" becomes "Edge_1_a", and a two-byte UTF-8 character becomes two
  // underscores. The test above 127 keeps the result independent of the locale. Different names
  // may end up equal, which ScriptClassName resolves.
  for (char& c : r)
    if (!std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) > 127)
      c = '_';
  return r;
}

std::string TripleQuoted(const std::string& text) {
  std::string r = "\"\"\"";
  for (char c : text) {
    // Without the backslash, a quote or backslash in a tool name could end the Python literal
    // early or change it.
    if (c == '\\' || c == '"') r += '\\';
    r += c;
  }
  return r + "\"\"\"";
}

// The line number a Python message names ("line N"), 0 when none.
int ErrorLine(const std::string& msg) {
  size_t p = msg.find("line ");
  if (p == std::string::npos) return 0;
  // The 5 steps over "line "; text without digits there gives 0 as well.
  return std::atoi(msg.c_str() + p + 5);
}

std::string ShiftLine(const std::string& msg, int delta) {
  size_t p = msg.find("line ");
  if (p == std::string::npos) return msg;
  size_t q = p + 5;
  size_t e = q;
  while (e < msg.size() && std::isdigit(static_cast<unsigned char>(msg[e]))) ++e;
  if (e == q) return msg;
  int n = std::atoi(msg.c_str() + q) + delta;
  return msg.substr(0, q) + std::to_string(n) + msg.substr(e);
}

// A message of the class text told in the script's own terms: its line moved back by the
// script's first line, its offset by the two blanks of the indent.
std::string InScript(const std::string& msg, int firstLine) {
  std::string out;
  ShiftErrorOffset(ShiftLine(msg, -firstLine), -2, out);
  return out;
}
}  // namespace

std::string TCustomCheckerTool::ScriptClassName() const {
  // The prefix keeps a tool name that begins with a digit a valid Python name.
  std::string base = "py" + Identifier(GetFullName());
  auto taken = [&](const std::string& n) {
    for (int i = 0; i < checker_.Count(); ++i) {
      TCustomCheckerTool* t = checker_.GetTool(i);
      // The tool itself is left out, so its own registered name does not count as taken.
      if (t != this && t->ScriptInstance == n) return true;
    }
    return false;
  };
  if (!taken(base)) return base;
  // If "pyEdge" is taken, "pyEdge1" is tried next, and so on until a name is free.
  for (int k = 1;; ++k)
    if (!taken(base + std::to_string(k))) return base + std::to_string(k);
}

bool TCustomCheckerTool::RegisterScriptClass() {
  if (scripts_.ActiveCount() == 0) return false;
  IToolScriptHost* host = checker_.ScriptHost;
  if (!host) return false;
  // An instance that is still registered keeps its name, so it is redefined rather than doubled.
  std::string cls = ScriptInstance.empty() ? ScriptClassName() : ScriptInstance;
  std::vector<std::string> lines{"class " + cls + ":", "  def __init__(self,name):",
                                 "    self.name=name"};
  for (int i = 0; i < scripts_.Count(); ++i) {
    TToolScript* s = scripts_.GetScript(i);
    if (!s->IsActive() || s->Lines.empty()) continue;
    s->RunState = 1;
    s->FirstLine = static_cast<int>(lines.size());
    // Two blanks place the text inside the class; InScript takes them off error offsets again.
    for (const std::string& l : s->Lines) lines.push_back("  " + l);
  }
  // The instance takes over the name of its class, so calls go through that one name and
  // UnregisterScriptClass has one name to delete.
  lines.push_back(cls + "=" + cls + "(" + TripleQuoted(GetName()) + ")");
  bool ok = false;
  try {
    ok = host->ExecStrings(GetFullName(), lines);
    // A class that failed to define would fail on every call: its scripts stay off.
    if (ok) ScriptInstance = cls;
  } catch (const std::exception& e) {
    std::string msg = e.what();
    int line = ErrorLine(msg);
    for (int i = 0; i < scripts_.Count() && line > 0; ++i) {
      TToolScript* s = scripts_.GetScript(i);
      int f = s->FirstLine;
      if (s->IsActive() && !s->Lines.empty() && f < line &&
          line <= f + static_cast<int>(s->Lines.size())) {
        s->RunState = 2;
        const std::string own = InScript(msg, f);
        if (OnScriptError) OnScriptError(s->Name, own, line - f);
        // The message now speaks of the script's own lines; an error outside every script keeps
        // the class text's line number.
        msg = "Error in " + s->Name + " - " + own;
        break;
      }
    }
    ReportError(Fmt("Error registering tool script class for %s - %s", GetFullName(), msg));
    ok = false;
  }
  std::string answer;
  // After a failed first registration there is no instance and RunScript returns at once. The
  // result of "init" does not affect the answer.
  RunScript("init", "", answer);
  return ok;
}

bool TCustomCheckerTool::UnregisterScriptClass() {
  // False here means there was nothing to take down, not that taking it down failed.
  if (ScriptInstance.empty()) return false;
  std::string answer;
  bool ok = true;
  try {
    // "close" needs the instance, so it runs before the deletion.
    RunScript("close", "", answer);
    if (checker_.ScriptHost)
      ok = checker_.ScriptHost->ExecStrings(GetFullName(), {"del " + ScriptInstance});
  } catch (...) {
    ok = false;
  }
  // Dropped even when Python raised an error, so RunScript calls nothing more until a new
  // registration.
  ScriptInstance.clear();
  return ok;
}

bool TCustomCheckerTool::RunScript(const std::string& name, const std::string& args,
                                   std::string& answer) {
  answer.clear();
  if (ScriptInstance.empty() || !checker_.ScriptHost) return false;
  TToolScript* s = scripts_.FindScript(name);
  // A missing, inactive or empty script answers false without an error report; callers cannot tell
  // this from a failed run by the answer alone.
  if (!s || !s->IsActive() || s->Lines.empty()) return false;
  IToolDrawContext* draw = checker_.ToolDraw;
  // While the script runs, its drawing and empty reference names belong to this tool. PopTool
  // below undoes this, also after a Python error, because that is caught in between.
  if (draw) draw->PushTool(this);
  bool ok = true;
  try {
    s->RunState = 1;
    // Evaluates an expression such as "pyEdge.init()"; args goes in as Python source, so it must
    // already be a valid argument list.
    answer = checker_.ScriptHost->EvalString(GetFullName() + "." + s->Name,
                                             ScriptInstance + "." + s->Name + "(" + args + ")");
  } catch (const std::exception& e) {
    s->RunState = 2;
    const std::string own = InScript(e.what(), s->FirstLine);
    // The line is the script's own, counted from 1, or 0 when the message names none.
    if (OnScriptError) OnScriptError(s->Name, own, std::max(ErrorLine(own), 0));
    ReportError(Fmt("Error executing script %s.%s - %s", GetFullName(), s->Name, own));
    ok = false;
  }
  if (draw) draw->PopTool();
  return ok;
}

bool TCustomCheckerTool::RunScriptTest(const std::string& name, const std::string& args,
                                       bool expectOne) {
  std::string answer;
  // A script that is absent or fails gives false for either expectation, so asking for "0" is met
  // only by a script that really answered 0.
  if (!RunScript(name, args, answer)) return false;
  return answer == (expectOne ? "1" : "0");
}

}  // namespace zyl
