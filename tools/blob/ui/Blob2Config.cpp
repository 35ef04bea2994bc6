/*
 * Builds the tabbed settings frame of a polygon blob tool and moves values between its widgets and
 * the tool. The constructor creates the pages and widgets; ToolToControls fills them,
 * ValidateControls parses the text without storing it, and ControlsToTool writes the tool's
 * fields. The feature limits go through an array of TLimitControls whose index is also the index
 * of the tool's limit record. Loading and saving the polygon file act on the tool at once, outside
 * that cycle. The page columns are kept in members so that a derived frame can insert widgets of
 * its own.
 */
#include "tools/blob/ui/Blob2Config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "checker/Checker.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/Prompt.h"
#include "tools/blob/Blob2.h"
#include "tools/blob/ui/PolygonRoiPage.h"

namespace zyl {

using namespace frameui;

namespace {

QCheckBox* Box(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new QCheckBox(caption, parent);
  b->setObjectName(name);
  return b;
}

// Integer limits lose any fraction by the cast, which truncates toward zero: 3.9 shows as "3" and
// -3.9 as "-3".
QString LimitText(double v, bool integer) {
  return integer ? QString::number(static_cast<long long>(v)) : FloatText(v, 3);
}

// Counterpart of LimitText. Validate and StoreValues both read through it, so text is checked by
// the same conversion that later stores it.
double ReadLimit(const QLineEdit* e, bool integer) {
  return integer ? static_cast<double>(TextToInt(e->text())) : static_cast<double>(GetEditSingle(e));
}

}  // namespace

// The edits are filled whether or not their activity box is checked, so an inactive limit still
// shows its number. Invert is null when the controls were placed without an invert caption.
void TLimitControls::ShowValues(bool activeMin, bool activeMax, double min, double max, bool invert) const {
  ActiveMin->setChecked(activeMin);
  ActiveMax->setChecked(activeMax);
  Min->setText(LimitText(min, Integer));
  Max->setText(LimitText(max, Integer));
  if (Invert) Invert->setChecked(invert);
}

// The parsed numbers are dropped; running the conversion is the whole check. Both edits are read
// even when their activity boxes are clear, so a limit that is switched off still needs readable
// text.
void TLimitControls::Validate() const {
  ReadLimit(Min, Integer);
  ReadLimit(Max, Integer);
}

// Without an Invert box the caller's invert is left as it was, so the caller must have initialised
// it if it reads it afterwards. The two conversions come after the activity flags, which are
// therefore already written when a number is read.
void TLimitControls::StoreValues(bool& activeMin, bool& activeMax, double& min, double& max, bool& invert) const {
  activeMin = ActiveMin->isChecked();
  activeMax = ActiveMax->isChecked();
  min = ReadLimit(Min, Integer);
  max = ReadLimit(Max, Integer);
  if (Invert) invert = Invert->isChecked();
}

QWidget* TLimitControls::Build(QWidget* parent, const char* caption, const QString& suffix, const char* minCaption,
                               const char* maxCaption, const char* invertCaption, const QString& prefix) {
  // The zyl:: qualifier is needed because the int member Group of this struct hides the function
  // of the same name. The object names are joined from the parts: an empty prefix and the suffix
  // "HoleCount" give "gbHoleCount".
  QGroupBox* g = zyl::Group(parent, "gb" + prefix + suffix, caption);
  Place(g, new QGridLayout(g), 0, suffix, minCaption, maxCaption, invertCaption, prefix);
  return g;
}

// Each row++ moves on after the edit is placed, so a check box and its edit share a row. Starting
// at row 0 with an invert caption, the minimum is on row 0, the maximum on row 1 and the invert
// box on row 2, and 3 is returned; without the caption the result is 2. The widgets get g as their
// parent, which deletes them, so the struct only borrows the pointers.
int TLimitControls::Place(QWidget* g, QGridLayout* grid, int row, const QString& suffix, const char* minCaption,
                          const char* maxCaption, const char* invertCaption, const QString& prefix) {
  ActiveMin = Box(g, "cb" + prefix + "ActiveMin" + suffix, minCaption);
  ActiveMax = Box(g, "cb" + prefix + "ActiveMax" + suffix, maxCaption);
  Min = Edit(g, "e" + prefix + "Min" + suffix);
  Max = Edit(g, "e" + prefix + "Max" + suffix);
  grid->addWidget(ActiveMin, row, 0);
  grid->addWidget(Min, row++, 1);
  grid->addWidget(ActiveMax, row, 0);
  grid->addWidget(Max, row++, 1);
  // With a null caption Invert keeps its null default, which is what ShowValues and StoreValues
  // test for.
  if (invertCaption) {
    Invert = Box(g, "cb" + prefix + "Invert" + suffix, invertCaption);
    grid->addWidget(Invert, row++, 0, 1, 2);
  }
  return row;
}

void BrowsePolygonFile(QWidget* frame, QLineEdit* fileName) {
  const QString name = ZylPrompt().OpenFileName("", fileName->text(), "All files (*)", frame);
  // An empty name leaves the edit unchanged.
  if (name.isEmpty()) return;
  // a file inside the configuration's folder is named relative to it
  auto* config = qobject_cast<TCustomCheckerToolConfig*>(frame);
  // A frame that is not a tool configuration, or one without a checker, gives an empty base, and
  // the chosen name is then kept in full.
  const QString base = config && config->Checker() ? ToQ(config->Checker()->BasePath) : QString();
  // The added "/" stops a sibling folder from matching: "/data/cfg2/a.txt" does not lie in
  // "/data/cfg". For "/data/cfg/roi/a.txt" the base has 9 characters, so mid(10) skips the slash
  // too and leaves "roi/a.txt".
  if (!base.isEmpty() && name.startsWith(base + "/"))
    fileName->setText(name.mid(base.size() + 1));
  else
    fileName->setText(name);
}

// The tool can refuse a file by answering false or by throwing; both end in a message and a false
// result, so callers need only test the result. The file name is passed on just as it stands in
// the edit.
bool LoadPolygonFileOf(QWidget* frame, TPolygonBlobTool& tool, const QString& fileName) {
  try {
    if (tool.LoadPolygonFile(ToStd(fileName))) return true;
    ShowError(QString("Error reading file: %1").arg(fileName), frame);
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), frame);
  }
  return false;
}

