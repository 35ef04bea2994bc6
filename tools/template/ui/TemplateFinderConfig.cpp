/*
 * Builds the setup, constraints and visualisation pages of the template finder frame and moves
 * settings between its controls and the tool. ShowTool copies the tool's settings into the
 * controls and its templates into slots_; the tabs then pick which slot the single set of template
 * controls shows, with shown_ as its index. TemplateTabControlChanging stores those controls back
 * into the slot and must run before another slot is shown or the slots are read. On apply,
 * ControlsToTool stores the shown slot, validates the texts and lets WriteTool replace the tool's
 * templates. Reduced frames leave some controls null, hence the null tests.
 */
#include "tools/template/ui/TemplateFinderConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/GrayBitmap.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "tools/template/DovrelTemplateFinder.h"
#include "tools/template/TemplateFinder.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/ui/TemplateFrameParts.h"

namespace zyl {

using namespace frameui;
using namespace templateui;

namespace {

// Our own clipboard subscription, apart from the base frame's.
const char kClipboardCode = 0;

// Gives -1 when no button is checked, so a caller that stores the tag in an unsigned field has to
// clamp it first.
int CheckedTag(std::initializer_list<QRadioButton*> buttons) {
  for (QRadioButton* b : buttons)
    if (b && b->isChecked()) return b->property("Tag").toInt();
  return -1;
}

// An exclusive radio button ignores setChecked(false) while it is the checked one; the change
// happens when the button with the matching tag is checked. A tag that no button carries therefore
// leaves the selection as it was.
void CheckByTag(std::initializer_list<QRadioButton*> buttons, int tag) {
  for (QRadioButton* b : buttons)
    if (b) b->setChecked(b->property("Tag").toInt() == tag);
}

}  // namespace

// With reduced set, the name, sub-image, match count and distance controls are not created and
// keep the null of their declarations. A control added under such a condition needs the same null
// default and a null test wherever both variants pass.
TTemplateFinderConfig::TTemplateFinderConfig(QWidget* parent, bool reduced)
    : TTemplateFrameBase(parent), reduced_(reduced) {
  setObjectName(reduced ? "TDovrelTemplateFinderConfig" : "TTemplateFinderConfig");
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* columns = new QHBoxLayout(setup);
  auto* left = new QVBoxLayout;
  columns->addLayout(left);

  left->addWidget(ReferenceGroup(setup, cbReference));

  QGroupBox* area = Group(setup, "gbSearchArea", "Search area");
  auto* ag = new QGridLayout(area);
  // The shape buttons and the decimation buttons have different group boxes as parents, which
  // keeps their exclusive choices independent of each other.
  rbRect = TagRadio(area, "rbRect", "Rectangular", 0);
  rbCirc = TagRadio(area, "rbCirc", "Circular", 1);
  ag->addWidget(rbRect, 0, 0);
  ag->addWidget(rbCirc, 0, 1);
  eCenterX = Edit(area, "eCenterX");
  eCenterY = Edit(area, "eCenterY");
  edx = Edit(area, "edx");
  edy = Edit(area, "edy");
  eAngle = Edit(area, "eAngle");
  eRadius = Edit(area, "eRadius");
  ldx = Label(area, "ldx", "dX");
  ldy = Label(area, "ldy", "dY");
  lAngle = Label(area, "lAngle", "Angle");
  lRadius = Label(area, "lRadius", "Radius");
  const std::pair<QLabel*, QLineEdit*> rows[] = {{Label(area, nullptr, "Center-X"), eCenterX},
                                                 {Label(area, nullptr, "Center-Y"), eCenterY},
                                                 {ldx, edx},
                                                 {ldy, edy},
                                                 {lAngle, eAngle},
                                                 {lRadius, eRadius}};
  // Row 0 holds the shape buttons, so the six edits take rows 1 to 6 and r ends at 7, the row of
  // the two ROI buttons. A further entry in rows moves the buttons down by itself.
  int r = 1;
  for (const auto& [label, edit] : rows) {
    ag->addWidget(label, r, 0);
    ag->addWidget(edit, r++, 1);
  }
  RoiButtons(area, bPasteROI, bCopyROI);
  ag->addWidget(bPasteROI, r, 0);
  ag->addWidget(bCopyROI, r, 1);
  left->addWidget(area);

  QGroupBox* dec = Group(setup, "gbDecimation", "Decimation ");
  auto* dg = new QGridLayout(dec);
  cbDecimate = Check(dec, "cbDecimate", "Use decimation");
  lDecimateFactor = Label(dec, "lDecimateFactor", "Factor");
  eDecimateFactor = Edit(dec, "eDecimateFactor");
  bBrowseDecimateFactorVID = Browse(dec, "bBrowseDecimateFactorVID");
  rbEliminate = TagRadio(dec, "rbEliminate", "Eliminate lines", 0);
  rbSmooth = TagRadio(dec, "rbSmooth", "Smoothing", 1);
  dg->addWidget(cbDecimate, 0, 0, 1, 3);
  dg->addWidget(lDecimateFactor, 1, 0);
  dg->addWidget(eDecimateFactor, 1, 1);
  dg->addWidget(bBrowseDecimateFactorVID, 1, 2);
  dg->addWidget(rbEliminate, 2, 0, 1, 3);
  dg->addWidget(rbSmooth, 3, 0, 1, 3);
  left->addWidget(dec);
  left->addStretch();

  QGroupBox* tg = Group(setup, "gbTemplate", "Template/Mask");
  auto* tv = new QVBoxLayout(tg);
  const TTemplateEditor editor = BuildTemplateEditor(
      tg, tv,
      {"TemplateTabControl", true,
       {"bOpen", "Load template from file", "Open"},
       {"bPaste", "Paste template from Clipboard", "Paste"},
       {"bAdd", "New Template", "+"},
       {"bDelete", "Delete this template", "-"},
       false,
       {260, 200},
       {{"Height", "HeightLabel", "0"}, {"Width", "WidthLabel", "0"}, {"Masked", "MaskedLabel", "0/0"}}});
  TemplateTabControl = editor.Tabs;
  bOpen = editor.Open, bPaste = editor.Paste, bAdd = editor.Add, bDelete = editor.Delete;
  PaintBox = editor.PaintBox;
  // The indices follow the order of the Height, Width and Masked entries in the call above;
  // reordering those means reordering these.
  HeightLabel = editor.Info[0], WidthLabel = editor.Info[1], MaskedLabel = editor.Info[2];
  auto* tgrid = new QGridLayout;
  cbTemplateActive = Check(tg, "cbTemplateActive", "Active");
  tgrid->addWidget(cbTemplateActive, 0, 0);
  // Row 0 is the active box and, in the full frame, the name. Each later row starts with ++tr in
  // its first addWidget and reuses tr for the rest, so the threshold is on row 1 and the sub-image
  // on row 2.
  int tr = 0;
  if (!reduced) {
    eTemplateName = Edit(tg, "eTemplateName");
    tgrid->addWidget(Label(tg, nullptr, "Name"), 0, 1);
    tgrid->addWidget(eTemplateName, 0, 2, 1, 2);
  }
  eThreshold = Edit(tg, "eThreshold");
  bBrowseThresholdVID = Browse(tg, "bBrowseThresholdVID");
  tgrid->addWidget(Label(tg, nullptr, "Threshold"), ++tr, 1);
  tgrid->addWidget(eThreshold, tr, 2);
  tgrid->addWidget(bBrowseThresholdVID, tr, 3);
  if (!reduced) {
    cbSubActive = Check(tg, "cbSubActive", "Use subimage");
    eSubThreshold = Edit(tg, "eSubThreshold");
    bBrowseSubThresholdVID = Browse(tg, "bBrowseSubThresholdVID");
    cbInvSubThreshold = Check(tg, "cbInvSubThreshold", "Inv");
    tgrid->addWidget(cbSubActive, ++tr, 0);
    tgrid->addWidget(Label(tg, nullptr, "Threshold"), tr, 1);
    tgrid->addWidget(eSubThreshold, tr, 2);
    tgrid->addWidget(bBrowseSubThresholdVID, tr, 3);
    tgrid->addWidget(cbInvSubThreshold, tr, 4);
  }
  tv->addLayout(tgrid);
  // The position of a name in this list is the index SelectImage receives, so inserting a brush
  // ahead of Image5x5r changes what the fixed index in ShowTool selects.
  BuildBrushRow(tg, tv,
                {"Image1x1", "Image3x3", "Image5x5", "Image5x5r", "Image7x7", "Image7x7r", "Image3x3r", "Image9x9r",
                 "Image9x9"},
                true, brushes_, BrushButtons, this, [this](int i) { SelectImage(i); });
  columns->addWidget(tg, 1);

  QWidget* cons = AddPage("tsConstraints", "Constraints");
  auto* cv = new QVBoxLayout(cons);
  if (!reduced) {
    QGridLayout* g = LimitGroup(cons, cv, "gbMaxCount", "Max no of matches");
    LimitRow(g, 0, nullptr, false, cbMaxCountActive, "cbMaxCountActive", eMaxCount, "eMaxCount", bBrowseMaxCountVID,
             "bBrowseMaxCountVID");
  }
  {
    QGridLayout* g = LimitGroup(cons, cv, "gbMinAccept", "Minimum score for accept");
    LimitRow(g, 0, nullptr, false, cbMinAcceptActive, "cbMinAcceptActive", eMinAccept, "eMinAccept",
             bBrowseMinAcceptVID, "bBrowseMinAcceptVID");
  }
  if (!reduced) {
    QGridLayout* g = LimitGroup(cons, cv, "gbMinDist", "Minimum distance between matches");
    LimitRow(g, 0, nullptr, false, cbMinDistActive, "cbMinDistActive", eMinDist, "eMinDist", bBrowseMinDistVID,
             "bBrowseMinDistVID");
    // Row 0 is taken by the limit itself, so the unit buttons go on row 1. Their parent is this
    // limit's own group, which makes them exclusive with each other alone.
    rbDistRef = TagRadio(g->parentWidget(), "rbDistRef", "Ref.coord", 0);
    rbDistPix = TagRadio(g->parentWidget(), "rbDistPix", "Pixels", 1);
    g->addWidget(rbDistRef, 1, 2);
    g->addWidget(rbDistPix, 1, 3, 1, 2);
  }
  {
    QGridLayout* g = LimitGroup(cons, cv, "gbIntensity", "Intensity");
    LimitRow(g, 0, "Min", false, cbMinIntensActive, "cbMinIntensActive", eMinIntens, "eMinIntens", bBrowseMinIntensVID,
             "bBrowseMinIntensVID");
    LimitRow(g, 1, "Max", false, cbMaxIntensActive, "cbMaxIntensActive", eMaxIntens, "eMaxIntens", bBrowseMaxIntensVID,
             "bBrowseMaxIntensVID");
  }
  {
    QGridLayout* g = LimitGroup(cons, cv, "gbSTD", "Standard deviation");
    LimitRow(g, 0, "Min", false, cbMinSTDActive, "cbMinSTDActive", eMinSTD, "eMinSTD", bBrowseMinSTDVID,
             "bBrowseMinSTDVID");
    LimitRow(g, 1, "Max", false, cbMaxSTDActive, "cbMaxSTDActive", eMaxSTD, "eMaxSTD", bBrowseMaxSTDVID,
             "bBrowseMaxSTDVID");
  }
  cv->addStretch();

  QWidget* vis = AddPage("tsVisualisation", "Visualisation");
  OverlayColorSelector = new TOverlayColorSelector(vis);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(vis))->addWidget(OverlayColorSelector);

