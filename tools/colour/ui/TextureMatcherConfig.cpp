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

void FillModes(QComboBox* combo, const char* (*describe)(int)) {
  for (int i = 0; const char* text = describe(i); ++i) combo->addItem(QString::asprintf("%d - %s", i + 1, text));
}

}  // namespace

TTextureSettingsControls BuildTextureSettings(QWidget* parent, const QString& prefix, const QString& distanceTitle) {
  TTextureSettingsControls c;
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
  for (int k = 0; k < kTextureBands; ++k) {
    c.cbBand[k] = Check(bands, QString("cb") + TextureBandNames[k], TextureBandNames[k]);
    // DC alone in the first row with its weight, the nine others three by three
    if (k == 0)
      bl->addWidget(c.cbBand[k], 0, 0);
    else
      bl->addWidget(c.cbBand[k], 1 + (k - 1) / 3, (k - 1) % 3);
  }
  c.eTextureDCWeight = Edit(bands, "eTextureDCWeight");
  bl->addWidget(new QLabel("Weight", bands), 0, 1);
  bl->addWidget(c.eTextureDCWeight, 0, 2);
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
  cbNormalizationMode->setCurrentIndex(s.NormalizationMode < cbNormalizationMode->count() ? s.NormalizationMode : -1);
  cbDistanceMode->setCurrentIndex(s.DistanceMode < cbDistanceMode->count() ? s.DistanceMode : -1);
  for (int k = 0; k < kTextureBands; ++k) cbBand[k]->setChecked(s.Bands[static_cast<size_t>(k)] != 0);
  eTextureDCWeight->setText(FloatText(s.TextureDCWeight, 3));
}

void TTextureSettingsControls::Validate() const {
  TextToInt(eHorizDecimation->text());
  TextToInt(eVertDecimation->text());
  TextToFloat(eTextureDCWeight->text());
}

void TTextureSettingsControls::ToSettings(TTextureSettings& s) const {
  s.UseDecimation = cbUseDecimation->isChecked();
  s.HorizDecimation = TextToInt(eHorizDecimation->text());
  s.VertDecimation = TextToInt(eVertDecimation->text());
  s.NormalizationMode = cbNormalizationMode->currentIndex();
  s.DistanceMode = cbDistanceMode->currentIndex();
  for (int k = 0; k < kTextureBands; ++k) s.Bands[static_cast<size_t>(k)] = cbBand[k]->isChecked() ? 1 : 0;
  s.TextureDCWeight = TextToFloat(eTextureDCWeight->text());
}

