/*
 * Keeps an ordered list of checker tools that it owns, edits it, and finds tools and their result
 * values by name. Edits run on the main thread, mark the name index stale unless they append, and
 * then emit a signal with the indices concerned. Lookups by name go through that index, which is
 * rebuilt when needed. Result lookups return a reference made of a tool pointer and an item
 * position; the readers check it against the present list before they use it, since tools may have
 * gone in between.
 */
#include "checker/Checker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "checker/CheckerClassList.h"
#include "checker/CheckerUtils.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolScriptDraw.h"
#include "checker/CustomToolBox.h"
#include "checker/ImageCache.h"
#include "checker/RunClock.h"
#include "checker/ToolThread.h"
#include "checker/ConfigVariantTool.h"
#include "foundation/MainThread.h"
#include "foundation/NamedValues.h"
#include "foundation/XInifile.h"
#include "foundation/XVrk2.h"
#include "foundation/SectionPath.h"

namespace zyl {

TChecker::TChecker(TCheckerOwner* owner, TToolTemplateList* templates)
    : owner_(owner), templates_(templates) {
  // With an error code, current_path does not throw on failure but returns an empty path, so
  // BasePath is then empty.
  std::error_code ec;
  BasePath = std::filesystem::current_path(ec).string();
  TRunClock::Now();  // the clock's rate is measured once, before any tool runs
}

TChecker::~TChecker() {
  // Threads are waited for first, as they might still use the tools that the next line frees.
  WaitForToolThreads();
  ClearTools();
  DoneCodeReaderLibrary(this);
}

void TChecker::Clear() {
  ZYL_ASSERT_MAIN_THREAD();
  // The refusal comes before the reset scope is opened, so a refused Clear does not announce a
  // list reset.
  if (RefuseWhileExecuting("Clear")) return;
  TCheckerReset reset(*this);
  ClearTools();
}

// Silences the row signals while the list is replaced as a whole. Members are destroyed in reverse
// order, so the blockers are lifted first and the update is released last; keep update as the
// first member.
struct TCheckerReset::TScope {
  explicit TScope(TChecker& list)
      : update(list),
        added(list.OnToolsAdded),
        deleted(list.OnToolsDeleted),
        moved(list.OnToolsMoved),
        renamed(list.OnToolRenamed),
        changed(list.OnToolChanged) {}
  TCheckerUpdate update;
  TSignalBlocker added, deleted, moved, renamed, changed;
};

TCheckerReset::TCheckerReset(TChecker& list) : list_(list), scope_(std::make_unique<TScope>(list)) {}

// Listeners get one OnListReset in place of the blocked row signals. An exception that leaves a
// destructor ends the program, so a listener's std::exception is passed to OnError instead.
TCheckerReset::~TCheckerReset() {
  scope_.reset();  // the list is consistent and its rows audible again before it is told
  try {
    list_.OnListReset.Emit();
  } catch (const std::exception& e) {
    if (list_.OnError) list_.OnError(&list_, e.what());
  }
}

// Frees the tools from the last to the first, an order that vector::clear does not promise. The
// index is emptied first and marked fresh, which fits the empty list that results.
void TChecker::ClearTools() {
  nameIndex_.Clear();
  nameIndexStale_ = false;
  // Every link goes first, so no tool is left pointing at a freed one.
  for (auto& t : tools_) t->DropLinks();
  if (TCustomToolBox* box = OwnerToolBox()) box->DropLinks(this);
  while (!tools_.empty()) tools_.pop_back();
}

// ---- name index ---------------------------------------------------------------------------

void TChecker::EndUpdate() {
  // Only the outermost end rebuilds the index: after two nested begins the count goes 2, 1, 0 and
  // the rebuild comes at 0. A surplus call does nothing.
  if (updateCount_ > 0 && --updateCount_ == 0) RebuildNameIndex();
}

void TChecker::RebuildNameIndex() {
  nameIndex_.Clear();
  nameIndex_.Reserve(tools_.size());
  for (int i = 0; i < Count(); ++i) AddToNameIndex(i);  // the first of equal names
  nameIndexStale_ = false;
}

// The index holds a 32-bit tag and a position, and different names can share a tag, so the
// callback compares the real name. It also checks the position, which may lie past the end after
// deletions.
void TChecker::AddToNameIndex(int index) {
  const std::string& name = tools_[index]->GetName();
  nameIndex_.Add(TToolNameIndex::Tag(name), index,
                 [&](int i) { return i < Count() && tools_[i]->GetName() == name; });
}

int TChecker::LinearIndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (tools_[i]->GetName() == name) return i;
  return -1;
}

