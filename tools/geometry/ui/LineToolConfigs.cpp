/*
 * Builds the setup frames of four line tools and transfers the settings that the shared base does
 * not know. Pickers and value edits are registered in the constructors and handled by the base;
 * radio buttons and check boxes are copied by the overrides here. The frames for the line through
 * two points and for the polar line have neither, so they need only a constructor. In the normal
 * line frame one picker depends on a radio button, which makes the order of loading matter.
 */
#include "tools/geometry/ui/LineToolConfigs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "tools/geometry/CenterLineFromLines.h"
#include "tools/geometry/LineFromPoints.h"
#include "tools/geometry/NormalLine.h"
#include "tools/geometry/PolarLine.h"

namespace zyl {

using namespace geoui;

// ---- line through two points ----

TLineFromPointsConfig::TLineFromPointsConfig(QWidget* parent)
    : TGeometryConfig(parent, "TLineFromPointsConfig", true) {
  using T = TLineFromPoints;
  QGroupBox* g1 = AddGroup("gbPoint1", "Point-1");
  AddPicker(g1, "cbTool1", "cbPoint1", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Point1; },
            TPickKind::Point);
  QGroupBox* g2 = AddGroup("gbPoint2", "Point-2");
  AddPicker(g2, "cbTool2", "cbPoint2", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Point2; },
            TPickKind::Point);
  AddReferenceGroup();
  // Finds the combos that AddPicker created by their object names, which must match the names
  // given above.
  cbTool1 = ChildCombo(g1, "cbTool1"), cbPoint1 = ChildCombo(g1, "cbPoint1");
  cbTool2 = ChildCombo(g2, "cbTool2"), cbPoint2 = ChildCombo(g2, "cbPoint2");
}

// ---- centre line ----

TCenterLineFromLinesConfig::TCenterLineFromLinesConfig(QWidget* parent)
    : TGeometryConfig(parent, "TCenterLineFromLinesConfig", true) {
  using T = TCenterLineFromLines;
  QGroupBox* g1 = AddGroup("gbLine1", "Line 1");
  AddPicker(g1, "cbTool1", "cbLine1", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Line1; },
            TPickKind::Line);
  QGroupBox* g2 = AddGroup("gbLine2", "Line 2");
  AddPicker(g2, "cbTool2", "cbLine2", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Line2; },
            TPickKind::Line);
  AddReferenceGroup();
  cbTool1 = ChildCombo(g1, "cbTool1"), cbLine1 = ChildCombo(g1, "cbLine1");
  cbTool2 = ChildCombo(g2, "cbTool2"), cbLine2 = ChildCombo(g2, "cbLine2");

  QGroupBox* gr = AddGroup("gbResultingLine", "Resulting line");
  auto* rl = new QVBoxLayout(gr);
  // Radio buttons with the same parent exclude each other in Qt, so sharing gr is enough to keep a
  // single one checked.
  rl->addWidget(rbEnds = Radio(gr, "rbEnds", "Between line ends"));
  rl->addWidget(rbFromLine1 = Radio(gr, "rbFromLine1", "Projection of Line 1"));
  rl->addWidget(rbFromLine2 = Radio(gr, "rbFromLine2", "Projection of Line 2"));
  // The tags equal the EndType numbers that ControlsToTool stores for these buttons.
  rbEnds->setProperty("Tag", 0);
  rbFromLine1->setProperty("Tag", 1);
  rbFromLine2->setProperty("Tag", 2);

  QGroupBox* ga = AddGroup("gbLineAdjustment", "Line adjustment");
  auto* al = new QGridLayout(ga);
  // Registering the edits with accessors lets the base load, check and apply Length and Start, so
  // the overrides below leave them out.
  eLength = AddValueEdit(al, 0, 0, "Length", "eLength", "bBrowseLength", 3,
                         [](TCustomCheckerTool& t) { return As<T>(t).LengthValue; });
  eStart = AddValueEdit(al, 1, 0, "Start", "eStart", "bBrowseStart", 3,
                        [](TCustomCheckerTool& t) { return As<T>(t).Start; });
  bBrowseLength = BrowseOf(eLength);
  bBrowseStart = BrowseOf(eStart);
  cbRelative = Check(ga, "cbRelative", "Relative to line length");
  // Spans the three columns used by the label, the edit and the browse button.
  al->addWidget(cbRelative, 2, 0, 1, 3);
  al->setColumnStretch(1, 1);
}

void TCenterLineFromLinesConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometryConfig::ToolToControls(tool);
  auto& t = As<TCenterLineFromLines>(tool);
  QRadioButton* ends[] = {rbEnds, rbFromLine1, rbFromLine2};
  // Clamping keeps the index inside the array: a stored EndType of 5 checks the last button and -1
  // the first. Applying the frame afterwards stores the clamped number.
  ends[std::clamp(t.EndType, 0, 2)]->setChecked(true);
  cbRelative->setChecked(t.Relative);
}

void TCenterLineFromLinesConfig::ControlsToTool() {
  TGeometryConfig::ControlsToTool();
  auto* t = static_cast<TCenterLineFromLines*>(Tool());
  if (!t) return;
  // Anything but the two projection buttons counts as 0, also when no button is checked.
  t->EndType = rbFromLine1->isChecked() ? 1 : rbFromLine2->isChecked() ? 2 : 0;
  t->Relative = cbRelative->isChecked();
}

// ---- normal line ----