TTextureMatcherConfig::TTextureMatcherConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TTextureMatcherConfig");
  // ---- References ----
  QWidget* page = AddPage("tsReferences", "References");
  auto* pl = new QHBoxLayout(page);
  Region = BuildMatcherRegion(page);
  pl->addLayout(Region.Column, 1);
  QGroupBox* textures = Group(page, "gbTextures", "Textures");
  auto* tl = new QVBoxLayout(textures);
  Lists = NewPatchLists(textures, "Texture", {"Name", "Code"}, &rows_);
  Lists->Texts.DeleteReferenceText = "Delete reference";
  tl->addWidget(Lists, 1);
  auto* under = new QHBoxLayout;
  lPaste = Label(textures, "lPaste", "Image pick");
  lPaste->setStyleSheet("color: red");
  lPaste->hide();
  cbShowBestRef = Check(textures, "cbShowBestRef", "Show best reference");
  under->addWidget(cbShowBestRef);
  under->addStretch();
  under->addWidget(lPaste);
  tl->addLayout(under);
  Lists->AddStatusBar("SBar");
  pl->addWidget(textures, 2);

  aAddTexture = Lists->NewAction("aAddTexture", "Add texture", "Ctrl+Insert", "Add texture");
  aDelTexture = Lists->NewAction("aDelTexture", "Delete texture", "Ctrl+Delete");
  aAddRef = Lists->NewAction("aAddRef", "Add reference", "Insert");
  aDelRef = Lists->NewAction("aDelRef", "Delete reference", "Delete");
  aRenTexture = Lists->NewAction("aRenTexture", "Rename texture");
  aRenRef = Lists->NewAction("aRenRef", "Rename reference");
  aDelAllRef = Lists->NewAction("aDelAllRef", "Delete all references", "Shift+Delete");
  aSetCode = Lists->NewAction("aSetCode", "Set code");
  aSetEnabledRef = Lists->NewAction("aSetEnabledRef", "Enabled");
  aSetEnabledRef->setCheckable(true);
  Lists->AddToToolBar({aAddTexture, aDelTexture, aAddRef, aDelRef});
  Lists->SetClassMenu("pmTexture", {aAddTexture, aSetCode, aRenTexture, aDelTexture, aDelAllRef});
  Lists->SetReferenceMenu("pmReference", {aSetEnabledRef, nullptr, aAddRef, aRenRef, aDelRef, aDelAllRef});
  ConnectListCommands(Lists, {aAddTexture, aDelTexture, aRenTexture, aSetCode, aRenRef, aDelRef, aDelAllRef});
  connect(aAddRef, &QAction::triggered, this, &TTextureMatcherConfig::AddReference);
  connect(aSetEnabledRef, &QAction::triggered, this, &TTextureMatcherConfig::ToggleEnabled);
  for (auto signal : {&TClassRefLists::ClassSelected, &TClassRefLists::ReferenceSelected})
    connect(Lists, signal, this, [this] {
      ShowPatches();
      UpdateActions();
    });
  connect(Lists, &TClassRefLists::Changed, this, [this] {
    edited_ = true;
    ShowPatches();
    UpdateActions();
  });
  connect(cbShowBestRef, &QCheckBox::clicked, this, [this] { Update(); });

  // ---- Classification ----
  QWidget* cls = AddPage("tsClassification", "Classification");
  auto* kl = new QGridLayout(cls);
  Settings = BuildTextureSettings(cls);
  Limits = BuildLimitGroup(cls);
  kl->addWidget(Settings.Decimation, 0, 0);
  kl->addWidget(Settings.Normalizing, 1, 0);
  kl->addWidget(Settings.Distance, 0, 1, 2, 1);
  kl->addWidget(Limits.Group, 2, 0, 1, 2);
  kl->setRowStretch(3, 1);
  kl->setColumnStretch(2, 1);

  // ---- Features ----
  QWidget* feat = AddPage("tsFeatures", "Features");
  new QVBoxLayout(feat);
  QStringList columns{"Name", "Distance"};
  for (const char* b : TextureBandNames) columns << b;
  lvFeatures = BuildFeatureList(feat, "Textures sorted by feature distance", columns);
  pmFeatures = BuildFeatureMenu(this, lvFeatures, aShowDeviation, aShowAll, [this] { FillFeatures(); });

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  SetRoiSheet(page);
  connect(Region.bPasteROI, &QPushButton::clicked, this,
          [this] { PasteBoxROI(Region.eCenterX, Region.eCenterY, Region.edX, Region.edY, true); });
  connect(Region.bCopyROI, &QPushButton::clicked, this,
          [this] { CopyBoxROI(Region.eCenterX, Region.eCenterY, Region.edX, Region.edY); });
  SubscribeClipboardChange(this, [this](const void*) { UpdateActions(); }, &textures_);
}

TTextureMatcherConfig::~TTextureMatcherConfig() {
  UnsubscribeClipboardChange(this, &textures_);
  if (TTextureMatcher* t = Matcher()) {
    t->OnExecuted = nullptr;
    t->OnPasteRoi = nullptr;
    t->OnTexturesChanged = nullptr;
  }
}

TTextureMatcher* TTextureMatcherConfig::Matcher() const { return dynamic_cast<TTextureMatcher*>(Tool()); }

