/*
 * Builds the five pages of a polygon-based blob tool's frame and moves their values to and from
 * the tool. The polygon list is delegated to RoiPage, and every minimum/maximum pair to a
 * TLimitControls object, so the three transfer methods mostly forward to these helpers. The Group
 * index given to the limit objects in the constructor later selects the matching entry in the
 * tool, which makes it the link between page and data. Loading and saving a polygon file act on
 * the tool at once, outside the usual transfer.
 */
#include "tools/blob/ui/MultiBlobConfig.h"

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
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/FrameWidgets.h"
#include "tools/blob/ui/PolygonRoiPage.h"
#include "foundation/NamedValues.h"

namespace zyl {

using namespace frameui;

namespace {

// Returns the widget with its own type, so that creating, naming and assigning it fit in one
// expression without a cast.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// A small button for opening a selection, kept at a fixed width so that the edit beside it gets
// the remaining space of the row.
QPushButton* Dots(QWidget* parent, const char* name) {
  auto* b = Named(new QPushButton("...", parent), name);
  b->setFixedWidth(28);
  return b;
}

// Two columns on a page, each closed by a stretch by the caller.
std::pair<QVBoxLayout*, QVBoxLayout*> Columns(QWidget* page) {
  // The outer layout is installed on the page directly, so this can be used once per page and only
  // on a page that has no layout yet.
  auto* c = new QHBoxLayout(page);
  auto* l = new QVBoxLayout;
  auto* r = new QVBoxLayout;
  c->addLayout(l);
  c->addLayout(r);
  return {l, r};
}

}  // namespace

// Creates all pages up front and connects the buttons last, when the controls they refer to exist.
// No tool is consulted here; values arrive with ToolToControls.
TMultiBlobConfig::TMultiBlobConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TMultiBlobConfig");
  using M = TMultiBlob;

  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* sl = new QVBoxLayout(setup);
  QGroupBox* reference = Group(setup, "gbReference", "Reference");
  cbReference = Named(new QComboBox(reference), "cbReference");
  (new QVBoxLayout(reference))->addWidget(cbReference);
  sl->addWidget(reference);
  RoiPage = new TPolygonRoiPage(*this, setup);
  // The stretch factor of 1 gives the polygon group the spare height of the page, while the groups
  // around it keep their natural size.
  sl->addWidget(RoiPage->Group(), 1);
  QGroupBox* file = Group(setup, "gbPolygonFile", "Polygon definition file");
  auto* fg = new QGridLayout(file);
  eFilename = Named(new QLineEdit(file), "eFilename");
  bBrowse = Dots(file, "bBrowse");
  bLoad = Named(new QPushButton("Load", file), "bLoad");
  bSave = Named(new QPushButton("Save", file), "bSave");
  cbReadFileAtStartup = Named(new QCheckBox("Always read file at startup (overwrite VRK)", file), "cbReadFileAtStartup");
  fg->addWidget(eFilename, 0, 0);
  fg->addWidget(bBrowse, 0, 1);
  fg->addWidget(bLoad, 0, 2);
  fg->addWidget(bSave, 0, 3);
  fg->addWidget(cbReadFileAtStartup, 1, 0, 1, 4);
  sl->addWidget(file);
  cbContainedAsHoles = Named(new QCheckBox("Treat contained polygons as holes", setup), "cbContainedAsHoles");
  sl->addWidget(cbContainedAsHoles);

