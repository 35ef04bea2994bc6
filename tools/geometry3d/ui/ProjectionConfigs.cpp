/*
 * Builds the setup pages for converting points between 2D and 3D and for entering external 3D
 * points and lines. The constructors create the widgets and bind them to tool fields through
 * accessors that take the tool as an argument. On loading, the ToolToControls overrides run the
 * base first and then set up what depends on the loaded values, such as the enabled panel or the
 * form of a line. In the line frame, shown_ tells how the second triple of edits must be read, so
 * it has to change together with their text.
 */
#include "tools/geometry3d/ui/ProjectionConfigs.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ToolPickers.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/ui/RadioGroup.h"
#include "tools/geometry3d/ExternalPoint3D.h"
#include "tools/geometry3d/Point2DFrom3D.h"
#include "tools/geometry3d/Point3DFrom2D.h"
#include "foundation/ui/HandlerErrors.h"

namespace zyl {

using namespace frameui;

namespace {
// The parent owns the frame through Qt's object tree, so callers keep a plain pointer and never
// delete it.
QFrame* Panel(QWidget* parent, const char* name) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  return f;
}
const QString kXYZ[3] = {"x", "y", "z"};
}  // namespace

// ---- 3D point to 2D ----

TPoint2DFrom3DConfig::TPoint2DFrom3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TPoint2DFrom3DConfig", true) {
  using T = TPoint2DFrom3D;
  QGroupBox* g = AddGroup("gb3DPoint", "3D point");
  // The order matters: SourceClick takes source_[0] as "Use values" and treats every other state
  // as "Use tool result".
  source_ = AddRadios(g, {"rbUseValues", "rbUseToolResult"}, {"Use values", "Use tool result"}, Var(&T::Source));
  plValues = Panel(g, "plValues");
  plToolResult = Panel(g, "plToolResult");
  // Both panels stay in the grid, one under the other and three columns wide; switching the source
  // enables or disables their contents instead of hiding one.
  GridOf(g)->addWidget(plValues, 2, 0, 1, 3);
  GridOf(g)->addWidget(plToolResult, 3, 0, 1, 3);
  AddXYZ(plValues, {"X value", "Y value", "Z value"}, {"e3DPointX", "e3DPointY", "e3DPointZ"},
         {"bBrowse3DPointX", "bBrowse3DPointY", "bBrowse3DPointZ"}, 3, Var(&T::Point3D));
  AddPicker(plToolResult, "cbTool", "cbPoint", RefOf(&T::Point), TPickKind::Point);
  // Qt emits clicked for user clicks and click() but not for setChecked(), so loading a tool does
  // not reach this handler and ToolToControls has to call SourceClick itself.
  for (QRadioButton* r : source_) connect(r, &QRadioButton::clicked, this, [this] { SourceClick(); });
  AddReferenceGroup();
}

void TPoint2DFrom3DConfig::SourceClick() {
  const bool values = source_[0]->isChecked();
  // findChildren searches recursively, so labels, edits and browse buttons at any depth are
  // switched, while the panel itself keeps its state.
  for (QWidget* w : plValues->findChildren<QWidget*>()) w->setEnabled(values);
  for (QWidget* w : plToolResult->findChildren<QWidget*>()) w->setEnabled(!values);
}

void TPoint2DFrom3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  // The base must load the radio buttons first, because SourceClick reads them to choose the
  // panel.
  TGeometry3DConfig::ToolToControls(tool);
  SourceClick();
}

// ---- 2D point to 3D ----

