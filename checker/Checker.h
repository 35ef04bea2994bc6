// The ordered tool set of one configuration: an owning list of tools with a name index, the
// dependency rules of adding, deleting, moving and renaming, result lookup by name and by
// typed component pattern, and the events through which the set talks to its owner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "checker/ReportKind.h"
#include "checker/ToolNameIndex.h"
#include "checker/ToolValues.h"
#include "foundation/HashTable.h"
#include "foundation/Signal.h"
#include "platform/kravik/KravikRecords.h"
#include "foundation/ArrBinding.h"

class QWidget;  // forward declaration only, engine stays widget-free

namespace zyl {

class IXInifile;
class TCustomCheckerTool;
class TCustomToolBox;
class TConfigVariantTool;
class TVectorItem;
class TImageCache;
class TBitmap;
class TToolThread;
class TOverlayImage;

// What the tool list needs of its script module: evaluating an expression to its text.
// Failures are reported by the module itself and answered with the empty text.
class IToolScriptHost {
 public:
  virtual ~IToolScriptHost() = default;
  virtual std::string EvalString(const std::string& source, const std::string& text) = 0;
  // Runs the lines; false when they failed (the module has reported it).
  virtual bool ExecStrings(const std::string& source, const std::vector<std::string>& lines) {
    (void)source;
    (void)lines;
    return false;
  }
};

// The drawing context of tool scripts: drawing goes to the tool made current.
class IToolDrawContext {
 public:
  virtual ~IToolDrawContext() = default;
  virtual void PushTool(TCustomCheckerTool* tool) = 0;
  virtual void PopTool() = 0;
};

// Seam for the tool template list (built later); the tool list only carries the pointer.
class TToolTemplateList;

// What holds a tool list (the control's frame, a toolbox ...); users find out which by a
// checked cast.
class TCheckerOwner {
 public:
  virtual ~TCheckerOwner() = default;
};

class TChecker : public TReportSender {
 public:
  using TMessageEvent = std::function<void(TReportSender* sender, const std::string& text)>;
  using TGetConfigStoreEvent =
      std::function<void(TChecker& list, IXInifile*& store, std::string& section)>;
  using TToolEvent = std::function<void(TCustomCheckerTool& tool)>;
  // The sender is the frame that asks.
  using TBrowseValueEvent = std::function<bool(QWidget* sender, std::string& text)>;
  using TEditToolEvent = std::function<bool(TChecker& list, TCustomCheckerTool& tool)>;
  using TVariantEvent = std::function<void(TChecker& list, TConfigVariantTool& variant)>;

  explicit TChecker(TCheckerOwner* owner = nullptr, TToolTemplateList* templates = nullptr);
  ~TChecker() override;
  TChecker(const TChecker&) = delete;
  TChecker& operator=(const TChecker&) = delete;

  TCheckerOwner* Owner() const { return owner_; }
  // The toolbox tool owning this list when it is a toolbox's inner list; none otherwise (and
  // none while the list is being destroyed).
  TCustomToolBox* OwnerToolBox() const { return ownerBox_; }
  bool IsToolBoxList() const { return OwnerToolBox() != nullptr; }

  // Frees every tool (later ones first, so no link outlives its target).
  void Clear();

  // ---- name index ----
  // Pair through TCheckerUpdate where an exception may pass.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  void RebuildNameIndex();
  // A tool of this list took another name (SetName): the next lookup rebuilds the index.
  void ToolNameChanged() { nameIndexStale_ = true; }

  // ---- editing ----
  int Count() const { return static_cast<int>(tools_.size()); }
  TCustomCheckerTool* GetTool(int index) const { return tools_.at(index).get(); }
  int IndexOf(const TCustomCheckerTool* tool) const;
  // Takes the tool over; index is clamped to 0..Count.
  TCustomCheckerTool* InsertTool(int index, std::unique_ptr<TCustomCheckerTool> tool);
  // Frees the tool at the index after every other tool has dropped its links to it.
  void DeleteTool(int index);
  void MoveTool(int from, int to);
  // A new tool of the registered class, inserted at the index (clamped); none and one OnError
  // "Duplicate or unknown tool name %s of type %s" when CanAddTool refuses.
  TCustomCheckerTool* AddTool(int index, std::string_view className, const std::string& name);
  bool CanAddTool(std::string_view className, const std::string& name) const;
  bool CheckToolName(std::string_view name) const;
  bool CanDeleteTools(const std::vector<int>& indices) const;
  bool DeleteTools(const std::vector<int>& indices);
  bool CanMoveTools(const std::vector<int>& indices, int target) const;
  bool MoveTools(const std::vector<int>& indices, int target);
  int MoveLimit(const std::vector<int>& indices, bool up) const;
  bool RenameTool(TCustomCheckerTool& tool, const std::string& name);
  // Fires OnToolChanged for the tool (settings, result or state changed); nothing for a tool
  // of another list.
  void NotifyToolChanged(const TCustomCheckerTool& tool);

