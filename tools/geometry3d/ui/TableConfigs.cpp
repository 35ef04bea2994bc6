/*
 * Builds and runs the dialog frame for a table of 18 point pairs, in a variant for a camera (3D to
 * 2D) and one for two 3D systems. The constructor makes the widgets once and keeps pointers to
 * them in slots_, which the other methods index by pair number. Loading parses the tool's three
 * list constants into the edits, and saving rebuilds those constants from the edits. Both then let
 * the subclass compute and mark the pair that deviates most. Importing fills edits only, so its
 * values reach the tool's lists when the controls are saved.
 */
#include "tools/geometry3d/ui/TableConfigs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/TextForms.h"
#include "tools/geometry3d/ExternalCoordinates3D.h"
#include "tools/geometry3d/ExternalReference3D.h"
#include "foundation/ui/HandlerErrors.h"

namespace zyl {

using namespace frameui;

namespace {
QString N(int i) { return QString::number(i); }
const char* const kXYZ = "xyz";
}  // namespace

TPointTable3DConfig::TPointTable3DConfig(QWidget* parent, const char* className, bool camera)
    : TGeometry3DConfig(parent, className, false), camera_(camera), secondCount_(camera ? 2 : 3) {
  // Sized once, before the pages are built: BuildPage hands out references to the elements, and a
  // later resize could move them and leave those references dangling.
  slots_.resize(kSlots);
  pcPoints = new QTabWidget(tsSetup);
  pcPoints->setObjectName("pcPoints");
  pcPoints->setUsesScrollButtons(false);  // every tab in sight
  auto* column = qobject_cast<QVBoxLayout*>(tsSetup->layout());
  // Goes in before the column's last item, which therefore stays at the bottom.
  column->insertWidget(column->count() - 1, pcPoints);
  for (int k = 0; k < 3; ++k) {
    auto* page = new QWidget(pcPoints);
    // The name carries the page's first pair number: tsPoints1, tsPoints7 and tsPoints13.
    page->setObjectName("tsPoints" + N(6 * k + 1));
    pcPoints->addTab(page, QString("Points %1-%2").arg(6 * k + 1).arg(6 * k + 6));
    // The action must exist before BuildPage, which takes its text and connects buttons to it.
    aImport[k] = Action(this, "aImportPoints" + N(k + 1), QString("Import points %1-%2").arg(6 * k + 1).arg(6 * k + 6));
    connect(aImport[k], &QAction::triggered, this, [this, k] { ImportPage(k); });
    BuildPage(page, k);
  }
  // Below the pages: the Reference, the axes and (for a camera) the global position.
  AddReferenceGroup("Coordinate system", "cbReference");
  if (camera) {
    AddAxisGroup("Axis size", "Axis visualization length");
    AddToolChoice(
        AddGroup("gbGlobalPosition", "Global position"), "Tool", "cbGlobalPosition",
        [](TCustomCheckerTool& t) {
          std::vector<std::string> names{kNoneEntry};
          // Walks back from the tool just before this one, so the nearest candidates come first
          // and tools later in the checker are not offered.
          for (int i = t.Checker().IndexOf(&t) - 1; i >= 0; --i)
            if (TCustomCheckerTool* o = t.Checker().GetTool(i); o && o->IsGlobalPositionTool()) names.push_back(o->GetName());
          return names;
        },
        [](TCustomCheckerTool& t) -> TCustomCheckerTool*& { return As<TExternalReference3D>(t).GlobalPosition; }, true);
  } else {
    AddAxisGroup("3D axis size", "Axis visualization length");
  }
}

// The hooks set in ToolToControls capture this frame, so they are cleared before it goes;
// otherwise the tool could call into a destroyed object. The comma puts both assignments under the
// one test.
TPointTable3DConfig::~TPointTable3DConfig() {
  if (auto* t = dynamic_cast<TPointTable3DTool*>(Tool())) t->OnFrameImport = nullptr, t->OnMaxDeviation = nullptr;
}

// Fills one page with two inner tabs, pairs and import slots, six groups each. Pair j of page
// index is slot 6 * index + j: the third group (j = 2) of the second page is slot 8, shown as
// point 9.
void TPointTable3DConfig::BuildPage(QWidget* page, int index) {
  auto* tabs = new QTabWidget(page);
  tabs->setObjectName("pcPage" + N(index + 1));
  (new QVBoxLayout(page))->addWidget(tabs);
  auto* points = new QWidget(tabs);
  points->setObjectName("tsPairs" + N(index + 1));
  auto* imports = new QWidget(tabs);
  imports->setObjectName("tsImports" + N(index + 1));
  tabs->addTab(points, "Points");
  tabs->addTab(imports, "Imports");
  auto* pGrid = new QGridLayout(points);
  auto* iGrid = new QGridLayout(imports);
  const QString range = QString("%1-%2").arg(6 * index + 1).arg(6 * index + 6);
  for (int j = 0; j < 6; ++j) {
    const int i = 6 * index + j;
    const QString n = N(i + 1);
    TSlot& s = slots_[i];
    // The pair.
    QGroupBox* g = Group(points, "gbPoint" + n, "Point " + n);
    auto* gl = new QGridLayout(g);
    gl->setContentsMargins(6, 2, 6, 2);
    const QString firstName = camera_ ? "e3D" : "eLoc", secondName = camera_ ? "e2D" : "eExt";
    gl->addWidget(Label(g, "lFirst" + n, camera_ ? "3D:" : "Local"), 0, 0);
    // every coordinate edit a number wide, left in its column (the copy and paste buttons
    // below the third make that column wider)
    const auto place = [gl](QLineEdit* e, int row, int column) {
      // Wide enough for the sample number plus 12 pixels, but at least 56 in a small font.
      e->setFixedWidth(std::max(56, e->fontMetrics().horizontalAdvance("-00000.000") + 12));
      gl->addWidget(e, row, column, Qt::AlignLeft);
    };
    for (int k = 0; k < 3; ++k) {
      // Object names differ by variant: the first x edit of pair 1 is e3Dx1 for a camera and
      // eLocX1 otherwise.
      s.First[k] = Edit(g, firstName + (camera_ ? QString(kXYZ[k]) : QString(QChar(kXYZ[k]).toUpper())) + n);
      place(s.First[k], 0, 1 + k);
    }
    gl->addWidget(Label(g, "lSecond" + n, camera_ ? "2D:" : "External"), 1, 0);
    for (int k = 0; k < 3; ++k) {
      // A camera pair has no third second coordinate and its pointer is null. Loops over Second
      // must test for that or stop at secondCount_.
      s.Second[k] = k < secondCount_ ? Edit(g, secondName + (camera_ ? QString(kXYZ[k]) : QString(QChar(kXYZ[k]).toUpper())) + n)
                                     : nullptr;
      if (s.Second[k]) place(s.Second[k], 1, 1 + k);
    }
    s.Active = Check(g, "cbActive" + n, "Active");
    gl->addWidget(s.Active, 0, 4);
    s.MaxDeviation = Label(g, "lMaxDeviation" + n, "Max deviation");
    s.MaxDeviation->setStyleSheet("color: red");
    // Its place is kept while hidden, so that the pairs' edits line up from group to group.
    QSizePolicy keep = s.MaxDeviation->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    s.MaxDeviation->setSizePolicy(keep);
    s.MaxDeviation->hide();
    gl->addWidget(s.MaxDeviation, 1, 4);
    if (camera_) {
      QPushButton* copy = Button(g, "bCopyPoint" + n, "Copy", "Copy point " + n + " to Clipboard");
      QPushButton* paste = Button(g, "bPastePoint" + n, "Paste", "Paste point " + n + " from Clipboard");
      gl->addWidget(Row(g, copy, paste), 1, 3);
      connect(copy, &QPushButton::clicked, this, [this, i] {
        const TSlot& t = slots_[i];
        RunShowingError(this, [&] {
          CopyText(ToStd(ToQ(XYfArrToStr({{GetEditSingle(t.Second[0]), GetEditSingle(t.Second[1])}}, 0, 5))));
        });
      });
      connect(paste, &QPushButton::clicked, this, [this, i] {
        const XYfArr p = StrToXYfArr(PasteText());
        // Just one point is accepted; with none or several in the clipboard text the edits stay as
        // they are.
        if (p.size() != 1) return;
        SetEditSingle(slots_[i].Second[0], p[0].x);
        SetEditSingle(slots_[i].Second[1], p[0].y);
        CopyText("");
      });
    }
    // toggled also fires when code changes the box, so SetPageActive and ImportPage get the edits
    // enabled or disabled without a call of their own.
    connect(s.Active, &QCheckBox::toggled, this, [this, i] { ActiveClick(i); });
    pGrid->addWidget(g, j, 0, 1, 3);
    // The import slot.
    QGroupBox* ig = Group(imports, "gbImport" + n, "Point " + n);
    auto* il = new QGridLayout(ig);
    il->setContentsMargins(6, 2, 6, 2);
    s.ImportActive = Check(ig, "cbImportActive" + n, "Active");
    il->addWidget(s.ImportActive, 0, 0);
    const std::string tn = "cbImportTool" + n.toStdString(), rn = "cbImportResult" + n.toStdString();
    AddPickerAt(ig, 0, 1, tn.c_str(), rn.c_str(),
                [i](TCustomCheckerTool& t) -> TVectorPointItem& { return static_cast<TPointTable3DTool&>(t).Imports[i]; },
                TPickKind::Point, {}, !camera_);
    // The picker makes its two combo boxes itself, so they are fetched by the object names passed
    // to it. ImportPage reads the link through these pointers.
    s.ImportTool = ig->findChild<QComboBox*>(QString::fromStdString(tn));
    s.ImportResult = ig->findChild<QComboBox*>(QString::fromStdString(rn));
    connect(s.ImportActive, &QCheckBox::toggled, this, [this] { UpdateImportActions(); });
    // The first function shows the tool's flag, the second writes it back. Both hold a reference
    // into slots_.
    Bind([&s, i](TCustomCheckerTool& t) { s.ImportActive->setChecked(static_cast<TPointTable3DTool&>(t).ImportActive[i]); },
         [&s, i](TCustomCheckerTool& t) { static_cast<TPointTable3DTool&>(t).ImportActive[i] = s.ImportActive->isChecked(); });
    iGrid->addWidget(ig, j, 0, 1, 3);
  }
  // The page's buttons.
  auto buttons = [this, index, range](QWidget* parent, QGridLayout* grid, bool imports) {
    const QString what = imports ? "imports" : "points", W = imports ? "Imports" : "Points";
    QPushButton* on = Button(parent, "bActive" + W + N(index + 1), "Active " + what + " " + range);
    QPushButton* off = Button(parent, "bInactive" + W + N(index + 1), "Inactive " + what + " " + range);
    QPushButton* import = Button(parent, (imports ? "bImportFromImports" : "bImportFromPoints") + N(index + 1),
                                 aImport[index]->text());
    connect(on, &QPushButton::clicked, this, [this, index, imports] { SetPageActive(index, true, imports); });
    connect(off, &QPushButton::clicked, this, [this, index, imports] { SetPageActive(index, false, imports); });
    connect(import, &QPushButton::clicked, aImport[index], &QAction::trigger);
    // A QPushButton does not follow an action by itself, so its enabled state is copied at each
    // change of the action.
    connect(aImport[index], &QAction::changed, import, [import, a = aImport[index]] { import->setEnabled(a->isEnabled()); });
    grid->addWidget(on, 6, 0);
    grid->addWidget(off, 6, 1);
    grid->addWidget(import, 6, 2);
  };
  buttons(points, pGrid, false);
  buttons(imports, iGrid, true);
}

void TPointTable3DConfig::ActiveClick(int slot) {
  TSlot& s = slots_[slot];
  const bool on = s.Active->isChecked();
  // The search is recursive, so it also reaches a camera pair's copy and paste buttons inside
  // their row widget. The box itself is left out, or an inactive pair could not be switched on
  // again.
  for (QWidget* w : s.Active->parentWidget()->findChildren<QWidget*>())
    if (w != s.Active && w != s.MaxDeviation) w->setEnabled(on);
}

void TPointTable3DConfig::SetPageActive(int page, bool active, bool imports) {
  for (int i = 6 * page; i < 6 * page + 6; ++i) (imports ? slots_[i].ImportActive : slots_[i].Active)->setChecked(active);
}

// A page's import action is enabled while at least one of its six import boxes is checked.
void TPointTable3DConfig::UpdateImportActions() {
  for (int k = 0; k < 3; ++k) {
    bool any = false;
    for (int i = 6 * k; i < 6 * k + 6; ++i) any = any || slots_[i].ImportActive->isChecked();
    aImport[k]->setEnabled(any);
  }
}

void TPointTable3DConfig::ImportPage(int page) {
  auto* t = dynamic_cast<TPointTable3DTool*>(Tool());
  if (!t) return;
  for (int i = 6 * page; i < 6 * page + 6; ++i) {
    TSlot& s = slots_[i];
    if (!s.ImportActive->isChecked()) continue;
    // Edits that name a result are left as they are.
    bool named = false;
    // One coordinate that names a result is enough to keep the whole pair from being overwritten.
    for (int k = 0; k < secondCount_; ++k) named = named || t->Checker().FindResultItemByCaption(ToStd(s.Second[k]->text()));
    if (named) continue;
    const TVectorPointItem link = GetPicked(TPickKind::Point, s.ImportTool, s.ImportResult, camera_ ? 0 : 1);
    // No tool or a negative index means that nothing is linked; the slot is passed over and the
    // rest of the page goes on.
    if (!link.Tool || link.Index < 0) continue;
    float v[3] = {};
    if (camera_) {
      XYf p{};
      if (!t->GetReferencedPoint(link, p)) continue;
      v[0] = p.x, v[1] = p.y;
      // Only the camera variant switches the pair on after an import; for 3D pairs the box keeps
      // its state.
      s.Active->setChecked(true);
    } else {
      XYZf p{};
      if (!t->GetReferencedPoint3D(link, p)) continue;
      v[0] = p.x, v[1] = p.y, v[2] = p.z;
    }
    for (int k = 0; k < secondCount_; ++k) SetEditSingle(s.Second[k], v[k]);
  }
}

void TPointTable3DConfig::ShowMaxDeviation(const TPointTable3DTool& tool) {
  // At most one label shows. A slot number outside 0 to 17 hides them all.
  for (int i = 0; i < kSlots; ++i) slots_[i].MaxDeviation->setVisible(i == tool.MaxDeviationSlot);
}

void TPointTable3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometry3DConfig::ToolToControls(tool);
  auto& t = static_cast<TPointTable3DTool&>(tool);
  const XYZfArr first = StrToXYZfArr(t.Points3D->Constant);
  // The same constant is parsed as 3D and as 2D points; camera_ decides below which result is
  // used.
  const XYZfArr second3 = StrToXYZfArr(t.Points2D->Constant);
  const XYfArr second2 = StrToXYfArr(t.Points2D->Constant);
  const floatArr active = StrToFloatArr(t.ActivePoints->Constant);
  for (int i = 0; i < kSlots; ++i) {
    TSlot& s = slots_[i];
    // Lists may be shorter than the table: pairs beyond their end show zeros.
    const XYZf a = i < static_cast<int>(first.size()) ? first[i] : XYZf{0, 0, 0};
    const XYZf b = camera_ ? (i < static_cast<int>(second2.size()) ? XYZf{second2[i].x, second2[i].y, 0} : XYZf{0, 0, 0})
                           : (i < static_cast<int>(second3.size()) ? second3[i] : XYZf{0, 0, 0});
    const float av[3] = {a.x, a.y, a.z}, bv[3] = {b.x, b.y, b.z};
    for (int k = 0; k < 3; ++k) {
      s.First[k]->setText(FloatText(av[k], 3));
      if (s.Second[k]) s.Second[k]->setText(FloatText(bv[k], 3));
    }
    // Without an entry in the active list, a pair counts as active if the first list has a point
    // for it. With 6 points and no active entries, pairs 1 to 6 are checked and 7 to 18 are not.
    s.Active->setChecked(i < static_cast<int>(active.size()) ? active[i] != 0 : i < static_cast<int>(first.size()));
    // Called directly because setChecked emits no toggled signal when the state stays the same.
    ActiveClick(i);
  }
  pcPoints->setCurrentIndex(0);
  for (QTabWidget* tabs : findChildren<QTabWidget*>())
    if (tabs != PageControl()) tabs->setCurrentIndex(0);
  UpdateImportActions();
  // Filling the frame computes the pose or transform, and marks the pair that deviates most.
  Compute(t);
  ShowMaxDeviation(t);
  // Set after the edits are filled, so an import asked for by the tool finds a loaded frame.
  t.OnFrameImport = [this](int page) { ImportPage(page); };
  t.OnMaxDeviation = [this, &t] { ShowMaxDeviation(t); };
}

