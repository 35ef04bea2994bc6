// 3D values set from outside the inspection (scripts, the host, the configuration frame):
// kept across inspections, optionally reset to an initial value before each, optionally
// stored with the configuration, drawn, and offered to later tools as ordinary results.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

// What the external point and line share: the switches, the reset and the keys.
class TExternalValue3D : public TGeometry3DTool {
 public:
  using TGeometry3DTool::TGeometry3DTool;
  void DefineItems() override;
  // "InitValueOnReset", "Persistant", the initial value, then "Value" when persistent.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  bool InitValueOnReset = false;
  bool Persistant = true;
  // "Value" := the initial value, valid.
  virtual void ResetValue() = 0;

 protected:
  virtual void ReadValues(IXInifile& store, const std::string& section) = 0;
  virtual void WriteValues(IXInifile& store, const std::string& section) = 0;
};

class TExternalPoint3D : public TExternalValue3D {
 public:
  static constexpr const char* ToolClassName = "TExternalPoint3D";
  static constexpr const char* ConfigFrameClass = "TExternalPoint3DConfig";
  using TExternalValue3D::TExternalValue3D;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  void ResetValue() override { SetValue(InitialValue); }

  // The current "Value" as stored ((0, 0, 0) when missing).
  XYZf Value() const;
  void SetValue(XYZf p) { SetPoint3DValue("Value", p, true); }
  XYZf InitialValue{0, 0, 0};

 protected:
  bool Core() override;
  void ReadValues(IXInifile& store, const std::string& section) override;
  void WriteValues(IXInifile& store, const std::string& section) override;
};

class TExternalLine3D : public TExternalValue3D {
 public:
  static constexpr const char* ToolClassName = "TExternalLine3D";
  static constexpr const char* ConfigFrameClass = "TExternalLine3DConfig";
  using TExternalValue3D::TExternalValue3D;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  void ResetValue() override { SetValue(InitialValue); }

  Lin3f Value() const;
  void SetValue(const Lin3f& l) { SetLineEx3DValue("Value", l, true); }
  Lin3f InitialValue{{0, 0, 0}, {0, 0, 0}};
  int32_t LineMode = 0;  // how the frame shows the second vector: 0 v, 1 the end point

 protected:
  bool Core() override;
  void ReadValues(IXInifile& store, const std::string& section) override;
  void WriteValues(IXInifile& store, const std::string& section) override;
};

namespace geo3d {
// A point as the sub-section "section.key" with "X", "Y", "Z"; a line as the points "Start"
// (p) and "Stop" (v) under it.
XYZf ReadPointKey(IXInifile& store, const std::string& section, const std::string& key, XYZf def);
void WritePointKey(IXInifile& store, const std::string& section, const std::string& key, XYZf value);
Lin3f ReadLineKey(IXInifile& store, const std::string& section, const std::string& key, const Lin3f& def);
void WriteLineKey(IXInifile& store, const std::string& section, const std::string& key, const Lin3f& value);
}  // namespace geo3d

}  // namespace zyl