// Reports both kinds of failure like LoadPolygonFileOf, but returns nothing, so the caller cannot
// tell whether the file was written.
void SavePolygonFileOf(QWidget* frame, TPolygonBlobTool& tool, const QString& fileName) {
  try {
    if (!tool.SavePolygonFile(ToStd(fileName))) ShowError(QString("Error writing file: %1").arg(fileName), frame);
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), frame);
  }
}

// The group number picks the slot in Limits and is also stored in it, so ToolToControls and
// ControlsToTool find the matching record of the tool. Those loops dereference the widgets of
// every slot, so each index below lgCount needs one call of this method in the constructor. The
// index is not range checked.
void TBlob2Config::AddLimitGroup(QWidget* page, QVBoxLayout* into, int group, const char* caption,
                                 const char* suffix, const char* minCaption, const char* maxCaption, bool integer) {
  TLimitControls& c = Limits[group];
  c.Group = group;
  c.Integer = integer;
  into->addWidget(c.Build(page, caption, suffix, minCaption, maxCaption, "Invert result"));
}

TBlob2Config::TBlob2Config(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TBlob2Config");
  using G = TPolygonBlobTool;

  // Setup: reference and the polygon file
  QWidget* setup = AddPage("tsSetup", "Setup");
  // TBlob3Config inserts a widget at index 1 of this column, directly below the reference group,
  // so the order in which groups are added here matters to it.
  auto* sl = setupColumn_ = new QVBoxLayout(setup);
  QGroupBox* reference = Group(setup, "gbReference", "Reference");
  cbReference = new QComboBox(reference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(reference))->addWidget(cbReference);
  sl->addWidget(reference);
  RoiPage = new TPolygonRoiPage(*this, setup);
  // The stretch factor 1 gives the polygon page the spare height; the reference and file groups
  // keep the default of 0.
  sl->addWidget(RoiPage->Group(), 1);
  QGroupBox* file = Group(setup, "gbPolygonFile", "Polygon definition file");
  auto* fg = new QGridLayout(file);
  eFilename = Edit(file, "eFilename");
  bBrowse = Button(file, "bBrowse", "...");
  bBrowse->setFixedWidth(28);
  bLoad = Button(file, "bLoad", "Load");
  bSave = Button(file, "bSave", "Save");
  cbReadFileAtStartup = Box(file, "cbReadFileAtStartup", "Always read file at startup (overwrite VRK)");
  fg->addWidget(eFilename, 0, 0);
  fg->addWidget(bBrowse, 0, 1);
  fg->addWidget(bLoad, 0, 2);
  fg->addWidget(bSave, 0, 3);
  fg->addWidget(cbReadFileAtStartup, 1, 0, 1, 4);
  sl->addWidget(file);

  // Advanced
  QWidget* adv = AddPage("tsAdvanced", "Advanced");
  auto* ac = new QHBoxLayout(adv);
  // Both columns are kept for derived frames, which add their groups to them after this
  // constructor has run.
  auto* aLeft = advancedLeft_ = new QVBoxLayout;
  auto* aRight = advancedRight_ = new QVBoxLayout;
  ac->addLayout(aLeft);
  ac->addLayout(aRight);
  QGroupBox* search = Group(adv, "gbAreaSearch", "Area search");
  auto* ag = new QGridLayout(search);
  eMinThreshold = Edit(search, "eMinThreshold");
  eMaxThreshold = Edit(search, "eMaxThreshold");
  eSmoothFactor = Edit(search, "eSmoothFactor");
  bBrowseMinVID = Button(search, "bBrowseMinVID", "...");
  bBrowseMaxVID = Button(search, "bBrowseMaxVID", "...");
  bBrowseMinVID->setFixedWidth(28);
  bBrowseMaxVID->setFixedWidth(28);
  ag->addWidget(new QLabel("Minimum threshold", search), 0, 0);
  ag->addWidget(eMinThreshold, 0, 1);
  ag->addWidget(bBrowseMinVID, 0, 2);
  ag->addWidget(new QLabel("Maximum threshold", search), 1, 0);
  ag->addWidget(eMaxThreshold, 1, 1);
  ag->addWidget(bBrowseMaxVID, 1, 2);
  ag->addWidget(new QLabel("Smooth factor", search), 2, 0);
  ag->addWidget(eSmoothFactor, 2, 1);
  cbInvertThreshold = Box(search, "cbInvertThreshold", "Search outside threshold values");
  cbMaxInclusive = Box(search, "cbMaxInclusive", "Max is inclusive");
  ag->addWidget(cbInvertThreshold, 3, 0, 1, 3);
  ag->addWidget(cbMaxInclusive, 4, 0, 1, 3);
  aLeft->addWidget(search);
  // The stretch must stay the last item of the column. TBlob3Config inserts at count() - 1, so a
  // widget added after the stretch would make its groups land below the empty space.
  aLeft->addStretch();
  QGroupBox* morph = Group(adv, "gbMorphology", "Morphology");
  auto* mg = new QVBoxLayout(morph);
  eMorph = Edit(morph, "eMorph");
  mg->addWidget(eMorph);
  mg->addWidget(new QLabel("[e=erode, d=dilate)", morph));
  aRight->addWidget(morph);
  QGroupBox* sobel = Group(adv, "gbSobel", "Emphasizing gradients");
  cbSobel = Box(sobel, "cbSobel", "Sobel filter");
  (new QVBoxLayout(sobel))->addWidget(cbSobel);
  aRight->addWidget(sobel);
  QGroupBox* rot = Group(adv, "gbRotateChildRef", "Rotation of child reference");
  cbRotateChildRef = Box(rot, "cbRotateChildRef", "Rotate child reference system");
  (new QVBoxLayout(rot))->addWidget(cbRotateChildRef);
  aRight->addWidget(rot);
  aRight->addStretch();

  // Constraints
  QWidget* c1 = AddPage("tsConstraints1", "Constraints (1)");
  auto* c1c = new QHBoxLayout(c1);
  auto* c1l = new QVBoxLayout;
  auto* c1r = new QVBoxLayout;
  c1c->addLayout(c1l);
  c1c->addLayout(c1r);
  AddLimitGroup(c1, c1l, G::lgContourArea, "Contour area", "ContourArea", "Smallest contour area",
                "Largest contour area", false);
  AddLimitGroup(c1, c1l, G::lgBlobArea, "Blob area", "BlobArea", "Smallest blob area", "Largest blob area", false);
  // The only limit built with integer set: its text is shown without decimals and read back with
  // TextToInt, while the other limits are read as floating-point numbers.
  AddLimitGroup(c1, c1l, G::lgHoleCount, "Number of holes", "HoleCount", "Minimum number of holes",
                "Maximum number of holes", true);
  AddLimitGroup(c1, c1r, G::lgHoleArea, "Size of hole", "HoleArea", "Minimum hole area", "Maximum hole area", false);
  AddLimitGroup(c1, c1r, G::lgIntensity, "Intensity", "Intensity", "Minimum intensity", "Maximum intensity", false);
  c1l->addStretch();
  c1r->addStretch();
  QWidget* c2 = AddPage("tsConstraints2", "Constraints (2)");
  auto* c2c = new QHBoxLayout(c2);
  // Unlike the columns of the first constraints page, these two are kept in members, so a derived
  // frame can extend this page.
  auto* c2l = constraints2Left_ = new QVBoxLayout;
  auto* c2r = constraints2Right_ = new QVBoxLayout;
  c2c->addLayout(c2l);
  c2c->addLayout(c2r);
  AddLimitGroup(c2, c2l, G::lgAngle, "Angle", "Angle", "Minimum angle", "Maximum angle", false);
  AddLimitGroup(c2, c2l, G::lgCircularity, "Circularity", "Circularity", "Minimum circularity",
                "Maximum circularity", false);
  AddLimitGroup(c2, c2l, G::lgBoxWidth, "Width of bounding box", "BoxWidth", "Minimum width", "Maximum width", false);
  AddLimitGroup(c2, c2r, G::lgBoxLength, "Length of bounding box", "BoxLength", "Minimum length", "Maximum length",
                false);
  AddLimitGroup(c2, c2r, G::lgAxisRatio, "Axis ratio", "AxisRatio", "Minimum axis ratio", "Maximum axis ratio", false);
  c2l->addStretch();
  c2r->addStretch();

  QWidget* vis = AddPage("tsVisualisation", "Visualisation");
  OverlayColorSelector = new TOverlayColorSelector(vis);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(vis))->addWidget(OverlayColorSelector);

  connect(bBrowse, &QPushButton::clicked, this, [this] { bBrowseClick(); });
  connect(bLoad, &QPushButton::clicked, this, [this] { bLoadClick(); });
  connect(bSave, &QPushButton::clicked, this, [this] { bSaveClick(); });
  // A threshold edit holds either a number or the caption of a linked result item, hence the
  // browse button beside it.
  connect(bBrowseMinVID, &QPushButton::clicked, this, [this] { BrowseValueEdit(eMinThreshold); });
  connect(bBrowseMaxVID, &QPushButton::clicked, this, [this] { BrowseValueEdit(eMaxThreshold); });
}

