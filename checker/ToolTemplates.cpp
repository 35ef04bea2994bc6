#include "checker/ToolTemplates.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/AsciiCase.h"
#include "foundation/OutsideInput.h"
#include "foundation/SectionPath.h"
#include "foundation/VrkXXInifile.h"

namespace fs = std::filesystem;

namespace zyl {

namespace {
constexpr const char* kIndex = "[:XIndex]";

double FileDate(const std::string& fileName) {
  std::error_code ec;
  auto t = fs::last_write_time(fileName, ec);
  if (ec) return 0;
  auto sys = std::chrono::system_clock::now() +
             std::chrono::duration_cast<std::chrono::system_clock::duration>(
                 t - fs::file_time_type::clock::now());
  return std::chrono::duration<double>(sys.time_since_epoch()).count();
}

bool EnsureFolder(const std::string& folder) {
  std::error_code ec;
  if (folder.empty()) return false;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}
}  // namespace

// ---- names ----------------------------------------------------------------------------------

bool IsValidTemplateName(std::string_view name, std::string* why) {
  auto refuse = [&](const char* text) {
    if (why) *why = std::string(text) + ": \"" + std::string(name) + "\"";
    return false;
  };
  if (name.empty()) return refuse("Template name is empty");
  if (name == "." || name == "..") return refuse("Template name may not be a folder reference");
  for (char c : name) {
    if (c == '/' || c == '\\') return refuse("Template name may not contain path separators");
    if (c == ':') return refuse("Template name may not contain a drive");
    if (static_cast<unsigned char>(c) < ' ') return refuse("Template name holds control characters");
  }
  if (name.find("..") != std::string_view::npos)
    return refuse("Template name may not contain \"..\"");
  return true;
}

std::string TemplateName(const std::string& fileName) {
  if (fileName.empty()) return {};
  return fs::path(fileName).stem().string();
}

std::string TemplateFileName(const std::string& folder, const std::string& name) {
  if (!IsValidTemplateName(name)) return {};
  return (fs::path(folder) / (name + ".vrk")).string();
}

bool OrderedSections(IXInifile& store, const std::string& section,
                     std::vector<std::string>& names) {
  std::vector<std::string> list;
  store.ReadSections(section, list);
  auto it = std::find(list.begin(), list.end(), kIndex);
  if (it == list.end()) return false;
  list.erase(it);
  std::string index = JoinSectionPath({section, kIndex});
  std::vector<std::string> keys;
  store.ReadSection(index, keys);
  int n = static_cast<int>(list.size());
  for (const std::string& key : keys) {
    int pos = store.ReadInteger(index, key, n - 1);
    auto at = std::find(list.begin(), list.end(), key);
    if (at == list.end()) continue;
    int cur = static_cast<int>(at - list.begin());
    if (cur != pos && pos >= 0 && pos < n) std::swap(list[cur], list[pos]);
  }
  names = std::move(list);
  return true;
}

bool TemplateToolSection(IXInifile& store, std::string& name) {
  std::vector<std::string> names;
  if (!OrderedSections(store, "", names) || names.size() != 1) return false;
  name = names[0];
  return true;
}

int ListTemplateFiles(const std::string& folder, std::vector<std::string>& list) {
  std::error_code ec;
  int n = 0;
  if (folder.empty() || !fs::is_directory(folder, ec)) return 0;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file(ec)) continue;
    std::string fn = e.path().filename().string();
    if (fn.empty() || fn[0] == '.') continue;
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != ".vrk") continue;
    list.push_back(e.path().string());
    ++n;
  }
  return n;
}

bool ReadTemplateInfo(const std::string& fileName, TCheckerToolClass& cls,
                      std::string& description) {
  TVrkXXInifile doc("Tools");
  if (!doc.LoadFromFile(fileName)) return false;
  std::string tool;
  if (!TemplateToolSection(doc, tool)) return false;
  if (!doc.ValueExists(tool, "Tool")) return false;
  std::string className = MapLegacyToolClassName(doc.ReadString(tool, "Tool", ""));
  cls = CheckerClassList().FindClass(className);
  if (!cls) return false;
  description = doc.ReadString(tool, "Description", "");
  return true;
}