TPoint3DFrom2DConfig::TPoint3DFrom2DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TPoint3DFrom2DConfig", false) {
  using T = TPoint3DFrom2D;
  QGroupBox* r = AddGroup("gbReferences", "References");
  cb2DReference = new QComboBox(r);
  cb2DReference->setObjectName("cb2DReference");
  cbReference = new QComboBox(r);
  cbReference->setObjectName("cb3DReference");
  AddLabel(r, "2D reference", 0, 0, cb2DReference);
  GridOf(r)->addWidget(cb2DReference, 0, 1);
  AddLabel(r, "3D reference", 1, 0, cbReference);
  GridOf(r)->addWidget(cbReference, 1, 1);
  // The first function fills both combos from the tool, the second writes the choices back.
  Bind(
      [this](TCustomCheckerTool& t) {
        TTextList names;
        ListReferenceTools(t.Checker(), names, 1, &t);
        // The pixels entry goes to the front, so index 0 means "no 2D tool" and real tools start
        // at index 1. The write-back below depends on this.
        names.insert(names.begin(), kPixelsEntry);
        cb2DReference->clear();
        for (const std::string& n : names) cb2DReference->addItem(ToQ(n));
        const TCustomCheckerTool* chosen = As<T>(t).Reference2D;
        // The tool is matched by name. With the entries pixels, A, B and B as the reference,
        // findText gives 2. With no reference, or one whose name is not listed, the result is -1
        // and the combo shows pixels.
        const int i = chosen ? cb2DReference->findText(ToQ(chosen->GetName())) : -1;
        cb2DReference->setCurrentIndex(i >= 0 ? i : 0);
        FillToolReferenceCombo(t, cbReference);
      },
      [this](TCustomCheckerTool& t) {
        // The test "> 0" covers both the pixels entry at 0 and an empty combo at -1; either stores
        // a null reference.
        As<T>(t).Reference2D = cb2DReference->currentIndex() > 0 ? t.Checker().FindTool(ToStd(cb2DReference->currentText()))
                                                                 : nullptr;
        ApplyReferenceCombo(t, cbReference);
      });
  QGroupBox* p = AddGroup("gbPointToConvert", "Point to convert");
  AddXYZ(p, {"X (2D)", "Y (2D)", "Z (3D)"}, {"ePointX", "ePointY", "ePointZ"},
         {"bBrowsePointX", "bBrowsePointY", "bBrowsePointZ"}, 3, Var(&T::Point));
  bPasteROI = Button(p, "bPasteROI", "Paste", "Paste from clipboard");
  bCopyROI = Button(p, "bCopyROI", "Copy", "Copy to clipboard");
  GridOf(p)->addWidget(Row(p, bPasteROI, bCopyROI), 3, 1, 1, 2);
  // The edits are looked up by object name at the moment of the click, so renaming ePointX or
  // ePointY in the AddXYZ call above must be matched here and in the copy handler.
  connect(bPasteROI, &QPushButton::clicked, this,
          [this] { PastePointROI(findChild<QLineEdit*>("ePointX"), findChild<QLineEdit*>("ePointY"), true); });
  connect(bCopyROI, &QPushButton::clicked, this,
          [this] { CopyPointROI(findChild<QLineEdit*>("ePointX"), findChild<QLineEdit*>("ePointY")); });
  AddAxisGroup("Axis visualization", "Axis length");
}

TPoint3DFrom2DConfig::~TPoint3DFrom2DConfig() {
  // The callback captures this frame, so it is cleared before the frame goes away; otherwise the
  // tool could call into a destroyed object. The cast gives null when there is no tool or one of
  // another class.
  if (auto* t = dynamic_cast<TPoint3DFrom2D*>(Tool())) t->OnFramePasteRoi = nullptr;
}

void TPoint3DFrom2DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometry3DConfig::ToolToControls(tool);
  // Going through click() makes the tool's command take the same path as the user's button. Qt
  // ignores click() on a disabled button, so disabling bPasteROI would also stop the command.
  As<TPoint3DFrom2D>(tool).OnFramePasteRoi = [this] { bPasteROI->click(); };
}

// ---- external point ----

namespace {
// Creates both buttons in one row and leaves connecting them to the caller. The first is returned,
// the second comes back through the out parameter, which must not be null.
QPushButton* TransferButtons(QWidget* group, int row, QPushButton** second) {
  QPushButton* a = Button(group, "bTransferToResults", "To results", "Transfer initial value to results");
  *second = Button(group, "bTransferToInitial", "From results", "Transfer results to initial value");
  TGeometry3DConfig::GridOf(group)->addWidget(Row(group, a, *second), row, 1, 1, 2);
  return a;
}
}  // namespace

