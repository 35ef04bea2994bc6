// Script drawing for tool lists: while a tool's script runs, drawing goes into that tool's
// overlay, and a reference name in a conversion may name a tool (a tool path) whose own
// coordinate system is then used.  Also the process-wide start-up of the code-reading
// library used by the code-reading tools.
#pragma once

#include <string>
#include <vector>

#include "checker/Checker.h"
#include "scripting/PythonDraw.h"

namespace zyl {

class TPythonToolDraw : public TPythonDraw, public IToolDrawContext {
 public:
  explicit TPythonToolDraw(TZylPythonModule* module);

  // Used to resolve reference names when no tool script runs; set by the creator.
  TChecker* ToolList = nullptr;

  // A visual tool's overlay becomes the current drawing overlay until PopTool.
  void PushTool(TCustomCheckerTool* tool) override;
  void PopTool() override;
  TCustomCheckerTool* CurrentTool() const { return tools_.empty() ? nullptr : tools_.back(); }

  XYf PixToObj(const std::string& refName, XYf p) override;
  XYf ObjToPix(const std::string& refName, XYf p) override;
  XYf Point3DToPix(const std::string& refName, XYZf p) override;

 private:
  // The current tool for an empty name, else the tool the path names; none otherwise.
  TCustomCheckerTool* ToolForName(const std::string& refName) const;
  std::vector<TCustomCheckerTool*> tools_;
};

// Starts the code-reading library once per process (again only after it ended); answers
// whether it is ready.  The built-in readers need no outside installation.  `holder` (the
// tool list of the tool that needs it) is remembered: ending it for a holder ends the
// library only when no other holder is left; ending it without a holder ends it for all.
bool InitCodeReaderLibrary(const void* holder = nullptr);
bool CodeReaderLibraryReady();
void DoneCodeReaderLibrary(const void* holder = nullptr);

}  // namespace zyl
