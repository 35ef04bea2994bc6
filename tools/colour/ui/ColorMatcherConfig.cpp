#include "tools/colour/ui/ColorMatcherConfig.h"

#include "tools/colour/ui/MatcherPages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

using namespace frameui;
using namespace colormatcher;

namespace {

const char* const kPrefilterChecks[kColorFeatureCount] = {"cbPrefilterH",  "cbPreFilterS",  "cbPrefilterI",
                                                          "cbPrefilterHH", "cbPrefilterSS", "cbPrefilterII"};
const char* const kPrefilterEdits[kColorFeatureCount] = {"ePrefilterH",  "ePrefilterS",  "ePrefilterI",
                                                         "ePrefilterHH", "ePrefilterSS", "ePrefilterII"};
const char* const kFeatureCaptions[kColorFeatureCount] = {"H", "S", "I", "H Std", "S Std", "I Std"};

}  // namespace

TColorMatcherConfig::TColorMatcherConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TColorMatcherConfig");
  // ---- References ----
  QWidget* page = AddPage("tsReferences", "References");
  auto* pl = new QHBoxLayout(page);
  Region = BuildMatcherRegion(page);
  cbReference = Region.cbReference;
  eCenterX = Region.eCenterX, eCenterY = Region.eCenterY, edX = Region.edX, edY = Region.edY;
  bPasteROI = Region.bPasteROI, bCopyROI = Region.bCopyROI;
  cbRotate = Region.cbRotate;
  pl->addLayout(Region.Column, 1);
  QGroupBox* colors = Group(page, "gbColors", "Colors");
  auto* cl = new QVBoxLayout(colors);
  Lists = NewColorLists(colors, {"Name", "Code"}, &rows_);
  Lists->Texts.FirstOfModel = true;
  cl->addWidget(Lists, 1);
  auto* under = new QHBoxLayout;
  lPaste = Label(colors, "lPaste", "Image pick");
  lPaste->setStyleSheet("color: red");
  lPaste->hide();
  cbShowBestRef = Check(colors, "cbShowBestRef", "Show best reference");
  under->addWidget(cbShowBestRef);
  under->addStretch();
  under->addWidget(lPaste);
  cl->addLayout(under);
  Lists->AddStatusBar("SBar");
  pl->addWidget(colors, 2);

  aAddColor = Lists->NewAction("aAddColor", "Add color", "Ctrl+Insert");
  aDelColor = Lists->NewAction("aDelColor", "Delete color", "Ctrl+Delete");
  aAddRef = Lists->NewAction("aAddRef", "Add reference", "Insert");
  aDelRef = Lists->NewAction("aDelRef", "Delete reference", "Delete");
  aRenColor = Lists->NewAction("aRenColor", "Rename color");
  aRenRef = Lists->NewAction("aRenRef", "Rename reference");
  aDelAllRef = Lists->NewAction("aDelAllRef", "Delete all references", "Shift+Delete");
  aSetCode = Lists->NewAction("aSetCode", "Set code");
  Lists->AddToToolBar({aAddColor, aDelColor, aAddRef, aDelRef});
  Lists->SetClassMenu("pmColor", {aAddColor, aSetCode, aRenColor, aDelColor, aDelAllRef});
  Lists->SetReferenceMenu("pmReference", {aAddRef, aRenRef, aDelRef, aDelAllRef});
  ConnectListCommands(Lists, {aAddColor, aDelColor, aRenColor, aSetCode, aRenRef, aDelRef, aDelAllRef});
  connect(aAddRef, &QAction::triggered, this, &TColorMatcherConfig::AddReference);
  connect(Lists, &TClassRefLists::ClassSelected, this, [this] {
    ShowPatches();
    UpdateActions();
  });
  connect(Lists, &TClassRefLists::ReferenceSelected, this, [this] {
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
  Measure = BuildColorMeasureGroup(cls, "Feature distance", "H weighted by square root of normalized S and I (as selected)",
                                   "H linearly weighted by normalized S and I (as selected)");
  kl->addWidget(Measure.Group, 0, 0, 2, 1, Qt::AlignTop);
  Limits = BuildLimitGroup(cls);
  kl->addWidget(Limits.Group, 0, 1);
  QGroupBox* pre = Group(cls, "gbPrefilter", "Prefilter");
  auto* prl = new QGridLayout(pre);
  prl->addWidget(new QLabel("Max deviation", pre), 0, 1);
  for (int k = 0; k < kColorFeatureCount; ++k)
    CheckEditRow(prl, k + 1, cbPrefilter[k], kPrefilterChecks[k], kFeatureCaptions[k], ePrefilter[k], kPrefilterEdits[k], pre);
  kl->addWidget(pre, 1, 1);
  kl->setRowStretch(2, 1);

  // ---- Features ----
  QWidget* feat = AddPage("tsFeatures", "Features");
  new QVBoxLayout(feat);
  lvFeatures = BuildFeatureList(feat, "Colors sorted by prefilter and feature distance",
                                {"Name", "Distance", "H", "S", "I", "H Std", "S Std", "I Std"});
  pmFeatures = BuildFeatureMenu(this, lvFeatures, aShowDeviation, aShowAll, [this] { FillFeatures(); });

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  SetRoiSheet(page);
  connect(bPasteROI, &QPushButton::clicked, this, [this] { PasteBoxROI(eCenterX, eCenterY, edX, edY, true); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { CopyBoxROI(eCenterX, eCenterY, edX, edY); });
  SubscribeClipboardChange(this, [this](const void*) { UpdateActions(); }, &colors_);
}

TColorMatcherConfig::~TColorMatcherConfig() {
  UnsubscribeClipboardChange(this, &colors_);
  if (TColorMatcher* t = Matcher()) {
    t->OnExecuted = nullptr;
    t->OnPasteRoi = nullptr;
    t->OnColorsChanged = nullptr;
  }
}

TColorMatcher* TColorMatcherConfig::Matcher() const { return dynamic_cast<TColorMatcher*>(Tool()); }

// ---- the copy as the lists see it ----

TClassRefRow TColorMatcherConfig::TRows::ClassRow(int c) const {
  const TCMColor* k = list_.Get(c);
  return {k->Name, {QString::number(k->Code)}, k->HasAcceptedReference() ? TRowIcon::Good : TRowIcon::Bad};
}

TClassRefRow TColorMatcherConfig::TRows::ReferenceRow(int c, int r) const {
  const TCMColorReference* ref = list_.Get(c)->GetReference(r);
  return {ref->Name, {DateTimeText(ref->Created)}, ref->Accepted ? TRowIcon::Good : TRowIcon::Bad};
}

bool TColorMatcherConfig::TRows::AddClass(const std::string& name) { return list_.NewColor(name, 0) != nullptr; }

TCMColor* TColorMatcherConfig::SelectedColor() const {
  const int c = Lists->SelectedClass();
  return c < 0 ? nullptr : colors_.Get(c);
}

TCMColorReference* TColorMatcherConfig::SelectedRef() const {
  TCMColor* c = SelectedColor();
  const int r = Lists->SelectedReference();
  return c && r >= 0 ? c->GetReference(r) : nullptr;
}

// ---- binding ----

void TColorMatcherConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TColorMatcher&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  Region.ToControls(t.Center, t.Size, t.Rotate);
  for (int k = 0; k < kColorFeatureCount; ++k) {
    cbPrefilter[k]->setChecked(t.ActivePrefilter[static_cast<size_t>(k)]);
    ePrefilter[k]->setText(FloatText(t.Prefilter[static_cast<size_t>(k)], 3));
  }
  Measure.ToControls(t.Measure);
  Limits.ToControls(t.Limits);
  OverlayColorSelector->SetShowGraphics(t.Visible);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  colors_.Assign(t.Colors());
  edited_ = false;
  t.OnExecuted = [this] { Update(); };
  t.OnPasteRoi = [this] { bPasteROI->click(); };
  t.OnColorsChanged = [this] {
    if (TColorMatcher* m = Matcher()) colors_.Assign(m->Colors());
    edited_ = false;
    Lists->RefreshClasses();
  };
  Lists->RefreshClasses();
  ShowBest();
  ShowPatches();
  FillFeatures();
  UpdateActions();
}

void TColorMatcherConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  Region.Validate();
  Limits.Validate();
  for (QLineEdit* e : ePrefilter) TextToFloat(e->text());
  Measure.Validate();
}

void TColorMatcherConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TColorMatcher* t = Matcher();
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  Region.ToSettings(t->Center, t->Size, t->Rotate);
  for (int k = 0; k < kColorFeatureCount; ++k) {
    t->ActivePrefilter[static_cast<size_t>(k)] = cbPrefilter[k]->isChecked();
    t->Prefilter[static_cast<size_t>(k)] = TextToFloat(ePrefilter[k]->text());
  }
  Measure.ToMeasure(t->Measure);
  Limits.ToLimits(t->Limits);
  t->Visible = OverlayColorSelector->GetShowGraphics();
  t->Colors().Assign(colors_);
  t->UpdateReferenceFeatures();
  edited_ = false;
}

void TColorMatcherConfig::Update() {
  TCustomCheckerToolConfig::Update();
  TColorMatcher* t = Matcher();
  if (!t) return;
  // the run's distances and order, unless the lists hold edits not applied yet
  if (!edited_) colors_.Assign(t->Colors());
  ShowBest();
  Lists->RefreshIcons();
  if (cbShowBestRef->isChecked()) SelectBestOf(Lists, colors_);
  ShowPatches();
  FillFeatures();
  UpdateActions();
}

void TColorMatcherConfig::ShowBest() { ShowBestOf(Lists, colors_); }