// ---- the copy as the lists see it ----

TClassRefRow TTextureMatcherConfig::TRows::ClassRow(int c) const {
  const TTexture* k = list_.Get(c);
  return {k->Name, {QString::number(k->Code)}, k->HasAcceptedReference() ? TRowIcon::Good : TRowIcon::Bad};
}

TClassRefRow TTextureMatcherConfig::TRows::ReferenceRow(int c, int r) const {
  const TTextureReference* ref = list_.Get(c)->GetReference(r);
  const TRowIcon icon = !ref->Enabled ? TRowIcon::Disabled : ref->Accepted ? TRowIcon::Good : TRowIcon::Bad;
  return {ref->Name, {DateTimeText(ref->Created)}, icon};
}

bool TTextureMatcherConfig::TRows::AddClass(const std::string& name) { return list_.NewTexture(name, 0) != nullptr; }

TTexture* TTextureMatcherConfig::SelectedTexture() const {
  const int c = Lists->SelectedClass();
  return c < 0 ? nullptr : textures_.Get(c);
}

TTextureReference* TTextureMatcherConfig::SelectedRef() const {
  TTexture* c = SelectedTexture();
  const int r = Lists->SelectedReference();
  return c && r >= 0 ? c->GetReference(r) : nullptr;
}

// ---- binding ----

void TTextureMatcherConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TTextureMatcher&>(tool);
  FillReferenceCombo(tool, 1, Region.cbReference);
  Region.ToControls(t.Center, t.Size, t.Rotate);
  Limits.ToControls(t.Limits);
  Settings.ToControls(t.Texture);
  OverlayColorSelector->SetShowGraphics(t.Visible);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  textures_.Assign(t.Textures());
  edited_ = false;
  t.OnExecuted = [this] { Update(); };
  t.OnPasteRoi = [this] { Region.bPasteROI->click(); };
  t.OnTexturesChanged = [this] {
    if (TTextureMatcher* m = Matcher()) textures_.Assign(m->Textures());
    edited_ = false;
    Lists->RefreshClasses();
  };
  Lists->RefreshClasses();
  ShowBest();
  ShowPatches();
  FillFeatures();
  UpdateActions();
}

void TTextureMatcherConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  Region.Validate();
  Limits.Validate();
  Settings.Validate();
}

void TTextureMatcherConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TTextureMatcher* t = Matcher();
  if (!t) return;
  ApplyReferenceCombo(*t, Region.cbReference);
  Region.ToSettings(t->Center, t->Size, t->Rotate);
  Limits.ToLimits(t->Limits);
  Settings.ToSettings(t->Texture);
  t->Visible = OverlayColorSelector->GetShowGraphics();
  t->Textures().Assign(textures_);
  t->UpdateReferenceTextures();
  edited_ = false;
}

void TTextureMatcherConfig::Update() {
  TCustomCheckerToolConfig::Update();
  TTextureMatcher* t = Matcher();
  if (!t) return;
  // the run's distances and order, unless the lists hold edits not applied yet
  if (!edited_) textures_.Assign(t->Textures());
  ShowBest();
  Lists->RefreshIcons();
  if (cbShowBestRef->isChecked()) SelectBestOf(Lists, textures_);
  ShowPatches();
  FillFeatures();
  UpdateActions();
}

void TTextureMatcherConfig::ShowBest() { ShowBestOf(Lists, textures_); }

void TTextureMatcherConfig::ShowPatches() {
  TTextureMatcher* t = Matcher();
  Region.Current.Show(t && t->Patch() ? ArrayToBitmap(t->Patch()) : nullptr);
  TTextureReference* r = SelectedRef();
  Region.Selected.Show(r ? r->CreateBitmap() : nullptr);
}

bool TTextureMatcherConfig::ClipboardBox(TPixelBox& box) {
  TTextureMatcher* t = Matcher();
  return t && t->ParseReferenceBox(t->PasteText(), box);
}