void TBlob2Config::bBrowseClick() { BrowsePolygonFile(this, eFilename); }

// The file is read straight into the tool, so the polygon page has to be refilled from it
// afterwards. Changed() is called only after a successful load; with no tool, or after a failed
// read, the page stays as it is. Tool() is cast without a check, so this frame must only be given
// polygon blob tools.
void TBlob2Config::bLoadClick() {
  if (auto* t = static_cast<TPolygonBlobTool*>(Tool()); t && LoadPolygonFileOf(this, *t, eFilename->text())) {
    RoiPage->ReloadFromTool(*t);
    Changed();
  }
}

void TBlob2Config::bSaveClick() {
  if (auto* t = static_cast<TPolygonBlobTool*>(Tool())) {
    // Polygons edited on the page reach the tool only here or in ControlsToTool, so they are
    // copied first; otherwise the file would hold the older list. The tool keeps this list even if
    // writing then fails.
    RoiPage->ListToTool(*t);
    SavePolygonFileOf(this, *t, eFilename->text());
  }
}

void TBlob2Config::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TPolygonBlobTool&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  ShowResultReference();
  RoiPage->ToolToControls(t);
  eFilename->setText(ToQ(t.PathFile));
  cbReadFileAtStartup->setChecked(t.ReadFileAtStartup);
  // A link takes precedence over the number. Its full caption is shown, and ControlsToTool later
  // looks the item up again by that text.
  eMinThreshold->setText(t.MinLink ? ToQ(t.MinLink->GetFullCaption()) : FloatText(t.ThresholdMin, 3));
  eMaxThreshold->setText(t.MaxLink ? ToQ(t.MaxLink->GetFullCaption()) : FloatText(t.ThresholdMax, 3));
  eSmoothFactor->setText(QString::number(t.SmoothFactor));
  cbInvertThreshold->setChecked(t.InvertThreshold);
  cbMaxInclusive->setChecked(t.MaxInclusive);
  eMorph->setText(ToQ(t.Morph));
  cbSobel->setChecked(t.ActiveSobel);
  cbRotateChildRef->setChecked(t.RotateChildRef);
  for (const TLimitControls& c : Limits) c.Show(t.Limits[c.Group]);
  // The selector is handed the address of the items, not a copy, while the Visible flag is passed
  // by value and written back in ControlsToTool.
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
}

