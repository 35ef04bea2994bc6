// Paths and files: environment, file search along the program folder and PATH, folder
// listings, absolute and relative paths against a base folder, separated folder lists and
// help topics.  Stored paths may use "\" or "/" and drive letters; results use "/".
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zyl {

// The separator of the process's PATH variable on this platform.
constexpr char kProcessPathListSeparator = ':';

// ---- environment and search ----
// The variable's value; empty when not set.
std::string GetEnvVar(const std::string& name);
// The running program's file and folder (with a trailing "/").
std::string ProgramFileName();
std::string ProgramFolder();
// Looks for the file as given (against the current directory), in the program's folder,
// then in each PATH entry; `fullName` is written only when found.
bool FindFile(std::string_view fileName, std::string& fullName);

// The library file registered for a class id ("{...}"), found through the lookup that the
// COM layer installs; true when the file exists.  Without a lookup nothing is registered.
using TComServerLookup = std::function<bool(const std::string& classId, std::string& file)>;
void SetComServerLookup(TComServerLookup lookup);
bool GetComServerPath(std::string_view classId, std::string& fileName);
bool GetComServerPath(std::string_view classId);

// Adds the folder's files to `list` (not cleared), sorted by name: folders are skipped,
// hidden files (name beginning with ".") only with `includeHidden`, special files (sockets,
// devices, pipes) only with `includeSystem`.  Answers the list's count.
int ListFiles(const std::string& folder, std::vector<std::string>& list, bool fullPaths, bool includeHidden,
              bool includeSystem);
// Last-modified local time as days since 30 December 1899 with the time as fraction; 0
// when the file does not exist.
double FileDate(const std::string& fileName);

// ---- paths ----
inline bool IsPathDelimiter(char c) { return c == '/' || c == '\\'; }
// Every "\" turned into "/".
std::string NativePath(std::string_view path);
// Appends "/" unless the text ends in "/" or "\" ("" gives "/").
std::string IncludeTrailingPathDelimiter(std::string_view path);
// The name against the base folder: names with a drive or a leading delimiter stay,
// a name without folder goes into the base, leading "./" and "../" are resolved.
std::string ExpandRelativePath(std::string_view baseFolder, std::string_view fileName);
// The file relative to the base folder (folders compared without regard to case); the
// name stays when it lies on another drive or root.
std::string MakeRelativePath(std::string_view baseFolder, std::string_view fileName);
// The name alone for an empty folder, else folder + delimiter + name.
std::string PathJoin(std::string_view folder, std::string_view name);
// The first part, then each further non-empty part after a delimiter.
std::string JoinPathParts(const std::vector<std::string>& parts);
std::string JoinPathParts(std::initializer_list<std::string_view> parts);

// ---- separated folder lists ----
// The folder goes first unless already present (a plain text search without regard to
// case); doubled separators are merged and one trailing separator removed.  Removing the
// first folder leaves a leading separator, except with kProcessPathListSeparator, where an
// empty entry would put the current directory on the search path.
std::string AddToPathList(std::string_view folder, std::string_view list, char sep = ';');
std::string RemoveFromPathList(std::string_view folder, std::string_view list, char sep = ';');

// ---- help topics ----
// Shows help topics; the user interface installs one.
class IHelpViewer {
 public:
  virtual ~IHelpViewer() = default;
  // Opens `topicPath` inside `helpFile`; true when a window was opened.
  virtual bool ShowTopic(const std::string& helpFile, const std::string& topicPath) = 0;
  // Closes every help window opened.
  virtual void CloseAll() = 0;
};
// Installs the viewer (not owned); the previous one gets CloseAll when it opened a window.
void SetHelpViewer(IHelpViewer* viewer);

// The help file: a compiled help file (".chm") or a folder of ".htm" pages.  At start it
// is the program's file name with the extension ".chm".
void SetHelpFile(const std::string& fileName);
std::string GetHelpFile();
// folder + "/" + topic + ".htm" (topic + ".htm" for an empty folder).
std::string HelpTopicPath(std::string_view folder, std::string_view topic);
// The topic path is among the help file's topics (without regard to case).
bool HelpTopicExists(std::string_view folder, std::string_view topic);
bool HelpTopicExistsIn(const std::vector<std::string>& folderParts, std::string_view topic);
// Passes the help file and the topic path to the viewer; false without one.
bool ShowHelpTopic(std::string_view folder, std::string_view topic);
bool ShowHelpTopicIn(const std::vector<std::string>& folderParts, std::string_view topic);
// The page names of a help file or folder ("Tools/Angle.htm"); empty when unreadable.
std::vector<std::string> ReadHelpTopics(const std::string& helpFile);

}  // namespace zyl
