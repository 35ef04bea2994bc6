/*
 * Shows the point pairs of an external reference as text edits and writes them back to the tool.
 * Each coordinate edit holds either a plain number or the caption of a result item; IsLinkText
 * tells them apart by looking the text up in the tool's checker, and reading, validating and the
 * button rules follow that distinction. ToolToControls fills the frame and installs two callbacks
 * on the tool, which the destructor removes. Import, paste and ROI points change only the
 * controls; the tool's pairs take the new values in ControlsToTool, which then recomputes and
 * marks the worst pair.
 */
#include "tools/calib/ui/ExternalReferenceConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/NamedValues.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextForms.h"
#include "tools/calib/ExternalReference.h"

namespace zyl {

namespace {

QLineEdit* NewEdit(QWidget* parent, const QString& name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMinimumWidth(70);
  return e;
}
// A width of 0 leaves the button at its layout size; any other value fixes it.
QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption, int width = 0) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  if (width) b->setFixedWidth(width);
  return b;
}
QString Fmt(double v) { return QString::fromStdString(FormatNumber("%.3f", v)); }

}  // namespace

// Builds the three pages once, without a tool; values arrive later through ToolToControls. The
// widgets have Qt parents, which delete them, so the member pointers are not owning.
TExternalReferenceConfig::TExternalReferenceConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TExternalReferenceConfig");
  tsSetup = AddPage("tsSetup", "Setup");
  auto* setup = new QVBoxLayout(tsSetup);
  auto* gbCoord = new QGroupBox("Coordinate system", tsSetup);
  gbCoord->setObjectName("gbCoordinateSystem");
  cbReference = new QComboBox(gbCoord);
  cbReference->setObjectName("cbReference");
  (new QHBoxLayout(gbCoord))->addWidget(cbReference);
  setup->addWidget(gbCoord);
  auto* panels = new QHBoxLayout;
  auto* pExt = new QGroupBox("External coordinates", tsSetup);
  pExt->setObjectName("pExternal");
  auto* pLoc = new QGroupBox("Local coordinates", tsSetup);
  pLoc->setObjectName("pLocal");
  auto* ge = new QGridLayout(pExt);
  auto* gl = new QGridLayout(pLoc);
  for (int i = 0; i < N; ++i) {
    const QString n = QString::number(i + 1);
    auto* g = new QGroupBox("Point " + n, pExt);
    auto* lay = new QGridLayout(g);
    eExtX[i] = NewEdit(g, "eExtX" + n);
    eExtY[i] = NewEdit(g, "eExtY" + n);
    bBrowseExtX[i] = NewButton(g, "bBrowseExtX" + n, "...", 28);
    bBrowseExtY[i] = NewButton(g, "bBrowseExtY" + n, "...", 28);
    lay->addWidget(new QLabel("X", g), 0, 0);
    lay->addWidget(eExtX[i], 0, 1);
    lay->addWidget(bBrowseExtX[i], 0, 2);
    lay->addWidget(new QLabel("Y", g), 1, 0);
    lay->addWidget(eExtY[i], 1, 1);
    lay->addWidget(bBrowseExtY[i], 1, 2);
    // Two groups per row: i = 3, "Point 4", lands in row 1, column 1. The local groups and the
    // import page use the same arithmetic, so a point keeps its place everywhere.
    ge->addWidget(g, i / 2, i % 2);

    auto* h = new QGroupBox("Point " + n, pLoc);
    auto* hl = new QGridLayout(h);
    eLocX[i] = NewEdit(h, "eLocX" + n);
    eLocY[i] = NewEdit(h, "eLocY" + n);
    bBrowseLocX[i] = NewButton(h, "bBrowseLocX" + n, "...", 28);
    bBrowseLocY[i] = NewButton(h, "bBrowseLocY" + n, "...", 28);
    bPaste[i] = NewButton(h, "bPaste" + n, "Paste", 0);
    bPaste[i]->setToolTip("Paste point " + n + " from Clipboard");
    bCopy[i] = NewButton(h, "bCopy" + n, "Copy", 0);
    bCopy[i]->setToolTip("Copy point " + n + " to Clipboard");
    cbPairActive[i] = new QCheckBox("Active", h);
    cbPairActive[i]->setObjectName("cbActive" + n);
    lMaxDev[i] = new QLabel("Max dev.", h);
    lMaxDev[i]->setObjectName("lMaxDev" + n);
    lMaxDev[i]->setStyleSheet("color: red");
    lMaxDev[i]->hide();
    hl->addWidget(new QLabel("X", h), 0, 0);
    hl->addWidget(eLocX[i], 0, 1);
    hl->addWidget(bBrowseLocX[i], 0, 2);
    hl->addWidget(bPaste[i], 0, 3);
    hl->addWidget(new QLabel("Y", h), 1, 0);
    hl->addWidget(eLocY[i], 1, 1);
    hl->addWidget(bBrowseLocY[i], 1, 2);
    hl->addWidget(bCopy[i], 1, 3);
    hl->addWidget(cbPairActive[i], 2, 1);
    hl->addWidget(lMaxDev[i], 2, 3);
    gl->addWidget(h, i / 2, i % 2);

    connect(bPaste[i], &QPushButton::clicked, this, [this, i] { PastePoint(i); });
    connect(bCopy[i], &QPushButton::clicked, this, [this, i] { CopyPoint(i); });
    for (QPushButton* b : {bBrowseExtX[i], bBrowseExtY[i], bBrowseLocX[i], bBrowseLocY[i]}) {
      // Finds the edit belonging to this browse button. The lambda captures the pointer by value,
      // because e is gone once the loop pass ends.
      QLineEdit* e = b == bBrowseExtX[i] ? eExtX[i] : b == bBrowseExtY[i] ? eExtY[i] : b == bBrowseLocX[i] ? eLocX[i] : eLocY[i];
      connect(b, &QPushButton::clicked, this, [this, e] {
        if (BrowseValueEdit(e)) UpdateLinkRules();
      });
    }
    // Only the local edits are watched, since UpdateLinkRules ignores external ones. textChanged
    // also fires for setText, so imported and pasted values refresh the buttons too.
    for (QLineEdit* e : {eLocX[i], eLocY[i]}) connect(e, &QLineEdit::textChanged, this, [this] { UpdateLinkRules(); });
  }
  panels->addWidget(pExt);
  panels->addWidget(pLoc);
  setup->addLayout(panels);
  auto* buttons = new QHBoxLayout;
  bImport = NewButton(tsSetup, "bImport", "Import");
  bPastePoints = NewButton(tsSetup, "bPastePoints", "Paste points from Clipboard");
  bCopyPoints = NewButton(tsSetup, "bCopyPoints", "Copy active points to Clipboard");
  buttons->addWidget(bImport);
  buttons->addStretch(1);
  buttons->addWidget(bPastePoints);
  buttons->addWidget(bCopyPoints);
  setup->addLayout(buttons);
  connect(bImport, &QPushButton::clicked, this, [this] { bImportClick(); });
  connect(bPastePoints, &QPushButton::clicked, this, [this] { bPastePointsClick(); });
  connect(bCopyPoints, &QPushButton::clicked, this, [this] { bCopyPointsClick(); });

  tsImports = AddPage("tsImports", "Imports");
  auto* gi = new QGridLayout(tsImports);
  for (int i = 0; i < N; ++i) {
    const QString n = QString::number(i + 1);
    auto* g = new QGroupBox("Import for point " + n, tsImports);
    auto* lay = new QGridLayout(g);
    cbImportTool[i] = new QComboBox(g);
    cbImportTool[i]->setObjectName("cbImportTool" + n);
    cbImportResult[i] = new QComboBox(g);
    cbImportResult[i]->setObjectName("cbImportResult" + n);
    cbImportActive[i] = new QCheckBox("Active", g);
    cbImportActive[i]->setObjectName("cbImportActive" + n);
    lay->addWidget(new QLabel("Tool", g), 0, 0);
    lay->addWidget(cbImportTool[i], 0, 1);
    lay->addWidget(new QLabel("Result", g), 1, 0);
    lay->addWidget(cbImportResult[i], 1, 1);
    lay->addWidget(cbImportActive[i], 2, 1);
    gi->addWidget(g, i / 2, i % 2);
    // activated reports only choices made by the user, so setting the combo from code does not
    // rebuild the result list through this connection.
    connect(cbImportTool[i], &QComboBox::activated, this,
            [this, i] { RefreshPointItems(cbImportTool[i], cbImportResult[i], false); });
  }
  // The groups fill rows 0 to 2; the empty row 3 takes the spare height and keeps them at the top.
  gi->setRowStretch(N / 2, 1);

  tsVisualisation = AddPage("tsVisualisation", "Visualisation");
  OverlayColorSelector = new TOverlayColorSelector(tsVisualisation);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(tsVisualisation))->addWidget(OverlayColorSelector);
}