  PaintBox->OnMaskChanged = [this](TMaskImage&) { UpdateMaskLabels(); };
  if (!reduced) SetRoiSheet(setup);
  // Stays 0 until RoiShapeClick sets 1 for a rectangle or 2 for a circle.
  RegionKind = 0;
  // clicked reports the user's action, not setChecked from code. ShowTool therefore calls
  // RoiShapeClick and EnableAll itself after it has set the buttons and boxes.
  connect(rbRect, &QRadioButton::clicked, this, [this] { RoiShapeClick(); });
  connect(rbCirc, &QRadioButton::clicked, this, [this] { RoiShapeClick(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  ConnectEditorButtons(bOpen, bPaste, [this] { OpenClick(); }, [this] { PasteClick(); });
  // The signal comes when the tab bar already has its new index, so the slot being left is known
  // from shown_ alone. Storing must come first: ShowSlot overwrites both shown_ and the controls.
  connect(TemplateTabControl, &QTabBar::currentChanged, this, [this](int) {
    TemplateTabControlChanging();
    TemplateTabControlChange();
  });
  if (cbSubActive)
    connect(cbSubActive, &QCheckBox::clicked, this, [this](bool on) { PaintBox->SetSubBoxActive(on); });
  for (QCheckBox* b : {cbDecimate, cbMaxCountActive, cbMinAcceptActive, cbMinDistActive, cbMinIntensActive,
                       cbMaxIntensActive, cbMinSTDActive, cbMaxSTDActive})
    if (b) connect(b, &QCheckBox::clicked, this, [this] { EnableAll(); });
  // The first pair is spelled out because it fixes the element type for the braces after it. Pairs
  // of controls the reduced frame lacks have a null button and are skipped; e is a copy of the
  // pointer, so the handler does not depend on the loop variable.
  for (auto [button, edit] : {std::pair{bBrowseThresholdVID, eThreshold}, {bBrowseSubThresholdVID, eSubThreshold},
                              {bBrowseDecimateFactorVID, eDecimateFactor}, {bBrowseMaxCountVID, eMaxCount},
                              {bBrowseMinAcceptVID, eMinAccept}, {bBrowseMinDistVID, eMinDist},
                              {bBrowseMinIntensVID, eMinIntens}, {bBrowseMaxIntensVID, eMaxIntens},
                              {bBrowseMinSTDVID, eMinSTD}, {bBrowseMaxSTDVID, eMaxSTD}})
    if (button) connect(button, &QPushButton::clicked, this, [this, e = edit] { BrowseValueEdit(e); });
  // The handler holds this, so the destructor has to end the subscription with the same owner and
  // key.
  SubscribeClipboardChange(this, [this](const void*) { ClipboardChanged(); }, &kClipboardCode);
  // Sets the paste button for what the clipboard holds now, without waiting for a change.
  ClipboardChanged();
  EnableAll();
}

// The tool's OnPasteRoi and the clipboard handler both capture this frame, so both are withdrawn
// before it goes; a tool that outlives the frame would otherwise call into a destroyed object. A
// null tool or one of another type fails the casts and is left alone.
TTemplateFinderConfig::~TTemplateFinderConfig() {
  UnsubscribeClipboardChange(this, &kClipboardCode);
  if (auto* t = dynamic_cast<TTemplateFinder*>(Tool())) t->OnPasteRoi = nullptr;
  if (auto* t = dynamic_cast<TDovrelTemplateFinder*>(Tool())) t->OnPasteRoi = nullptr;
}

// The tab bar's index, -1 without tabs. While a tab change is being handled it is already the new
// tab, whereas shown_ is still the old one.
int TTemplateFinderConfig::TemplateIndex() const { return TemplateTabControl->currentIndex(); }

// Makes each limit's controls follow its check box. A missing box skips its whole row, and a
// missing control is skipped by itself, so one table serves both variants. A new control of a
// limit belongs in its row here.
void TTemplateFinderConfig::EnableAll() {
  auto on = [](QCheckBox* box, std::initializer_list<QWidget*> controls) {
    if (!box) return;
    for (QWidget* w : controls)
      if (w) w->setEnabled(box->isChecked());
  };
  on(cbDecimate, {lDecimateFactor, eDecimateFactor, bBrowseDecimateFactorVID, rbEliminate, rbSmooth});
  on(cbMaxCountActive, {eMaxCount, bBrowseMaxCountVID});
  on(cbMinAcceptActive, {eMinAccept, bBrowseMinAcceptVID});
  on(cbMinDistActive, {eMinDist, bBrowseMinDistVID, rbDistRef, rbDistPix});
  on(cbMinIntensActive, {eMinIntens, bBrowseMinIntensVID});
  on(cbMaxIntensActive, {eMaxIntens, bBrowseMaxIntensVID});
  on(cbMinSTDActive, {eMinSTD, bBrowseMinSTDVID});
  on(cbMaxSTDActive, {eMaxSTD, bBrowseMaxSTDVID});
}

// Fills the frame from either finder type. The order matters: the shape buttons are set before
// RoiShapeClick and the check boxes before EnableAll, since both read the controls, and the slots
// are complete before a tab is shown. Edits not yet applied are lost, because slots_ is rebuilt
// from the tool.
template <class T>
void TTemplateFinderConfig::ShowTool(T& t) {
  t.OnPasteRoi = [this] { bPasteROIClick(); };
  FillReferenceCombo(t, 1, cbReference);
  // Any shape other than 1 is shown as rectangular, so a stored 2 selects rbRect and is written
  // back as 0 on the next apply.
  CheckByTag({rbRect, rbCirc}, t.RoiShape == 1 ? 1 : 0);
  SetEditSingle(eCenterX, t.Center.x);
  SetEditSingle(eCenterY, t.Center.y);
  SetEditSingle(edx, t.Length);
  SetEditSingle(edy, t.Width);
  SetEditSingle(eAngle, t.Angle);
  SetEditSingle(eRadius, t.Radius);
  RoiShapeClick();
  cbDecimate->setChecked(t.Decimate);
  CheckByTag({rbEliminate, rbSmooth}, t.DecimateKind);
  // The -1 asks for an integer text: a factor of 4 reads "4", while the limits below that pass 3
  // get decimals.
  eDecimateFactor->setText(LinkText(t.DecimateFactorLink, t.DecimateFactor, -1));
  auto limit = [&](QCheckBox* box, QLineEdit* edit, const TTemplateFinder::TLimit& l, int decimals) {
    box->setChecked(l.Active);
    edit->setText(LinkText(l.Link, l.Value, decimals));
  };
  // The branch is discarded at compile time for the other finder, which therefore need not have
  // these members, and whose controls would be null here.
  if constexpr (std::is_same_v<T, TTemplateFinder>) {
    limit(cbMaxCountActive, eMaxCount, t.MaxCount, -1);
    limit(cbMinDistActive, eMinDist, t.MinDist, 3);
    CheckByTag({rbDistRef, rbDistPix}, t.MinDistPix ? 1 : 0);
  }
  limit(cbMinAcceptActive, eMinAccept, t.MinAccept, 3);
  limit(cbMinIntensActive, eMinIntens, t.MinIntens, 3);
  limit(cbMaxIntensActive, eMaxIntens, t.MaxIntens, 3);
  limit(cbMinSTDActive, eMinSTD, t.MinSTD, 3);
  limit(cbMaxSTDActive, eMaxSTD, t.MaxSTD, 3);
  EnableAll();
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // The selector gets the address of the tool's own overlay items, unlike the templates, which are
  // copied into slots.
  OverlayColorSelector->SetItems(&t.OverlayItems());

  slots_.clear();
  // A slot keeps a threshold as text, so a link is stored as its caption and found again by LinkOf
  // when the text is validated or written.
  auto numberText = [](const TVectorItem* link, float v) { return link ? link->GetFullCaption() : NumberText(v); };
  for (const TTemplateRecord& rec : t.Templates) {
    TSlot s;
    s.Active = rec.Active;
    s.Name = rec.TemplateName;
    s.Threshold = numberText(rec.ThresholdLink, rec.Threshold);
    s.SubActive = rec.SubActive;
    s.SubThreshold = numberText(rec.SubThresholdLink, rec.SubThreshold);
    s.InvSubThreshold = rec.InvSubThreshold;
    s.SubBox = rec.SubBox;
    PictureFromRecord(rec, s);
    slots_.push_back(std::move(s));
  }
  FillTemplateTabs(TemplateTabControl, slots_.size());
  shown_ = -1;
  // A tool without templates still gets one slot to edit. It starts with the defaults of TSlot,
  // such as the threshold text "100", and WriteTool makes a record of it as of any other slot.
  if (slots_.empty()) {
    AddClick();
  } else {
    TemplateTabControlChange();
  }
  SelectImage(3);  // Image5x5r
}

// The base frame fills its part first. The casts then choose the ShowTool instance; a tool of
// neither type leaves the controls of this class untouched.
void TTemplateFinderConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  if (auto* t = dynamic_cast<TTemplateFinder*>(&tool)) ShowTool(*t);
  if (auto* t = dynamic_cast<TDovrelTemplateFinder*>(&tool)) ShowTool(*t);
}

// Converts every text and drops the result: the conversions are run for the error they raise on a
// bad text. A text that names a result counts as valid and is not parsed. The area edits take no
// links, so they are always read as numbers.
void TTemplateFinderConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  for (QLineEdit* e : {eCenterX, eCenterY, edx, edy, eAngle, eRadius}) GetEditSingle(e);
  auto number = [this](QLineEdit* e, bool integer) {
    // Null stands for a control the reduced frame does not have.
    if (!e || LinkOf(e->text())) return;
    if (integer)
      TextToInt(e->text());
    else
      TextToFloat(e->text());
  };
  number(eDecimateFactor, true);
  number(eMaxCount, true);
  for (QLineEdit* e : {eMinAccept, eMinDist, eMinIntens, eMaxIntens, eMinSTD, eMaxSTD}) number(e, false);
  number(eThreshold, false);
  number(eSubThreshold, false);
  for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
    if (i == shown_) continue;  // its texts are in the controls
    for (const std::string* text : {&slots_[static_cast<size_t>(i)].Threshold, &slots_[static_cast<size_t>(i)].SubThreshold})
      if (!LinkOf(ToQ(*text))) TextToFloat(ToQ(*text));
  }
}