TNormalLineConfig::TNormalLineConfig(QWidget* parent) : TGeometryConfig(parent, "TNormalLineConfig", true) {
  using T = TNormalLine;
  QGroupBox* gb = AddGroup("gbBaseline", "Baseline");
  AddPicker(gb, "cbTool", "cbLine", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).BaseLine; },
            TPickKind::Line);
  cbTool = ChildCombo(gb, "cbTool"), cbLine = ChildCombo(gb, "cbLine");
  AddReferenceGroup();

  QGroupBox* gr = AddGroup("gbResultLine", "Result line");
  auto* rl = new QGridLayout(gr);
  eLength = AddValueEdit(rl, 0, 0, "Length", "eLength", "bBrowseLength", 3,
                         [](TCustomCheckerTool& t) { return As<T>(t).LengthValue; });
  bBrowseLength = BrowseOf(eLength);
  cbRelative = Check(gr, "cbRelative", "Relative to baseline");
  rl->addWidget(cbRelative, 1, 0, 1, 3);
  rbStartNormal = Radio(gr, "rbStartNormal", "Start at baseline startpoint");
  rbMidNormal = Radio(gr, "rbMidNormal", "Start at baseline midpoint");
  rbEndNormal = Radio(gr, "rbEndNormal", "Start at baseline endpoint");
  rbExternalPoint = Radio(gr, "rbExternalPoint", "Start at external point");
  int tag = 0;
  // Numbers the buttons 0 to 3 in list order, which matches the values of Type used below.
  for (QRadioButton* r : {rbStartNormal, rbMidNormal, rbEndNormal, rbExternalPoint}) r->setProperty("Tag", tag++);
  rl->addWidget(rbStartNormal, 2, 0, 1, 3);
  rl->addWidget(rbMidNormal, 3, 0, 1, 3);
  rl->addWidget(rbEndNormal, 4, 0, 1, 3);
  eStart = AddValueEdit(rl, 5, 0, "Start", "eStart", "bBrowseStart", 3,
                        [](TCustomCheckerTool& t) { return As<T>(t).Start; });
  bBrowseStart = BrowseOf(eStart);
  rl->addWidget(rbExternalPoint, 6, 0, 1, 3);
  // AddPicker needs a group box and appends to the grid it finds there. A box of its own gives the
  // picker a separate grid, and lets TypeClick switch the picker's widgets without touching the
  // rest of the group.
  auto* box = new QGroupBox(gr);
  box->setObjectName("plExternalPoint");
  box->setFlat(true);
  plExternalPoint = box;
  rl->addWidget(plExternalPoint, 7, 0, 1, 3);
  rl->setColumnStretch(1, 1);
  // The last callback reads the radio button each time the base loads or applies, so the external
  // point is in use only while that button is checked.
  AddPicker(box, "cbExternalTool", "cbExternalPoint",
            [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).ExternalPoint; },
            [] { return TPickKind::Point; }, [this] { return rbExternalPoint->isChecked(); });
  cbExternalTool = ChildCombo(box, "cbExternalTool"), cbExternalPoint = ChildCombo(box, "cbExternalPoint");
  // The clicked signal follows user action and is not sent by setChecked, which is why
  // ToolToControls calls TypeClick itself.
  for (QRadioButton* r : {rbStartNormal, rbMidNormal, rbEndNormal, rbExternalPoint})
    connect(r, &QRadioButton::clicked, this, [this] { TypeClick(); });
}

// Brings the external point picker in line with the checked button: its widgets are enabled and
// filled, or disabled and emptied.
void TNormalLineConfig::TypeClick() {
  const bool ext = rbExternalPoint->isChecked();
  for (QWidget* w : plExternalPoint->findChildren<QWidget*>()) w->setEnabled(ext);
  if (ext) {
    // Filling only an empty combo keeps the current choice when the checked button is clicked
    // again. After a change to another type and back, the picker is set up from the reference
    // still stored in the tool, because clicks alone do not alter the tool.
    if (cbExternalTool->count() == 0) SetupPickerOf(cbExternalTool);
  } else {
    cbExternalTool->clear();
    cbExternalPoint->clear();
  }
}

void TNormalLineConfig::ToolToControls(TCustomCheckerTool& tool) {
  auto& t = As<TNormalLine>(tool);
  QRadioButton* types[] = {rbStartNormal, rbMidNormal, rbEndNormal, rbExternalPoint};
  // Must come before the base call, which asks rbExternalPoint whether the external picker is in
  // use. Set afterwards, the picker would be loaded according to the button left from before.
  // Values outside 0 to 3 are clamped, so 7 checks the external point button.
  types[std::clamp(t.Type, 0, 3)]->setChecked(true);
  TGeometryConfig::ToolToControls(tool);
  cbRelative->setChecked(t.Relative);
  TypeClick();
}

void TNormalLineConfig::ControlsToTool() {
  // The base stores the external point or clears it by the same radio button that decides Type
  // below, so the two agree: the picked reference is kept for Type 3 only.
  TGeometryConfig::ControlsToTool();
  auto* t = static_cast<TNormalLine*>(Tool());
  if (!t) return;
  t->Relative = cbRelative->isChecked();
  // The start button needs no test of its own; it is the 0 left when the other three are
  // unchecked.
  t->Type = rbMidNormal->isChecked() ? 1 : rbEndNormal->isChecked() ? 2 : rbExternalPoint->isChecked() ? 3 : 0;
}

// ---- polar line ----

TPolarLineConfig::TPolarLineConfig(QWidget* parent) : TGeometryConfig(parent, "TPolarLineConfig", false) {
  // The constructor passes false above, so this frame neither shows nor applies a result
  // reference; the tool measures in the incoming system and would not use one.
  QGroupBox* g = AddGroup("gbLine", "Line");
  AddPicker(g, "cbTool1", "cbLine", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<TPolarLine>(t).Line; },
            TPickKind::Line);
  cbTool1 = ChildCombo(g, "cbTool1"), cbLine = ChildCombo(g, "cbLine");
  AddReferenceGroup();
}

}  // namespace zyl
