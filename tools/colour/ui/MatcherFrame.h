// The frame base of the two matchers (colour and texture): the "References" page with the
// region column, the class and reference lists of the family with their tool bar and menus,
// "Image pick", "Show best reference" and the status bar of the best class; teaching from a box
// on the clipboard or from the current patch; the "Features" page with its popup; the
// "Visualisation" page; the refresh after every run.  The lists edit the tool's classes and
// references in place: teaching takes effect at once, and Cancel does not undo it.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>

#include "checker/ToolClipboard.h"
#include "checker/ui/ClassRefLists.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/Clipboard.h"
#include "tools/colour/RegionPatch.h"
#include "tools/colour/ui/MatcherPages.h"
#include "tools/colour/ui/PatchListModel.h"

namespace zyl {

class TOverlayColorSelector;

// The rows of a matcher's class list: a class is good when it holds an accepted reference, a
// reference when accepted (a reference switched off shows so); new classes have code 0.
template <class List>
class TMatcherRows : public TPatchListModel<List> {
 public:
  using TPatchListModel<List>::TPatchListModel;
  TClassRefRow ClassRow(int c) const override {
    const auto* k = this->list_->Get(c);
    return {k->Name, {QString::number(k->Code)}, k->HasAcceptedReference() ? TRowIcon::Good : TRowIcon::Bad};
  }
  TClassRefRow ReferenceRow(int c, int r) const override {
    const auto* ref = this->list_->Get(c)->GetReference(r);
    TRowIcon icon = ref->Accepted ? TRowIcon::Good : TRowIcon::Bad;
    if constexpr (requires { ref->Enabled; })
      if (!ref->Enabled) icon = TRowIcon::Disabled;
    return {ref->Name, {DateTimeText(ref->Created)}, icon};
  }
  bool AddClass(const std::string& name) override {
    using Class = std::remove_pointer_t<decltype(this->list_->Get(0))>;
    return this->list_->Add(std::make_unique<Class>(name)) != nullptr;
  }
};

// ToolT: the matcher (Center, Size, Rotate, Patch(), ParseReferenceBox, OnExecuted, OnPasteRoi);
// List: its class list (Count, Get, Assign, Best, BestDistance, Separation).
template <class ToolT, class List>
class TMatcherFrame : public TCustomCheckerToolConfig {
 public:
  using Class = std::remove_pointer_t<decltype(std::declval<List&>().Get(0))>;
  using Ref = std::remove_pointer_t<decltype(std::declval<Class&>().GetReference(0))>;

  bool Sizeable() const override { return true; }
  void Update() override;
  void UpdateActions();
  // Teaches a reference of the selected class from the clipboard box, else the current patch.
  void AddReference();
  virtual void FillFeatures() = 0;

  // The classes the lists show and edit: the tool's.
  List& EditedClasses() { return *classes_; }

  TClassRefLists* Lists = nullptr;
  TMatcherRegion Region;
  QCheckBox* cbShowBestRef = nullptr;
  QLabel* lPaste = nullptr;
  QTreeWidget* lvFeatures = nullptr;
  QMenu* pmFeatures = nullptr;
  TOverlayColorSelector* OverlayColorSelector = nullptr;
  QAction *aAddClass = nullptr, *aDelClass = nullptr, *aAddRef = nullptr, *aDelRef = nullptr, *aRenClass = nullptr,
          *aRenRef = nullptr, *aDelAllRef = nullptr, *aSetCode = nullptr, *aSetEnabledRef = nullptr,
          *aShowDeviation = nullptr, *aShowAll = nullptr;

 protected:
  // `changed`: the tool's hook for classes changed by command.
  TMatcherFrame(QWidget* parent, std::function<void()> ToolT::*changed)
      : TCustomCheckerToolConfig(parent), changed_(changed) {}
  ~TMatcherFrame() override;