// Writes the controls and slots_ into either finder type. It reads the templates from slots_ and
// not from the controls, so the shown slot must have been stored before, and it expects texts that
// ValidateControls has passed. A setting that is linked keeps its previous number, because the
// value is assigned only without a link.
template <class T>
void TTemplateFinderConfig::WriteTool(T& t) {
  ApplyReferenceCombo(t, cbReference);
  // The clamp turns "none checked" into 0; cast directly, -1 would become 255 in a uint8_t.
  t.RoiShape = static_cast<uint8_t>(std::max(0, CheckedTag({rbRect, rbCirc})));
  t.Radius = GetEditSingle(eRadius);
  t.Center = {GetEditSingle(eCenterX), GetEditSingle(eCenterY)};
  t.Angle = GetEditSingle(eAngle);
  t.Length = GetEditSingle(edx);
  t.Width = GetEditSingle(edy);
  t.Decimate = cbDecimate->isChecked();
  t.DecimateFactorLink = LinkOf(eDecimateFactor->text());
  if (!t.DecimateFactorLink) t.DecimateFactor = TextToInt(eDecimateFactor->text());
  t.DecimateKind = static_cast<uint8_t>(std::max(0, CheckedTag({rbEliminate, rbSmooth})));
  auto limit = [&](QCheckBox* box, QLineEdit* edit, TTemplateFinder::TLimit& l, bool integer) {
    l.Active = box->isChecked();
    EditToParam(edit, l, integer);
  };
  if constexpr (std::is_same_v<T, TTemplateFinder>) {
    // The match count is parsed as an integer, the other limits as floating-point numbers, the
    // same split as in ValidateControls.
    limit(cbMaxCountActive, eMaxCount, t.MaxCount, true);
    limit(cbMinDistActive, eMinDist, t.MinDist, false);
    t.MinDistPix = CheckedTag({rbDistRef, rbDistPix}) == 1;
  }
  limit(cbMinAcceptActive, eMinAccept, t.MinAccept, false);
  limit(cbMinIntensActive, eMinIntens, t.MinIntens, false);
  limit(cbMaxIntensActive, eMaxIntens, t.MaxIntens, false);
  limit(cbMinSTDActive, eMinSTD, t.MinSTD, false);
  limit(cbMaxSTDActive, eMaxSTD, t.MaxSTD, false);
  t.Visible = OverlayColorSelector->GetShowGraphics();

  // the new templates are complete before the old ones go
  kravik::ArrState state = ArrState() ? ArrState() : GlobalArrState;
  TTemplateList list;
  for (const TSlot& s : slots_) {
    TTemplateRecord rec;
    rec.Active = s.Active;
    rec.TemplateName = s.Name;
    rec.ThresholdLink = LinkOf(ToQ(s.Threshold));
    // The record is new, so with a link its number stays at the record's default rather than the
    // old template's value.
    if (!rec.ThresholdLink) rec.Threshold = static_cast<float>(TextToFloat(ToQ(s.Threshold)));
    rec.SubActive = s.SubActive;
    rec.SubThresholdLink = LinkOf(ToQ(s.SubThreshold));
    if (!rec.SubThresholdLink) rec.SubThreshold = static_cast<float>(TextToFloat(ToQ(s.SubThreshold)));
    rec.InvSubThreshold = s.InvSubThreshold;
    rec.SubBox = s.SubBox;
    PictureToRecord(s, state, rec);
    list.push_back(std::move(rec));
  }
  t.Templates = std::move(list);
  // These calls follow the assignment so that they work on the complete new list.
  t.PrepareTemplates();
  t.WriteTemplates();
  t.ReadTemplates();
}

void TTemplateFinderConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  if (!Tool()) return;
  // Without this the last edits of the shown template would be missing, as they are still in the
  // controls and WriteTool reads slots_.
  TemplateTabControlChanging();
  ValidateControls();  // a bad text raises here, before anything is written
  if (auto* t = dynamic_cast<TTemplateFinder*>(Tool())) WriteTool(*t);
  if (auto* t = dynamic_cast<TDovrelTemplateFinder*>(Tool())) WriteTool(*t);
}

// Stores the controls in the slot they show and does nothing when shown_ is -1 or past the end.
// shown_ itself is left as it is, so it can run again while the same tab stays, as on each apply.
void TTemplateFinderConfig::TemplateTabControlChanging() {
  if (shown_ < 0 || shown_ >= static_cast<int>(slots_.size())) return;
  TSlot& s = slots_[static_cast<size_t>(shown_)];
  TakeCommon(s);
  s.Threshold = ToStd(eThreshold->text());
  s.SubBox = PaintBox->SubBox();
  TakePicture(s);
}

// Moves the controls to another slot without storing the old one; a caller that wants to keep
// those edits runs TemplateTabControlChanging first. An index outside slots_ empties the picture
// and sets shown_ to -1, so that later store calls have no target.
void TTemplateFinderConfig::ShowSlot(int index) {
  shown_ = index;
  if (index < 0 || index >= static_cast<int>(slots_.size())) {
    shown_ = -1;
    ShowPicture(nullptr);
    return;
  }
  const TSlot& s = slots_[static_cast<size_t>(index)];
  ShowCommon(s);
  eThreshold->setText(ToQ(s.Threshold));
  ShowPicture(&s);
  if (!reduced_) {
    PaintBox->SetSubBox(s.SubBox);
    // Setting cbSubActive from code does not run its click handler, so the view is told here.
    PaintBox->SetSubBoxActive(s.SubActive);
  }
}