// Both callbacks capture this frame, so a tool that outlives it must not keep them.
TExternalReferenceConfig::~TExternalReferenceConfig() {
  if (TExternalReference* t = Ext()) {
    t->OnSetupRoi = nullptr;
    t->OnImport = nullptr;
  }
}

// Null when no tool is set or it is of another type; callers have to check.
TExternalReference* TExternalReferenceConfig::Ext() const { return dynamic_cast<TExternalReference*>(Tool()); }

// Without a tool no text counts as a link, so every entry is then treated as a number.
bool TExternalReferenceConfig::IsLinkText(const QLineEdit* e) const {
  TExternalReference* t = Ext();
  return t && t->Checker().FindResultItemByCaption(e->text().trimmed().toStdString()) != nullptr;
}

// A link takes precedence over the stored number. Numbers show three decimals, and ControlsToTool
// reads this text back: 12.34567 appears as 12.346 and is applied as 12.346.
void TExternalReferenceConfig::ShowCoordinate(QLineEdit* e, TVectorItem* link, float value) {
  e->setText(link ? QString::fromStdString(link->GetFullCaption()) : Fmt(value));
}

void TExternalReferenceConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TExternalReference&>(tool);
  // The page test comes first, so points arriving while another page is open leave the edits alone
  // and the tool gets false. It also gets false for a list SetLocalPoints refuses.
  t.OnSetupRoi = [this](const XYfArr& points) { return PageControl()->currentWidget() == tsSetup && SetLocalPoints(points); };
  t.OnImport = [this] { bImportClick(); };
  FillReferenceCombo(tool, 1, cbReference);
  for (int i = 0; i < N; ++i) {
    const auto& p = t.Pairs[i];
    cbPairActive[i]->setChecked(p.Active);
    // Link slots are ordered local X, local Y, external X, external Y; ControlsToTool relies on
    // the same order.
    ShowCoordinate(eLocX[i], p.Links[0], p.Local.x);
    ShowCoordinate(eLocY[i], p.Links[1], p.Local.y);
    ShowCoordinate(eExtX[i], p.Links[2], p.External.x);
    ShowCoordinate(eExtY[i], p.Links[3], p.External.y);
    cbImportActive[i]->setChecked(p.ImportActive);
    SetupPointPicker(cbImportTool[i], cbImportResult[i], p.Import, false, true);
  }
  t.Compute();
  ShowWorstPair();
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // Needed even after the edits were filled: setText emits textChanged only when the text differs,
  // so an unchanged frame would not refresh its buttons.
  UpdateLinkRules();
}