  QWidget* adv = AddPage("tsAdvanced", "Advanced");
  auto [aLeft, aRight] = Columns(adv);
  QGroupBox* search = Group(adv, "gbAreaSearch", "Area search");
  auto* ag = new QGridLayout(search);
  eMinThreshold = Named(new QLineEdit(search), "eMinThreshold");
  eMaxThreshold = Named(new QLineEdit(search), "eMaxThreshold");
  eSmoothFactor = Named(new QLineEdit(search), "eSmoothFactor");
  bBrowseMinVID = Dots(search, "bBrowseMinVID");
  bBrowseMaxVID = Dots(search, "bBrowseMaxVID");
  ag->addWidget(new QLabel("Minimum threshold", search), 0, 0);
  ag->addWidget(eMinThreshold, 0, 1);
  ag->addWidget(bBrowseMinVID, 0, 2);
  ag->addWidget(new QLabel("Maximum threshold", search), 1, 0);
  ag->addWidget(eMaxThreshold, 1, 1);
  ag->addWidget(bBrowseMaxVID, 1, 2);
  ag->addWidget(new QLabel("Smooth factor", search), 2, 0);
  ag->addWidget(eSmoothFactor, 2, 1);
  cbInvertThreshold = Named(new QCheckBox("Search outside threshold values", search), "cbInvertThreshold");
  cbAsPercentile = Named(new QCheckBox("Thresholds as percentiles", search), "cbAsPercentile");
  ag->addWidget(cbInvertThreshold, 3, 0, 1, 3);
  ag->addWidget(cbAsPercentile, 4, 0, 1, 3);
  aLeft->addWidget(search);
  aLeft->addStretch();
  QGroupBox* sobel = Group(adv, "gbSobel", "Emphasizing gradients");
  cbSobel = Named(new QCheckBox("Sobel filter", sobel), "cbSobel");
  (new QVBoxLayout(sobel))->addWidget(cbSobel);
  aRight->addWidget(sobel);
  QGroupBox* morph = Group(adv, "gbMorphology", "Morphology");
  auto* mg = new QVBoxLayout(morph);
  eMorph = Named(new QLineEdit(morph), "eMorph");
  mg->addWidget(eMorph);
  mg->addWidget(new QLabel("[e=erode, d=dilate)", morph));
  aRight->addWidget(morph);
  aRight->addStretch();

  QWidget* cons = AddPage("tsConstraints", "Constraints");
  auto [cLeft, cRight] = Columns(cons);
  // Group must be set for every entry, because ToolToControls and ControlsToTool use it, not the
  // position in the array, to find the tool's constraint.
  for (int c = 0; c < M::ctCount; ++c) Constraints[c].Group = c;
  // The hole count is the one constraint marked as a whole number; the others keep the default of
  // TLimitControls.
  Constraints[M::ctHoleCount].Integer = true;
  // Build returns a widget for the column. The constraints pass nullptr where the conditions
  // further down pass the caption for inverting the result.
  cLeft->addWidget(Constraints[M::ctContourArea].Build(cons, "Contour area", "ContourArea", "Smallest contour area",
                                                        "Largest contour area", nullptr));
  cLeft->addWidget(Constraints[M::ctBlobArea].Build(cons, "Blob area", "BlobArea", "Smallest blob area",
                                                     "Largest blob area", nullptr));
  QGroupBox* holes = Group(cons, "gbHoles", "Holes");
  auto* hg = new QGridLayout(holes);
  // Two limits share this group box, so they are placed into one grid instead of being built
  // separately. Place returns the row at which the next one continues, which keeps the hole area
  // below the hole count however many rows that took.
  int row = Constraints[M::ctHoleCount].Place(holes, hg, 0, "HoleCount", "Minimum number of these holes",
                                              "Maximum number of these holes", nullptr);
  Constraints[M::ctHoleArea].Place(holes, hg, row, "HoleArea", "Minimum hole area", "Maximum hole area", nullptr);
  cLeft->addWidget(holes);
  cRight->addWidget(Constraints[M::ctCircularity].Build(cons, "Circularity", "Circularity", "Minimum circularity",
                                                         "Maximum circularity", nullptr));
  cRight->addWidget(Constraints[M::ctIntensity].Build(cons, "Intensity", "Intensity", "Minimum intensity",
                                                       "Maximum intensity", nullptr));
  cLeft->addStretch();
  cRight->addStretch();