TExternalPoint3DConfig::TExternalPoint3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TExternalPoint3DConfig", false, true) {
  using T = TExternalPoint3D;
  QGroupBox* g = AddGroup("gbExternalData", "External data");
  const char* edits[3] = {"eInitX", "eInitY", "eInitZ"};
  // The accessor runs long after the loop has ended, so k is captured by value. It returns a
  // reference into InitialValue, which lets one function serve for both reading and writing: k = 1
  // gives p.y.
  for (int k = 0; k < 3; ++k)
    AddFloatField(g, "Initial " + kXYZ[k] + "-value", edits[k], 3, [k](TCustomCheckerTool& t) -> float& {
      XYZf& p = As<T>(t).InitialValue;
      return k == 0 ? p.x : k == 1 ? p.y : p.z;
    });
  AddCheckField(g, "cbPersistant", "Make external changes permanent",
                [](TCustomCheckerTool& t) -> bool& { return As<T>(t).Persistant; });
  AddCheckField(g, "cbInitValueOnReset", "Set to initial value before inspection",
                [](TCustomCheckerTool& t) -> bool& { return As<T>(t).InitValueOnReset; });
  QPushButton* fromResults = nullptr;
  // Row 5 follows the three value fields and the two check boxes.
  QPushButton* toResults = TransferButtons(g, 5, &fromResults);
  connect(toResults, &QPushButton::clicked, this, [this] { RunShowingError(this, [this] { TransferToResults(); }); });
  connect(fromResults, &QPushButton::clicked, this, [this] { RunShowingError(this, [this] { TransferToInitial(); }); });
  AddReferenceGroup("3D coordinate system (for visualization)");
}

// Takes the values from the edits, not from the tool's InitialValue, so text that has not been
// applied yet is transferred too. Without a matching tool nothing happens.
void TExternalPoint3DConfig::TransferToResults() {
  auto* t = dynamic_cast<TExternalPoint3D*>(Tool());
  if (!t) return;
  t->SetValue({GetEditSingle(findChild<QLineEdit*>("eInitX")), GetEditSingle(findChild<QLineEdit*>("eInitY")),
               GetEditSingle(findChild<QLineEdit*>("eInitZ"))});
  Update();
}

// The reverse of TransferToResults: it fills the edits from the current result and does not itself
// assign InitialValue.
void TExternalPoint3DConfig::TransferToInitial() {
  auto* t = dynamic_cast<TExternalPoint3D*>(Tool());
  if (!t) return;
  const XYZf v = t->Value();
  SetEditSingle(findChild<QLineEdit*>("eInitX"), v.x);
  SetEditSingle(findChild<QLineEdit*>("eInitY"), v.y);
  SetEditSingle(findChild<QLineEdit*>("eInitZ"), v.z);
}

// ---- external line ----

TExternalLine3DConfig::TExternalLine3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TExternalLine3DConfig", false, true) {
  using T = TExternalLine3D;
  QGroupBox* d = AddGroup("gbExternalData", "External data");
  AddCheckField(d, "cbPersistant", "Make external changes permanent",
                [](TCustomCheckerTool& t) -> bool& { return As<T>(t).Persistant; });
  AddCheckField(d, "cbInitValueOnReset", "Set to initial value before inspection",
                [](TCustomCheckerTool& t) -> bool& { return As<T>(t).InitValueOnReset; });
  QGroupBox* g = AddGroup("gbLine", "Line");
  QGridLayout* grid = GridOf(g);
  const char* pNames[3] = {"ePX", "ePY", "ePZ"};
  const char* vNames[3] = {"eVX", "eVY", "eVZ"};
  const char* labelNames[3] = {"LabelInitVX", "LabelInitVY", "LabelInitVZ"};
  for (int k = 0; k < 3; ++k) {
    p_[k] = Edit(g, pNames[k]);
    AddLabel(g, "Initial p." + kXYZ[k] + "-value", k, 0, p_[k]);
    grid->addWidget(p_[k], k, 1);
  }
  for (int k = 0; k < 3; ++k) {
    v_[k] = Edit(g, vNames[k]);
    // The label starts empty because ShowLine writes its caption, which changes with the mode.
    labels_[k] = Label(g, labelNames[k], "");
    labels_[k]->setBuddy(v_[k]);
    grid->addWidget(labels_[k], 3 + k, 0);
    grid->addWidget(v_[k], 3 + k, 1);
  }
  QPushButton* fromResults = nullptr;
  // The point takes rows 0 to 2 and the second triple rows 3 to 5, so the buttons go to row 6.
  QPushButton* toResults = TransferButtons(g, 6, &fromResults);
  connect(toResults, &QPushButton::clicked, this, [this] { RunShowingError(this, [this] { TransferToResults(); }); });
  connect(fromResults, &QPushButton::clicked, this, [this] { RunShowingError(this, [this] { TransferToInitial(); }); });
  rgMode = new TRadioGroup("Mode", {"Vector (v)", "End points (q)"}, tsSetup);
  rgMode->setObjectName("rgMode");
  // Inserts the mode choice before the last item of the page's layout. The cast requires that
  // layout to be a QVBoxLayout.
  qobject_cast<QVBoxLayout*>(tsSetup->layout())->insertWidget(tsSetup->layout()->count() - 1, rgMode);
  connect(rgMode, &TRadioGroup::Clicked, this, [this] { RunShowingError(this, [this] { LineModeClick(); }); });
  AddReferenceGroup();
}