  // The page "References" of the family ("Color", "Texture"); with `referenceSwitch` the check
  // action "aSetEnabledRef" heads the reference menu.
  void BuildReferencesPage(const QString& family, bool referenceSwitch);
  // The pages "Features" (group `title` over "lvFeatures" with its columns) and "Visualisation".
  void BuildFeaturesPages(const QString& title, const QStringList& columns);
  // ToolToControls: the reference and the region first, the model and the displays last.
  void RegionToControls(ToolT& t);
  void ModelToControls(ToolT& t);
  // ControlsToTool likewise.
  void ControlsToRegion(ToolT& t);
  void ControlsToModel(ToolT& t);

  // What differs per family.
  virtual List& ToolClasses(ToolT& t) = 0;
  virtual bool GreyPatches() const = 0;
  virtual void MeasureReference(ToolT& t, Ref& ref) = 0;
  // After the copy reached the tool: its reference features anew.
  virtual void UpdateToolFeatures(ToolT& t) = 0;

  ToolT* Matcher() const { return dynamic_cast<ToolT*>(Tool()); }
  Class* SelectedClass() const {
    const int c = Lists->SelectedClass();
    return c < 0 ? nullptr : classes_->Get(c);
  }
  Ref* SelectedRef() const {
    Class* c = SelectedClass();
    const int r = Lists->SelectedReference();
    return c && r >= 0 ? c->GetReference(r) : nullptr;
  }
  void ShowPatches();
  void ShowBest() { ShowBestOf(Lists, *classes_); }
  bool ClipboardBox(TPixelBox& box) {
    ToolT* t = Matcher();
    return t && t->ParseReferenceBox(t->PasteText(), box);
  }

  // The features list refilled: "Measured" first (icon by the tool's "Match", its values from
  // `measured(row)`), then for every class with an accepted reference (every class with "Show
  // all") each reference that `listed` lets through and that is accepted (any with "Show all"):
  // "%s.%s", distance "%.1f", its values from `values(row, reference, deviation)`.
  template <class Listed, class Measured, class Values>
  void FillFeatureRows(Listed listed, Measured measured, Values values) {
    lvFeatures->setSortingEnabled(false);
    lvFeatures->clear();
    ToolT* t = Matcher();
    if (!t) return;
    const bool all = aShowAll->isChecked(), deviation = aShowDeviation->isChecked();
    measured(NewFeatureRow(lvFeatures, true, "Measured", t->GetResultFloat("Match") != 0 ? TRowIcon::Good : TRowIcon::Bad,
                           0, true));
    for (int i = 0; i < classes_->Count(); ++i) {
      const Class* c = classes_->Get(i);
      if (!all && !c->HasAcceptedReference()) continue;
      for (int r = 0; r < c->Count(); ++r) {
        const Ref* ref = c->GetReference(r);
        if (!listed(*ref) || (!all && !ref->Accepted)) continue;
        QTreeWidgetItem* item =
            NewFeatureRow(lvFeatures, false, QString::fromStdString(c->Name + "." + ref->Name),
                          ref->Accepted ? TRowIcon::Good : TRowIcon::Bad, ref->Distance, ref->Accepted);
        SetFeatureCell(item, 1, QString::asprintf("%.1f", ref->Distance));
        values(item, *ref, deviation);
      }
    }
    lvFeatures->setSortingEnabled(true);
    lvFeatures->sortByColumn(0, Qt::AscendingOrder);
  }

  // the tool's classes once bound (an empty list before)
  List* classes_ = &unbound_;

