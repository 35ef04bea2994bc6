/*
 * Keeps a stack of running tools for script drawing and a shared state for the code-reading
 * library. PushTool and PopTool bracket a script run, and the top of the stack decides which tool
 * an empty reference name means. The conversions resolve a name to a tool first and leave
 * everything else to the base class. The library part is separate: a mutex guards one state for
 * the process, which lives as long as some tool list holds it.
 */
#include "checker/ToolScriptDraw.h"

#include <mutex>
#include <set>

#include "checker/CustomCheckerTool.h"
#include "checker/ToolMapping.h"
#include "checker/ToolPaths.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

TPythonToolDraw::TPythonToolDraw(TZylPythonModule* module) : TPythonDraw(module) {}

void TPythonToolDraw::PushTool(TCustomCheckerTool* tool) {
  tools_.push_back(tool);
  // Only visual tools push an overlay. PopTool repeats this test to keep both stacks level, so the
  // tool must still exist when it is popped.
  if (auto* visual = dynamic_cast<TVisualCheckerTool*>(tool)) PushOverlay(visual->Overlay());
}

void TPythonToolDraw::PopTool() {
  if (tools_.empty()) return;
  if (dynamic_cast<TVisualCheckerTool*>(tools_.back())) PopOverlay();
  tools_.pop_back();
}

TCustomCheckerTool* TPythonToolDraw::ToolForName(const std::string& refName) const {
  TCustomCheckerTool* current = CurrentTool();
  if (refName.empty()) return current;
  TChecker* list = current ? &current->Checker() : ToolList;
  return list ? ResolveToolPath(*list, refName) : nullptr;
}

XYf TPythonToolDraw::PixToObj(const std::string& refName, XYf p) {
  if (TCustomCheckerTool* tool = ToolForName(refName)) return PixToChildPoint(*tool, GlobalArrState, p);
  return TPythonDraw::PixToObj(refName, p);
}

XYf TPythonToolDraw::ObjToPix(const std::string& refName, XYf p) {
  if (TCustomCheckerTool* tool = ToolForName(refName)) return ChildToPixPoint(*tool, GlobalArrState, p);
  return TPythonDraw::ObjToPix(refName, p);
}

XYf TPythonToolDraw::Point3DToPix(const std::string& refName, XYZf p) {
  // Two steps: the 3D point is first brought into the tool's 2D child system, then into pixels.
  if (TCustomCheckerTool* tool = ToolForName(refName))
    return ChildToPixPoint(*tool, GlobalArrState, Child3DToChildPoint(*tool, GlobalArrState, p));
  return TPythonDraw::Point3DToPix(refName, p);
}

namespace {

struct TCodeReaderLibrary {
  std::mutex lock;
  bool started = false;
  bool ready = false;
  // The tool lists whose tools started it; it ends when the last of them goes.
  std::set<const void*> holders;
};

TCodeReaderLibrary& CodeReaderLibrary() {
  // Built on first use; C++ makes that start thread-safe.
  static TCodeReaderLibrary lib;
  return lib;
}

}  // namespace

bool InitCodeReaderLibrary(const void* holder) {
  TCodeReaderLibrary& lib = CodeReaderLibrary();
  std::lock_guard<std::mutex> guard(lib.lock);
  if (!lib.started) {
    lib.started = true;
    // The readers are built in: nothing outside the process has to be started.
    lib.ready = true;
  }
  // A set counts each list once, however many of its tools ask.
  if (holder) lib.holders.insert(holder);
  return lib.ready;
}

bool CodeReaderLibraryReady() {
  TCodeReaderLibrary& lib = CodeReaderLibrary();
  std::lock_guard<std::mutex> guard(lib.lock);
  return lib.started && lib.ready;
}

void DoneCodeReaderLibrary(const void* holder) {
  TCodeReaderLibrary& lib = CodeReaderLibrary();
  std::lock_guard<std::mutex> guard(lib.lock);
  // With holders A and B, ending A leaves the library ready for B; ending B then resets it, and a
  // later start begins anew.
  if (holder) {
    // A list that never started it ends nothing; others' tools still read codes.
    if (lib.holders.erase(holder) == 0 || !lib.holders.empty()) return;
  } else {
    lib.holders.clear();
  }
  lib.ready = false;
  lib.started = false;
}

}  // namespace zyl