// Returns point and direction whichever form is shown. With p = (1, 2, 3) and the second triple
// (4, 6, 3) shown as q, the direction becomes (3, 4, 0); shown as v, the triple is taken as it
// stands.
Lin3f TExternalLine3DConfig::EditsLine() const {
  Lin3f l{};
  float* p[3] = {&l.p.x, &l.p.y, &l.p.z};
  float* v[3] = {&l.d.x, &l.d.y, &l.d.z};
  for (int k = 0; k < 3; ++k) {
    *p[k] = static_cast<float>(TextToFloat(p_[k]->text()));
    *v[k] = static_cast<float>(TextToFloat(v_[k]->text()));
  }
  if (shown_ == 1) l.d = SubXYZf(l.d, l.p);  // the edits show q = p + v
  return l;
}

void TExternalLine3DConfig::ShowLine(const Lin3f& l) {
  const float p[3] = {l.p.x, l.p.y, l.p.z};
  // The inverse of the subtraction in EditsLine: p = (1, 2, 3) and d = (3, 4, 0) show q = (4, 6,
  // 3).
  const XYZf second = shown_ == 1 ? AddXYZf(l.p, l.d) : l.d;
  const float v[3] = {second.x, second.y, second.z};
  const QString name = shown_ == 1 ? "q" : "v";
  for (int k = 0; k < 3; ++k) {
    p_[k]->setText(FloatText(p[k], 3));
    v_[k]->setText(FloatText(v[k], 3));
    labels_[k]->setText(QString("Initial %1.%2 value").arg(name, kXYZ[k]));
  }
}

void TExternalLine3DConfig::LineModeClick() {
  // The edits must be read before shown_ changes, since they still hold the old form. Going from v
  // = (3, 4, 0) to q with p = (1, 2, 3), an early change would subtract p from v and give (2, 2,
  // -3).
  const Lin3f l = EditsLine();
  shown_ = rgMode->ItemIndex() == 1 ? 1 : 0;
  ShowLine(l);
}

void TExternalLine3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometry3DConfig::ToolToControls(tool);
  auto& t = As<TExternalLine3D>(tool);
  // InitialValue holds a direction, so the line is first shown as v. LineModeClick then converts
  // it to the form selected from LineMode, where values other than 1 count as the vector form.
  shown_ = 0;
  ShowLine(t.InitialValue);
  rgMode->SetItemIndex(t.LineMode == 1 ? 1 : 0);
  LineModeClick();
}

// Reads the line and drops the result: the conversion of the texts is run here just for the errors
// it may raise, before anything is stored.
void TExternalLine3DConfig::ValidateControls() {
  TGeometry3DConfig::ValidateControls();
  (void)EditsLine();
}

void TExternalLine3DConfig::ControlsToTool() {
  TGeometry3DConfig::ControlsToTool();
  auto* t = dynamic_cast<TExternalLine3D*>(Tool());
  if (!t) return;
  t->LineMode = rgMode->ItemIndex() == 1 ? 1 : 0;
  // EditsLine has already turned an end point back into a direction, so InitialValue has the same
  // meaning in both modes.
  t->InitialValue = EditsLine();
}

void TExternalLine3DConfig::TransferToResults() {
  auto* t = dynamic_cast<TExternalLine3D*>(Tool());
  if (!t) return;
  t->SetValue(EditsLine());
  Update();
}

void TExternalLine3DConfig::TransferToInitial() {
  auto* t = dynamic_cast<TExternalLine3D*>(Tool());
  if (!t) return;
  // The result is a point and a direction, so radio group and shown_ are both set to the vector
  // form before it is displayed. The frame stays in that form even if end points were shown
  // before.
  rgMode->SetItemIndex(0);
  shown_ = 0;
  ShowLine(t->Value());
  LineModeClick();
}

}  // namespace zyl