// The index follows appends at once, in updates too, and is rebuilt at the next lookup after
// any other change; a hit on a tool of another name (renamed behind the list's back) rebuilds.
int TChecker::IndexOfTool(std::string_view name) {
  if (nameIndexStale_) RebuildNameIndex();
  const uint32_t tag = TToolNameIndex::Tag(name);
  auto matches = [&](int i) { return i < Count() && tools_[i]->GetName() == name; };
  int i = nameIndex_.Find(tag, matches);
  if (i == TToolNameIndex::kStale) {
    RebuildNameIndex();
    i = nameIndex_.Find(tag, matches);
  }
  // If even a fresh index cannot give an answer, a plain search does, so the result stays right
  // and only costs time.
  if (i == TToolNameIndex::kStale) i = LinearIndexOf(name);
  return i;
}

// The list keeps ownership; the pointer is good until the tool is deleted.
TCustomCheckerTool* TChecker::FindTool(std::string_view name) {
  int i = IndexOfTool(name);
  return i < 0 ? nullptr : tools_[i].get();
}

// Compares addresses only and does not read from the tool, so a pointer to a tool already deleted
// can be asked about. With CurrentIndex 5 in a list of 8 the order is 4, 3, 2, 1, 0, then 5, 6, 7.
int TChecker::IndexOf(const TCustomCheckerTool* tool) const {
  // back from the tool running first: the tools a tool reads usually lie just before it
  const int n = Count(), from = std::clamp(CurrentIndex, 0, n);
  for (int i = from - 1; i >= 0; --i)
    if (tools_[i].get() == tool) return i;
  for (int i = from; i < n; ++i)
    if (tools_[i].get() == tool) return i;
  return -1;
}

// ---- editing ------------------------------------------------------------------------------

TCustomCheckerTool* TChecker::InsertTool(int index, std::unique_ptr<TCustomCheckerTool> tool) {
  ZYL_ASSERT_MAIN_THREAD();
  if (!tool) return nullptr;
  // An index out of range is not an error: a negative one inserts at the front, one past the end
  // appends.
  index = std::clamp(index, 0, Count());
  TCustomCheckerTool* raw = tool.get();
  bool atEnd = index == Count();
  tools_.insert(tools_.begin() + index, std::move(tool));
  // Appending shifts no other tool, so one new entry keeps the index right. Inserting further up
  // moves every later position and makes the whole index stale.
  if (atEnd && !nameIndexStale_)
    AddToNameIndex(index);
  else
    nameIndexStale_ = true;
  OnToolsAdded.Emit(index, 1);
  return raw;
}

// Tells the other tools, and the tool box around this list if there is one, to drop their links to
// this tool. It must run while the tool still exists.
void TChecker::ForgetTool(const TCustomCheckerTool* tool) {
  for (auto& t : tools_)
    if (t.get() != tool) t->ForgetTool(tool);
  if (TCustomToolBox* box = OwnerToolBox()) box->ForgetTool(tool);
}

void TChecker::ForgetItems(const std::vector<const TVectorItem*>& items) {
  for (auto& t : tools_) t->ForgetItems(items);
  if (TCustomToolBox* box = OwnerToolBox()) box->ForgetItems(items);
}