void TTextureMatcherConfig::UpdateActions() {
  TPixelBox box;
  const bool pick = ClipboardBox(box);
  TTexture* c = SelectedTexture();
  TTextureMatcher* t = Matcher();
  TTextureReference* r = SelectedRef();
  aDelTexture->setEnabled(c);
  aRenTexture->setEnabled(c);
  aSetCode->setEnabled(c);
  aAddRef->setEnabled(pick || (c && t && t->Patch()));
  lPaste->setVisible(pick);
  aDelRef->setEnabled(r);
  aRenRef->setEnabled(r);
  aDelAllRef->setEnabled(c && c->Count() > 0);
  aSetEnabledRef->setEnabled(r);
  aSetEnabledRef->setChecked(r && r->Enabled);
}

void TTextureMatcherConfig::AddReference() {
  TTextureMatcher* t = Matcher();
  TTexture* c = SelectedTexture();
  if (!t || !c) return;
  const std::string name = c->NextReferenceName();
  TTexturePatch patch(name);
  TPixelBox box;
  const bool fromClipboard = ClipboardBox(box);
  if (fromClipboard) {
    if (!CutViewBox(*t, box, patch, true)) return;  // a box outside the image, or no image: nothing
  } else if (!t->Patch() || !patch.SetPixels(t->Patch())) {
    return;
  }
  TTextureReference* ref = c->NewReference(name);
  ref->CopyPatch(patch);
  ref->Name = name;
  ref->MeasureTexture(t->Texture);
  if (fromClipboard) DrawPickBox(*t, box);
  edited_ = true;
  Lists->RefreshClasses();
  Lists->RefreshReferences(name);
  ShowPatches();
  UpdateActions();
}

void TTextureMatcherConfig::ToggleEnabled() {
  TTextureReference* r = SelectedRef();
  if (!r) return;
  r->Enabled = !r->Enabled;
  edited_ = true;
  Lists->RefreshIcons();
  Update();
  UpdateActions();
}

void TTextureMatcherConfig::FillFeatures() {
  lvFeatures->setSortingEnabled(false);
  lvFeatures->clear();
  TTextureMatcher* t = Matcher();
  if (!t) return;
  const bool all = aShowAll->isChecked(), deviation = aShowDeviation->isChecked();
  QTreeWidgetItem* top =
      NewFeatureRow(lvFeatures, true, "Measured", t->GetResultFloat("Match") != 0 ? TRowIcon::Good : TRowIcon::Bad, 0, true);
  double measured[kTextureBands];
  for (int k = 0; k < kTextureBands; ++k) {
    measured[k] = t->GetResultFloat(TextureBandNames[k]);
    SetFeatureCell(top, k + 2, QString::asprintf("%.3g", measured[k]));
  }
  for (int i = 0; i < textures_.Count(); ++i) {
    const TTexture* c = textures_.Get(i);
    if (!all && !c->HasAcceptedReference()) continue;
    for (int r = 0; r < c->Count(); ++r) {
      const TTextureReference* ref = c->GetReference(r);
      if (!ref->Enabled || (!all && !ref->Accepted)) continue;
      QTreeWidgetItem* item = NewFeatureRow(lvFeatures, false, QString("%1.%2").arg(ToQ(c->Name), ToQ(ref->Name)),
                                            ref->Accepted ? TRowIcon::Good : TRowIcon::Bad, ref->Distance, ref->Accepted);
      SetFeatureCell(item, 1, QString::asprintf("%.1f", ref->Distance));
      for (int k = 0; k < kTextureBands; ++k)
        SetFeatureCell(item, k + 2, QString::asprintf("%.3f", deviation ? measured[k] - ref->Features[k] : ref->Features[k]));
    }
  }
  lvFeatures->setSortingEnabled(true);
  lvFeatures->sortByColumn(0, Qt::AscendingOrder);
}

}  // namespace zyl
