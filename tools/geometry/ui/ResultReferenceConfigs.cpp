/*
 * Builds the setup frames for coordinate systems that are derived from measured lines and points.
 * The three simple frames hold one picker and the reference group and leave all copying to the
 * base class. The point/line frame has two items that can each be a point or a line, so its
 * pickers ask the radio buttons which kind to list. This makes the order important: the radio
 * buttons are set before the pickers are loaded, and the kinds are stored in the tool before the
 * pickers are.
 */
#include "tools/geometry/ui/ResultReferenceConfigs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "tools/geometry/ChangeLineReference.h"
#include "tools/geometry/ChangePointReference.h"
#include "tools/geometry/LineReference.h"
#include "tools/geometry/PointLineReference.h"

namespace zyl {

using namespace geoui;

TChangeLineReferenceConfig::TChangeLineReferenceConfig(QWidget* parent)
    : TGeometryConfig(parent, "TChangeLineReferenceConfig", false) {
  QGroupBox* g = AddGroup("gbLine", "Line");
  AddPicker(g, "cbTool1", "cbLine",
            [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<TChangeLineReference>(t).Line; },
            TPickKind::Line);
  cbTool1 = ChildCombo(g, "cbTool1"), cbLine = ChildCombo(g, "cbLine");
  AddReferenceGroup();
}

TChangePointReferenceConfig::TChangePointReferenceConfig(QWidget* parent)
    : TGeometryConfig(parent, "TChangePointReferenceConfig", false) {
  QGroupBox* g = AddGroup("gbPoint", "Point");
  AddPicker(g, "cbTool1", "cbPoint",
            [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<TChangePointReference>(t).Point; },
            TPickKind::Point);
  cbTool1 = ChildCombo(g, "cbTool1"), cbPoint = ChildCombo(g, "cbPoint");
  AddReferenceGroup();
}

TLineReferenceConfig::TLineReferenceConfig(QWidget* parent) : TGeometryConfig(parent, "TLineReferenceConfig", true) {
  QGroupBox* g = AddGroup("gbLine", "Line");
  AddPicker(g, "cbTool", "cbLine", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<TLineReference>(t).Line; },
            TPickKind::Line);
  cbTool = ChildCombo(g, "cbTool"), cbLine = ChildCombo(g, "cbLine");
  AddReferenceGroup();
}

TPointLineReferenceConfig::TPointLineReferenceConfig(QWidget* parent)
    : TGeometryConfig(parent, "TPointLineReferenceConfig", true) {
  using T = TPointLineReference;
  // Builds one item group and sets the caller's radio button members through the reference
  // parameters. It runs once for each item, so both groups work alike.
  auto item = [this](const char* group, const QString& caption, const char* toolName, const char* itemName,
                     const char* pointName, const char* lineName, QRadioButton*& point, QRadioButton*& line,
                     TRefAccess ref) {
    QGroupBox* g = AddGroup(group, caption);
    auto* radios = new QHBoxLayout;
    // Qt makes radio buttons exclusive among those with the same parent. Each pair lives in its
    // own group box, so choosing a kind for item 1 leaves item 2 alone.
    point = Radio(g, pointName, "Point");
    line = Radio(g, lineName, "Line");
    radios->addWidget(point);
    radios->addWidget(line);
    radios->addStretch(1);
    // The picker keeps the callback after this lambda has returned, so the callback captures the
    // button pointer by value and not the reference parameter. The button must already exist here.
    QRadioButton* isLine = line;
    AddPicker(g, toolName, itemName, std::move(ref),
              [isLine] { return isLine->isChecked() ? TPickKind::Line : TPickKind::Point; });
    // The cast relies on AddPicker having given the group a grid layout, so this has to follow it.
    // Row 2 places the radio buttons below the picker.
    static_cast<QGridLayout*>(g->layout())->addLayout(radios, 2, 1);
    return g;
  };
  QGroupBox* g1 = item("gbItem1", "Point/Line 1", "cbTool1", "cbItem1", "rbPoint1", "rbLine1", rbPoint1, rbLine1,
                       [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Item1; });
  QGroupBox* g2 = item("gbItem2", "Point/Line 2", "cbTool2", "cbItem2", "rbPoint2", "rbLine2", rbPoint2, rbLine2,
                       [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Item2; });
  cbTool1 = ChildCombo(g1, "cbTool1"), cbItem1 = ChildCombo(g1, "cbItem1");
  cbTool2 = ChildCombo(g2, "cbTool2"), cbItem2 = ChildCombo(g2, "cbItem2");
  AddReferenceGroup();
  QGroupBox* gr = AddGroup("gbRotation", "Rotation");
  auto* rl = new QGridLayout(gr);
  cbRotate = Check(gr, "cbRotate", "Rotate resulting reference");
  rl->addWidget(cbRotate, 0, 0, 1, 3);
  eAngle = AddValueEdit(rl, 1, 0, "Angle", "eAngle", "bBrowseAngleVID", 3,
                        [](TCustomCheckerTool& t) { return As<T>(t).Angle; });
  bBrowseAngleVID = BrowseOf(eAngle);
  cbRotateResult = Check(gr, "cbRotateResult", "Also modify result angle");
  rl->addWidget(cbRotateResult, 2, 0, 1, 3);
  rl->setColumnStretch(1, 1);
  // Both buttons of a pair are connected because a click is reported only by the button that was
  // pressed. Calls to setChecked do not get here, so loading a tool does not refill the pickers
  // through these handlers.
  for (QRadioButton* r : {rbPoint1, rbLine1}) connect(r, &QRadioButton::clicked, this, [this] { rb1Change(); });
  for (QRadioButton* r : {rbPoint2, rbLine2}) connect(r, &QRadioButton::clicked, this, [this] { rb2Change(); });
  connect(cbRotate, &QCheckBox::clicked, this, [this] { cbRotateClick(); });
}

