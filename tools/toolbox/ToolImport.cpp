/*
 * Looks the outer tool up by its stored name on each call and forwards system, variant and command
 * queries to it, falling back to the base class or an empty answer when the name finds nothing.
 * CopyParameters mirrors the outer result definitions and hooks ValueChanged to them; Refresh then
 * pulls values, calibration and systems over, and Execute does no more than that. Values travel
 * both ways, so copying_ marks the inward copy and keeps ValueChanged from sending it straight
 * back.
 */
#include "tools/toolbox/ToolImport.h"

#include "checker/Checker.h"
#include "checker/CustomToolBox.h"
#include "checker/RoiCommands.h"
#include "foundation/NamedValues.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"

namespace zyl {

void TToolImport::DefineItems() {
  Switching = false;
  ProvidedReferenceKinds = {};
  KeepResults = true;
  // Until another name is set or read, the import looks for an outer tool that has its own name.
  toolName_ = GetName();
}

TCustomCheckerTool* TToolImport::ImportedTool() const {
  TCustomToolBox* box = GetToolBox();
  if (!box) return nullptr;
  // No pointer is kept between calls, so a deleted tool is not reached through a stale one; a
  // renamed tool is not found until toolName_ follows.
  TCustomCheckerTool* t = box->Checker().FindTool(toolName_);
  return t == box ? nullptr : t;
}

M33f TToolImport::GetReferenceSystem() {
  TCustomCheckerTool* t = ImportedTool();
  return t ? t->GetReferenceSystem() : TConfigVariantTool::GetReferenceSystem();
}
M33f TToolImport::GetResultReferenceSystem() {
  TCustomCheckerTool* t = ImportedTool();
  return t ? t->GetResultReferenceSystem() : TConfigVariantTool::GetResultReferenceSystem();
}
M43f TToolImport::GetReference3D() {
  TCustomCheckerTool* t = ImportedTool();
  return t ? t->GetReference3D() : TConfigVariantTool::GetReference3D();
}
M33f TToolImport::GetCameraReferenceSystem() {
  TCustomCheckerTool* t = ImportedTool();
  return t ? t->GetCameraReferenceSystem() : TConfigVariantTool::GetCameraReferenceSystem();
}
bool TToolImport::IsCalibrationTool() const {
  const TCustomCheckerTool* t = ImportedTool();
  return t && t->IsCalibrationTool();
}
bool TToolImport::IsGlobalPositionTool() const {
  const TCustomCheckerTool* t = ImportedTool();
  return t && t->IsGlobalPositionTool();
}
bool TToolImport::IsMap3DTool() const {
  const TCustomCheckerTool* t = ImportedTool();
  return t && t->IsMap3DTool();
}
bool TToolImport::Is3DReferenceOrigin() const {
  const TCustomCheckerTool* t = ImportedTool();
  return t && t->Is3DReferenceOrigin();
}

int TToolImport::VariantCount() const {
  auto* v = dynamic_cast<TConfigVariantTool*>(ImportedTool());
  // -1 stands for no outer tool as well as for one without variants, since dynamic_cast of a null
  // pointer gives null.
  return v ? v->VariantCount() : -1;
}
std::string TToolImport::VariantName(int index) const {
  auto* v = dynamic_cast<TConfigVariantTool*>(ImportedTool());
  return v ? v->VariantName(index) : std::string();
}
std::string TToolImport::CurrentVariant() const {
  auto* v = dynamic_cast<TConfigVariantTool*>(ImportedTool());
  return v ? v->CurrentVariant() : std::string();
}
std::string TToolImport::DefaultVariant() const {
  auto* v = dynamic_cast<TConfigVariantTool*>(ImportedTool());
  return v ? v->DefaultVariant() : std::string();
}

void TToolImport::ReadConfig(IXInifile& store, const std::string& section) {
  toolName_ = store.ReadString(section + ".Imports", "Tool", GetName());
  // Needs toolName_, and goes ahead of the base class so that the mirrored results exist when it
  // reads. The closing Refresh then puts the current outer values in.
  CopyParameters();
  TConfigVariantTool::ReadConfig(store, section);
  Refresh();
}

void TToolImport::WriteConfig(IXInifile& store, const std::string& section) {
  TConfigVariantTool::WriteConfig(store, section);
  store.WriteString(section + ".Imports", "Tool", toolName_);
}

bool TToolImport::CopyParameters() {
  TCustomCheckerTool* t = ImportedTool();
  if (t) {
    KeepResults = t->KeepResults;
    const TVectorDescriptor& src = t->Results();
    for (int i = 0; i < src.Count(); ++i) {
      const TVectorItem* it = src.GetItem(i);
      // Matched by name and only ever added: a result that disappears from the outer tool stays
      // here.
      if (Results().IndexOf(it->Name()) < 0) {
        if (dynamic_cast<const TTextVectorItem*>(it))
          AddTextResult(it->Name(), it->Caption());
        else
          AddFloatResult(it->Name(), it->Caption(), it->Precision(), it->MeasurementUnit());
      }
      const int own = Results().IndexOf(it->Name());
      if (own >= 0) {
        TVectorItem* mine = Results().GetItem(own);
        mine->SetMeasurementUnit(it->MeasurementUnit());
        mine->SetFlags(it->Flags());
      }
    }
  }
  for (int i = 0; i < Results().Count(); ++i)
    Results().GetItem(i)->OnChange = [this](TVectorItem* item) { ValueChanged(item); };
  return t != nullptr;
}

bool TToolImport::Refresh() {
  TCustomCheckerTool* t = ImportedTool();
  if (!t) {
    // Only the calibration and systems are reset; the results keep their last values.
    SetCalibration(nullptr);
    ChildSystem = IdentityM33f;
    ChildReference3D = IdentityPoseM43f;
    ProvidedReferenceKinds = {};
    return false;
  }
  const TVectorDescriptor& src = t->Results();
  copying_ = true;
  // The outer tool may have gained a result since the last copy. The first pass stops there,
  // CopyParameters adds it, and the second pass starts again from item 0.
  for (int pass = 0; pass < 2; ++pass) {
    bool missing = false;
    for (int i = 0; i < src.Count(); ++i) {
      const TVectorItem* it = src.GetItem(i);
      const int own = Results().IndexOf(it->Name());
      if (own < 0) {
        missing = true;
        break;
      }
      TVectorItem* mine = Results().GetItem(own);
      if (dynamic_cast<const TTextVectorItem*>(it) && dynamic_cast<TTextVectorItem*>(mine))
        mine->SetAsText(it->GetAsText());
      else
        mine->SetValue(it->Value());
      mine->SetAssigned(it->Assigned());
    }
    if (!missing) break;
    copying_ = false;
    CopyParameters();
    copying_ = true;
  }
  copying_ = false;
  SetCalibration(TCustomCheckerTool::GetCalibration(*t));
  ChildSystem = t->ChildSystem;
  ChildReference3D = t->ChildReference3D;
  ProvidedReferenceKinds = t->ProvidedReferenceKinds;
  // An outer tool that keeps its results counts as valid here even while its own ReferenceValid is
  // false.
  return t->KeepResults ? true : t->ReferenceValid;
}

bool TToolImport::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  if (cmd.IsCommand("SET") && (cmd.ValueEquals("OBJECT", "CENTER") || cmd.ValueEquals("OBJECT", "ROI"))) return false;
  TCustomCheckerTool* t = ImportedTool();
  return t ? t->ExecuteCmd(cmd, answer) : false;
}

bool TToolImport::Execute(void*) {
  ReferenceValid = Refresh();
  return ReferenceValid;
}

void TToolImport::ValueChanged(TVectorItem* item) {
  // CopyParameters hooks all results, so the import's own status and time must be held back here
  // or they would overwrite those of the outer tool.
  if (copying_ || !item || item->Name() == "Status" || item->Name() == "AnalyzeTime") return;
  TCustomCheckerTool* t = ImportedTool();
  if (!t) return;
  const int i = t->Results().IndexOf(item->Name());
  if (i < 0) return;
  TVectorItem* target = t->Results().GetItem(i);
  if (dynamic_cast<TTextVectorItem*>(target))
    target->SetAsText(item->GetAsText());
  else
    target->SetValue(item->Value());
}

}  // namespace zyl
