// Blob2: blobs inside a list of polygons, measured with principal axes, circularity and an
// oriented box, kept by up to ten feature limits (each invertible); up to 32 indexed result
// sets; the largest blob places the offered reference system, optionally turned with it.
#pragma once

#include <string>
#include <vector>

#include "tools/blob/PolygonBlobTool.h"

namespace zyl {

class TBlob2 : public TPolygonBlobTool {
 public:
  static constexpr const char* ToolClassName = "TBlob2";
  static constexpr const char* ConfigFrameClass = "TBlob2Config";
  static bool ClassSupportsTemplates() { return true; }
  static constexpr int kIndexedBlobs = 32;

  using TPolygonBlobTool::TPolygonBlobTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

 protected:
  const char* LimitGroupKey(int group) const override;

 private:
  bool Core(void* image, XYf& marker);
};

}  // namespace zyl