  QWidget* conds = AddPage("tsConditions", "Conditions");
  auto* condsLayout = new QVBoxLayout(conds);
  condsLayout->addWidget(new QLabel("ROI polygon is flagged OK based on the active conditions:", conds));
  auto* condsColumns = new QHBoxLayout;
  auto* dLeft = new QVBoxLayout;
  auto* dRight = new QVBoxLayout;
  condsColumns->addLayout(dLeft);
  condsColumns->addLayout(dRight);
  condsLayout->addLayout(condsColumns);
  // Whether a condition takes whole numbers follows from its place in the enumeration: indices up
  // to and including cdIgnoredHoleCount are integers, and the next one is not. Reordering the
  // enumeration or inserting an entry there changes the kind of limit. The comma joins both
  // assignments into the single loop statement.
  for (int c = 0; c < M::cdCount; ++c) Conditions[c].Group = c, Conditions[c].Integer = c <= M::cdIgnoredHoleCount;
  const char* inv = "Invert result";
  // BlobArea and HoleCount are used as short names on the constraints page as well; the conditions
  // pass the additional argument "Cond".
  dLeft->addWidget(Conditions[M::cdBlobCount].Build(conds, "Blob count", "BlobCount", "Min number of blobs in polygon",
                                                    "Max number of blobs in polygon", inv, "Cond"));
  dLeft->addWidget(Conditions[M::cdHoleCount].Build(conds, "Holes", "HoleCount", "Min number of holes per blob",
                                                    "Max number of holes per blob", inv, "Cond"));
  dLeft->addWidget(Conditions[M::cdIgnoredHoleCount].Build(conds, "Ignored holes", "IgnoredHoleCount",
                                                           "Min ignored holes per blob", "Max ignored holes per blob",
                                                           inv, "Cond"));
  QGroupBox* contrast = Group(conds, "gbCondContrast", "Contrast");
  auto* kg = new QGridLayout(contrast);
  auto* pr = new QHBoxLayout;
  eCondLoContrastPercentile = Named(new QLineEdit(contrast), "eCondLoContrastPercentile");
  eCondHiContrastPercentile = Named(new QLineEdit(contrast), "eCondHiContrastPercentile");
  pr->addWidget(new QLabel("Contrast measured between percentiles", contrast));
  pr->addWidget(eCondLoContrastPercentile);
  pr->addWidget(new QLabel("and", contrast));
  pr->addWidget(eCondHiContrastPercentile);
  kg->addLayout(pr, 0, 0, 1, 2);
  // Contrast is a separate member outside the Conditions array, so the loops over that array don't
  // reach it and it is shown, validated and stored by its own calls. It starts at row 1 because
  // the percentile edits occupy row 0.
  Contrast.Place(contrast, kg, 1, "Contrast", "Minimum contrast", "Maximum contrast", inv, "Cond");
  dRight->addWidget(contrast);
  dRight->addWidget(Conditions[M::cdBlobArea].Build(conds, "Area", "BlobArea", "Min blob area in polygon",
                                                    "Max blob area in polygon", inv, "Cond"));
  dRight->addWidget(Conditions[M::cdBlobCoverage].Build(conds, "Coverage (%)", "BlobCoverage",
                                                        "Min blob coverage in polygon", "Max blob coverage in polygon",
                                                        inv, "Cond"));
  dLeft->addStretch();
  dRight->addStretch();

  QWidget* vis = AddPage("tsVisualisation", "Visualisation");
  OverlayColorSelector = Named(new TOverlayColorSelector(vis), "OverlayColorSelector");
  (new QVBoxLayout(vis))->addWidget(OverlayColorSelector);

  connect(bBrowse, &QPushButton::clicked, this, [this] { BrowsePolygonFile(this, eFilename); });
  // Loads straight into the tool, then refills the polygon page from it and reports the change.
  // The order in the condition matters: without a tool nothing is loaded, and after a failed load
  // neither the page nor the change state is touched.
  connect(bLoad, &QPushButton::clicked, this, [this] {
    if (auto* t = static_cast<TMultiBlob*>(Tool()); t && LoadPolygonFileOf(this, *t, eFilename->text())) {
      RoiPage->ReloadFromTool(*t);
      Changed();
    }
  });
  connect(bSave, &QPushButton::clicked, this, [this] {
    if (auto* t = static_cast<TMultiBlob*>(Tool())) {
      // Brings the polygon list of the page into the tool first, so that the saved file contains
      // the current edits and not the state last stored. The path comes from the edit, which may
      // differ from the tool's PathFile until ControlsToTool runs.
      RoiPage->ListToTool(*t);
      SavePolygonFileOf(this, *t, eFilename->text());
    }
  });
  connect(bBrowseMinVID, &QPushButton::clicked, this, [this] { BrowseValueEdit(eMinThreshold); });
  connect(bBrowseMaxVID, &QPushButton::clicked, this, [this] { BrowseValueEdit(eMaxThreshold); });
}

