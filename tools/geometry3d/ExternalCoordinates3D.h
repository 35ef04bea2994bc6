// An outside coordinate system tied to the 3D frame of the Reference: a table of up to 18
// point pairs (Local, in the outside system; External, in the incoming frame, typed or
// imported from 3D points of earlier tools) fitted by a 12-parameter affine transform, which
// composed with the incoming 3D reference is the tool's own 3D reference.
#pragma once

#include "tools/geometry3d/PointTable3D.h"

namespace zyl {

class TExternalCoordinates3D : public TPointTable3DTool {
 public:
  static constexpr const char* ToolClassName = "TExternalCoordinates3D";
  static constexpr const char* ConfigFrameClass = "TExternalCoordinates3DConfig";
  static bool ClassSupportsTemplates() { return true; }
  using TPointTable3DTool::TPointTable3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  // The table, then the fit at once.
  void ReadConfig(IXInifile& store, const std::string& section) override;

  // With force the transform is fitted again (a failure leaves it the identity and invalid);
  // then the own reference is the transform composed with the incoming reference.
  bool Compute(bool force);

  // Local to External; valid after a successful fit.
  M43f Transform = IdentityPoseM43f;
  bool TransformValid = false;

  bool ImportValue(int slot, std::string& entry) override;

 protected:
  bool Core() override;
  std::vector<std::string> SecondEntries() const override;
  void WriteSecondEntries(const std::vector<std::string>& entries) override;

 private:
  void Fit();
};

}  // namespace zyl