// Deletes without asking whether other tools depend on this one; DeleteTools makes that check
// first.
void TChecker::DeleteTool(int index) {
  ZYL_ASSERT_MAIN_THREAD();
  if (index < 0 || index >= Count()) throw std::out_of_range("TChecker.DeleteTool: bad index");
  if (RefuseWhileExecuting("DeleteTool")) return;
  std::unique_ptr<TCustomCheckerTool> t = std::move(tools_[index]);
  // The moved-from slot holds a null pointer, and ForgetTool calls through every slot, so the slot
  // has to go before that call.
  tools_.erase(tools_.begin() + index);
  ForgetTool(t.get());
  nameIndexStale_ = true;
  // The tool is freed before the signal, so listeners get only its former index and cannot look at
  // the tool any more.
  t.reset();
  OnToolsDeleted.Emit(index, 1);
}

// The target is the position the tool has afterwards, counted with the tool taken out: in A B C D,
// moving 0 to 2 gives B C A D. Dependencies are not checked here but in CanMoveTools.
void TChecker::MoveTool(int from, int to) {
  ZYL_ASSERT_MAIN_THREAD();
  if (from < 0 || from >= Count() || to < 0 || to >= Count())
    throw std::out_of_range("TChecker.MoveTool: bad index");
  if (from == to) return;
  auto t = std::move(tools_[from]);
  tools_.erase(tools_.begin() + from);
  tools_.insert(tools_.begin() + to, std::move(t));
  nameIndexStale_ = true;
  OnToolsMoved.Emit(from, to, 1);
}

bool TChecker::CheckToolName(std::string_view name) const { return IsValidName(name); }

// The const_cast is there because the lookup may rebuild the name index, which changes a cache but
// not the tools.
bool TChecker::CanAddTool(std::string_view className, const std::string& name) const {
  return CheckerClassList().FindClass(className) && CheckToolName(name) &&
         const_cast<TChecker*>(this)->IndexOfTool(name) < 0;
}

TCustomCheckerTool* TChecker::AddTool(int index, std::string_view className,
                                      const std::string& name) {
  if (CanAddTool(className, name)) {
    std::unique_ptr<TCustomCheckerTool> tool =
        CheckerClassList().CreateTool(*this, className, name);
    if (tool) return InsertTool(index, std::move(tool));
    return nullptr;
  }
  if (OnError) {
    // A message longer than 511 characters is cut off by snprintf. The class name is copied to a
    // string because a string_view need not end in a zero.
    char buf[512];
    std::snprintf(buf, sizeof buf, "Duplicate or unknown tool name %s of type %s", name.c_str(),
                  std::string(className).c_str());
    OnError(this, buf);
  }
  return nullptr;
}

// A set may go if no tool that stays depends on a tool in it. If tool 2 depends on tool 1,
// deleting {1} is refused but {1, 2} is allowed. Indices out of range are ignored.
bool TChecker::CanDeleteTools(const std::vector<int>& indices) const {
  std::vector<bool> keep = ExcludeMask(Count(), indices);
  for (int i = 0; i < Count(); ++i) {
    if (!keep[i]) continue;
    for (int d : indices)
      if (d >= 0 && d < Count() && tools_[i]->DependsOn(tools_[d].get())) return false;
  }
  return true;
}

bool TChecker::DeleteTools(const std::vector<int>& indices) {
  ZYL_ASSERT_MAIN_THREAD();
  if (!CanDeleteTools(indices)) return false;
  // DeleteTool would refuse too, but it returns nothing; asking here lets the caller get false.
  if (RefuseWhileExecuting("DeleteTools")) return false;
  std::vector<int> sorted = indices;
  std::sort(sorted.begin(), sorted.end());
  // A repeated index would delete the tool that slid into the freed place. Deleting from the back
  // keeps the remaining indices right: {3, 1, 3} becomes {1, 3}, and 3 goes before 1.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  TCheckerUpdate update(*this);
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
    if (*it >= 0 && *it < Count()) DeleteTool(*it);
  return true;
}