  // ---- lookup ----
  int IndexOfTool(std::string_view name);
  TCustomCheckerTool* FindTool(std::string_view name);
  // "tool.item" by storage name (the item's name) or display name (its caption).
  TVectorItem* FindResultItem(std::string_view text);
  TVectorItem* FindResultItemByCaption(std::string_view text);
  static TCustomCheckerTool* ToolOfItem(const TVectorItem* item);
  // Raises std::runtime_error "TChecker.GetResults - undefined attribute %s.%s".
  double GetResult(std::string_view toolName, std::string_view itemName);
  double GetItemValue(const TVectorItem* item);

  // ---- typed references ----
  TVectorPointItem FindPointItem(std::string_view toolName, std::string_view baseName, bool is3D);
  TVectorPointItem FindLineItem(std::string_view toolName, std::string_view baseName, bool is3D);
  TVectorPointItem FindPlaneItem(std::string_view toolName, std::string_view baseName);
  TVectorPointItem FindCircleItem(std::string_view toolName, std::string_view baseName);
  TVectorPointItem FindTextItem(std::string_view toolName, std::string_view baseName);
  // Kind 1 float array, 2 XYf array, 3 XYZf array items.
  TVectorPointItem FindArrayItem(std::string_view toolName, std::string_view baseName, int kind);
  XYf ReadPointItem(const TVectorPointItem& ref);
  XYZf ReadPoint3DItem(const TVectorPointItem& ref);
  Lin2f ReadLineItem(const TVectorPointItem& ref);
  Lin3f ReadLine3DItem(const TVectorPointItem& ref);
  XYZWf ReadPlaneItem(const TVectorPointItem& ref);
  Cir2f ReadCircleItem(const TVectorPointItem& ref);
  XYfArr ReadXYArrayItem(const TVectorPointItem& ref);
  std::string ReadTextItem(const TVectorPointItem& ref);
  // Valid when the whole run lies inside the results and every component is assigned.
  bool GetPointItemValue(const TVectorPointItem& ref, XYf& value);
  bool GetPoint3DItemValue(const TVectorPointItem& ref, XYZf& value);
  bool GetLineItemValue(const TVectorPointItem& ref, Lin2f& value);
  bool GetLine3DItemValue(const TVectorPointItem& ref, Lin3f& value);
  bool GetPlaneItemValue(const TVectorPointItem& ref, XYZWf& value);
  bool GetCircleItemValue(const TVectorPointItem& ref, Cir2f& value);
  bool GetXYArrayItemValue(const TVectorPointItem& ref, XYfArr& value);
  bool GetTextItemValue(const TVectorPointItem& ref, std::string& value);

  // ---- inspection support ----
  void ResetAll();
  void FireAfterInspect();

  // Drops every link of the list's tools to the items (before they are removed).
  void ForgetItems(const std::vector<const TVectorItem*>& items);

  std::string TemplateFolder() const;

  // ---- execution (ToolExecution.cpp) ----
  // Runs the tools first..last (the tool at first always once). An image index >= 0 runs
  // the tools of that image, -1 the tools without image, below -1 all images except the
  // excluded ones (unless they changed).
  bool ExecuteRange(int first, int last, bool force, int imageIndex,
                    const std::vector<int>& excluded = {});
  bool ExecuteAll(int imageIndex, const std::vector<int>& excluded = {});
  // One run with the script protocol; checkState tests active, guard and references.
  bool ExecuteTool(TCustomCheckerTool& tool, void* image, bool checkState);
  // Runs the tool alone, forced, over all images.
  bool ExecuteThisTool(TCustomCheckerTool& tool);
  // Negative: the end of the range; else at most Count.
  void SetNextIndex(int index);
  int ExecutionDepth() const { return static_cast<int>(IndexStack.size()); }
  // Starts every queued tool thread, waits for all, then runs their scripts and events.
  bool WaitForToolThreads();
  int ThreadQueueCount() const { return static_cast<int>(threadQueue_.size()); }
  // Whether the list or one of its tools is running (edits that free tools are refused).
  bool IsExecuting() const;
  std::vector<int32_t> IndexStack;

