// The toolbox: a tool that runs an inner tool list of its own in a reference system placed
// in its incoming one, publishes chosen inner values as its results (the exports), hands an
// outgoing system to later tools and draws a pass or error mark.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checker/CustomToolBox.h"
#include "foundation/Signal.h"
#include "tools/toolbox/ParameterAlias.h"

namespace zyl {

class TDynInt;
class TDynString;
struct TDynXYZf;

class TToolBox : public TCustomToolBox {
 public:
  static constexpr const char* ToolClassName = "TToolBox";
  static constexpr const char* ConfigFrameClass = "TToolBoxConfig";
  static bool ClassSupportsTemplates() { return true; }
  using TCustomToolBox::TCustomToolBox;
  ~TToolBox() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  bool Execute(void* image) override;
  TCustomCheckerTool* SelectedTool() override { return FrameSelectedTool ? FrameSelectedTool() : nullptr; }

  // Own systems from the origin and rotation (2D), or from the Reference's 3D pose.
  void UpdateReferenceSystems();
  void BuildExports();
  void ImportAlias(const TParameterAlias& alias);
  void ImportAliases();
  // Tells the open frame and the outer list that the inner list changed.
  void InnerListChanged(int flag = 0);
  // Outer reset: clears the exports when ResetExported is set, then resets the inner list.
  void ResetValues();

  TParameterAliasList& Exports() { return exports_; }
  TCustomCheckerTool* ChildReference() const;
  void SetChildReference(TCustomCheckerTool* tool);
  // 0 origin, 1 outgoing, 2 the visualisation tool.
  int VisReferenceKind() const { return visKind_; }
  TCustomCheckerTool* VisReferenceTool() const;
  void SetVisReference(int kind, TCustomCheckerTool* tool = nullptr);

  TDynXYZf* Origo = nullptr;
  TDynXYZf* Rotation = nullptr;
  TDynInt* Pass = nullptr;
  TDynString* PassDescription = nullptr;
  TDynString* ErrorDescription = nullptr;
  TDynXYZf* VisOffset = nullptr;
  TDynXYZf* AxisLength = nullptr;
  bool ResetExported = false;
  std::vector<int> ColumnWidths;

  // Hooks of the open configuration frame (none while it is closed).
  std::function<bool(TZylCmd& cmd, std::string& answer)> FrameExecuteCmd;
  std::function<TCustomCheckerTool*()> FrameSelectedTool;
  std::function<void()> FrameRefresh;
  std::function<bool(std::string& text)> FrameBrowseValue;
  std::function<bool(TCustomCheckerTool& tool)> FrameEditTool;
  // While the frame is open: its remembered "Show toolbox graphics" choice, written instead
  // of the inner list's flag.
  bool FrameOpen = false;
  bool FrameShowToolbox = true;

 private:
  void WireInnerList();
  void WatchInnerTools();
  void InnerToolsDeleted();
  void InnerToolRenamed(int index, const std::string& oldName);
  void InnerToolGone(const TCustomCheckerTool* tool);
  void ExportChanged(TVectorItem* item);
  bool InInnerList(const TCustomCheckerTool* tool) const;
  XYf MarkPosition(bool mode3D, TCustomCheckerTool* refTool);
  bool Is3DMode() const;

  TParameterAliasList exports_{false};
  TCustomCheckerTool* childRef_ = nullptr;
  TCustomCheckerTool* visTool_ = nullptr;
  int visKind_ = 0;
  bool importing_ = false;
  bool dying_ = false;
  std::vector<TConnection> connections_;
};

}  // namespace zyl