// Tools may depend only on tools before them after the move. The first index decides the
// direction. Moving up, a selected tool must not depend on an unselected one it passes; moving
// down, no unselected tool it passes may depend on it. Selected tools are not checked against each
// other, since they keep their order.
bool TChecker::CanMoveTools(const std::vector<int>& indices, int target) const {
  if (target < 0 || target >= Count() || indices.empty()) return false;
  std::vector<bool> unselected = ExcludeMask(Count(), indices);
  bool up = target < indices.front();
  for (int a : indices) {
    if (a < 0 || a >= Count()) return false;
    if (up && a >= target) {
      for (int j = target; j <= a; ++j)
        if (unselected[j] && tools_[a]->DependsOn(tools_[j].get())) return false;
    } else if (!up && a <= target) {
      for (int j = a; j <= target; ++j)
        if (unselected[j] && tools_[j]->DependsOn(tools_[a].get())) return false;
    }
  }
  return true;
}

bool TChecker::MoveTools(const std::vector<int>& indices, int target) {
  ZYL_ASSERT_MAIN_THREAD();
  if (!CanMoveTools(indices, target)) return false;
  // Each move shifts indices, so the selection is held as pointers and each position is looked up
  // again.
  std::vector<TCustomCheckerTool*> sel;
  for (int i : indices) sel.push_back(tools_[i].get());
  TCheckerUpdate update(*this);
  bool up = target < indices.front();
  int n = static_cast<int>(sel.size());
  // Moving up, the first tool lands on the target and the others follow: {3, 5} to 1 ends at 1 and
  // 2. Moving down, the last lands on the target and is moved first: {1, 3} to 5 puts 3 at 5, then
  // 1 at 4.
  if (up) {
    for (int k = 0; k < n; ++k) MoveTool(IndexOf(sel[k]), target + k);
  } else {
    for (int k = n - 1; k >= 0; --k) MoveTool(IndexOf(sel[k]), target - (n - 1 - k));
  }
  return true;
}

// Returns the index of the unselected tool that blocks the move first, or -1 if none does. Moving
// up, that is the highest tool before the selection's members that one of them needs: if 5 needs 2
// and 6 needs 3, the limit is 3. Moving down, it is the lowest later tool that needs one of them.
// Each scan starts next to the tool, so its first hit is the nearest.
int TChecker::MoveLimit(const std::vector<int>& indices, bool up) const {
  std::vector<bool> unselected = ExcludeMask(Count(), indices);
  int limit = -1;
  for (int p : indices) {
    if (p < 0 || p >= Count()) continue;
    if (up && p > 0) {
      for (int j = p - 1; j >= 0; --j)
        if (unselected[j] && tools_[p]->DependsOn(tools_[j].get())) {
          limit = std::max(limit, j);
          break;
        }
    } else if (!up && p < Count() - 1) {
      for (int j = p + 1; j < Count(); ++j)
        if (unselected[j] && tools_[j]->DependsOn(tools_[p].get())) {
          if (limit < 0 || j < limit) limit = j;
          break;
        }
    }
  }
  return limit;
}

bool TChecker::RenameTool(TCustomCheckerTool& tool, const std::string& name) {
  ZYL_ASSERT_MAIN_THREAD();
  // The tool's own present name is found as well, so renaming a tool to the name it already has
  // returns false.
  if (!IsValidName(name) || IndexOfTool(name) >= 0) return false;
  std::string old = tool.GetName();
  {
    TCheckerUpdate update(*this);
    tool.SetName(name);
    nameIndexStale_ = true;
    IXInifile* store = nullptr;
    std::string section;
    if (OnGetConfigStore) OnGetConfigStore(*this, store, section);
    // Without a store, or for a tool with a template name, only the tool in memory is renamed.
    if (store && tool.TemplateName().empty()) {
      // The stored section follows the tool's name.
      std::string from = JoinSectionPath({section, old});
      std::string to = JoinSectionPath({section, name});
      if (store->SectionExists(from) && store->GetObject()) {
        store->GetObject()->CopySection(from, to);
        store->EraseSection(from);
      }
      // Stored variants of later tools name the tool: load each with the old name in place
      // and save it again under the new one.
      for (int i = IndexOf(&tool) + 1; i >= 1 && i < Count(); ++i) {
        TCustomCheckerTool* later = tools_[i].get();
        TConfigVariantTool* vt = later->ConfigVariant();
        if (!vt) continue;
        std::string current = vt->CurrentVariant();
        // Loading the other variants overwrites the later tool's live settings, so the current
        // variant is saved before them and loaded back at the end.
        SaveToolVariant(*store, section, *later, current);
        for (int v = 0; v < vt->VariantCount(); ++v) {
          std::string variant = vt->VariantName(v);
          if (variant == current) continue;
          std::string vs = JoinSectionPath({section, later->GetName(), VariantSection(variant)});
          if (!store->SectionExists(vs)) continue;
          // The stored text still holds the old name, which resolves only while the tool bears it.
          // Each SetName is followed by the stale mark, or lookups during the load or save could
          // use outdated entries.
          tool.SetName(old);
          nameIndexStale_ = true;
          LoadToolVariant(*store, section, *later, variant);
          tool.SetName(name);
          nameIndexStale_ = true;
          SaveToolVariant(*store, section, *later, variant);
        }
        LoadToolVariant(*store, section, *later, current);
      }
    }
    tool.UnregisterScriptClass();
    tool.RegisterScriptClass();
  }
  // Emitted after the update scope has closed, with the old name, as the tool itself already has
  // the new one.
  if (int index = IndexOf(&tool); index >= 0) OnToolRenamed.Emit(index, old);
  return true;
}

