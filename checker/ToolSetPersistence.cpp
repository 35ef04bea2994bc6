// Storing a tool list: version 4 sections ("CfgVer", "[:XIndex]", one section per tool,
// variants under "[:Variants]"), the readers of versions 1 to 3, tool-set files, variants.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CheckerUtils.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "checker/ToolTemplates.h"
#include "foundation/MainThread.h"
#include "foundation/OrderedSections.h"
#include "foundation/SectionPath.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XInifile.h"

namespace zyl {

namespace {
// This section maps each tool name to its position; the tool sections themselves carry no order.
constexpr const char* kIndex = "[:XIndex]";
constexpr const char* kVariants = "[:Variants]";

std::string Fmt2(const char* f, const std::string& a, const std::string& b) {
  char buf[1200];
  // Longer text is cut to 1199 characters. The format must hold exactly two %s.
  std::snprintf(buf, sizeof buf, f, a.c_str(), b.c_str());
  return buf;
}
}  // namespace

// An explicit CfgVer wins. NoOfTools without it marks version 1, and a section with neither, such
// as an empty one, counts as version 4, so nothing is converted.
int TChecker::ConfigVersion(IXInifile& store, const std::string& section) {
  if (store.ValueExists(section, "CfgVer")) return store.ReadInteger(section, "CfgVer", 4);
  if (store.ValueExists(section, "NoOfTools")) return 1;
  return 4;
}

void TChecker::WriteConfigVersion(IXInifile& store, const std::string& section, int version) {
  store.WriteInteger(section, "CfgVer", version);
}

std::string TChecker::VariantSection(const std::string& variant) {
  // Variant "A" gives "[:Variants].A", a path below the tool's own section.
  return std::string(kVariants) + "." + variant;
}

// Answers true even when single tools failed to load, because LoadOneTool turns those failures
// into warnings. False means the list was busy and nothing was changed.
bool TChecker::LoadTools(IXInifile& store, const std::string& section) {
  ZYL_ASSERT_MAIN_THREAD();
  if (RefuseWhileExecuting("LoadTools")) return false;
  TCheckerReset reset(*this);
  TSignalBlocker quiet(OnChanged);
  ClearTools();
  // Done before any tool is read, because ReadSettings looks its template up by name in this list.
  if (templates_) templates_->Refresh();
  int version = ConfigVersion(store, section);
  {
    TCheckerUpdate update(*this);
    if (version >= 2)
      LoadToolsIndexed(store, section);
    else
      LoadToolsV1(store, section);
  }
  // Conversion works through the loaded tools, so it has to wait until the list is complete.
  if (version < 4) ConvertVariants(store, section);
  return true;
}

namespace {
// Creates and loads one tool at the end of the list; a failure is reported once.
void LoadOneTool(TChecker& list, IXInifile& store, const std::string& toolSection,
                 const std::string& name, const std::string& className) {
  TCustomCheckerTool* tool = nullptr;
  try {
    // Tools are appended in stored order because references are looked up among earlier tools. The
    // tool joins the list before its settings are read, so one that throws while loading stays in
    // the list with what it had read so far.
    tool = list.AddTool(list.Count(), className, name);
    if (tool) tool->LoadFromBag(store, toolSection);
  } catch (const std::exception&) {
    list.Report(TChecker::rkWarning, &list,
                Fmt2("Load error for %s [%s]", name, className));
  }
}
}  // namespace

void TChecker::LoadToolsIndexed(IXInifile& store, const std::string& section) {
  std::vector<std::string> names;
  if (!OrderedSections(store, section, names)) return;
  for (const std::string& name : names) {
    std::string sec = JoinSectionPath({section, name});
    // ReadSettings maps the stored class name in the same way and compares it with the created
    // tool's class, so both must use the same mapping.
    std::string cls = MapLegacyToolClassName(store.ReadString(sec, "Tool", ""));
    LoadOneTool(*this, store, sec, name, cls);
  }
}

void TChecker::LoadToolsV1(IXInifile& store, const std::string& section) {
  int n = store.ReadInteger(section, "NoOfTools", 0);
  for (int i = 0; i < n; ++i) {
    // Version 1 numbers its sections and keeps the name as a value: NoOfTools = 3 reads Tool0,
    // Tool1 and Tool2. A missing section is reported and skipped, and the tools after it move up
    // one place.
    std::string sec = JoinSectionPath({section, "Tool" + std::to_string(i)});
    if (!store.SectionExists(sec)) {
      Report(rkWarning, this, Fmt2("Load error for %s [%s]", "Tool" + std::to_string(i), ""));
      continue;
    }
    std::string cls = MapLegacyToolClassName(store.ReadString(sec, "Tool", ""));
    std::string name = store.ReadString(sec, "Name", "");
    LoadOneTool(*this, store, sec, name, cls);
  }
}

void TChecker::SaveTools(IXInifile& store, const std::string& section) {
  // Read before the new version number is written, which would hide the old layout.
  int version = ConfigVersion(store, section);
  // Version 1 is rewritten from scratch; versions 2 and 3 share a layout and keep their
  // old variant sections, which are converted rather than erased.
  if (version < 2) {
    store.EraseSection(section);
  } else if (version < 4) {
    // The old variant sections lie inside the tool sections, so they are moved before the tools
    // are saved and the layout is marked as version 4.
    ConvertVariants(store, section);
  }
  WriteConfigVersion(store, section, 4);
  for (auto& t : tools_) t->SaveToBag(store, JoinSectionPath({section, t->GetName()}));
  WriteToolOrder(store, section);
  // Sections of removed or renamed tools go here. The index has to be on the list too, or the
  // order just written would be deleted with them.
  std::vector<std::string> keep{kIndex};
  for (auto& t : tools_) keep.push_back(t->GetName());
  DeleteUnlistedSections(store, section, keep);
}

void TChecker::WriteToolOrder(IXInifile& store, const std::string& section) {
  std::vector<std::string> names;
  for (auto& t : tools_) names.push_back(t->GetName());
  std::string index = JoinSectionPath({section, kIndex});
  // Tools A and B are stored as A=0 and B=1; keys of tools no longer in the list are deleted next.
  for (size_t i = 0; i < names.size(); ++i)
    store.WriteInteger(index, names[i], static_cast<int>(i));
  DeleteUnlistedKeys(store, index, names);
  if (names.empty() && !store.SectionExists(index)) {
    // An empty set still marks itself as indexed.
    store.WriteInteger(index, "_", 0);
    // The key is there just to bring the section into being; left in place, it would read as a
    // tool name.
    store.DeleteKey(index, "_");
  }
}

// Uses each tool as the carrier: an old variant section is loaded into it and saved at the new
// place. With variants A (current), B and C, A is saved from memory, B and C pass through the
// tool, and A is loaded again at the end.
void TChecker::ConvertVariants(IXInifile& store, const std::string& section) {
  for (auto& t : tools_) {
    TConfigVariantTool* vt = t->ConfigVariant();
    if (!vt) continue;
    std::string current = vt->CurrentVariant();
    // The loop below overwrites the tool's settings, so the current ones are stored first.
    SaveToolVariant(store, section, *t, current);
    std::string own = JoinSectionPath({section, t->GetName()});
    for (int i = 0; i < vt->VariantCount(); ++i) {
      std::string name = vt->VariantName(i);
      if (name == current) continue;
      std::string old = JoinSectionPath({own, "[:" + name + "]"});
      // A variant already moved has no old section any more, so running the conversion again
      // passes over it.
      if (!store.SectionExists(old)) continue;
      TConfigVariantTool* keep = t->ConfigVariant();
      t->LoadFromBag(store, old);
      // LoadFromBag sets the variant tool from the stored key, which may be missing or different,
      // so the former one is put back.
      t->SetConfigVariant(keep);
      SaveToolVariant(store, section, *t, name);
      store.EraseSection(old);
    }
    ApplyToolVariant(store, section, *t);
  }
}

bool TChecker::LoadToolVariant(IXInifile& store, const std::string& section,
                               TCustomCheckerTool& tool, const std::string& variant) {
  if (variant.empty()) return false;
  std::string sec = JoinSectionPath({section, tool.GetName(), VariantSection(variant)});
  // Without a stored variant the tool stays untouched, which lets ApplyToolVariant try the next
  // name.
  if (!store.SectionExists(sec)) return false;
  TConfigVariantTool* keep = tool.ConfigVariant();
  tool.LoadFromBag(store, sec);
  tool.SetConfigVariant(keep);
  return true;
}

void TChecker::SaveToolVariant(IXInifile& store, const std::string& section,
                               TCustomCheckerTool& tool, const std::string& variant) {
  if (variant.empty()) return;
  tool.SaveToBag(store, JoinSectionPath({section, tool.GetName(), VariantSection(variant)}));
}

bool TChecker::ApplyToolVariant(IXInifile& store, const std::string& section,
                                TCustomCheckerTool& tool) {
  TConfigVariantTool* vt = tool.ConfigVariant();
  if (!vt) return false;
  // The default variant is tried only when the current one has no section. If neither exists, the
  // tool keeps its settings.
  bool loaded = LoadToolVariant(store, section, tool, vt->CurrentVariant()) ||
                LoadToolVariant(store, section, tool, vt->DefaultVariant());
  // The variant's values are copied into the tool's main section too, so a plain load later finds
  // the same settings as the running tool.
  if (loaded) tool.SaveToBag(store, JoinSectionPath({section, tool.GetName()}));
  return loaded;
}

void TChecker::LoadToolSettings(IXInifile& store, const std::string& section,
                                TCustomCheckerTool& tool) {
  try {
    tool.LoadFromBag(store, JoinSectionPath({section, tool.GetName()}));
  } catch (const std::exception&) {
    Report(rkWarning, this, "Load error for tool " + tool.GetName());
  }
}

void TChecker::SaveToolSettings(IXInifile& store, const std::string& section,
                                TCustomCheckerTool& tool) {
  try {
    tool.SaveToBag(store, JoinSectionPath({section, tool.GetName()}));
  } catch (const std::exception&) {
    Report(rkWarning, this, "Save error for tool " + tool.GetName());
  }
}

bool TChecker::LoadFromFile(const std::string& fileName, const std::string& fileSection) {
  TVrkXXInifile* store = nullptr;
  std::string section;
  if (!GetCheckerStore(*this, store, section)) return false;
  // Refused before the store is touched, so it keeps mirroring the tools that stay.
  if (RefuseWhileExecuting("LoadFromFile")) return false;
  bool ok = false;
  try {
    // The file is read into a temporary store first, so an unreadable one throws before the
    // checker's store or its tools change.
    TVrkXXInifile temp("Tools");
    std::error_code ec;
    // A missing file is an empty set; a file that exists but does not load is a fault.
    if (std::filesystem::exists(fileName, ec) && !temp.LoadFromFile(fileName))
      throw std::runtime_error("unreadable file");
    // The section in the store is replaced before loading, and the tools are then read from the
    // store rather than from the file.
    store->SetSectionXml(section, temp.GetSectionXml(fileSection));
    ok = LoadTools(*store, section);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) Report(rkWarning, this, Fmt2("LoadFromFile : %s [%s] failed", fileName, fileSection));
  return ok;
}

bool TChecker::SaveToFile(const std::string& fileName, const std::string& fileSection) {
  TVrkXXInifile* store = nullptr;
  std::string section;
  if (!GetCheckerStore(*this, store, section)) return false;
  bool ok = false;
  try {
    // An existing file is loaded first so its other sections survive the save. One that cannot be
    // read throws and is not overwritten.
    TVrkXXInifile temp("Tools");
    std::error_code ec;
    if (std::filesystem::exists(fileName, ec) && !temp.LoadFromFile(fileName))
      throw std::runtime_error("unreadable file");
    // Copies the stored section, not the live tools; unlike SaveToText, nothing calls SaveTools
    // first, so unsaved changes do not reach the file.
    temp.SetSectionXml(fileSection, store->GetSectionXml(section));
    ok = temp.SaveToFile(fileName);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) Report(rkWarning, this, Fmt2("SaveToFile : %s [%s] failed", fileName, fileSection));
  return ok;
}

void TChecker::SaveToText(std::string& text) {
  TVrkXXInifile* store = nullptr;
  std::string section;
  // Without a store the caller's text stays as it was.
  if (!GetCheckerStore(*this, store, section)) return;
  SaveTools(*store, section);
  text = store->GetSectionXml(section);
}

void TChecker::ToolSectionPath(IXInifile& store, const std::string& section, std::string& path,
                               const TCustomCheckerTool* tool) {
  if (!tool) {
    path = section;
    return;
  }
  // A tool in a box lies under the box's path, the inner list's section name and its own name. The
  // box finds its path in the same way, so nested boxes add one such pair of names per level.
  if (TCustomToolBox* box = tool->GetToolBox()) {
    std::string boxPath;
    box->Checker().ToolSectionPath(store, section, boxPath, box);
    path = JoinSectionPath({boxPath, box->InnerList().SectionName, tool->GetName()});
    return;
  }
  // Version 1 names sections by position, so the third tool has "Tool2"; later versions use the
  // tool name.
  if (ConfigVersion(store, section) > 1)
    path = JoinSectionPath({section, tool->GetName()});
  else
    path = JoinSectionPath({section, "Tool" + std::to_string(IndexOf(tool))});
}

// ---- variants -------------------------------------------------------------------------------

void TChecker::SwitchInList(TChecker& list, TCustomCheckerTool& variantTool,
                            const std::string& oldVariant, IXInifile& store,
                            const std::string& section) {
  auto* vt = dynamic_cast<TConfigVariantTool*>(&variantTool);
  for (int i = 0; i < list.Count(); ++i) {
    TCustomCheckerTool* t = list.GetTool(i);
    // A tool takes part if it names this variant tool or, inside a tool box list, if the variant
    // tool is its source.
    bool uses = t->ConfigVariant() == vt || (list.IsToolBoxList() && t->SourceTool() == vt);
    if (uses) {
      std::string own = JoinSectionPath({section, t->GetName()});
      // The outgoing settings are stored before ApplyToolVariant overwrites them. The variant tool
      // already names the new variant here, which is why the old name is passed in.
      list.SaveToolVariant(store, section, *t, oldVariant);
      if (auto* box = dynamic_cast<TCustomToolBox*>(t)) {
        TXVrk2* doc = store.GetObject();
        std::string inner = JoinSectionPath({own, "ToolBox"});
        if (doc && store.SectionExists(inner)) {
          // The box's inner tools are stored as a whole section. Going from A to B, the working
          // copy is kept under A and B's copy then replaces it. If B has no copy yet, the working
          // section stays, so B begins with A's inner tools.
          doc->CopySection(inner, JoinSectionPath({own, VariantSection(oldVariant), "ToolBox"}));
          std::string fresh = JoinSectionPath({own, VariantSection(vt->CurrentVariant()), "ToolBox"});
          if (store.SectionExists(fresh)) doc->CopySection(fresh, inner);
        }
        (void)box;
      }
      // A tool that matched through its source alone has its settings saved but none loaded here.
      if (t->ConfigVariant() == vt) list.ApplyToolVariant(store, section, *t);
    }
    // Boxes are searched whether or not they use the variant themselves, with the same section
    // path that ToolSectionPath builds. The variant tool itself is not entered.
    if (auto* box = dynamic_cast<TCustomToolBox*>(t))
      if (t != &variantTool)
        SwitchInList(box->InnerList(), variantTool, oldVariant, store,
                     JoinSectionPath({section, t->GetName(), box->InnerList().SectionName}));
  }
}

void TChecker::SwitchVariant(TCustomCheckerTool& variantTool, const std::string& oldVariant) {
  auto* vt = dynamic_cast<TConfigVariantTool*>(&variantTool);
  if (!vt) return;
  IXInifile* store = nullptr;
  std::string section;
  // Without a callback the store stays null; no settings are exchanged, but listeners are still
  // told.
  if (OnGetConfigStore) OnGetConfigStore(*this, store, section);
  {
    TCheckerReset reset(*this);
    // Set for the length of the exchange and taken back on both ways out, also when a load or save
    // throws.
    vt->Switching = true;
    try {
      if (store) SwitchInList(*this, variantTool, oldVariant, *store, section);
    } catch (...) {
      vt->Switching = false;
      throw;
    }
    vt->Switching = false;
  }
  // Sent after the reset scope has closed, so listeners see the finished list.
  OnChanged.Emit(*this);
  if (OnVariantChanged) OnVariantChanged(*this, *vt);
}

void TChecker::RenameVariant(TCustomCheckerTool& variantTool, const std::string& oldName,
                             const std::string& newName) {
  auto* vt = dynamic_cast<TConfigVariantTool*>(&variantTool);
  if (!vt) return;
  IXInifile* store = nullptr;
  std::string section;
  if (OnGetConfigStore) OnGetConfigStore(*this, store, section);
  if (store && store->GetObject()) {
    // Only tools behind the variant tool can refer to it, so the search starts one place after it.
    // If it is not in this list, IndexOf gives -1, i starts at 0 and the i > 0 test stops the
    // loop.
    for (int i = IndexOf(&variantTool) + 1; i > 0 && i < Count(); ++i) {
      TCustomCheckerTool* t = tools_[i].get();
      if (t->ConfigVariant() != vt) continue;
      std::string base = JoinSectionPath({section, t->GetName()});
      std::string from = JoinSectionPath({base, VariantSection(oldName)});
      if (!store->SectionExists(from)) continue;
      // Renaming is a copy followed by an erase in the store; the live tools' settings are not
      // touched.
      store->GetObject()->CopySection(from, JoinSectionPath({base, VariantSection(newName)}));
      store->EraseSection(from);
    }
  }
  OnChanged.Emit(*this);
}

void TChecker::DeleteVariant(TCustomCheckerTool& variantTool, const std::string& name) {
  auto* vt = dynamic_cast<TConfigVariantTool*>(&variantTool);
  if (!vt) return;
  IXInifile* store = nullptr;
  std::string section;
  if (OnGetConfigStore) OnGetConfigStore(*this, store, section);
  if (store) {
    // Same range as in RenameVariant: variant tool at index 2 means the search runs from 3, and
    // one not in the list means no search.
    for (int i = IndexOf(&variantTool) + 1; i > 0 && i < Count(); ++i) {
      TCustomCheckerTool* t = tools_[i].get();
      if (t->ConfigVariant() != vt) continue;
      std::string sec = JoinSectionPath({section, t->GetName(), VariantSection(name)});
      if (store->SectionExists(sec)) store->EraseSection(sec);
    }
  }
  OnChanged.Emit(*this);
}

}  // namespace zyl
