// Tool templates: one ".vrk" document per template in a templates folder, the list that
// mirrors a folder, and the routines that load, attach and save a tool as a template.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "checker/CheckerClassList.h"

namespace zyl {

class IXInifile;
class TCustomCheckerTool;
class TToolTemplateList;

class TToolTemplate {
 public:
  TToolTemplate(TToolTemplateList* list, std::string description, TCheckerToolClass cls,
                std::string fileName);
  TToolTemplateList* List() const { return list_; }
  const std::string& FileName() const { return fileName_; }
  TCheckerToolClass ToolClass() const { return class_; }
  const std::string& Description() const { return description_; }
  double Date() const { return date_; }  // seconds since the epoch, 0 without file
  std::string GetName() const;
  // Tells the list's subscribers that the template was saved; sender: the tool that saved
  // it (it keeps its own state), null when none did.
  void NotifyChanged(const TCustomCheckerTool* sender);
  bool CopyTo(const std::string& folder);
  bool MoveTo(const std::string& folder);
  // Refused for names that are not plain file names or are taken.
  bool Rename(const std::string& newName);

 private:
  friend class TToolTemplateList;
  TToolTemplateList* list_;
  std::string description_;
  TCheckerToolClass class_;
  std::string fileName_;
  double date_ = 0;
};

class TToolTemplateList {
 public:
  using TChangedEvent = std::function<void(const TCustomCheckerTool* sender, TToolTemplate& tmpl)>;

  TToolTemplateList() = default;
  int Count() const { return static_cast<int>(items_.size()); }
  TToolTemplate* GetTemplate(int index) const { return items_.at(index).get(); }
  int IndexOfTemplate(std::string_view name) const;
  TToolTemplate* FindTemplate(std::string_view name) const;
  const std::string& Folder() const { return folder_; }
  void SetFolder(const std::string& folder);
  // Rescans the folder: exactly its valid templates, in file-system order; entries of
  // surviving names are kept.
  void Refresh();

  void Subscribe(const void* owner, TChangedEvent event);
  void Unsubscribe(const void* owner);
  void NotifySubscribers(const TCustomCheckerTool* sender, TToolTemplate& tmpl);

 private:
  std::string folder_;
  std::vector<std::unique_ptr<TToolTemplate>> items_;
  std::vector<std::pair<const void*, TChangedEvent>> subscribers_;
};

// The process-wide list of the shared folder.
TToolTemplateList& ToolTemplateList();
std::string ToolTemplateFolder();
void SetToolTemplateFolder(const std::string& folder);

// A template name is a plain file name: not empty, no separators, not "." or "..", no
// drive or absolute form.  `why` receives the reason of a refusal.
bool IsValidTemplateName(std::string_view name, std::string* why = nullptr);
// The names of the section's children in their stored order; false without "[:XIndex]".
bool OrderedSections(IXInifile& store, const std::string& section,
                     std::vector<std::string>& names);
bool TemplateToolSection(IXInifile& store, std::string& name);
int ListTemplateFiles(const std::string& folder, std::vector<std::string>& list);
std::string TemplateName(const std::string& fileName);
// Empty for an empty or invalid name.
std::string TemplateFileName(const std::string& folder, const std::string& name);
bool ReadTemplateInfo(const std::string& fileName, TCheckerToolClass& cls,
                      std::string& description);

bool LoadToolTemplate(TCustomCheckerTool& tool, const std::string& fileName, bool keepOwnValues);
bool AttachToolTemplate(TCustomCheckerTool& tool, TToolTemplate* tmpl, bool keepOwnValues);
bool SaveToolTemplate(TCustomCheckerTool& tool, const std::string& fileName,
                      const std::string& description);
// Asked before an existing template file is replaced; anything but true keeps it.
using TConfirmReplaceEvent = std::function<bool(const std::string& fileName)>;
// Saves into the list's local folder or the shared one; an invalid name is refused with a
// configuration error of the tool.
bool SaveToolTemplateAs(TCustomCheckerTool& tool, const std::string& name,
                        const std::string& description, bool local,
                        const TConfirmReplaceEvent& confirm);

}  // namespace zyl