// Converts each unlinked coordinate and drops the result; text that is no number leaves by the
// conversion's exception, before this method has written anything to the tool. Inactive pairs are
// checked as well.
void TExternalReferenceConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  for (int i = 0; i < N; ++i)
    for (QLineEdit* e : {eLocX[i], eLocY[i], eExtX[i], eExtY[i]})
      if (!IsLinkText(e)) StrToFloatAnySeparator(e->text().trimmed().toStdString());
}

void TExternalReferenceConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TExternalReference* t = Ext();
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  for (int i = 0; i < N; ++i) {
    auto& p = t->Pairs[i];
    p.Active = cbPairActive[i]->isChecked();
    QLineEdit* edits[4] = {eLocX[i], eLocY[i], eExtX[i], eExtY[i]};
    float* values[4] = {&p.Local.x, &p.Local.y, &p.External.x, &p.External.y};
    // Uses the same link test as ValidateControls, so text that passed there converts here. A
    // linked coordinate changes only its link and keeps the previous number in the pair.
    for (int k = 0; k < 4; ++k) {
      const std::string text = edits[k]->text().trimmed().toStdString();
      if (TVectorItem* item = t->Checker().FindResultItemByCaption(text)) {
        p.Links[k] = item;
      } else {
        // The old link has to go, or ShowCoordinate would go on showing its caption instead of the
        // typed number.
        p.Links[k] = nullptr;
        *values[k] = static_cast<float>(StrToFloatAnySeparator(text));
      }
    }
    p.ImportActive = cbImportActive[i]->isChecked();
    p.Import = GetPickedPoint(cbImportTool[i], cbImportResult[i], false);
  }
  t->Visible = OverlayColorSelector->GetShowGraphics();
  t->Compute();
  ShowWorstPair();
}