// ---- template -------------------------------------------------------------------------------

TToolTemplate::TToolTemplate(TToolTemplateList* list, std::string description,
                             TCheckerToolClass cls, std::string fileName)
    : list_(list), description_(std::move(description)), class_(cls),
      fileName_(std::move(fileName)), date_(FileDate(fileName_)) {}

std::string TToolTemplate::GetName() const { return TemplateName(fileName_); }

void TToolTemplate::NotifyChanged(const TCustomCheckerTool* sender) {
  if (list_) list_->NotifySubscribers(sender, *this);
}

bool TToolTemplate::CopyTo(const std::string& folder) {
  if (!EnsureFolder(folder)) return false;
  std::ifstream in(fileName_, std::ios::binary);
  if (!in) return false;
  std::ostringstream data;
  data << in.rdbuf();
  if (!in && !in.eof()) return false;
  // a new file beside the target, never written through a link, renamed over it
  return WriteFileAtomic((fs::path(folder) / fs::path(fileName_).filename()).string(), data.view());
}

bool TToolTemplate::MoveTo(const std::string& folder) {
  if (!EnsureFolder(folder)) return false;
  std::error_code ec;
  fs::path to = fs::path(folder) / fs::path(fileName_).filename();
  fs::rename(fileName_, to, ec);
  if (ec) return false;
  fileName_ = to.string();
  return true;
}

bool TToolTemplate::Rename(const std::string& newName) {
  if (!IsValidTemplateName(newName)) return false;
  fs::path from(fileName_);
  fs::path to = from.parent_path() / (newName + from.extension().string());
  std::error_code ec;
  if (fs::exists(to, ec)) return false;
  fs::rename(from, to, ec);
  if (ec) return false;
  fileName_ = to.string();
  return true;
}

// ---- list -----------------------------------------------------------------------------------

int TToolTemplateList::IndexOfTemplate(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[i]->GetName(), name)) return i;
  return -1;
}

TToolTemplate* TToolTemplateList::FindTemplate(std::string_view name) const {
  int i = IndexOfTemplate(name);
  return i < 0 ? nullptr : items_[i].get();
}

void TToolTemplateList::SetFolder(const std::string& folder) {
  if (folder == folder_) return;
  folder_ = folder;
  items_.clear();
  Refresh();
}

void TToolTemplateList::Refresh() {
  std::error_code ec;
  if (folder_.empty() || !fs::is_directory(folder_, ec)) {
    items_.clear();
    return;
  }
  std::vector<std::string> files;
  ListTemplateFiles(folder_, files);
  int pos = 0;
  for (const std::string& f : files) {
    TCheckerToolClass cls = nullptr;
    std::string desc;
    if (!ReadTemplateInfo(f, cls, desc)) continue;
    int i = IndexOfTemplate(TemplateName(f));
    if (i >= 0 && i < pos) continue;  // a second file of the same name (other case)
    if (i >= 0) {
      items_[i]->class_ = cls;
      items_[i]->description_ = desc;
    } else {
      items_.push_back(std::make_unique<TToolTemplate>(this, desc, cls, f));
      i = Count() - 1;
    }
    if (i != pos) {
      auto t = std::move(items_[i]);
      items_.erase(items_.begin() + i);
      items_.insert(items_.begin() + pos, std::move(t));
    }
    ++pos;
  }
  items_.resize(pos);
}

void TToolTemplateList::Subscribe(const void* owner, TChangedEvent event) {
  Unsubscribe(owner);
  subscribers_.emplace_back(owner, std::move(event));
}

void TToolTemplateList::Unsubscribe(const void* owner) {
  std::erase_if(subscribers_, [&](const auto& s) { return s.first == owner; });
}

void TToolTemplateList::NotifySubscribers(const TCustomCheckerTool* sender, TToolTemplate& tmpl) {
  auto subs = subscribers_;
  for (auto& s : subs) {
    try {
      if (s.second) s.second(sender, tmpl);
    } catch (...) {
    }
  }
}