void TColorMatcherConfig::ShowPatches() {
  TColorMatcher* t = Matcher();
  Region.Current.Show(t && t->Patch() ? ArrayToBitmap(t->Patch()) : nullptr);
  TCMColorReference* r = SelectedRef();
  Region.Selected.Show(r ? r->CreateBitmap() : nullptr);
}

bool TColorMatcherConfig::ClipboardBox(TPixelBox& box) {
  TColorMatcher* t = Matcher();
  return t && t->ParseReferenceBox(t->PasteText(), box);
}

void TColorMatcherConfig::UpdateActions() {
  TPixelBox box;
  const bool pick = ClipboardBox(box);
  TCMColor* c = SelectedColor();
  TColorMatcher* t = Matcher();
  aDelColor->setEnabled(c);
  aRenColor->setEnabled(c);
  aAddRef->setEnabled(pick || (c && t && t->Patch()));
  lPaste->setVisible(pick);
  aDelRef->setEnabled(SelectedRef());
  aRenRef->setEnabled(SelectedRef());
  aDelAllRef->setEnabled(c && c->Count() > 0);
}

void TColorMatcherConfig::AddReference() {
  TColorMatcher* t = Matcher();
  TCMColor* c = SelectedColor();
  if (!t || !c) return;
  const std::string name = c->NextReferenceName();
  TPatchReference patch(name);
  TPixelBox box;
  const bool fromClipboard = ClipboardBox(box);
  if (fromClipboard) {
    if (!CutViewBox(*t, box, patch, false)) return;  // a box outside the image, or no image: nothing
  } else if (!t->Patch() || !patch.SetPixels(t->Patch())) {
    return;
  }
  TCMColorReference* ref = c->NewReference(name);
  ref->CopyPatch(patch);
  ref->Name = name;
  ref->ComputeFeatures(t->ArrState);
  if (fromClipboard) DrawPickBox(*t, box);
  edited_ = true;
  Lists->RefreshClasses();
  Lists->RefreshReferences(name);
  ShowPatches();
  UpdateActions();
}

void TColorMatcherConfig::FillFeatures() {
  lvFeatures->setSortingEnabled(false);
  lvFeatures->clear();
  TColorMatcher* t = Matcher();
  if (!t) return;
  const bool all = aShowAll->isChecked(), deviation = aShowDeviation->isChecked();
  QTreeWidgetItem* top =
      NewFeatureRow(lvFeatures, true, "Measured", t->GetResultFloat("Match") != 0 ? TRowIcon::Good : TRowIcon::Bad, 0, true);
  TColorFeatures measured;
  for (int k = 0; k < kColorFeatureCount; ++k) {
    measured[k] = t->GetResultFloat(ColorFeatureNames[static_cast<size_t>(k)]);
    SetFeatureCell(top, k + 2, QString::asprintf("%.0f", measured[k]));
  }
  for (int i = 0; i < colors_.Count(); ++i) {
    const TCMColor* c = colors_.Get(i);
    if (!all && !c->HasAcceptedReference()) continue;
    for (int r = 0; r < c->Count(); ++r) {
      const TCMColorReference* ref = c->GetReference(r);
      if (!all && !ref->Accepted) continue;
      QTreeWidgetItem* item = NewFeatureRow(lvFeatures, false, QString("%1.%2").arg(ToQ(c->Name), ToQ(ref->Name)),
                                            ref->Accepted ? TRowIcon::Good : TRowIcon::Bad, ref->Distance, ref->Accepted);
      SetFeatureCell(item, 1, QString::asprintf("%.1f", ref->Distance));
      for (int k = 0; k < kColorFeatureCount; ++k) {
        const double v = !deviation ? ref->Features[k]
                         : k == 0   ? HueDifference(ref->Features.H, measured.H)
                                    : measured[k] - ref->Features[k];
        SetFeatureCell(item, k + 2, QString::asprintf("%.0f", v));
      }
    }
  }
  lvFeatures->setSortingEnabled(true);
  lvFeatures->sortByColumn(0, Qt::AscendingOrder);
}

}  // namespace zyl
