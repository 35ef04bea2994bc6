/*
 * Adds the parts particular to the single line finder to the shared line finder frame: its
 * captions, the fit string group and the transfer of its own parameters. The constructor has the
 * base build the pages and then takes over the option widgets the base made. LoadOwn and StoreOwn
 * mirror each other field by field, so a new parameter needs a line in both. A static initialiser
 * at the end registers the frame under the tool's frame class name.
 */
#include "tools/edge/ui/SingleLineFinderConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "tools/edge/SingleLineFinder.h"

namespace zyl {

using namespace edgeui;

TSingleLineFinderConfig::TSingleLineFinderConfig(QWidget* parent) : TLineFinderFrame(parent) {
  setObjectName("TSingleLineFinderConfig");
  BuildPages({"cbTwoPass", "Two-pass line fit", "Select result by", "cbSelect", "cbInvSelect", "cbShowSecond",
              "Show 2nd pass"});
  // These four are second names for widgets the base created, so they can be read only after
  // BuildPages has run.
  cbTwoPass = combOption_;
  cbSelect = order_;
  cbInvSelect = invOrder_;
  cbShowSecond = sampleOption_;
  for (QCheckBox* c : {cbCreateFitStr, cbCreatePlgStr}) connect(c, &QCheckBox::clicked, this, [this] { cbCreateStrClick(); });
}

void TSingleLineFinderConfig::BuildAdvancedRight(QWidget* adv, QVBoxLayout* ar) {
  QGroupBox* gbStrings = Group(adv, "gbFitStrings", "Fit string results");
  auto* fl = new QVBoxLayout(gbStrings);
  cbCreateFitStr = Check(gbStrings, "cbCreateFitStr", "Create string with fitted point distances from line");
  cbInterpolateStr = Check(gbStrings, "cbInterpolateStr", "Interpolate/extrapolate missing points");
  cbCreatePlgStr = Check(gbStrings, "cbCreatePlgStr", "Create string with fitted points polygon");
  fl->addWidget(cbCreateFitStr);
  fl->addWidget(cbInterpolateStr);
  fl->addWidget(cbCreatePlgStr);
  ar->addWidget(gbStrings);
}

void TSingleLineFinderConfig::cbCreateStrClick() {
  // Interpolation applies to either string, so one checked box is enough: distances off and
  // polygon on still leaves it enabled. Its check mark is kept while it is greyed.
  cbInterpolateStr->setEnabled(cbCreateFitStr->isChecked() || cbCreatePlgStr->isChecked());
}

void TSingleLineFinderConfig::LoadOwn(TSingleLineFinder& t) {
  DynBoolToCheckBox(cbTwoPass, *t.TwoPass);
  // The clamp keeps the index within 0 to 5: a value of 7 selects entry 5, and StoreOwn would then
  // write 5 back.
  cbSelect->setCurrentIndex(std::clamp(t.SelectBy->Value(), 0, 5));
  DynBoolToCheckBox(cbInvSelect, *t.InvSelect);
  DynBoolToCheckBox(cbShowSecond, *t.ShowSecond);
  DynBoolToCheckBox(cbCreateFitStr, *t.CreateFitStr);
  DynBoolToCheckBox(cbInterpolateStr, *t.InterpolateStr);
  DynBoolToCheckBox(cbCreatePlgStr, *t.CreatePlgStr);
}

// Setting a check box from code does not emit clicked, so the enabled state has to be recomputed
// explicitly.
void TSingleLineFinderConfig::EnableOwn() { cbCreateStrClick(); }

void TSingleLineFinderConfig::StoreOwn(TSingleLineFinder& t) {
  CheckBoxToDynBool(cbTwoPass, *t.TwoPass);
  t.SelectBy->Constant = cbSelect->currentIndex();
  CheckBoxToDynBool(cbInvSelect, *t.InvSelect);
  CheckBoxToDynBool(cbShowSecond, *t.ShowSecond);
  CheckBoxToDynBool(cbCreateFitStr, *t.CreateFitStr);
  CheckBoxToDynBool(cbInterpolateStr, *t.InterpolateStr);
  CheckBoxToDynBool(cbCreatePlgStr, *t.CreatePlgStr);
}

namespace {
// The lambda runs during static initialisation, so the frame is registered without a call from
// elsewhere; the bool exists only to trigger it.
const bool registered = [] {
  RegisterConfigFrameOf<TSingleLineFinderConfig>(TSingleLineFinder::ConfigFrameClass);
  return true;
}();
}

}  // namespace zyl