void TTemplateFinderConfig::TemplateTabControlChange() { ShowSlot(TemplateTabControl->currentIndex()); }

// Stores the shown template before the vector grows. With two templates, the new slot makes the
// size 3, and ShowSlot(2) shows it.
void TTemplateFinderConfig::AddClick() {
  TemplateTabControlChanging();
  slots_.emplace_back();
  AppendTemplateTab(TemplateTabControl, slots_.size());
  ShowSlot(static_cast<int>(slots_.size()) - 1);
}

void TTemplateFinderConfig::DeleteClick() {
  const int index = TemplateTabControl->currentIndex();
  if (index < 0 || index >= static_cast<int>(slots_.size())) return;
  // Taken before the erase, so RemoveTemplateTab gets the old count. Deleting tab 1 of three
  // passes index 1 and count 3, while the former slot 2 has already become slot 1.
  const int count = static_cast<int>(slots_.size());
  slots_.erase(slots_.begin() + index);
  const int next = RemoveTemplateTab(TemplateTabControl, index, count);
  shown_ = -1;  // the deleted tab's controls are not stored
  ShowSlot(next);
}

// Enables everything first and then disables what the shape does not use, so the result does not
// depend on the previous shape. A circle keeps the radius, a rectangle dX, dY and the angle; the
// centre edits stay enabled for both.
void TTemplateFinderConfig::RoiShapeClick() {
  for (QWidget* w : std::initializer_list<QWidget*>{lRadius, eRadius, lAngle, eAngle, ldx, edx, ldy, edy})
    w->setEnabled(true);
  if (rbCirc->isChecked()) {
    for (QWidget* w : std::initializer_list<QWidget*>{lAngle, eAngle, ldx, edx, ldy, edy}) w->setEnabled(false);
    RegionKind = 2;
  } else {
    lRadius->setEnabled(false);
    eRadius->setEnabled(false);
    RegionKind = 1;
  }
  if (!reduced_) ShowPasteRoiPreview();
}