void TBlob2Config::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  RoiPage->ValidateControls();
  // Text that is the caption of a result item is accepted as a link; anything else has to read as
  // a number. Without a checker there is nothing to link to, so only numbers pass.
  for (QLineEdit* e : {eMinThreshold, eMaxThreshold})
    if (!Checker() || !Checker()->FindResultItemByCaption(ToStd(e->text()))) TextToFloat(e->text());
  TextToInt(eSmoothFactor->text());
  for (const TLimitControls& c : Limits) c.Validate();
}

// Fields are stored one after another with no way back, so the text should have passed
// ValidateControls before this runs. The base class part runs even when there is no tool.
void TBlob2Config::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TPolygonBlobTool*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  RoiPage->ControlsToTool(*t);
  t->PathFile = ToStd(eFilename->text());
  t->ReadFileAtStartup = cbReadFileAtStartup->isChecked();
  // The link is replaced each time, so typing a number over a caption removes it. The number is
  // stored only when no item matches: "100" with no such caption gives a null link and the value
  // 100, while a matching caption leaves the previous number untouched. The caption lookup comes
  // first, so an item captioned "100" would win over the number.
  const auto threshold = [this](QLineEdit* e, TVectorItem*& link, float& value) {
    link = Checker() ? Checker()->FindResultItemByCaption(ToStd(e->text())) : nullptr;
    if (!link) value = static_cast<float>(TextToFloat(e->text()));
  };
  threshold(eMinThreshold, t->MinLink, t->ThresholdMin);
  threshold(eMaxThreshold, t->MaxLink, t->ThresholdMax);
  t->SmoothFactor = TextToInt(eSmoothFactor->text());
  t->InvertThreshold = cbInvertThreshold->isChecked();
  t->MaxInclusive = cbMaxInclusive->isChecked();
  t->Morph = ToStd(eMorph->text());
  t->ActiveSobel = cbSobel->isChecked();
  t->RotateChildRef = cbRotateChildRef->isChecked();
  for (const TLimitControls& c : Limits) c.Store(t->Limits[c.Group]);
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