void TChecker::NotifyToolChanged(const TCustomCheckerTool& tool) {
  // Without listeners the tool's index is not needed, so the search is saved.
  if (OnToolChanged.Blocked() || OnToolChanged.SlotCount() == 0) return;
  // A running tool is mostly the one at the current index: long lists are not searched.
  const bool current = CurrentIndex >= 0 && CurrentIndex < Count() && tools_[CurrentIndex].get() == &tool;
  if (int index = current ? CurrentIndex : IndexOf(&tool); index >= 0) OnToolChanged.Emit(index);
}

// ---- result lookup --------------------------------------------------------------------------

TVectorItem* TChecker::FindResultItem(std::string_view text) {
  // The first dot separates tool from item, so the item part may contain more dots: "A.b.c" is
  // item "b.c" of tool "A". Text without a dot gives null.
  size_t dot = text.find('.');
  if (dot == std::string_view::npos) return nullptr;
  TCustomCheckerTool* t = FindTool(text.substr(0, dot));
  return t ? t->Results().FindItem(text.substr(dot + 1)) : nullptr;
}

TVectorItem* TChecker::FindResultItemByCaption(std::string_view text) {
  size_t dot = text.find('.');
  if (dot == std::string_view::npos) return nullptr;
  TCustomCheckerTool* t = FindTool(text.substr(0, dot));
  return t ? t->Results().FindByCaption(text.substr(dot + 1)) : nullptr;
}

TCustomCheckerTool* TChecker::ToolOfItem(const TVectorItem* item) {
  return TCustomCheckerTool::ToolOfItem(item);
}

// Throws if the tool or the item is missing. It does not test whether the item has been assigned a
// value.
double TChecker::GetResult(std::string_view toolName, std::string_view itemName) {
  TCustomCheckerTool* t = FindTool(toolName);
  TVectorItem* it = t ? t->Results().FindItem(itemName) : nullptr;
  if (!it)
    throw std::runtime_error("TChecker.GetResults - undefined attribute " +
                             std::string(toolName) + "." + std::string(itemName));
  return it->Value();
}

// Looks the item up again through its tool's name and its own, so the answer comes from the tool
// of that name in this list.
double TChecker::GetItemValue(const TVectorItem* item) {
  TCustomCheckerTool* t = ToolOfItem(item);
  if (!t) throw std::runtime_error("TChecker.GetResults - undefined attribute .");
  return GetResult(t->GetName(), item->Name());
}

namespace {
// The order in each table is the order in which the values must lie in a tool's results, and the
// readers fill their structures by that position. Change a table and its readers together.
const char* const kPoint2[] = {"_x", "_y"};
const char* const kPoint3[] = {"_x", "_y", "_z"};
const char* const kLine2[] = {"_p_x", "_p_y", "_v_x", "_v_y"};
const char* const kLine3[] = {"_p_x", "_p_y", "_p_z", "_v_x", "_v_y", "_v_z"};
const char* const kPlane[] = {"_x", "_y", "_z", "_w"};
const char* const kCircle[] = {"_x", "_y", "_r"};
}  // namespace