// Parses each number and drops the result: a text that is no number raises its exception here,
// before anything is written.
void TPointTable3DConfig::ValidateControls() {
  TGeometry3DConfig::ValidateControls();
  for (const TSlot& s : slots_)
    for (int k = 0; k < 3; ++k) {
      (void)TextToFloat(s.First[k]->text());
      if (s.Second[k]) (void)TextToFloat(s.Second[k]->text());
    }
}

void TPointTable3DConfig::ControlsToTool() {
  TGeometry3DConfig::ControlsToTool();
  auto* t = dynamic_cast<TPointTable3DTool*>(Tool());
  if (!t) return;
  XYZfArr first, second3;
  XYfArr second2;
  floatArr active;
  // All 18 pairs are written, inactive ones too, so the saved lists have full length whatever was
  // loaded. The camera's missing third coordinate stays 0.
  for (const TSlot& s : slots_) {
    float a[3], b[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      a[k] = static_cast<float>(TextToFloat(s.First[k]->text()));
      if (s.Second[k]) b[k] = static_cast<float>(TextToFloat(s.Second[k]->text()));
    }
    first.push_back({a[0], a[1], a[2]});
    second3.push_back({b[0], b[1], b[2]});
    second2.push_back({b[0], b[1]});
    active.push_back(s.Active->isChecked() ? 1 : 0);
  }
  // The constants are replaced only after every edit has been parsed, so a bad number leaves all
  // three lists as they were.
  t->Points3D->Constant = XYZfArrToStr(first, 2, 5);
  t->Points2D->Constant = camera_ ? XYfArrToStr(second2, 2, 5) : XYZfArrToStr(second3, 2, 5);
  t->ActivePoints->Constant = FloatArrToStr(active, 2, 5);
  Compute(*t);
  // Must follow Compute, so that the mark belongs to the new lists.
  ShowMaxDeviation(*t);
}

TExternalReference3DConfig::TExternalReference3DConfig(QWidget* parent)
    : TPointTable3DConfig(parent, "TExternalReference3DConfig", true) {}

// The cast is unchecked: this frame may be given only a TExternalReference3D.
void TExternalReference3DConfig::Compute(TPointTable3DTool& tool) { static_cast<TExternalReference3D&>(tool).Compute(true); }

TExternalCoordinates3DConfig::TExternalCoordinates3DConfig(QWidget* parent)
    : TPointTable3DConfig(parent, "TExternalCoordinates3DConfig", false) {}

void TExternalCoordinates3DConfig::Compute(TPointTable3DTool& tool) {
  static_cast<TExternalCoordinates3D&>(tool).Compute(true);
}

}  // namespace zyl