// Also runs as the tool's OnPasteRoi. A circle is exchanged as a line ROI, which passes eAngle
// along even though that edit is disabled for circles.
void TTemplateFinderConfig::bPasteROIClick() {
  if (rbCirc->isChecked())
    PasteLineROI(eCenterX, eCenterY, eRadius, eAngle, true);
  else
    PasteRotatedBoxROI(eCenterX, eCenterY, edx, edy, eAngle, 0, true);
}

// Uses the same edits in the same order as bPasteROIClick for either shape; the two have to change
// together.
void TTemplateFinderConfig::bCopyROIClick() {
  if (rbCirc->isChecked())
    CopyLineROI(eCenterX, eCenterY, eRadius, eAngle);
  else
    CopyRotatedBoxROI(eCenterX, eCenterY, edx, edy, eAngle, 0);
}

// The loaded picture goes into the view alone, as with PasteClick; it reaches the slot when
// TemplateTabControlChanging next stores the controls.
void TTemplateFinderConfig::OpenClick() { LoadPictureFromFile(*PaintBox, this); }

void TTemplateFinderConfig::PasteClick() { PaintBox->PasteFromClipboard(); }

void TTemplateFinderConfig::ClipboardChanged() { bPaste->setEnabled(ClipboardHasBitmap()); }

void TTemplateFinderConfig::UpdateMaskLabels() { ShowMaskSize(*PaintBox, HeightLabel, WidthLabel, MaskedLabel); }

bool RegisterTemplateToolFrames() {
  RegisterTemplateFrame<TTemplateFinderConfig>(TTemplateFinder::ConfigFrameClass);
  RegisterTemplateFrame<TDovrelTemplateFinderConfig>(TDovrelTemplateFinder::ConfigFrameClass);
  return true;
}

namespace {
// Its initializer registers the frames during static initialization. From a static library, that
// happens only if the linker takes in this object file.
const bool registered = RegisterTemplateToolFrames();
}

}  // namespace zyl