// Finds n neighbouring result items whose names end in the given suffixes, the first being exactly
// base name plus first suffix. For base "c" and the circle table these are "c_x", "c_y", "c_r". If
// none fits, the reference still carries the tool and the name.
TVectorPointItem TChecker::FindRun(std::string_view toolName, std::string_view baseName,
                                   const char* const* suffixes, int n) {
  TVectorPointItem r;
  r.Tool = FindTool(toolName);
  r.Name = std::string(baseName);
  if (!r.Tool) return r;
  const TVectorDescriptor& res = r.Tool->Results();
  for (int i = 0; i + n <= res.Count(); ++i) {
    const std::string& first = res.GetItem(i)->Name();
    std::string_view s0 = suffixes[0];
    if (first.size() != baseName.size() + s0.size() || first.compare(0, baseName.size(), baseName) ||
        !EndsWith(first, s0))
      continue;
    bool ok = true;
    // The following items are compared by suffix only, so a tool has to define the values of one
    // shape side by side and in order.
    for (int k = 1; k < n && ok; ++k) ok = EndsWith(res.GetItem(i + k)->Name(), suffixes[k]);
    if (ok) {
      r.Index = i;
      r.Caption = res.GetItem(i)->Caption();
      return r;
    }
  }
  return r;
}

// What comes after the run is not looked at, so a 2D search also succeeds on the first two values
// of a 3D point.
TVectorPointItem TChecker::FindPointItem(std::string_view t, std::string_view b, bool is3D) {
  return is3D ? FindRun(t, b, kPoint3, 3) : FindRun(t, b, kPoint2, 2);
}
TVectorPointItem TChecker::FindLineItem(std::string_view t, std::string_view b, bool is3D) {
  return is3D ? FindRun(t, b, kLine3, 6) : FindRun(t, b, kLine2, 4);
}
TVectorPointItem TChecker::FindPlaneItem(std::string_view t, std::string_view b) {
  return FindRun(t, b, kPlane, 4);
}
TVectorPointItem TChecker::FindCircleItem(std::string_view t, std::string_view b) {
  return FindRun(t, b, kCircle, 3);
}

TVectorPointItem TChecker::FindTextItem(std::string_view toolName, std::string_view baseName) {
  TVectorPointItem r;
  r.Tool = FindTool(toolName);
  r.Name = std::string(baseName);
  if (!r.Tool) return r;
  const TVectorDescriptor& res = r.Tool->Results();
  for (int i = 0; i < res.Count(); ++i) {
    TVectorItem* it = res.GetItem(i);
    // Array items can pass the cast to the text type too, so each array type is ruled out by name.
    // A further array type derived from the text item has to be added here.
    if (it->Name() == baseName && dynamic_cast<TTextVectorItem*>(it) &&
        !dynamic_cast<TFloatArrVectorItem*>(it) && !dynamic_cast<TXYfArrVectorItem*>(it) &&
        !dynamic_cast<TXYZfArrVectorItem*>(it) && !dynamic_cast<TFloatArrArrVectorItem*>(it) &&
        !dynamic_cast<TXYfArrArrVectorItem*>(it) && !dynamic_cast<TXYZfArrArrVectorItem*>(it)) {
      r.Index = i;
      r.Caption = it->Caption();
      return r;
    }
  }
  return r;
}

