// Running a tool list: image rules, guards, the tool-script protocol, jumps, threaded tools
// joined at barriers, and the array-library check after every tool.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "checker/ImageCache.h"
#include "checker/RunClock.h"
#include "checker/ToolThread.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/MainThread.h"

namespace zyl {

namespace {
// Bounds the repetition an "afterExecute" script can ask for: 0x4000 is 16384 passes.
constexpr int kMaxPasses = 0x4000;

int64_t NowNs() { return TRunClock::Now(); }

[[gnu::noinline]] bool RunToolScriptTest(TCustomCheckerTool& tool, const char* name, bool expectOne) {
  return tool.Checker().ScriptHost && tool.RunScriptTest(name, "", expectOne);
}
// RunScriptTest without the call when the tool has no script class to run (it answers false);
// the test for that inline, the call apart.
inline bool ScriptTest(TCustomCheckerTool& tool, const char* name, bool expectOne) {
  return !tool.ScriptInstance.empty() && RunToolScriptTest(tool, name, expectOne);
}

bool Contains(const std::vector<int>& v, int x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

// ---- reports --------------------------------------------------------------------------------

void TChecker::Report(TReportKind kind, TReportSender* sender, const std::string& text) {
  // On a tool thread the report is parked in the thread object. WaitForToolThreads replays it
  // after the join, so the event handlers do not run on the tool's thread.
  if (TToolThread* th = TToolThread::Current()) {
    th->Reports().push_back({kind, sender, text});
    return;
  }
  const TMessageEvent& ev = kind == rkInfo ? OnInfo : kind == rkWarning ? OnWarning : OnError;
  if (ev) ev(sender, text);
}

bool TChecker::IsExecuting() const {
  if (!IndexStack.empty() || !threadQueue_.empty()) return true;
  // A tool run directly through ExecuteTool leaves no entry on the index stack, so its run depth
  // is asked as well.
  for (const auto& t : tools_)
    if (t->RunDepth > 0) return true;
  // The list inside a tool box also counts as executing while the box or any list around it runs;
  // the call climbs outwards until a list has no owner box.
  if (const TCustomToolBox* box = OwnerToolBox())
    if (box->RunDepth > 0 || box->Checker().IsExecuting()) return true;
  return false;
}

bool TChecker::RefuseWhileExecuting(const char* what) {
  if (!IsExecuting()) return false;
  Report(rkError, this, std::string(what) + " refused: the tool list is executing");
  return true;
}

// ---- array check ----------------------------------------------------------------------------

bool TCustomCheckerTool::CheckArrayErrors(int baseChains, int baseTrace) {
  kravik::ArrState st = ArrState;
  if (!st) return true;
  // Only what this run added counts. With a baseline of 2 chains and 5 afterwards, 3 are left over
  // and the tool fails with "3/0" in the message, even when no error text is set.
  int chains = st->chainCount - baseChains;
  int trace = st->traceDepth - baseTrace;
  if (!st->errText && chains <= 0 && trace <= 0) return true;
  SetState(toolstate::Error);
  char detail[600];
  if (st->errText)
    std::snprintf(detail, sizeof detail, "%s/%d/%d", st->errText, std::max(chains, 0),
                  std::max(trace, 0));
  else
    std::snprintf(detail, sizeof detail, "%d/%d", std::max(chains, 0), std::max(trace, 0));
  char buf[1024];
  // Formatted before the cleanup below, which clears the error it quotes.
  std::snprintf(buf, sizeof buf, "KRAVIK ERROR after %s.Execute [%s] - (%s)", GetName().c_str(),
                ClassName().c_str(), detail);
  ReportError(buf);
  try {
    kravik::_clearErr(st);
    // With a baseline above 0, part of the trace belongs to an outer run that is still active, so
    // the stack is left alone. The chains follow the same rule: all are cleared at baseline 0,
    // otherwise they are removed only down to the baseline.
    if (trace > 0 && baseTrace == 0) {
      kravik::_printTraceStack(st);
      kravik::_clearTraceStack(st);
    }
    if (baseChains == 0)
      kravik::_clearArrChains(st, 1);
    else
      while (st->chainCount > baseChains) kravik::_deleteUnkept(st, 1);
  } catch (...) {
    // The cleanup can itself throw on a damaged state; that becomes a second report, and the
    // caller still gets false.
    ReportError("KRAVIK ERROR - clearing Chain/Trace-stacks");
  }
  return false;
}

// ---- ranges ---------------------------------------------------------------------------------

void TChecker::SetNextIndex(int index) { CurrentIndex = index < 0 ? Count() : std::min(index, Count()); }

bool TChecker::ExecuteAll(int imageIndex, const std::vector<int>& excluded) {
  if (Count() == 0) return false;
  // A run of the list starts from the bitmaps: what tools wrote in place into the arrays of
  // the images it runs on is dropped, so running one snapshot again repeats the first run.
  if (ImageCache && IndexStack.empty() && !OwnerToolBox())
    for (int i = 0; i < ImageCache->Count(); ++i)
      if (i == imageIndex || (imageIndex < -1 && !Contains(excluded, i))) ImageCache->DropWritten(i);
  return ExecuteRange(0, Count() - 1, false, imageIndex, excluded);
}

bool TChecker::ExecuteThisTool(TCustomCheckerTool& tool) {
  int i = IndexOf(&tool);
  if (i < 0) return false;
  auto* visual = dynamic_cast<TVisualCheckerTool*>(&tool);
  if (visual) visual->BeginOverlayUpdate();
  // `force` lets a tool marked ManualExecute run, and -2 with nothing excluded accepts whichever
  // image the tool uses.
  bool ok = ExecuteRange(i, i, true, -2);
  if (visual) visual->EndOverlayUpdate();
  tool.RefreshResults();
  return ok;
}

bool TChecker::ExecuteRange(int first, int last, bool force, int imageIndex,
                            const std::vector<int>& excluded) {
  ZYL_ASSERT_MAIN_THREAD();
  if (first < 0 || first >= Count()) return false;
  // Ranges can nest when a tool or script starts another one, so the outer position is saved here
  // and put back at the end. A non-empty stack also tells IsExecuting that a range is running.
  IndexStack.push_back(CurrentIndex);
  SetNextIndex(first);
  bool result = true;
  int images = ImageCache ? ImageCache->Count() : 0;
  do {
    if (CurrentIndex >= Count()) break;
    // Long lists outgrow the caches: the tools to come are fetched while this one runs.
    for (int stage = 0; stage < 3; ++stage)
      if (const int ahead = CurrentIndex + 6 - 2 * stage; ahead <= last && ahead < Count()) tools_[ahead]->PrefetchRun(stage);
    TCustomCheckerTool* tool = tools_[CurrentIndex].get();
    // The same condition decides in ExecuteToolImage whether the tool is queued; the two have to
    // stay in step.
    bool threaded = tool->ThreadExecute && !tool->ConfigFrameOpen && ThreadingAllowed;
    // An active tool that runs on this thread waits for the queued ones first, so that it finds
    // their results complete. An inactive tool does not break up a group of threaded tools.
    if (tool->GetActive() && !threaded && !threadQueue_.empty())
      result = WaitForToolThreads() && result;
    int idx = tool->GetImageIndex();
    if (idx >= 0 && idx < images) {
      // With imageIndex -2 and image 1 excluded, a tool on image 0 runs, while one on image 1 runs
      // only if that image is stale. With imageIndex 1, only the tools on image 1 run. An empty
      // cache slot stops the tool in either case.
      bool run = ImageCache->GetImage(idx) &&
                 (idx == imageIndex || (imageIndex < -1 && !Contains(excluded, idx)) ||
                  (imageIndex < -1 && Contains(excluded, idx) && ImageCache->IsStale(idx)));
      if (run && tool->ManualExecute && !force) run = false;
      if (run) {
        void* image = tool->WritesImageInPlace() ? ImageCache->GetWritableMatrix(idx, tool->GetColorPlane())
                                                 : ImageCache->GetMatrix(idx, tool->GetColorPlane());
        if (!ExecuteToolImage(*tool, image, true, true)) result = false;
      }
    } else {
      // A tool with a negative image index takes part in a full run without an image. An index
      // past the cache, say 5 with 3 images, runs only when exactly that index was asked for.
      bool run = idx == imageIndex || (imageIndex < -1 && !Contains(excluded, idx) && idx < images);
      if (run && !ExecuteToolImage(*tool, nullptr, true, false)) result = false;
    }
    // Advances only while the cursor still stands on the tool just run. If its script jumped from
    // 2 to 5, tools_[5] is another tool and the cursor stays at 5. Only addresses are compared, so
    // this holds even if the tool was removed meanwhile.
    if (CurrentIndex < Count() && tools_[CurrentIndex].get() == tool) SetNextIndex(CurrentIndex + 1);
  } while (CurrentIndex <= last);
  // The wait stands on the left of && so that it happens even when the result is already false;
  // otherwise threads would stay queued past the end of the range.
  if (!threadQueue_.empty()) result = WaitForToolThreads() && result;
  CurrentIndex = IndexStack.back();
  IndexStack.pop_back();
  return result;
}

// ---- one tool -------------------------------------------------------------------------------

bool TChecker::ExecuteTool(TCustomCheckerTool& tool, void* image, bool checkState) {
  ZYL_ASSERT_MAIN_THREAD();
  return ExecuteToolImage(tool, image, checkState, false);
}

bool TChecker::ExecuteToolImage(TCustomCheckerTool& tool, void* image, bool checkState,
                                bool fromCache) {
  if (OnBeforeTool) OnBeforeTool(tool);
  int64_t start = NowNs();
  // Counts nested runs of the same tool; "beginExecute" and "endExecute" are tested for the
  // outermost run only.
  ++tool.RunDepth;
  bool result = true;
  bool executed = false;
  bool queued = false;
  tool.Reset();
  kravik::ArrState st = tool.ArrState;
  // Taken before the run so that CheckArrayErrors does not blame this tool for chains and trace
  // entries an outer run still holds.
  int baseChains = st ? st->chainCount : 0;
  int baseTrace = st ? st->traceDepth : 0;

  bool skip = false;
  if (checkState) {
    if (!tool.GetActive()) {
      // A skipped tool is no failure: result stays true, and the closing notifications below still
      // go out.
      tool.SetState(toolstate::Inactive);
      skip = true;
    } else if (!(tool.GuardPasses() && tool.ReferenceReady() && tool.ResultReferenceReady())) {
      tool.SetState(toolstate::Guarded);
      skip = true;
    }
  }
  if (!skip) {
    executed = true;
    // A true answer calls the run off and makes it fail. `executed` is already set, so
    // "endExecute" is still tested for it.
    if (tool.RunDepth == 1 && ScriptTest(tool, "beginExecute", true)) {
      result = false;
      skip = true;
    }
  }
  if (!skip) {
    int passes = 0;
    try {
      for (;;) {
        if (TVisualCheckerTool* visual = tool.AsVisual()) visual->AttachOverlayImage();
        // A true answer replaces Prepare and Execute for this pass, and the pass counts as
        // successful.
        if (ScriptTest(tool, "beforeExecute", true)) {
          result = true;
        } else {
          tool.Prepare();
          tool.ImageFromCache = fromCache && image;
          if (tool.ThreadExecute && !tool.ConfigFrameOpen && ThreadingAllowed) {
            // One thread per tool: a tool queued again (a jump back) waits for its first run.
            for (auto& th : threadQueue_)
              if (&th->Tool() == &tool) {
                // The wait empties threadQueue_, which invalidates the iterators of this loop, so
                // the break must follow at once.
                WaitForToolThreads();
                break;
              }
            threadQueue_.push_back(std::make_unique<TToolThread>(tool, NowNs() - start, image));
            queued = true;
            result = true;  // the outcome arrives at the barrier
          } else {
            result = tool.Execute(image);
            tool.SetState(result ? toolstate::Executed : toolstate::Error);
          }
        }
        ++passes;
        if (passes == kMaxPasses)
          Report(rkWarning, this,
                 tool.GetName() + ".afterExecute looped " + std::to_string(kMaxPasses) + " times");
        // A threaded tool gets a single pass here, since its outcome is not known yet. For other
        // tools a true "afterExecute" answer starts another pass, including the "beforeExecute"
        // test.
        if (tool.ThreadExecute || passes >= kMaxPasses ||
            !ScriptTest(tool, "afterExecute", false))
          break;
      }
    } catch (const std::exception& e) {
      // An exception ends this tool's run but not the list's: it turns into a report and a false
      // result, and RunDepth is still lowered below.
      tool.SetState(toolstate::Error);
      result = false;
      Report(rkError, this,
             "ERROR EXECUTING " + tool.GetName() + " [" + tool.ClassName() + "] (" + e.what() + ")");
    } catch (...) {
      tool.SetState(toolstate::Error);
      result = false;
      Report(rkError, this,
             "ERROR EXECUTING " + tool.GetName() + " [" + tool.ClassName() + "] (unknown exception)");
    }
    // A queued tool computes in its thread's state: it is checked at the barrier.
    if (!queued && !tool.CheckArrayErrors(baseChains, baseTrace)) result = false;
  }
  --tool.RunDepth;
  // A threaded tool ends its run at the barrier; run directly (frame open) it skips this.
  if (!tool.ThreadExecute || !ThreadingAllowed) {
    // RunDepth has just been lowered, so 0 means the outermost run is ending. Inactive and guarded
    // tools never set `executed` and are passed over.
    if (executed && tool.RunDepth == 0 && ScriptTest(tool, "endExecute", false)) {
      tool.SetState(toolstate::Error);
      tool.ReferenceValid = false;
      result = false;
    }
    // Nanoseconds to milliseconds: 2,500,000 becomes 2.5.
    if (TVectorItem* t = tool.AnalyzeTimeItem()) t->SetValue((NowNs() - start) / 1.0e6);
    tool.RefreshResults();
  }
  // For a queued tool these two calls come from WaitForToolThreads, once its results exist.
  if (!queued) {
    if (OnAfterTool) OnAfterTool(tool);
    NotifyToolChanged(tool);
  }
  // A run outside any range (a script running a tool) collects its thread at once.
  if (queued && IndexStack.empty()) result = WaitForToolThreads() && result;
  return result;
}

// ---- barrier --------------------------------------------------------------------------------

bool TChecker::WaitForToolThreads() {
  // An empty queue answers false, not true, so callers that combine the answer with their own
  // result test the queue first.
  if (threadQueue_.empty()) return false;
  // The queue is taken over first, so tools run from the events below queue anew.
  std::vector<std::unique_ptr<TToolThread>> queue = std::move(threadQueue_);
  threadQueue_.clear();
  // All threads start before the first join, so the tools overlap in time. What follows runs one
  // tool after the other in queue order, whichever finished first.
  for (auto& th : queue) th->Start();
  for (auto& th : queue) th->Join();
  bool ok = true;
  for (auto& th : queue) {
    int64_t t0 = NowNs();
    TCustomCheckerTool& tool = th->Tool();
    for (auto& r : th->Reports()) Report(r.Kind, r.Sender, r.Text);
    th->Reports().clear();
    // Must come before queue.clear(), while the tool still holds the array state its thread
    // computed in.
    bool arrOk = tool.CheckArrayErrors();
    std::string answer;
    // The answer is dropped, so "afterExecute" cannot make a threaded tool repeat.
    tool.RunScript("afterExecute", "", answer);
    if (tool.RunScriptTest("endExecute", "", false)) {
      tool.SetState(toolstate::Error);
      tool.ReferenceValid = false;
    }
    // The time is what the thread reports plus this tool's share of the work at the barrier, not
    // the wait for the other threads.
    if (TVectorItem* t = tool.AnalyzeTimeItem())
      t->SetValue((th->ElapsedNs() + (NowNs() - t0)) / 1.0e6);
    tool.RefreshResults();
    if (OnAfterTool) OnAfterTool(tool);
    NotifyToolChanged(tool);
    // The result of Execute does not come back through the join; the tool's state tells whether it
    // succeeded, and a failed "endExecute" has already set it to Error above.
    ok = ok && arrOk && tool.State() == toolstate::Executed;
  }
  queue.clear();  // restores each tool's own array state
  return ok;
}

// ---- images and overlays --------------------------------------------------------------------

TBitmap* TChecker::FindImage(const std::string& name) {
  if (!ImageCache) return nullptr;
  int i = ImageCache->IndexOfName(name);
  return i < 0 ? nullptr : ImageCache->GetImage(i);
}

void TChecker::SetImageCache(TImageCache* cache) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ImageCache = cache;
}

TImageCache* TChecker::CurrentImageCache() {
  // The lock covers only the copy of the pointer and is released on return, so SetImage enters the
  // cache without holding it.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return ImageCache;
}

bool TChecker::SetImage(const std::string& name, std::unique_ptr<TBitmap> bitmap) {
  // The cache's lock only, never under ours (see SetImageCache).
  TImageCache* cache = CurrentImageCache();
  return cache && cache->ReplaceImageByName(name, std::move(bitmap));
}

bool TChecker::SetImage(const std::string& name, std::nullptr_t) {
  return SetImage(name, std::unique_ptr<TBitmap>());
}

void TChecker::ShowToolOverlay(TCustomCheckerTool* tool, bool show) {
  if (auto* visual = dynamic_cast<TVisualCheckerTool*>(tool)) visual->ShowOverlay(show);
}

void TChecker::ShowOverlays(TCustomCheckerTool* selected, int mode) {
  for (int i = 0; i < Count(); ++i) {
    TCustomCheckerTool* t = tools_[i].get();
    if (auto* visual = dynamic_cast<TVisualCheckerTool*>(t)) {
      // In the selected modes only the selected tool is shown by this loop and the rest are
      // hidden; osNone hides every one.
      bool show = mode == osOwnVisibility
                      ? visual->IsVisible()
                      : (mode == osSelected || mode == osSelectedChain) && t == selected;
      ShowToolOverlay(t, show);
    }
    if (auto* box = dynamic_cast<TCustomToolBox*>(t)) {
      // A box passes the two list-wide modes on unchanged. In the selected modes the tools inside
      // a selected box follow their own visibility, and those inside other boxes are hidden.
      int inner = mode == osOwnVisibility || mode == osNone ? mode
                                                            : (t == selected ? osOwnVisibility : osNone);
      box->InnerList().ShowOverlays(nullptr, inner);
    }
  }
  // Has to follow the loop, which has just hidden the referenced tools. If S is selected and
  // refers to B, which refers to A, then B and A are shown again, ending at the tool without a
  // reference.
  if (mode == osSelectedChain && selected)
    for (TCustomCheckerTool* r = selected->Reference(); r; r = r->Reference())
      ShowToolOverlay(r, true);
}

}  // namespace zyl