 private:
  List unbound_;
  TMatcherRows<List> rows_{unbound_};
  std::function<void()> ToolT::*changed_;
};

// ---- definitions ----

template <class ToolT, class List>
TMatcherFrame<ToolT, List>::~TMatcherFrame() {
  UnsubscribeClipboardChange(this, &classes_);
  if (ToolT* t = Matcher()) {
    t->OnExecuted = nullptr;
    t->OnPasteRoi = nullptr;
    t->*changed_ = nullptr;
  }
}

template <class ToolT, class List>
void TMatcherFrame<ToolT, List>::BuildReferencesPage(const QString& family, bool referenceSwitch) {
  using namespace frameui;
  QWidget* page = AddPage("tsReferences", "References");
  auto* pl = new QHBoxLayout(page);
  Region = BuildMatcherRegion(page);
  pl->addLayout(Region.Column, 1);
  QGroupBox* group = Group(page, "gb" + family + "s", family + "s");
  auto* gl = new QVBoxLayout(group);
  Lists = NewPatchLists(group, family, {"Name", "Code"}, &rows_);
  Lists->Texts.FirstOfModel = true;
  gl->addWidget(Lists, 1);
  auto* under = new QHBoxLayout;
  lPaste = Label(group, "lPaste", "Image pick");
  lPaste->setStyleSheet("color: red");
  lPaste->hide();
  cbShowBestRef = Check(group, "cbShowBestRef", "Show best reference");
  under->addWidget(cbShowBestRef);
  under->addStretch();
  under->addWidget(lPaste);
  gl->addLayout(under);
  Lists->AddStatusBar("SBar");
  pl->addWidget(group, 2);

  const QString lower = family.toLower();
  const QByteArray add = ("aAdd" + family).toLatin1(), del = ("aDel" + family).toLatin1(),
                   ren = ("aRen" + family).toLatin1(), menu = ("pm" + family).toLatin1();
  aAddClass = Lists->NewAction(add.constData(), "Add " + lower, "Ctrl+Insert");
  aDelClass = Lists->NewAction(del.constData(), "Delete " + lower, "Ctrl+Delete");
  aAddRef = Lists->NewAction("aAddRef", "Add reference", "Insert");
  aDelRef = Lists->NewAction("aDelRef", "Delete reference", "Delete");
  aRenClass = Lists->NewAction(ren.constData(), "Rename " + lower);
  aRenRef = Lists->NewAction("aRenRef", "Rename reference");
  aDelAllRef = Lists->NewAction("aDelAllRef", "Delete all references", "Shift+Delete");
  aSetCode = Lists->NewAction("aSetCode", "Set code");
  Lists->AddToToolBar({aAddClass, aDelClass, aAddRef, aDelRef});
  Lists->SetClassMenu(menu.constData(), {aAddClass, aSetCode, aRenClass, aDelClass, aDelAllRef});
  if (referenceSwitch) {
    aSetEnabledRef = Lists->NewAction("aSetEnabledRef", "Enabled");
    aSetEnabledRef->setCheckable(true);
    Lists->SetReferenceMenu("pmReference", {aSetEnabledRef, nullptr, aAddRef, aRenRef, aDelRef, aDelAllRef});
  } else {
    Lists->SetReferenceMenu("pmReference", {aAddRef, aRenRef, aDelRef, aDelAllRef});
  }
  ConnectListCommands(Lists, {aAddClass, aDelClass, aRenClass, aSetCode, aRenRef, aDelRef, aDelAllRef});
  QObject::connect(aAddRef, &QAction::triggered, this, [this] { AddReference(); });
  for (auto signal : {&TClassRefLists::ClassSelected, &TClassRefLists::ReferenceSelected})
    QObject::connect(Lists, signal, this, [this] {
      ShowPatches();
      UpdateActions();
    });
  QObject::connect(Lists, &TClassRefLists::Changed, this, [this] {
    ShowPatches();
    UpdateActions();
  });
  QObject::connect(cbShowBestRef, &QCheckBox::clicked, this, [this] { Update(); });
  SetRoiSheet(page);
  QObject::connect(Region.bPasteROI, &QPushButton::clicked, this, [this] {
    ShowErrorsOf(this, [this] { PasteBoxROI(Region.eCenterX, Region.eCenterY, Region.edX, Region.edY, true); });
  });
  QObject::connect(Region.bCopyROI, &QPushButton::clicked, this, [this] {
    ShowErrorsOf(this, [this] { CopyBoxROI(Region.eCenterX, Region.eCenterY, Region.edX, Region.edY); });
  });
  SubscribeClipboardChange(this, [this](const void*) { UpdateActions(); }, &classes_);
}

template <class ToolT, class List>
void TMatcherFrame<ToolT, List>::BuildFeaturesPages(const QString& title, const QStringList& columns) {
  QWidget* feat = AddPage("tsFeatures", "Features");
  new QVBoxLayout(feat);
  lvFeatures = BuildFeatureList(feat, title, columns);
  pmFeatures = BuildFeatureMenu(this, lvFeatures, aShowDeviation, aShowAll, [this] { FillFeatures(); });
  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));
}