  // Messages of the list's tools: fired at once on the main thread; on a tool thread they
  // are kept and fired at the barrier.
  // Every report of execution goes through here.
  using TReportKind = ::zyl::TReportKind;
  static constexpr TReportKind rkInfo = ::zyl::rkInfo, rkWarning = ::zyl::rkWarning,
                               rkError = ::zyl::rkError;
  void Report(TReportKind kind, TReportSender* sender, const std::string& text);

  // ---- images and overlays ----
  TBitmap* FindImage(const std::string& name);
  // Puts the bitmap into the image list at the name, handing it over (freed when the cache
  // refuses it); null clears the image.
  bool SetImage(const std::string& name, std::unique_ptr<TBitmap> bitmap);
  bool SetImage(const std::string& name, std::nullptr_t);
  std::recursive_mutex& Lock() { return lock_; }
  // Attaches the images of the inspection.  The cache keeps its own lock, which tools hold
  // while they read images; nothing here holds Lock() while it takes the cache's, so a tool
  // thread that sets an image under the cache's lock cannot deadlock with the main thread.
  // An attached cache must outlive the list or be detached (SetImageCache(nullptr)) first.
  void SetImageCache(TImageCache* cache);
  void ShowToolOverlay(TCustomCheckerTool* tool, bool show);
  // Which tool overlays show (a TOverlayShowMode).
  enum TOverlayShowMode : int {
    osOwnVisibility = 0,  // each tool's own visibility
    osSelected = 1,       // the selected tool
    osSelectedChain = 2,  // it and its reference chain
    osNone = 3,
  };
  void ShowOverlays(TCustomCheckerTool* selected, int mode);

  // ---- persistence (ToolSetPersistence.cpp) ----
  static int ConfigVersion(IXInifile& store, const std::string& section);
  static void WriteConfigVersion(IXInifile& store, const std::string& section, int version);
  // Replaces the tools by the stored set (refused while the list executes).
  bool LoadTools(IXInifile& store, const std::string& section);
  void SaveTools(IXInifile& store, const std::string& section);
  void LoadToolsV1(IXInifile& store, const std::string& section);
  void LoadToolsIndexed(IXInifile& store, const std::string& section);
  void WriteToolOrder(IXInifile& store, const std::string& section);
  void ConvertVariants(IXInifile& store, const std::string& section);
  static std::string VariantSection(const std::string& variant);
  bool LoadToolVariant(IXInifile& store, const std::string& section, TCustomCheckerTool& tool,
                       const std::string& variant);
  void SaveToolVariant(IXInifile& store, const std::string& section, TCustomCheckerTool& tool,
                       const std::string& variant);
  bool ApplyToolVariant(IXInifile& store, const std::string& section, TCustomCheckerTool& tool);
  void LoadToolSettings(IXInifile& store, const std::string& section, TCustomCheckerTool& tool);
  void SaveToolSettings(IXInifile& store, const std::string& section, TCustomCheckerTool& tool);
  bool LoadFromFile(const std::string& fileName, const std::string& fileSection);
  // False (and a warning) when the file cannot be written.
  bool SaveToFile(const std::string& fileName, const std::string& fileSection);
  void SaveToText(std::string& text);
  void ToolSectionPath(IXInifile& store, const std::string& section, std::string& path,
                       const TCustomCheckerTool* tool);

  // ---- configuration variants ----
  void SwitchVariant(TCustomCheckerTool& variantTool, const std::string& oldVariant);
  void RenameVariant(TCustomCheckerTool& variantTool, const std::string& oldName,
                     const std::string& newName);
  void DeleteVariant(TCustomCheckerTool& variantTool, const std::string& name);

  // ---- members ----
  IToolScriptHost* ScriptHost = nullptr;  // where guard expressions are evaluated
  bool ShowToolbox = true;
  // Whether tools of this list may run on threads of their own (their class permitting).
  bool ThreadingAllowed = true;
  // Sets ThreadingAllowed here and in the inner lists of the toolboxes, at every depth; a
  // forbidden list runs its threaded tools on the calling thread.
  void SetThreadsAllowed(bool allowed);
  std::string BasePath;
  std::string SectionName;
  int CurrentIndex = 0;
  std::vector<std::string>* Groups = nullptr;  // the owner's group names, or none
  TToolTemplateList* Templates() const { return templates_; }
  TImageCache* ImageCache = nullptr;        // the images of the current inspection
  IToolDrawContext* ToolDraw = nullptr;     // where tool scripts draw