// Kind 1 means an array of floats, 2 of XYf and 3 of XYZf; with another value nothing matches.
TVectorPointItem TChecker::FindArrayItem(std::string_view toolName, std::string_view baseName,
                                         int kind) {
  TVectorPointItem r;
  r.Tool = FindTool(toolName);
  r.Name = std::string(baseName);
  if (!r.Tool) return r;
  const TVectorDescriptor& res = r.Tool->Results();
  for (int i = 0; i < res.Count(); ++i) {
    TVectorItem* it = res.GetItem(i);
    if (it->Name() != baseName) continue;
    bool match = (kind == 1 && dynamic_cast<TFloatArrVectorItem*>(it)) ||
                 (kind == 2 && dynamic_cast<TXYfArrVectorItem*>(it)) ||
                 (kind == 3 && dynamic_cast<TXYZfArrVectorItem*>(it));
    if (match) {
      r.Index = i;
      r.Caption = it->Caption();
      return r;
    }
  }
  return r;
}

// Shared by the readers of numeric shapes. The output is zeroed first, so a failed call leaves
// zeros. With checked set, one unassigned value rejects the whole run; otherwise the values are
// copied anyway and false is returned.
bool TChecker::ReadRun(const TVectorPointItem& ref, int n, float* out, bool checked) {
  for (int k = 0; k < n; ++k) out[k] = 0;
  // The tool is searched by address before anything is read from it, so a reference to a tool no
  // longer in the list is turned away.
  if (!ref.Tool || ref.Index < 0 || IndexOf(ref.Tool) < 0) return false;
  const TVectorDescriptor& res = ref.Tool->Results();
  // The list of results may have become shorter since the reference was made: index 7 with n = 3
  // needs 10 items, so a list of 9 fails.
  if (ref.Index + n > res.Count()) return false;
  // the run lies inside the list: its items unchecked
  bool valid = true;
  for (int k = 0; k < n; ++k) valid = valid && res.ItemValueAt(ref.Index + k).assigned;
  if (checked && !valid) return false;
  for (int k = 0; k < n; ++k) out[k] = static_cast<float>(res.ItemValueAt(ref.Index + k).value);
  return valid;
}

// The Read methods do not report failure: a broken reference gives zeros, and an unassigned value
// is returned as it stands. Use the Get methods below where the difference matters.
XYf TChecker::ReadPointItem(const TVectorPointItem& ref) {
  float v[2];
  ReadRun(ref, 2, v, false);
  return {v[0], v[1]};
}
XYZf TChecker::ReadPoint3DItem(const TVectorPointItem& ref) {
  float v[3];
  ReadRun(ref, 3, v, false);
  return {v[0], v[1], v[2]};
}
Lin2f TChecker::ReadLineItem(const TVectorPointItem& ref) {
  float v[4];
  ReadRun(ref, 4, v, false);
  return {{v[0], v[1]}, {v[2], v[3]}};
}
Lin3f TChecker::ReadLine3DItem(const TVectorPointItem& ref) {
  float v[6];
  ReadRun(ref, 6, v, false);
  return {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}};
}
XYZWf TChecker::ReadPlaneItem(const TVectorPointItem& ref) {
  float v[4];
  ReadRun(ref, 4, v, false);
  return {v[0], v[1], v[2], v[3]};
}
Cir2f TChecker::ReadCircleItem(const TVectorPointItem& ref) {
  float v[3];
  ReadRun(ref, 3, v, false);
  return {v[0], v[1], v[2]};
}
XYfArr TChecker::ReadXYArrayItem(const TVectorPointItem& ref) {
  if (!ref.Tool || ref.Index < 0 || IndexOf(ref.Tool) < 0 ||
      ref.Index >= ref.Tool->Results().Count())
    return {};
  // The item at this position may be of another type by now; the cast then gives null and the
  // result is an empty array.
  auto* it = dynamic_cast<TXYfArrVectorItem*>(ref.Tool->Results().GetItem(ref.Index));
  return it ? it->Values() : XYfArr{};
}
std::string TChecker::ReadTextItem(const TVectorPointItem& ref) {
  if (!ref.Tool || ref.Index < 0 || IndexOf(ref.Tool) < 0 ||
      ref.Index >= ref.Tool->Results().Count())
    return {};
  auto* it = dynamic_cast<TTextVectorItem*>(ref.Tool->Results().GetItem(ref.Index));
  return it ? it->Text() : std::string();
}

