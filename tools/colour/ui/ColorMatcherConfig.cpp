#include "tools/colour/ui/ColorMatcherConfig.h"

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

constexpr int kDistanceRole = Qt::UserRole;
constexpr int kAcceptedRole = Qt::UserRole + 1;

const char* const kPrefilterChecks[kColorFeatureCount] = {"cbPrefilterH",  "cbPreFilterS",  "cbPrefilterI",
                                                          "cbPrefilterHH", "cbPrefilterSS", "cbPrefilterII"};
const char* const kPrefilterEdits[kColorFeatureCount] = {"ePrefilterH",  "ePrefilterS",  "ePrefilterI",
                                                         "ePrefilterHH", "ePrefilterSS", "ePrefilterII"};
const char* const kFeatureCaptions[kColorFeatureCount] = {"H", "S", "I", "H Std", "S Std", "I Std"};

// "Measured" first; then by distance; equal distances by name when equally accepted, else the
// accepted first.
class TFeatureItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool measured = false;
  bool operator<(const QTreeWidgetItem& o) const override {
    const auto& other = static_cast<const TFeatureItem&>(o);
    if (measured != other.measured) return measured;
    const double a = data(0, kDistanceRole).toDouble(), b = other.data(0, kDistanceRole).toDouble();
    if (a != b) return a < b;
    const bool aa = data(0, kAcceptedRole).toBool(), ba = other.data(0, kAcceptedRole).toBool();
    if (aa != ba) return aa;
    return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
  }
};

void CheckEdit(QGridLayout* l, int row, QCheckBox*& cb, const char* cbName, const char* caption, QLineEdit*& e,
               const char* eName, QWidget* parent) {
  cb = Check(parent, cbName, caption);
  e = Edit(parent, eName);
  l->addWidget(cb, row, 0);
  l->addWidget(e, row, 1);
}

}  // namespace