// The cast is unchecked, so the tool has to be a TMultiBlob. Limits and polygons are filled by
// their helpers, the remaining controls directly.
void TMultiBlobConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TMultiBlob&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  RoiPage->ToolToControls(t);
  eFilename->setText(ToQ(t.PathFile));
  cbReadFileAtStartup->setChecked(t.ReadFileAtStartup);
  cbContainedAsHoles->setChecked(t.ContainedAsHoles);
  // A threshold linked to a result shows that result's full caption in place of a number.
  // ControlsToTool recognises the link by looking this text up again.
  eMinThreshold->setText(t.MinLink ? ToQ(t.MinLink->GetFullCaption()) : FloatText(t.ThresholdMin, 3));
  eMaxThreshold->setText(t.MaxLink ? ToQ(t.MaxLink->GetFullCaption()) : FloatText(t.ThresholdMax, 3));
  eSmoothFactor->setText(QString::number(t.SmoothFactor));
  cbInvertThreshold->setChecked(t.InvertThreshold);
  cbAsPercentile->setChecked(t.AsPercentile);
  eMorph->setText(ToQ(t.Morph));
  cbSobel->setChecked(t.ActiveSobel);
  // The copied Group index picks the tool entry, so each limit object shows the constraint or
  // condition it was set up for.
  for (const TLimitControls& c : Constraints) c.Show(t.Constraints[c.Group]);
  for (const TLimitControls& c : Conditions) c.Show(t.Conditions[c.Group]);
  Contrast.Show(t.Contrast);
  eCondLoContrastPercentile->setText(QString::number(t.ContrastLow));
  eCondHiContrastPercentile->setText(QString::number(t.ContrastHigh));
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
}

void TMultiBlobConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  RoiPage->ValidateControls();
  // A threshold may be the caption of a result or a number. Text that matches a caption is
  // accepted as it is; anything else, or any text when there is no checker to ask, goes through
  // the number conversion. So "12.5" is parsed unless a result bears that caption.
  for (QLineEdit* e : {eMinThreshold, eMaxThreshold})
    if (!Checker() || !Checker()->FindResultItemByCaption(ToStd(e->text()))) TextToFloat(e->text());
  TextToInt(eSmoothFactor->text());
  for (const TLimitControls& c : Constraints) c.Validate();
  for (const TLimitControls& c : Conditions) c.Validate();
  Contrast.Validate();
  // Both percentiles are whole numbers and go through the same conversion as on storing; the
  // results are discarded.
  TextToInt(eCondLoContrastPercentile->text());
  TextToInt(eCondHiContrastPercentile->text());
}

// Writes the page back in full once the base class part is done, and does nothing more if no tool
// is attached.
void TMultiBlobConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TMultiBlob*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  RoiPage->ControlsToTool(*t);
  // Stores just the path. Reading or writing the polygon file is left to the Load and Save
  // buttons.
  t->PathFile = ToStd(eFilename->text());
  t->ReadFileAtStartup = cbReadFileAtStartup->isChecked();
  t->ContainedAsHoles = cbContainedAsHoles->isChecked();
  // The lookup comes first and always overwrites the link, so typing a number over a caption
  // removes the old link. With a match the stored number stays as it was: a threshold of 40 that
  // gets linked still holds 40 beside the link. Without a match, "55" clears the link and stores
  // 55.
  const auto threshold = [this](QLineEdit* e, TVectorItem*& link, float& value) {
    link = Checker() ? Checker()->FindResultItemByCaption(ToStd(e->text())) : nullptr;
    if (!link) value = static_cast<float>(TextToFloat(e->text()));
  };
  threshold(eMinThreshold, t->MinLink, t->ThresholdMin);
  threshold(eMaxThreshold, t->MaxLink, t->ThresholdMax);
  t->SmoothFactor = TextToInt(eSmoothFactor->text());
  t->InvertThreshold = cbInvertThreshold->isChecked();
  t->AsPercentile = cbAsPercentile->isChecked();
  t->Morph = ToStd(eMorph->text());
  t->ActiveSobel = cbSobel->isChecked();
  // Uses the same Group index as the display in ToolToControls, so a limit returns to the entry it
  // was read from.
  for (const TLimitControls& c : Constraints) c.Store(t->Constraints[c.Group]);
  for (const TLimitControls& c : Conditions) c.Store(t->Conditions[c.Group]);
  // Stored apart from the loops, as is its percentile pair, because it isn't an element of
  // Conditions.
  Contrast.Store(t->Contrast);
  t->ContrastLow = TextToInt(eCondLoContrastPercentile->text());
  t->ContrastHigh = TextToInt(eCondHiContrastPercentile->text());
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