// Unlike ReadPointItem, this returns false unless both coordinates are assigned, and the value is
// then zero, not half filled. The other numeric Get methods work the same way.
bool TChecker::GetPointItemValue(const TVectorPointItem& ref, XYf& value) {
  float v[2];
  bool ok = ReadRun(ref, 2, v, true);
  value = {v[0], v[1]};
  return ok;
}
bool TChecker::GetPoint3DItemValue(const TVectorPointItem& ref, XYZf& value) {
  float v[3];
  bool ok = ReadRun(ref, 3, v, true);
  value = {v[0], v[1], v[2]};
  return ok;
}
bool TChecker::GetLineItemValue(const TVectorPointItem& ref, Lin2f& value) {
  float v[4];
  bool ok = ReadRun(ref, 4, v, true);
  value = {{v[0], v[1]}, {v[2], v[3]}};
  return ok;
}
bool TChecker::GetLine3DItemValue(const TVectorPointItem& ref, Lin3f& value) {
  float v[6];
  bool ok = ReadRun(ref, 6, v, true);
  value = {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}};
  return ok;
}
bool TChecker::GetPlaneItemValue(const TVectorPointItem& ref, XYZWf& value) {
  float v[4];
  bool ok = ReadRun(ref, 4, v, true);
  value = {v[0], v[1], v[2], v[3]};
  return ok;
}
bool TChecker::GetCircleItemValue(const TVectorPointItem& ref, Cir2f& value) {
  float v[3];
  bool ok = ReadRun(ref, 3, v, true);
  value = {v[0], v[1], v[2]};
  return ok;
}
bool TChecker::GetXYArrayItemValue(const TVectorPointItem& ref, XYfArr& value) {
  // Cleared first, so that on false the caller does not keep the array of an earlier call.
  value.clear();
  if (!ref.Tool || ref.Index < 0 || IndexOf(ref.Tool) < 0 ||
      ref.Index >= ref.Tool->Results().Count())
    return false;
  auto* it = dynamic_cast<TXYfArrVectorItem*>(ref.Tool->Results().GetItem(ref.Index));
  if (!it || !it->Assigned()) return false;
  value = it->Values();
  return true;
}
bool TChecker::GetTextItemValue(const TVectorPointItem& ref, std::string& value) {
  value.clear();
  if (!ref.Tool || ref.Index < 0 || IndexOf(ref.Tool) < 0 ||
      ref.Index >= ref.Tool->Results().Count())
    return false;
  auto* it = dynamic_cast<TTextVectorItem*>(ref.Tool->Results().GetItem(ref.Index));
  // An item never assigned is reported as false, which sets it apart from a text that is assigned
  // but empty.
  if (!it || !it->Assigned()) return false;
  value = it->Text();
  return true;
}

// ---- inspection support ---------------------------------------------------------------------

void TChecker::ResetAll() {
  // Each tool's handler runs right after its own reset, when the tools behind it are not reset
  // yet. The loop tests Count on each pass, so a handler that changes the list does not leave a
  // broken iterator.
  for (int i = 0; i < Count(); ++i) {
    TCustomCheckerTool* t = tools_[i].get();
    t->Reset();
    if (t->OnInspectionReset) t->OnInspectionReset(this);
  }
}

void TChecker::FireAfterInspect() {
  for (int i = 0; i < Count(); ++i) {
    TCustomCheckerTool* t = tools_[i].get();
    if (t->OnAfterInspect) t->OnAfterInspect(this);
  }
}

// A tool box has an inner list with a setting of its own, so the value is passed on; otherwise the
// inner tools would keep the old one.
void TChecker::SetThreadsAllowed(bool allowed) {
  ThreadingAllowed = allowed;
  for (auto& t : tools_)
    if (auto* box = dynamic_cast<TCustomToolBox*>(t.get())) box->InnerList().SetThreadsAllowed(allowed);
}

// Built from BasePath at each call, so a later change of BasePath takes effect at once. The folder
// is neither created nor checked.
std::string TChecker::TemplateFolder() const {
  return (std::filesystem::path(BasePath) / "Templates").string();
}

}  // namespace zyl