template <class ToolT, class List>
void TMatcherFrame<ToolT, List>::RegionToControls(ToolT& t) {
  FillReferenceCombo(t, 1, Region.cbReference);
  Region.ToControls(t.Center, t.Size, t.Rotate);
}

template <class ToolT, class List>
void TMatcherFrame<ToolT, List>::ModelToControls(ToolT& t) {
  OverlayColorSelector->SetShowGraphics(t.Visible);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  classes_ = &ToolClasses(t);
  rows_.Bind(*classes_);
  t.OnExecuted = [this] { Update(); };
  t.OnPasteRoi = [this] { Region.bPasteROI->click(); };
  t.*changed_ = [this] { Lists->RefreshClasses(); };
  Lists->RefreshClasses();
  ShowBest();
  ShowPatches();
  FillFeatures();
  UpdateActions();
}

template <class ToolT, class List>
void TMatcherFrame<ToolT, List>::ControlsToRegion(ToolT& t) {
  ApplyReferenceCombo(t, Region.cbReference);
  Region.ToSettings(t.Center, t.Size, t.Rotate);
}

template <class ToolT, class List>
void TMatcherFrame<ToolT, List>::ControlsToModel(ToolT& t) {
  t.Visible = OverlayColorSelector->GetShowGraphics();
  UpdateToolFeatures(t);
}

template <class ToolT, class List>
void TMatcherFrame<ToolT, List>::Update() {
  TCustomCheckerToolConfig::Update();
  ToolT* t = Matcher();
  if (!t) return;
  ShowBest();
  Lists->RefreshIcons();
  if (cbShowBestRef->isChecked()) SelectBestOf(Lists, *classes_);
  ShowPatches();
  FillFeatures();
  UpdateActions();
}

template <class ToolT, class List>
void TMatcherFrame<ToolT, List>::ShowPatches() {
  ToolT* t = Matcher();
  Region.Current.Show(t && t->Patch() ? ArrayToBitmap(t->Patch()) : nullptr);
  Ref* r = SelectedRef();
  Region.Selected.Show(r ? r->CreateBitmap() : nullptr);
}

template <class ToolT, class List>
void TMatcherFrame<ToolT, List>::UpdateActions() {
  TPixelBox box;
  const bool pick = ClipboardBox(box);
  Class* c = SelectedClass();
  Ref* r = SelectedRef();
  ToolT* t = Matcher();
  aDelClass->setEnabled(c);
  aRenClass->setEnabled(c);
  // "Set code" stays enabled: its command acts on a selected class only
  aAddRef->setEnabled(pick || (c && t && t->Patch()));
  lPaste->setVisible(pick);
  aDelRef->setEnabled(r);
  aRenRef->setEnabled(r);
  aDelAllRef->setEnabled(c && c->Count() > 0);
  if (aSetEnabledRef) {
    aSetEnabledRef->setEnabled(r);
    if constexpr (requires(Ref & x) { x.Enabled; }) aSetEnabledRef->setChecked(r && r->Enabled);
  }
}

template <class ToolT, class List>
void TMatcherFrame<ToolT, List>::AddReference() {
  ToolT* t = Matcher();
  Class* c = SelectedClass();
  if (!t || !c) return;
  const std::string name = c->NextReferenceName();
  TPatchPixels patch(name);
  TPixelBox box;
  const bool fromClipboard = ClipboardBox(box);
  if (fromClipboard) {
    if (!CutViewBox(*t, box, patch, GreyPatches())) return;  // a box outside the image, or no image: nothing
    ClipboardText().SetText("");
  } else if (!t->Patch() || !patch.SetPixels(t->Patch())) {
    return;
  }
  Ref* ref = c->NewReference(name);
  ref->TakePixels(patch);
  MeasureReference(*t, *ref);
  Lists->RefreshClasses();
  Lists->RefreshReferences(name);
  ShowPatches();
  UpdateActions();
  if (fromClipboard) DrawPickBox(*t, box);
}

}  // namespace zyl