TColorMatcherConfig::TColorMatcherConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TColorMatcherConfig");
  // ---- References ----
  QWidget* page = AddPage("tsReferences", "References");
  auto* pl = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  QGroupBox* ref = Group(page, "gbReference", "Reference");
  cbReference = new QComboBox(ref);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(ref))->addWidget(cbReference);
  left->addWidget(ref);
  QGroupBox* roi = Group(page, "gbROI", "ROI");
  auto* rl = new QGridLayout(roi);
  eCenterX = Edit(roi, "eCenterX");
  eCenterY = Edit(roi, "eCenterY");
  edX = Edit(roi, "edX");
  edY = Edit(roi, "edY");
  rl->addWidget(new QLabel("Center-X", roi), 0, 0);
  rl->addWidget(eCenterX, 0, 1);
  rl->addWidget(new QLabel("dX", roi), 0, 2);
  rl->addWidget(edX, 0, 3);
  rl->addWidget(new QLabel("Center-Y", roi), 1, 0);
  rl->addWidget(eCenterY, 1, 1);
  rl->addWidget(new QLabel("dY", roi), 1, 2);
  rl->addWidget(edY, 1, 3);
  bPasteROI = Button(roi, "bPasteROI", "Paste ROI", "Paste ROI from Clipboard");
  bCopyROI = Button(roi, "bCopyROI", "Copy ROI", "Copy ROI to Clipboard");
  rl->addWidget(bPasteROI, 2, 0, 1, 2);
  rl->addWidget(bCopyROI, 2, 2, 1, 2);
  cbRotate = Check(roi, "cbRotate", "Follow reference's rotation");
  rl->addWidget(cbRotate, 3, 0, 1, 4);
  left->addWidget(roi);
  auto* patches = new QHBoxLayout;
  Current = BuildPatchGroup(page, "Current image", "pbCurrent", "HCurBmpLabel", "WCurBmpLabel");
  Selected = BuildPatchGroup(page, "Selected reference", "pbReference", "HRefBmpLabel", "WRefBmpLabel");
  patches->addWidget(Current.Group);
  patches->addWidget(Selected.Group);
  left->addLayout(patches, 1);
  pl->addLayout(left, 1);
  QGroupBox* colors = Group(page, "gbColors", "Colors");
  auto* cl = new QVBoxLayout(colors);
  Lists = NewColorLists(colors, {"Name", "Code"}, &rows_);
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
  QGroupBox* cons = Group(cls, "gbConstraints", "Constraints");
  auto* col = new QGridLayout(cons);
  CheckEdit(col, 0, cbUseMinDistance, "cbUseMinDistance", "Minimum distance", eMinDistance, "eMinDistance", cons);
  CheckEdit(col, 1, cbUseMaxDistance, "cbUseMaxDistance", "Maximum distance", eMaxDistance, "eMaxDistance", cons);
  CheckEdit(col, 2, cbUseMinSeparation, "cbUseMinSeparation", "Minimum separation", eMinSeparation, "eMinSeparation",
            cons);
  kl->addWidget(cons, 0, 1);
  QGroupBox* pre = Group(cls, "gbPrefilter", "Prefilter");
  auto* prl = new QGridLayout(pre);
  prl->addWidget(new QLabel("Max deviation", pre), 0, 1);
  for (int k = 0; k < kColorFeatureCount; ++k)
    CheckEdit(prl, k + 1, cbPrefilter[k], kPrefilterChecks[k], kFeatureCaptions[k], ePrefilter[k], kPrefilterEdits[k], pre);
  kl->addWidget(pre, 1, 1);
  kl->setRowStretch(2, 1);

  // ---- Features ----
  QWidget* feat = AddPage("tsFeatures", "Features");
  auto* fl = new QVBoxLayout(feat);
  QGroupBox* sorted = Group(feat, "gbFeatures", "Colors sorted by prefilter and feature distance");
  lvFeatures = new QTreeWidget(sorted);
  lvFeatures->setObjectName("lvFeatures");
  lvFeatures->setHeaderLabels({"Name", "Distance", "H", "S", "I", "H Std", "S Std", "I Std"});
  lvFeatures->setRootIsDecorated(false);
  lvFeatures->setContextMenuPolicy(Qt::CustomContextMenu);
  lvFeatures->header()->setStretchLastSection(false);
  lvFeatures->setColumnWidth(0, 120);
  for (int i = 1; i < 8; ++i) {
    lvFeatures->setColumnWidth(i, 60);
    lvFeatures->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  }
  (new QVBoxLayout(sorted))->addWidget(lvFeatures);
  fl->addWidget(sorted);
  pmFeatures = new QMenu(this);
  pmFeatures->setObjectName("pmFeatures");
  aShowDeviation = Action(this, "aShowDeviation", "Show Deviation");
  aShowAll = Action(this, "aShowAll", "Show all");
  for (QAction* a : {aShowDeviation, aShowAll}) {
    a->setCheckable(true);
    addAction(a);
    pmFeatures->addAction(a);
    connect(a, &QAction::triggered, this, [this] { FillFeatures(); });
  }
  aShowAll->setChecked(true);
  connect(lvFeatures, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu(*pmFeatures, lvFeatures->viewport()->mapToGlobal(p)); });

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
  SetEditSingle(eCenterX, t.Center.x);
  SetEditSingle(eCenterY, t.Center.y);
  SetEditSingle(edX, t.Size.x);
  SetEditSingle(edY, t.Size.y);
  cbRotate->setChecked(t.Rotate);
  for (int k = 0; k < kColorFeatureCount; ++k) {
    cbPrefilter[k]->setChecked(t.ActivePrefilter[static_cast<size_t>(k)]);
    ePrefilter[k]->setText(FloatText(t.Prefilter[static_cast<size_t>(k)], 3));
  }
  Measure.ToControls(t.Measure);
  cbUseMinDistance->setChecked(t.UseMinDistance);
  cbUseMaxDistance->setChecked(t.UseMaxDistance);
  cbUseMinSeparation->setChecked(t.UseMinSeparation);
  eMinDistance->setText(FloatText(t.MinDistance, 3));
  eMaxDistance->setText(FloatText(t.MaxDistance, 3));
  eMinSeparation->setText(FloatText(t.MinSeparation, 3));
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
  for (QLineEdit* e : {eCenterX, eCenterY, edX, edY, eMinDistance, eMaxDistance, eMinSeparation}) TextToFloat(e->text());
  for (QLineEdit* e : ePrefilter) TextToFloat(e->text());
  Measure.Validate();
}

void TColorMatcherConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TColorMatcher* t = Matcher();
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  t->Center = {GetEditSingle(eCenterX), GetEditSingle(eCenterY)};
  t->Size = {GetEditSingle(edX), GetEditSingle(edY)};
  t->Rotate = cbRotate->isChecked();
  for (int k = 0; k < kColorFeatureCount; ++k) {
    t->ActivePrefilter[static_cast<size_t>(k)] = cbPrefilter[k]->isChecked();
    t->Prefilter[static_cast<size_t>(k)] = TextToFloat(ePrefilter[k]->text());
  }
  Measure.ToMeasure(t->Measure);
  t->UseMinDistance = cbUseMinDistance->isChecked();
  t->UseMaxDistance = cbUseMaxDistance->isChecked();
  t->UseMinSeparation = cbUseMinSeparation->isChecked();
  t->MinDistance = TextToFloat(eMinDistance->text());
  t->MaxDistance = TextToFloat(eMaxDistance->text());
  t->MinSeparation = TextToFloat(eMinSeparation->text());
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
  if (cbShowBestRef->isChecked()) {
    TCMColor* best = colors_.Best();
    Lists->SelectClass(best ? best->Name : std::string());
    Lists->RefreshReferences();
    Lists->SelectReference(best ? best->GetReference(0)->Name : std::string());
  }
  ShowPatches();
  FillFeatures();
  UpdateActions();
}

void TColorMatcherConfig::ShowBest() {
  if (TCMColor* best = colors_.Best())
    Lists->ShowBest(QString("%1.%2").arg(ToQ(best->Name), ToQ(best->GetReference(0)->Name)),
                    QString::asprintf("%.3f", colors_.BestDistance()), QString::asprintf("%.1f", colors_.Separation()));
  else
    Lists->ShowBest({}, {}, {});
}

void TColorMatcherConfig::ShowPatches() {
  TColorMatcher* t = Matcher();
  Current.Show(t && t->Patch() ? ArrayToBitmap(t->Patch()) : nullptr);
  TCMColorReference* r = SelectedRef();
  Selected.Show(r ? r->CreateBitmap() : nullptr);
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
  auto* top = new TFeatureItem(lvFeatures);
  top->measured = true;
  top->setText(0, "Measured");
  top->setIcon(0, RowIcon(t->GetResultFloat("Match") != 0 ? TRowIcon::Good : TRowIcon::Bad));
  TColorFeatures measured;
  for (int k = 0; k < kColorFeatureCount; ++k) {
    measured[k] = t->GetResultFloat(ColorFeatureNames[static_cast<size_t>(k)]);
    top->setText(k + 2, QString::asprintf("%.0f", measured[k]));
    top->setTextAlignment(k + 2, Qt::AlignRight | Qt::AlignVCenter);
  }
  for (int i = 0; i < colors_.Count(); ++i) {
    const TCMColor* c = colors_.Get(i);
    if (!all && !c->HasAcceptedReference()) continue;
    for (int r = 0; r < c->Count(); ++r) {
      const TCMColorReference* ref = c->GetReference(r);
      if (!all && !ref->Accepted) continue;
      auto* item = new TFeatureItem(lvFeatures);
      item->setText(0, QString("%1.%2").arg(ToQ(c->Name), ToQ(ref->Name)));
      item->setIcon(0, RowIcon(ref->Accepted ? TRowIcon::Good : TRowIcon::Bad));
      item->setData(0, kDistanceRole, ref->Distance);
      item->setData(0, kAcceptedRole, ref->Accepted);
      item->setText(1, QString::asprintf("%.1f", ref->Distance));
      item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      for (int k = 0; k < kColorFeatureCount; ++k) {
        const double v = !deviation ? ref->Features[k]
                         : k == 0   ? HueDifference(ref->Features.H, measured.H)
                                    : measured[k] - ref->Features[k];
        item->setText(k + 2, QString::asprintf("%.0f", v));
        item->setTextAlignment(k + 2, Qt::AlignRight | Qt::AlignVCenter);
      }
    }
  }
  lvFeatures->setSortingEnabled(true);
  lvFeatures->sortByColumn(0, Qt::AscendingOrder);
}

}  // namespace zyl