TToolTemplateList& ToolTemplateList() {
  static TToolTemplateList list;
  return list;
}

std::string ToolTemplateFolder() { return ToolTemplateList().Folder(); }

void SetToolTemplateFolder(const std::string& folder) {
  ToolTemplateList().SetFolder(folder);
  std::error_code ec;
  if (!folder.empty()) fs::create_directories(folder, ec);
}

// ---- tool operations ------------------------------------------------------------------------

namespace {
// The tool's own "LOCALS" and "CENTER" texts, given back after a load.
struct TOwnValues {
  std::string center, locals;
  TOwnValues(TCustomCheckerTool& tool, bool keep) {
    if (!keep) return;
    tool.GetObjectText("LOCALS", locals);
    if (tool.SupportsTemplates()) tool.GetObjectText("CENTER", center);
  }
  void Restore(TCustomCheckerTool& tool) const {
    if (!center.empty()) tool.SetObjectText("CENTER", center);
    if (!locals.empty()) tool.SetObjectText("LOCALS", locals);
  }
};
}  // namespace

bool LoadToolTemplate(TCustomCheckerTool& tool, const std::string& fileName, bool keepOwnValues) {
  std::error_code ec;
  if (fileName.empty() || !fs::is_regular_file(fileName, ec)) return false;
  TVrkXXInifile doc("Tools");
  std::string section;
  if (!doc.LoadFromFile(fileName) || !TemplateToolSection(doc, section)) return false;
  const TOwnValues own(tool, keepOwnValues);
  try {
    tool.ReadConfig(doc, section);
    tool.ReadValuesAndScripts(doc, section);
  } catch (const std::exception&) {
    tool.ReportConfigError("Error loading template [" + fileName + "]");
    return false;
  }
  own.Restore(tool);
  return true;
}

bool AttachToolTemplate(TCustomCheckerTool& tool, TToolTemplate* tmpl, bool keepOwnValues) {
  if (!tool.SupportsTemplates()) return false;
  // Binding loads the template already: the values to keep are taken before it.
  const TOwnValues own(tool, keepOwnValues && tmpl);
  tool.SetTemplate(tmpl);
  if (tmpl) {
    LoadToolTemplate(tool, tmpl->FileName(), false);
    own.Restore(tool);
  }
  return true;
}

bool SaveToolTemplate(TCustomCheckerTool& tool, const std::string& fileName,
                      const std::string& description) {
  bool ok = false;
  try {
    TVrkXXInifile doc("Tools");
    const std::string& name = tool.GetName();
    tool.WriteSettings(doc, name);
    tool.WriteConfig(doc, name);
    tool.WriteValuesAndScripts(doc, name);
    doc.WriteString(name, "Description", description);
    doc.DeleteKey(name, "ToolTemplate");
    doc.WriteInteger(kIndex, name, 0);
    fs::path p(fileName);
    std::error_code ec;
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    ok = !fileName.empty() && doc.SaveToFile(fileName);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) tool.ReportConfigError("Error saving template [" + fileName + "]");
  return ok;
}

bool SaveToolTemplateAs(TCustomCheckerTool& tool, const std::string& name,
                        const std::string& description, bool local,
                        const TConfirmReplaceEvent& confirm) {
  std::string why;
  if (!IsValidTemplateName(name, &why)) {
    tool.ReportConfigError(why);
    return false;
  }
  TToolTemplateList* list = local ? tool.Checker().Templates() : &ToolTemplateList();
  std::string folder = local ? tool.Checker().TemplateFolder() : ToolTemplateFolder();
  if (folder.empty()) {
    tool.ReportConfigError("No template folder for \"" + name + "\"");
    return false;
  }
  std::string file = TemplateFileName(folder, name);
  std::error_code ec;
  if (fs::exists(file, ec) && !(confirm && confirm(file))) return false;
  if (!SaveToolTemplate(tool, file, description)) return false;
  if (list) {
    if (list->Folder().empty() && local) list->SetFolder(folder);
    list->Refresh();
  }
  return true;
}

}  // namespace zyl
