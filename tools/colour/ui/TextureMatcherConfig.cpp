/*
 * Builds the controls for the texture settings and the frame that edits a texture matcher with
 * them. ToControls shows a TTextureSettings, Validate tries the conversions, and ToSettings writes
 * the controls back. The frame calls these three from ToolToControls, ValidateControls and
 * ControlsToTool, each time after the base class has done its part. Validation has to come before
 * writing, since a failed conversion would otherwise leave the settings half changed. FillFeatures
 * shows the measured band values beside those of the enabled references.
 */
#include "tools/colour/ui/TextureMatcherConfig.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/Clipboard.h"

namespace zyl {

using namespace frameui;
using namespace texturematcher;

namespace {

// Relies on describe returning null after the last mode. The item index equals the mode number,
// while the text counts from one: mode 0 reads "1 - ...".
void FillModes(QComboBox* combo, const char* (*describe)(int)) {
  for (int i = 0; const char* text = describe(i); ++i) combo->addItem(QString::asprintf("%d - %s", i + 1, text));
}

}  // namespace

// The widgets belong to their Qt parents and the returned struct only points to them, so it must
// not be used after the parent is gone. The band boxes, their group and the weight edit keep fixed
// names whatever the prefix.
TTextureSettingsControls BuildTextureSettings(QWidget* parent, const QString& prefix, const QString& distanceTitle) {
  TTextureSettingsControls c;
  // With the prefix "X", the kind "cb" and "UseDecimation" give "cbXUseDecimation".
  auto name = [&prefix](const char* kind, const char* what) { return QString(kind) + prefix + what; };
  c.Decimation = Group(parent, name("gb", "Decimation"), "Image decimation");
  auto* dl = new QGridLayout(c.Decimation);
  c.cbUseDecimation = Check(c.Decimation, name("cb", "UseDecimation"), "Active");
  c.eHorizDecimation = Edit(c.Decimation, name("e", "HorizDecimation"));
  c.eVertDecimation = Edit(c.Decimation, name("e", "VertDecimation"));
  dl->addWidget(c.cbUseDecimation, 0, 0, 1, 2);
  dl->addWidget(new QLabel("Horizontal", c.Decimation), 1, 0);
  dl->addWidget(c.eHorizDecimation, 1, 1);
  dl->addWidget(new QLabel("Vertical", c.Decimation), 2, 0);
  dl->addWidget(c.eVertDecimation, 2, 1);
  dl->setColumnStretch(2, 1);
  c.Normalizing = Group(parent, name("gb", "Normalizing"), "Normalizing");
  auto* nl = new QHBoxLayout(c.Normalizing);
  c.cbNormalizationMode = new QComboBox(c.Normalizing);
  c.cbNormalizationMode->setObjectName(name("cb", "NormalizationMode"));
  FillModes(c.cbNormalizationMode, textureNormalizationModeDescriptions);
  nl->addWidget(new QLabel("Method", c.Normalizing));
  nl->addWidget(c.cbNormalizationMode, 1);
  c.Distance = Group(parent, name("gb", "FeaturesDistance"), distanceTitle);
  auto* fl = new QVBoxLayout(c.Distance);
  auto* ml = new QHBoxLayout;
  c.cbDistanceMode = new QComboBox(c.Distance);
  c.cbDistanceMode->setObjectName(name("cb", "DistanceMode"));
  FillModes(c.cbDistanceMode, textureDistanceModeDescriptions);
  ml->addWidget(new QLabel("Method", c.Distance));
  ml->addWidget(c.cbDistanceMode, 1);
  fl->addLayout(ml);
  QGroupBox* bands = Group(c.Distance, "gbActive", "Active coeffecients");
  auto* bl = new QGridLayout(bands);
  // Band 1 lands in row 1, column 0; band 5 in row 1 + 4 / 3 = 2, column 4 % 3 = 1; band 9 in row
  // 3, column 2.
  for (int k = 0; k < kTextureBands; ++k) {
    c.cbBand[k] = Check(bands, QString("cb") + TextureBandNames[k], TextureBandNames[k]);
    // DC alone in the first row with its weight, the nine others three by three
    if (k == 0)
      bl->addWidget(c.cbBand[k], 0, 0);
    else
      bl->addWidget(c.cbBand[k], 1 + (k - 1) / 3, (k - 1) % 3);
  }
  c.eTextureDCWeight = Edit(bands, "eTextureDCWeight");
  for (QLineEdit* e : {c.eHorizDecimation, c.eVertDecimation, c.eTextureDCWeight}) NumberWide(e);
  // Row 0 has only the DC box in column 0, so the weight's label and edit take columns 1 and 2.
  bl->addWidget(new QLabel("Weight", bands), 0, 1);
  bl->addWidget(c.eTextureDCWeight, 0, 2, Qt::AlignLeft);
  fl->addWidget(bands);
  // until the tool's settings arrive
  c.cbNormalizationMode->setCurrentIndex(1);
  c.cbDistanceMode->setCurrentIndex(0);
  return c;
}

void TTextureSettingsControls::ToControls(const TTextureSettings& s) {
  cbUseDecimation->setChecked(s.UseDecimation);
  eHorizDecimation->setText(QString::number(s.HorizDecimation));
  eVertDecimation->setText(QString::number(s.VertDecimation));
  // A mode beyond the end of the list selects index -1, which leaves the box blank instead of
  // showing a wrong method. With three entries, mode 2 is the last one shown.
  cbNormalizationMode->setCurrentIndex(s.NormalizationMode < cbNormalizationMode->count() ? s.NormalizationMode : -1);
  cbDistanceMode->setCurrentIndex(s.DistanceMode < cbDistanceMode->count() ? s.DistanceMode : -1);
  // Any nonzero value counts as an active band; ToSettings writes back exactly 1 or 0.
  for (int k = 0; k < kTextureBands; ++k) cbBand[k]->setChecked(s.Bands[static_cast<size_t>(k)] != 0);
  eTextureDCWeight->setText(FloatText(s.TextureDCWeight, 3));
}

// The results are dropped, as only the conversion error matters. These are the same conversions as
// in ToSettings, so an edit added there needs a line here too.
void TTextureSettingsControls::Validate() const {
  TextToInt(eHorizDecimation->text());
  TextToInt(eVertDecimation->text());
  TextToFloat(eTextureDCWeight->text());
}

// Fields are written one after another. If the vertical edit failed to convert, UseDecimation and
// HorizDecimation would already be changed, so Validate has to pass first.
void TTextureSettingsControls::ToSettings(TTextureSettings& s) const {
  s.UseDecimation = cbUseDecimation->isChecked();
  s.HorizDecimation = TextToInt(eHorizDecimation->text());
  s.VertDecimation = TextToInt(eVertDecimation->text());
  s.NormalizationMode = cbNormalizationMode->currentIndex();
  s.DistanceMode = cbDistanceMode->currentIndex();
  for (int k = 0; k < kTextureBands; ++k) s.Bands[static_cast<size_t>(k)] = cbBand[k]->isChecked() ? 1 : 0;
  s.TextureDCWeight = TextToFloat(eTextureDCWeight->text());
}

TTextureMatcherConfig::TTextureMatcherConfig(QWidget* parent)
    : TMatcherFrame(parent, &TTextureMatcher::OnTexturesChanged) {
  setObjectName("TTextureMatcherConfig");
  BuildReferencesPage("Texture", true);
  Lists->Texts.DeleteReferenceText = "Delete reference";
  connect(aSetEnabledRef, &QAction::triggered, this, &TTextureMatcherConfig::ToggleEnabled);

  // ---- Classification ----
  QWidget* cls = AddPage("tsClassification", "Classification");
  auto* kl = new QGridLayout(cls);
  Settings = BuildTextureSettings(cls);
  Limits = BuildLimitGroup(cls);
  // Decimation and normalizing stack in column 0, the distance group spans both rows beside them
  // and the limits run below across both columns. The empty row 3 and column 2 take up the spare
  // space.
  kl->addWidget(Settings.Decimation, 0, 0);
  kl->addWidget(Settings.Normalizing, 1, 0);
  kl->addWidget(Settings.Distance, 0, 1, 2, 1);
  kl->addWidget(Limits.Group, 2, 0, 1, 2);
  kl->setRowStretch(3, 1);
  kl->setColumnStretch(2, 1);

  // Two fixed columns come before the bands, so band k is in column k + 2. FillFeatures uses the
  // same offset, and another fixed column would need a change there.
  QStringList columns{"Name", "Distance"};
  for (const char* b : TextureBandNames) columns << b;
  BuildFeaturesPages("Textures sorted by feature distance", columns);
}

// ---- binding ----

void TTextureMatcherConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  // The cast is unchecked, so this frame must only be given a TTextureMatcher.
  auto& t = static_cast<TTextureMatcher&>(tool);
  RegionToControls(t);
  Limits.ToControls(t.Limits);
  Settings.ToControls(t.Texture);
  ModelToControls(t);
}

