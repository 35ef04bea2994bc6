/*
 * Builds the setup frames for tools that derive a new coordinate system from an incoming one by
 * changing, moving, scaling or modifying it. Numeric fields are registered with accessors and
 * copied by the base class; check boxes and system combos are copied by the overrides here. The
 * change and move frames also exchange their origin and rotation with the clipboard, and they hand
 * the tool a callback for pasting. That callback holds the frame's address, so ToolToControls
 * installs it and the destructor removes it.
 */
#include "tools/geometry/ui/ReferenceConfigs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "tools/geometry/ChangeReference.h"
#include "tools/geometry/ModifyReference.h"
#include "tools/geometry/MoveReference.h"
#include "tools/geometry/ScaleReference.h"

namespace zyl {

using namespace geoui;

namespace {

// Creates both buttons and hands them back through the reference parameters, so that the caller
// can connect them. The buttons belong to parent, but the returned layout has no owner until the
// caller adds it to another layout.
QHBoxLayout* RoiButtons(QWidget* parent, QPushButton*& paste, QPushButton*& copy) {
  paste = new QPushButton("Paste ROI", parent);
  paste->setObjectName("bPasteROI");
  paste->setToolTip("Paste ROI from Clipboard");
  copy = new QPushButton("Copy ROI", parent);
  copy->setObjectName("bCopyROI");
  copy->setToolTip("Copy ROI to Clipboard");
  auto* l = new QHBoxLayout;
  l->addStretch(1);
  l->addWidget(paste);
  l->addWidget(copy);
  return l;
}

}  // namespace

// ---- change ----

TChangeReferenceConfig::TChangeReferenceConfig(QWidget* parent)
    : TGeometryConfig(parent, "TChangeReferenceConfig", false) {
  using T = TChangeReference;
  AddReferenceGroup();
  QGroupBox* g = AddGroup("gbNewCoordinateSystem", "New coordinate system");
  auto* l = new QGridLayout(g);
  eTranslationX = AddValueEdit(l, 0, 0, "Translation X", "eTranslationX", "bBrowseTranslationX", 3,
                               [](TCustomCheckerTool& t) { return As<T>(t).Translation->X; });
  eTranslationY = AddValueEdit(l, 1, 0, "Translation Y", "eTranslationY", "bBrowseTranslationY", 3,
                               [](TCustomCheckerTool& t) { return As<T>(t).Translation->Y; });
  eRotation = AddValueEdit(l, 2, 0, "Rotation", "eRotation", "bBrowseRotation", 3,
                           [](TCustomCheckerTool& t) { return As<T>(t).Rotation; });
  eScale = AddValueEdit(l, 3, 0, "Scale", "eScale", "bBrowseScale", 3,
                        [](TCustomCheckerTool& t) { return As<T>(t).Scale; });
  cbUseCenter = Check(g, "cbUseCenter", "Use rotation/scale center");
  cbCentered = Check(g, "cbCentered", "Image center");
  l->addWidget(cbUseCenter, 4, 0, 1, 3);
  l->addWidget(cbCentered, 5, 0, 1, 3);
  eCenterX = AddValueEdit(l, 6, 0, "Center X", "eCenterX", "bBrowseCenterX", 3,
                          [](TCustomCheckerTool& t) { return As<T>(t).Center->X; });
  eCenterY = AddValueEdit(l, 7, 0, "Center Y", "eCenterY", "bBrowseCenterY", 3,
                          [](TCustomCheckerTool& t) { return As<T>(t).Center->Y; });
  l->addLayout(RoiButtons(g, bPasteROI, bCopyROI), 8, 0, 1, 3);
  l->setColumnStretch(1, 1);
  // clicked comes only from the user, not from setChecked, so code that sets these boxes has to
  // call the handlers itself, as ToolToControls does.
  connect(cbUseCenter, &QCheckBox::clicked, this, [this] { cbUseCenterClick(); });
  connect(cbCentered, &QCheckBox::clicked, this, [this] { cbCenteredClick(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
}

// The callback captures this frame, so it must be gone before the frame is, or the tool would call
// into a destroyed object. A null Tool() or one of another type passes the cast as null and is
// left alone. A tool that is set must still exist at this point.
TChangeReferenceConfig::~TChangeReferenceConfig() {
  if (auto* t = dynamic_cast<TChangeReference*>(Tool())) t->OnPasteRoi = nullptr;
}

// The centre box depends on this one, and the X and Y fields depend on both, so the change is
// passed on to cbCenteredClick.
void TChangeReferenceConfig::cbUseCenterClick() {
  cbCentered->setEnabled(cbUseCenter->isChecked());
  cbCenteredClick();
}

// The centre coordinates can be edited only when a centre is used and it is not the image centre.
// With both boxes ticked the fields are disabled; with only cbUseCenter ticked they are enabled.
// Their text is kept in either case.
void TChangeReferenceConfig::cbCenteredClick() {
  const bool on = cbUseCenter->isChecked() && !cbCentered->isChecked();
  for (QLineEdit* e : {eCenterX, eCenterY}) {
    e->setEnabled(on);
    BrowseOf(e)->setEnabled(on);
    // The frame keeps no pointers to the captions, so each is found through its buddy. A label
    // whose buddy is not the edit is not touched, so the caption follows only while that link is
    // set.
    for (QLabel* l : tsSetup->findChildren<QLabel*>())
      if (l->buddy() == e) l->setEnabled(on);
  }
}

void TChangeReferenceConfig::bPasteROIClick() { PasteOriginROI(eTranslationX, eTranslationY, eRotation, true); }
void TChangeReferenceConfig::bCopyROIClick() { CopyOriginROI(eTranslationX, eTranslationY, eRotation); }

void TChangeReferenceConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometryConfig::ToolToControls(tool);
  auto& t = As<TChangeReference>(tool);
  DynBoolToCheckBox(cbUseCenter, *t.UseCenter);
  DynBoolToCheckBox(cbCentered, *t.Centered);
  // Setting the boxes from code does not emit clicked, so the enabled states are brought up to
  // date here, after both boxes hold the tool's values. One call is enough because it goes on to
  // cbCenteredClick.
  cbUseCenterClick();
  t.OnPasteRoi = [this] { bPasteROIClick(); };
}

void TChangeReferenceConfig::ControlsToTool() {
  TGeometryConfig::ControlsToTool();
  auto* t = static_cast<TChangeReference*>(Tool());
  if (!t) return;
  // The base class has already stored the numeric fields. The centre coordinates are among them
  // even while disabled, so these two flags tell whether they apply.
  CheckBoxToDynBool(cbUseCenter, *t->UseCenter);
  CheckBoxToDynBool(cbCentered, *t->Centered);
}

// ---- move ----

TMoveReferenceConfig::TMoveReferenceConfig(QWidget* parent)
    : TGeometryConfig(parent, "TMoveReferenceConfig", true) {
  using T = TMoveReference;
  AddReferenceGroup();
  QGroupBox* g = AddGroup("gbNewCoordinateSystem", "New coordinate system");
  auto* l = new QGridLayout(g);
  // Each row holds three fields whose captions read as value * A + B. A field takes three grid
  // columns for caption, edit and browse button, so the fields of a row start at columns 0, 3 and
  // 6.
  eOriginX = AddValueEdit(l, 0, 0, "Origin.x", "eOriginX", "bBrowseOriginX", 3,
                          [](TCustomCheckerTool& t) { return As<T>(t).Origo->X; });
  eAX = AddValueEdit(l, 0, 3, "*", "eAX", "bBrowseAX", 3, [](TCustomCheckerTool& t) { return As<T>(t).OrigoA->X; });
  eBX = AddValueEdit(l, 0, 6, "+", "eBX", "bBrowseBX", 3, [](TCustomCheckerTool& t) { return As<T>(t).OrigoB->X; });
  eOriginY = AddValueEdit(l, 1, 0, "Origin.y", "eOriginY", "bBrowseOriginY", 3,
                          [](TCustomCheckerTool& t) { return As<T>(t).Origo->Y; });
  eAY = AddValueEdit(l, 1, 3, "*", "eAY", "bBrowseAY", 3, [](TCustomCheckerTool& t) { return As<T>(t).OrigoA->Y; });
  eBY = AddValueEdit(l, 1, 6, "+", "eBY", "bBrowseBY", 3, [](TCustomCheckerTool& t) { return As<T>(t).OrigoB->Y; });
  eRotation = AddValueEdit(l, 2, 0, "Rotation", "eRotation", "bBrowseRotation", 3,
                           [](TCustomCheckerTool& t) { return As<T>(t).Rotation; });
  eAR = AddValueEdit(l, 2, 3, "*", "eAR", "bBrowseAR", 3, [](TCustomCheckerTool& t) { return As<T>(t).RotationA; });
  eBR = AddValueEdit(l, 2, 6, "+", "eBR", "bBrowseBR", 3, [](TCustomCheckerTool& t) { return As<T>(t).RotationB; });
  for (QLineEdit* e : {eOriginX, eAX, eBX, eOriginY, eAY, eBY, eRotation, eAR, eBR}) e->setMinimumWidth(70);
  l->addLayout(RoiButtons(g, bPasteROI, bCopyROI), 3, 0, 1, 9);
  // Columns 1, 4 and 7 hold the edits, so they share the spare width while captions and buttons
  // keep their size.
  for (int c : {1, 4, 7}) l->setColumnStretch(c, 1);
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
}

// Removes the callback set in ToolToControls for the same reason as in the change frame: it
// captures this and must not outlive it.
TMoveReferenceConfig::~TMoveReferenceConfig() {
  if (auto* t = dynamic_cast<TMoveReference*>(Tool())) t->OnPasteRoi = nullptr;
}

void TMoveReferenceConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometryConfig::ToolToControls(tool);
  As<TMoveReference>(tool).OnPasteRoi = [this] { bPasteROIClick(); };
}

// Only the base values take part in the clipboard exchange; the A and B fields are not passed, so
// they keep their contents on a paste.
void TMoveReferenceConfig::bPasteROIClick() { PasteOriginROI(eOriginX, eOriginY, eRotation, true); }
void TMoveReferenceConfig::bCopyROIClick() { CopyOriginROI(eOriginX, eOriginY, eRotation); }

// ---- scale ----

TScaleReferenceConfig::TScaleReferenceConfig(QWidget* parent)
    : TGeometryConfig(parent, "TScaleReferenceConfig", false) {
  using T = TScaleReference;
  AddReferenceGroup();
  QGroupBox* g = AddGroup("gbNewScaling", "New scaling coordinate axis");
  auto* l = new QGridLayout(g);
  // Both fields are fully described by their accessors, so this frame needs no transfer code of
  // its own.
  eScaleX = AddValueEdit(l, 0, 0, "X (inverted)", "eScaleX", "bBrowseScaleX", 6,
                         [](TCustomCheckerTool& t) { return As<T>(t).ScaleValue->X; });
  eScaleY = AddValueEdit(l, 1, 0, "Y (inverted)", "eScaleY", "bBrowseScaleY", 6,
                         [](TCustomCheckerTool& t) { return As<T>(t).ScaleValue->Y; });
  l->setColumnStretch(1, 1);
}

// ---- modify ----

TModifyReferenceConfig::TModifyReferenceConfig(QWidget* parent)
    : TGeometryConfig(parent, "TModifyReferenceConfig", false) {
  AddReferenceGroup(" Original coordinate system");
  QGroupBox* g = AddGroup("gbModification", "Coordinate system modification");
  auto* l = new QGridLayout(g);
  // These combos choose a whole tool rather than one of its results, so they are not set up with
  // AddPicker and are filled and read back by the overrides below.
  cbFromReference = Combo(g, "cbFromReference");
  cbToReference = Combo(g, "cbToReference");
  l->addWidget(new QLabel("From system", g), 0, 0);
  l->addWidget(cbFromReference, 0, 1);
  l->addWidget(new QLabel("To system", g), 1, 0);
  l->addWidget(cbToReference, 1, 1);
  l->setColumnStretch(1, 1);
  l->setColumnMinimumWidth(0, kLabelWidth);
}

// Fills the combo with one fixed entry followed by the names of the available reference tools,
// then selects the current one. With tools A and B the list is fixed entry, A, B, so a selected B
// gives index 2. A null tool, or one whose name is not listed, gives -1 and falls back to index 0.
void TModifyReferenceConfig::FillSystemCombo(TCustomCheckerTool& tool, QComboBox* combo,
                                             const TCustomCheckerTool* selected) {
  TTextList names;
  ListReferenceTools(tool.Checker(), names, KindBits(true, false), &tool);
  // The fixed entry must stay at index 0, because SystemOf recognises it by position and not by
  // text. Its wording depends on whether the tool sits in a tool box.
  names.insert(names.begin(), tool.IsInToolBox() ? kIncomingEntry : kPixelsEntry);
  combo->clear();
  combo->addItems(ToQStringList(names));
  const int i = selected ? combo->findText(QString::fromStdString(selected->GetName())) : -1;
  combo->setCurrentIndex(i > 0 ? i : 0);
}

// Inverse of FillSystemCombo: index 0 is the fixed entry and -1 an empty combo, and both become
// null. Any other entry is looked up by its name, so the text shown must be exactly the tool's
// name.
TCustomCheckerTool* TModifyReferenceConfig::SystemOf(TCustomCheckerTool& tool, const QComboBox* combo) const {
  if (combo->currentIndex() <= 0) return nullptr;
  return tool.Checker().FindTool(combo->currentText().toStdString());
}

void TModifyReferenceConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometryConfig::ToolToControls(tool);
  auto& t = As<TModifyReference>(tool);
  FillSystemCombo(tool, cbFromReference, t.FromTool);
  FillSystemCombo(tool, cbToReference, t.ToTool);
}

void TModifyReferenceConfig::ControlsToTool() {
  TGeometryConfig::ControlsToTool();
  auto* t = static_cast<TModifyReference*>(Tool());
  if (!t) return;
  // Null is a valid choice here and stands for the fixed first entry. A tool that could not be
  // found when the combo was filled is therefore stored as null too.
  t->FromTool = SystemOf(*t, cbFromReference);
  t->ToTool = SystemOf(*t, cbToReference);
}

}  // namespace zyl
