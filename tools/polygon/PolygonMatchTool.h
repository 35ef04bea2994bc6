// PolygonMatch: one or more polygon models of the tool's polygon list fitted to the edges of
// the image with the polygon edge-match engine; the fit is accepted or rejected by limits, and
// an accepted match moves the tool's own reference system onto the object.
#pragma once

#include <string>

#include "tools/polygon/PolygonToolBase.h"

namespace zyl {

class TPolygonMatch : public TPolygonToolBase {
 public:
  static constexpr const char* ToolClassName = "TPolygonMatch";
  static constexpr const char* ConfigFrameClass = "TPolygonMatchConfig";
  static bool ClassSupportsTemplates() { return true; }

  using TPolygonToolBase::TPolygonToolBase;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // 1 for a new tool, 0 after reading a configuration without it (older tools offer the
  // step limits).
  int32_t Version = 1;

 private:
  bool Match(void* image);
};

}  // namespace zyl