// At most one label is visible, and none without a tool or when WorstPair lies outside 0 to 5.
void TExternalReferenceConfig::ShowWorstPair() {
  TExternalReference* t = Ext();
  for (int i = 0; i < N; ++i) lMaxDev[i]->setVisible(t && t->WorstPair == i);
}

// Pasting would replace a link's caption with a number, and copying cannot convert a caption. One
// linked local coordinate therefore locks its pair's buttons and both whole-list buttons: with X
// of point 3 linked, Paste and Copy stay enabled for the other unlinked points only.
void TExternalReferenceConfig::UpdateLinkRules() {
  bool anyLink = false;
  for (int i = 0; i < N; ++i) {
    const bool linked = IsLinkText(eLocX[i]) || IsLinkText(eLocY[i]);
    anyLink = anyLink || linked;
    bPaste[i]->setEnabled(!linked);
    bCopy[i]->setEnabled(!linked);
  }
  bPastePoints->setEnabled(!anyLink);
  bCopyPoints->setEnabled(!anyLink);
}

// Runs from the button and from the tool's OnImport. It reads the current controls, not the
// applied pairs, so a picker changed a moment ago already counts. Pairs that are inactive, linked,
// without a picked tool or without an obtainable point keep their text.
void TExternalReferenceConfig::bImportClick() {
  TExternalReference* t = Ext();
  if (!t) return;
  for (int i = 0; i < N; ++i) {
    if (!cbImportActive[i]->isChecked() || IsLinkText(eLocX[i]) || IsLinkText(eLocY[i])) continue;
    TVectorPointItem ref = GetPickedPoint(cbImportTool[i], cbImportResult[i], false);
    if (!ref.Tool) continue;
    XYf v;
    if (t->GetReferencedPoint(ref, v)) {
      eLocX[i]->setText(Fmt(v.x));
      eLocY[i]->setText(Fmt(v.y));
    }
  }
}

// Accepts a list of exactly one point; anything else leaves edits and clipboard as they were.
// After a successful paste the clipboard text is emptied.
void TExternalReferenceConfig::PastePoint(int i) {
  const std::string text = PasteText();
  if (!IsBracketList(text)) return;
  XYfArr pts = StrToXYfArr(text);
  if (pts.size() != 1) return;
  eLocX[i]->setText(Fmt(pts[0].x));
  eLocY[i]->setText(Fmt(pts[0].y));
  CopyText("");
}

// Text that does not convert ends the copy silently, with the clipboard unchanged.
void TExternalReferenceConfig::CopyPoint(int i) {
  try {
    const XYf p{static_cast<float>(StrToFloatAnySeparator(eLocX[i]->text().toStdString())),
                static_cast<float>(StrToFloatAnySeparator(eLocY[i]->text().toStdString()))};
    CopyText(XYfArrToStr(XYfArr{p}, GetListKind("["), 5));
  } catch (const EConvertError&) {
  }
}

// The size test precedes all changes, so a refused list alters nothing. With five points, pairs 1
// to 5 are filled and checked, while pair 6 is unchecked but keeps its text; points after the
// sixth are ignored.
bool TExternalReferenceConfig::SetLocalPoints(const XYfArr& points) {
  if (points.size() < 4) return false;
  for (int i = 0; i < N; ++i) {
    const bool on = i < static_cast<int>(points.size());
    if (on) {
      eLocX[i]->setText(Fmt(points[i].x));
      eLocY[i]->setText(Fmt(points[i].y));
    }
    cbPairActive[i]->setChecked(on);
  }
  return true;
}

// The clipboard is emptied only if the points were taken; a list of three stays there.
void TExternalReferenceConfig::bPastePointsClick() {
  const std::string text = PasteText();
  if (!IsBracketList(text)) return;
  if (SetLocalPoints(StrToXYfArr(text))) CopyText("");
}

// All active pairs are converted before the clipboard is touched, so one bad number cancels the
// whole copy. Inactive pairs are skipped and their positions lost: active points 1, 3, 4 and 6
// come back as points 1 to 4 when pasted.
void TExternalReferenceConfig::bCopyPointsClick() {
  XYfArr pts;
  try {
    for (int i = 0; i < N; ++i)
      if (cbPairActive[i]->isChecked())
        pts.push_back(XYf{static_cast<float>(StrToFloatAnySeparator(eLocX[i]->text().toStdString())),
                          static_cast<float>(StrToFloatAnySeparator(eLocY[i]->text().toStdString()))});
  } catch (const EConvertError&) {
    return;
  }
  CopyText(XYfArrToStr(pts, GetListKind("{"), 5));
}

}  // namespace zyl