// The first control that raises an error ends the check, and at that point nothing has been
// written by this method.
void TTextureMatcherConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  Region.Validate();
  Limits.Validate();
  Settings.Validate();
}

void TTextureMatcherConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TTextureMatcher* t = Matcher();
  // Without a matcher only the base class's part has been carried out.
  if (!t) return;
  ControlsToRegion(*t);
  Limits.ToLimits(t->Limits);
  Settings.ToSettings(t->Texture);
  ControlsToModel(*t);
}

// Flips the switch directly in the selected reference and does nothing without one. The change
// comes before the three calls below so that they work with the new value.
void TTextureMatcherConfig::ToggleEnabled() {
  TTextureReference* r = SelectedRef();
  if (!r) return;
  r->Enabled = !r->Enabled;
  Lists->RefreshIcons();
  Update();
  UpdateActions();
}

void TTextureMatcherConfig::FillFeatures() {
  TTextureMatcher* t = Matcher();
  double measured[kTextureBands] = {};
  // The tool's results are looked up by band name. Without a matcher the loop does not run and all
  // values stay 0.
  for (int k = 0; t && k < kTextureBands; ++k) measured[k] = t->GetResultFloat(TextureBandNames[k]);
  // The three callbacks choose the references to list, fill the row of measured values and fill a
  // reference's row. Two of them capture the local array by reference, so they must not be kept
  // beyond this call.
  FillFeatureRows(
      [](const TTextureReference& ref) { return ref.Enabled; },
      [&measured](QTreeWidgetItem* row) {
        // Measured values get three significant digits, reference rows three decimals: 0.012345
        // shows as 0.0123 here and as 0.012 there.
        for (int k = 0; k < kTextureBands; ++k) SetFeatureCell(row, k + 2, QString::asprintf("%.3g", measured[k]));
      },
      [&measured](QTreeWidgetItem* row, const TTextureReference& ref, bool deviation) {
        // A deviation is measured minus stored, so 0.5 measured against 0.3 stored shows 0.200,
        // and a negative number means the measurement is lower.
        for (int k = 0; k < kTextureBands; ++k)
          SetFeatureCell(row, k + 2,
                         QString::asprintf("%.3f", deviation ? measured[k] - ref.Features[k] : ref.Features[k]));
      });
}

}  // namespace zyl
