/*
 * Applies the change between two earlier tools' systems to the incoming system. The tools are
 * stored by name, and a placeholder name stands for the identity. The product is formed once after
 * reading and again in every run, so it follows the current systems of both tools.
 */
#include "tools/geometry/ModifyReference.h"

#include "checker/Checker.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"

namespace zyl {

namespace {
constexpr const char* kPixels = "<Pixels>";
}

void TModifyReference::DefineItems() {
  TGeometryTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  FromTool = ToTool = nullptr;
  DefineAxesOverlayItems(true, false, false);
}

TCustomCheckerTool* TModifyReference::ToolBefore(const std::string& name) {
  if (name == kPixels || name.empty()) return nullptr;
  TCustomCheckerTool* t = Checker().FindTool(name);
  // Only a tool placed earlier is accepted, never this one; otherwise the result falls back to the
  // identity.
  return t && t != this && IsToolBefore(t) ? t : nullptr;
}

void TModifyReference::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::ReadConfig(store, section);
  // WriteConfig uses the same key spellings; changing them on one side loses the stored choice.
  FromTool = ToolBefore(store.ReadString(section, "FromSefsys", kPixels));
  ToTool = ToolBefore(store.ReadString(section, "ToRefys", kPixels));
  ChildSystem = GetReferenceSystem();
  Compute();
}

void TModifyReference::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometryTool::WriteConfig(store, section);
  store.WriteString(section, "FromSefsys", FromTool ? FromTool->GetName() : kPixels);
  store.WriteString(section, "ToRefys", ToTool ? ToTool->GetName() : kPixels);
}

bool TModifyReference::DependsOn(const TCustomCheckerTool* tool) const {
  if (TGeometryTool::DependsOn(tool)) return true;
  // The null test matters because an unset FromTool or ToTool would equal a null argument.
  return tool && (tool == FromTool || tool == ToTool);
}

void TModifyReference::ForgetTool(const TCustomCheckerTool* tool) {
  TGeometryTool::ForgetTool(tool);
  if (FromTool == tool) FromTool = nullptr;
  if (ToTool == tool) ToTool = nullptr;
}

void TModifyReference::Compute() {
  const M33f from = FromTool ? FromTool->ChildSystem : IdentityM33f;
  const M33f to = ToTool ? ToTool->ChildSystem : IdentityM33f;
  // When both are the same tool with an invertible system, the last two factors cancel and the
  // incoming system remains, up to rounding.
  ChildSystem = MulM33f3(GetReferenceSystem(), InvertMatrix33(from), to);
}

bool TModifyReference::Execute(void*) {
  ClearDrawing();
  return Finish(RunFrame(false, [this] {
    Compute();
    DrawAxes();
    return true;
  }));
}

}  // namespace zyl