  TMessageEvent OnWarning, OnInfo, OnError;
  // The stored tool set changed (variants, paste); silenced while loading.
  TSignal<TChecker& /*list*/> OnChanged;
  // Row notifications, fired by the mutators as each change is made (indices as they are at
  // that moment), so a model can follow the list row by row.  OnListReset replaces them
  // when the whole list is re-read: load, clear, variant switch.
  TSignal<int /*index*/, int /*count*/> OnToolsAdded;
  TSignal<int /*index*/, int /*count*/> OnToolsDeleted;  // after removal, old indices
  TSignal<int /*from*/, int /*to*/, int /*count*/> OnToolsMoved;
  TSignal<int /*index*/, const std::string& /*oldName*/> OnToolRenamed;
  TSignal<int /*index*/> OnToolChanged;  // settings/result/state change of one tool
  TSignal<> OnListReset;
  // Inside a quiet scope the row notifications still fire (models follow them), but the
  // listeners that pass a change on (the tool-set document, a toolbox's frame and outer
  // list) keep still: a script batching changes announces them once with OnChanged.
  bool Announcing() const { return quiet_ == 0; }
  class TQuietScope {
   public:
    TQuietScope(TChecker& list, bool quiet) : list_(quiet ? &list : nullptr) {
      if (list_) ++list_->quiet_;
    }
    ~TQuietScope() {
      if (list_) --list_->quiet_;
    }
    TQuietScope(const TQuietScope&) = delete;
    TQuietScope& operator=(const TQuietScope&) = delete;

   private:
    TChecker* list_;
  };
  TGetConfigStoreEvent OnGetConfigStore;
  TToolEvent OnBeforeTool, OnAfterTool;
  TBrowseValueEvent OnBrowseValue;
  TEditToolEvent OnEditTool;
  TVariantEvent OnVariantChanged;
  // The overlay image view of an image index, for visual tools' overlays.
  std::function<TOverlayImage*(TChecker& list, int imageIndex)> OnGetOverlayImage;
  // Told when a tool's configuration dialog opens (true) and goes (false); set by the owner.
  std::function<void(QWidget* dialog, TCustomCheckerTool& tool, bool open)> OnConfigDialog;
  // Shows the image of an index for a dialog ("Image" of the configuration dialog).
  std::function<void(QWidget* sender, int imageIndex)> OnShowImage;

 protected:
  // Set by a toolbox's inner list for its life.
  TCustomToolBox* ownerBox_ = nullptr;

 private:
  TVectorPointItem FindRun(std::string_view toolName, std::string_view baseName,
                           const char* const* suffixes, int n);
  bool ReadRun(const TVectorPointItem& ref, int n, float* out, bool checked);
  void ForgetTool(const TCustomCheckerTool* tool);
  int LinearIndexOf(std::string_view name) const;
  void AddToNameIndex(int index);

  TCheckerOwner* owner_;
  TToolTemplateList* templates_;
  std::vector<std::unique_ptr<TCustomCheckerTool>> tools_;
  int updateCount_ = 0;
  int quiet_ = 0;
  // Tool name → list index (the first of equal names); see IndexOfTool.
  TToolNameIndex nameIndex_;
  bool nameIndexStale_ = false;
  std::vector<std::unique_ptr<TToolThread>> threadQueue_;
  std::recursive_mutex lock_;
  TImageCache* CurrentImageCache();
  bool ExecuteToolImage(TCustomCheckerTool& tool, void* image, bool checkState, bool fromCache);
  bool RefuseWhileExecuting(const char* what);
  void ClearTools();
  void SwitchInList(TChecker& list, TCustomCheckerTool& variantTool, const std::string& oldVariant,
                    IXInifile& store, const std::string& section);
};

// Pairs BeginUpdate and EndUpdate over a scope, also when an exception leaves it.
class TCheckerUpdate {
 public:
  explicit TCheckerUpdate(TChecker& list) : list_(list) { list_.BeginUpdate(); }
  ~TCheckerUpdate() { list_.EndUpdate(); }
  TCheckerUpdate(const TCheckerUpdate&) = delete;
  TCheckerUpdate& operator=(const TCheckerUpdate&) = delete;

 private:
  TChecker& list_;
};

// A scope that re-reads the whole list: the row notifications are silenced inside it and
// OnListReset fires once when it ends (also after an exception), after the update bracket.
class TCheckerReset {
 public:
  explicit TCheckerReset(TChecker& list);
  ~TCheckerReset();
  TCheckerReset(const TCheckerReset&) = delete;
  TCheckerReset& operator=(const TCheckerReset&) = delete;

 private:
  struct TScope;
  TChecker& list_;
  std::unique_ptr<TScope> scope_;
};

}  // namespace zyl