// Refills one item's picker for the new kind. Without a tool there is nothing to list, so the call
// does nothing.
void TPointLineReferenceConfig::ItemKindChange(QComboBox* toolCombo, QComboBox* itemCombo, bool line) {
  if (!Tool()) return;
  // The chosen tool stays when it offers the other kind too.
  TVectorPointItem keep;
  // Only the tool is carried over. The previously chosen result is left out because it belongs to
  // the other kind.
  keep.Tool = GetComboTool(*Tool(), toolCombo);
  SetupPicker(line ? TPickKind::Line : TPickKind::Point, toolCombo, itemCombo, keep, 0, true);
}

void TPointLineReferenceConfig::rb1Change() { ItemKindChange(cbTool1, cbItem1, rbLine1->isChecked()); }
void TPointLineReferenceConfig::rb2Change() { ItemKindChange(cbTool2, cbItem2, rbLine2->isChecked()); }

// Changes only what can be edited. The tick in cbRotateResult survives while it is disabled, and
// ControlsToTool still stores it.
void TPointLineReferenceConfig::cbRotateClick() {
  const bool on = cbRotate->isChecked();
  eAngle->setEnabled(on);
  bBrowseAngleVID->setEnabled(on);
  cbRotateResult->setEnabled(on);
}

void TPointLineReferenceConfig::ToolToControls(TCustomCheckerTool& tool) {
  // The kind callbacks read the radio buttons, so these are set before the base class loads the
  // pickers. In the opposite order the pickers would list results for the previous tool's kinds.
  auto& t = As<TPointLineReference>(tool);
  (t.Line1IsLine ? rbLine1 : rbPoint1)->setChecked(true);
  (t.Line2IsLine ? rbLine2 : rbPoint2)->setChecked(true);
  TGeometryConfig::ToolToControls(tool);
  cbRotate->setChecked(t.Rotate);
  cbRotateResult->setChecked(t.RotateResult);
  // setChecked does not emit clicked, so the dependent controls are enabled or disabled by hand
  // after cbRotate has its value.
  cbRotateClick();
}

void TPointLineReferenceConfig::ValidateControls() {
  // An empty angle reads as 0.
  if (eAngle->text().trimmed().isEmpty()) eAngle->setText("0");
  TGeometryConfig::ValidateControls();
}

void TPointLineReferenceConfig::ControlsToTool() {
  // Same substitution as in ValidateControls, so an empty angle becomes 0 even when the values are
  // stored without validating first.
  if (eAngle->text().trimmed().isEmpty()) eAngle->setText("0");
  auto* t = static_cast<TPointLineReference*>(Tool());
  // The pickers store after the kinds they now show.
  if (t) {
    t->Line1IsLine = rbLine1->isChecked();
    t->Line2IsLine = rbLine2->isChecked();
  }
  TGeometryConfig::ControlsToTool();
  if (!t) return;
  t->Rotate = cbRotate->isChecked();
  t->RotateResult = cbRotateResult->isChecked();
}

}  // namespace zyl
