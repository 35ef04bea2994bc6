// Polygon lists set from outside (the frame's polygon editor, command strings, results):
// TExternalPolygon publishes its list at every run; TExternalPolygon2 keeps result polygons
// that start from its list, survive the reset before each run and may be stored.
#pragma once

#include <functional>
#include <string>

#include "checker/PolygonList.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

class TDynBool;

// The polygon commands on a list (SET/ADD/GET/DELETE of OBJECT=ROI, GET COUNT and TUPLE,
// DELETEALL).  Answers whether the command was one of them (`result` then holds its answer);
// a NUMBER that is no integer or lies outside 1..count is reported through the tool and
// answered false, never used as an index.
bool PolygonListCommand(TCustomCheckerTool& tool, TXPolygonList& list, TZylCmd& cmd, std::string& answer,
                        bool& result);

class TExternalPolygonBase : public TVisualCheckerTool {
 public:
  static constexpr int kMaxPolygons = 64;
  using TVisualCheckerTool::TVisualCheckerTool;

  void DefineItems() override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  // The list the commands and the frame's editor work on.
  TXPolygonList& Polygons() { return polygons_; }
  // Set by the open frame: its editor pastes the clipboard into the active polygon.
  std::function<bool()> OnFramePasteRoi;

 protected:
  // The run frame: flag cleared, array scope, "EXCEPTION: %s", "Kravik ERROR: %s".
  bool RunFrame(const std::function<void()>& core);
  void DrawPolygon(int number, const XYfArr& points);
  // "Polygon[n]" set (a local value beyond the 64th), valid when it has points.
  void SetPolygonResult(int number, const XYfArr& points);

  TXPolygonList polygons_{this};
};

class TExternalPolygon : public TExternalPolygonBase {
 public:
  static constexpr const char* ToolClassName = "TExternalPolygon";
  static constexpr const char* ConfigFrameClass = "TExternalPolygonConfig";
  using TExternalPolygonBase::TExternalPolygonBase;
  std::string ClassName() const override { return ToolClassName; }

  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;
};

class TExternalPolygon2 : public TExternalPolygonBase {
 public:
  static constexpr const char* ToolClassName = "TExternalPolygon2";
  static constexpr const char* ConfigFrameClass = "TExternalPolygon2Config";
  static bool ClassSupportsTemplates() { return true; }
  using TExternalPolygonBase::TExternalPolygonBase;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  // Results ("Count" and the polygons) from a list.
  void SetResultsFrom(const TXPolygonList& list);
  TXPolygonList& ResultList() { return results_; }

  TDynBool* InitValueOnReset = nullptr;
  TDynBool* Persistent = nullptr;

 private:
  TXPolygonList results_{this};
};

}  // namespace zyl
