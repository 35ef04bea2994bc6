/*
 * Builds the settings frame of a template matching tool and carries values between its controls
 * and the tool. ToolToControls fills the controls and a working list of template slots, the user
 * edits one slot at a time, and ControlsToTool checks the texts and writes everything back. The
 * slot at index shown_ has its current values in the controls, so TemplateTabControlChanging must
 * store them before another slot is shown or the list is read. The clipboard takes part as well: a
 * bitmap, or a rectangle inside the tool's ROI image, can become the picture of the shown
 * template.
 */
#include "tools/template/ui/TemplateFinder2Config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ToolMapping.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/GrayBitmap.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "tools/template/TemplateFinder2.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/ui/TemplateFrameParts.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

using namespace frameui;
using namespace templateui;

namespace {

// The address identifies the clipboard subscription and the value is not read. Subscribing and
// unsubscribing must both pass this same object.
const char kClipboardCode = 0;

// Index of Image5x5r in the brush list given to BuildBrushRow, counted from 0. Reordering that
// list means changing this number.
constexpr int kRounded5 = 6;

// The date is kept as text in the label and in the slot, and goes to the template record in this
// form.
QString Today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

}  // namespace

// Creates all pages first and connects the events last, because the connect loops copy the control
// pointers and need them set. The closing calls bring the enabled states, the paste button and the
// selection display in line with the empty frame.
TTemplateFinder2Config::TTemplateFinder2Config(QWidget* parent) : TTemplateFrameBase(parent) {
  setObjectName("TTemplateFinder2Config");

  // ---- Setup ----
  tsConfiguration = AddPage("tsConfiguration", "Setup");
  auto* columns = new QHBoxLayout(tsConfiguration);
  auto* left = new QVBoxLayout;
  columns->addLayout(left);

  left->addWidget(ReferenceGroup(tsConfiguration, cbReference));

  QGroupBox* area = Group(tsConfiguration, "gbSearchArea", "Search area (reference coordinates)");
  auto* ag = new QGridLayout(area);
  eCenterX = Edit(area, "eCenterX");
  eCenterY = Edit(area, "eCenterY");
  edX = Edit(area, "edX");
  edY = Edit(area, "edY");
  bBrowseLengthVID = Browse(area, "bBrowseLengthVID");
  bBrowseWidthVID = Browse(area, "bBrowseWidthVID");
  // Captions without a name are not touched again; labels that change or get disabled later have a
  // name and a member.
  ag->addWidget(Label(area, nullptr, "Center-X"), 0, 0);
  ag->addWidget(eCenterX, 0, 1);
  ag->addWidget(Label(area, nullptr, "Center-Y"), 1, 0);
  ag->addWidget(eCenterY, 1, 1);
  ag->addWidget(Label(area, nullptr, "dX"), 2, 0);
  ag->addWidget(edX, 2, 1);
  ag->addWidget(bBrowseLengthVID, 2, 2);
  ag->addWidget(Label(area, nullptr, "dY"), 3, 0);
  ag->addWidget(edY, 3, 1);
  ag->addWidget(bBrowseWidthVID, 3, 2);
  RoiButtons(area, bPasteROI, bCopyROI);
  ag->addWidget(bPasteROI, 4, 0);
  ag->addWidget(bCopyROI, 4, 1);
  left->addWidget(area);

  QGroupBox* size = Group(tsConfiguration, "gbResampledSize", "Resampled image size (pixels)");
  auto* sg = new QGridLayout(size);
  eResamplePercent = Edit(size, "eResamplePercent");
  lPixelSize = Label(size, "lPixelSize", "? x ?");
  sg->addWidget(Label(size, nullptr, "Image size (percent of dX, dY)"), 0, 0);
  sg->addWidget(eResamplePercent, 0, 1);
  sg->addWidget(Label(size, nullptr, "Resulting image in pixels"), 1, 0);
  sg->addWidget(lPixelSize, 1, 1);
  left->addWidget(size);

  QGroupBox* match = Group(tsConfiguration, "gbMatch", "Match threshold and algorithm");
  auto* mg = new QGridLayout(match);
  eThreshold = Edit(match, "eThreshold");
  bBrowseThresholdVID = Browse(match, "bBrowseThresholdVID");
  eRawPercent = Edit(match, "eRawPercent");
  cbUseNorm = Check(match, "cbUseNorm", "Pre-3.0 compatible");
  cbTrueMask = Check(match, "cbTrueMask", "True masking");
  mg->addWidget(Label(match, nullptr, "Threshold"), 0, 0);
  mg->addWidget(eThreshold, 0, 1);
  mg->addWidget(bBrowseThresholdVID, 0, 2);
  mg->addWidget(Label(match, nullptr, "Raw %"), 1, 0);
  mg->addWidget(eRawPercent, 1, 1);
  mg->addWidget(cbUseNorm, 2, 0, 1, 3);
  mg->addWidget(cbTrueMask, 3, 0, 1, 3);
  left->addWidget(match);
  left->addStretch();

  QGroupBox* tg = Group(tsConfiguration, "gbTemplate", "Template/Mask");
  auto* tv = new QVBoxLayout(tg);
  // The four info rows at the end come back in the same order in editor.Info, which is read by
  // index below.
  const TTemplateEditor editor = BuildTemplateEditor(tg, tv,
                                                     {"TemplateTabControl", true,
                                                      {"bBrowse", "Load template from file", "Load"},
                                                      {"bPaste", "Paste template from Clipboard", "Paste"},
                                                      {"bAdd", "New Template", "New"},
                                                      {"bDelete", "Delete this template", "Delete"},
                                                      true,
                                                      {260, 200},
                                                      {{"Height", "HeightLabel", "0"},
                                                       {"Width", "WidthLabel", "0"},
                                                       {"Masked", "MaskedLabel", "0/0"},
                                                       {"Date", "DateLabel", "-"}}});
  TemplateTabControl = editor.Tabs;
  bBrowse = editor.Open, bPaste = editor.Paste, bAdd = editor.Add, bDelete = editor.Delete;
  PaintBox = editor.PaintBox;
  // The indexes follow the rows given to BuildTemplateEditor: height, width, masked count, date.
  // Adding a row in between shifts them.
  HeightLabel = editor.Info[0], WidthLabel = editor.Info[1], MaskedLabel = editor.Info[2], DateLabel = editor.Info[3];
  // The controls of one template share this panel, so ShowSlot can enable or disable its direct
  // children in one loop. A control placed here is switched off when no template is shown, unless
  // it is excepted there as cbSquarePaste is.
  auto* panel = new QWidget(tg);
  panel->setObjectName("pTemplate");
  auto* tgrid = new QGridLayout(panel);
  tgrid->setContentsMargins(0, 0, 0, 0);
  cbTemplateActive = Check(panel, "cbTemplateActive", "Active");
  cbSubActive = Check(panel, "cbSubActive", "Use subimage");
  cbInvSubThreshold = Check(panel, "cbInvSubThreshold", "Inv");
  eSubThreshold = Edit(panel, "eSubThreshold");
  bBrowseSubThresholdVID = Browse(panel, "bBrowseSubThresholdVID");
  eTemplateAngle = Edit(panel, "eTemplateAngle");
  eTemplateName = Edit(panel, "eTemplateName");
  cbSquarePaste = Check(panel, "cbSquarePaste", "Paste square image");
  tgrid->addWidget(cbTemplateActive, 0, 0);
  tgrid->addWidget(Label(panel, nullptr, "Name"), 0, 1);
  tgrid->addWidget(eTemplateName, 0, 2, 1, 2);
  tgrid->addWidget(Label(panel, nullptr, "Angle"), 0, 4);
  tgrid->addWidget(eTemplateAngle, 0, 5);
  tgrid->addWidget(cbSubActive, 1, 0);
  tgrid->addWidget(Label(panel, nullptr, "Threshold"), 1, 1);
  tgrid->addWidget(eSubThreshold, 1, 2);
  tgrid->addWidget(bBrowseSubThresholdVID, 1, 3);
  tgrid->addWidget(cbInvSubThreshold, 1, 4);
  tgrid->addWidget(cbSquarePaste, 2, 0, 1, 3);
  tv->addWidget(panel);
  // The position of a name in this list is the index SelectImage receives, and kRounded5 counts on
  // it.
  BuildBrushRow(tg, tv,
                {"Image1x1", "Image3x3", "Image5x5", "Image7x7", "Image9x9", "Image3x3r", "Image5x5r", "Image7x7r",
                 "Image9x9r"},
                true, brushes_, BrushButtons, this, [this](int i) { SelectImage(i); });
  columns->addWidget(tg, 1);

  // ---- Advanced ----
  tsAdvanced = AddPage("tsAdvanced", "Advanced");
  auto* advColumns = new QHBoxLayout(tsAdvanced);
  auto* advLeft = new QVBoxLayout;
  auto* advRight = new QVBoxLayout;
  advColumns->addLayout(advLeft);
  advColumns->addLayout(advRight);
  QGroupBox* dec = Group(tsAdvanced, "gbDecimation", "Template decimation");
  auto* dg = new QGridLayout(dec);
  cbDecimate = Check(dec, "cbDecimate", "Use decimation");
  cbAutoDecimate = Check(dec, "cbAutoDecimate", "Automatic settings");
  lDecimateFactor = Label(dec, "lDecimateFactor", "Factor");
  eDecimateFactor = Edit(dec, "eDecimateFactor");
  bBrowseDecimateFactorVID = Browse(dec, "bBrowseDecimateFactorVID");
  dg->addWidget(cbDecimate, 0, 0, 1, 3);
  dg->addWidget(cbAutoDecimate, 1, 0, 1, 3);
  dg->addWidget(lDecimateFactor, 2, 0);
  dg->addWidget(eDecimateFactor, 2, 1);
  dg->addWidget(bBrowseDecimateFactorVID, 2, 2);
  advLeft->addWidget(dec);

  QGroupBox* mod = Group(tsAdvanced, "gbModification", "Template modification");
  auto* modg = new QGridLayout(mod);
  cbEnableRotate = Check(mod, "cbEnableRotate", "Enable template rotation");
  lMinAngle = Label(mod, "lMinAngle", "Min angle");
  lMaxAngle = Label(mod, "lMaxAngle", "Max angle");
  lAngleStep = Label(mod, "lAngleStep", "Angle step");
  eMinAngle = Edit(mod, "eMinAngle");
  eMaxAngle = Edit(mod, "eMaxAngle");
  eAngleStep = Edit(mod, "eAngleStep");
  cbEnableSize = Check(mod, "cbEnableSize", "Enable template scaling");
  lMinSize = Label(mod, "lMinSize", "Min size");
  lMaxSize = Label(mod, "lMaxSize", "Max size");
  lSizeStep = Label(mod, "lSizeStep", "Size step");
  eMinSize = Edit(mod, "eMinSize");
  eMaxSize = Edit(mod, "eMaxSize");
  eSizeStep = Edit(mod, "eSizeStep");
  modg->addWidget(cbEnableRotate, 0, 0, 1, 3);
  // One counter runs through both loops: the angles take rows 1 to 3, the scaling check box row 4
  // and the sizes rows 5 to 7.
  int row = 1;
  // The first element names std::tuple and the others take its type, so each row must have the
  // same kinds of members: label, edit, unit text.
  for (auto [l, e, unit] : {std::tuple{lMinAngle, eMinAngle, "degrees"}, {lMaxAngle, eMaxAngle, "degrees"},
                            {lAngleStep, eAngleStep, "degrees"}}) {
    modg->addWidget(l, row, 0);
    modg->addWidget(e, row, 1);
    modg->addWidget(Label(mod, nullptr, unit), row++, 2);
  }
  modg->addWidget(cbEnableSize, row++, 0, 1, 3);
  for (auto [l, e, unit] : {std::tuple{lMinSize, eMinSize, "percent"}, {lMaxSize, eMaxSize, "percent"},
                            {lSizeStep, eSizeStep, "percent"}}) {
    modg->addWidget(l, row, 0);
    modg->addWidget(e, row, 1);
    modg->addWidget(Label(mod, nullptr, unit), row++, 2);
  }
  advLeft->addWidget(mod);
  advLeft->addStretch();

  QGroupBox* desc = Group(tsAdvanced, "gbDescription", "Match description (visualisation)");
  auto* descv = new QVBoxLayout(desc);
  cbIncludePosition = Check(desc, "cbIncludePosition", "Include position");
  cbIncludeAngle = Check(desc, "cbIncludeAngle", "Include angle");
  cbIncludeIndex = Check(desc, "cbIncludeIndex", "Include template number");
  cbIncludeName = Check(desc, "cbIncludeName", "Include template name");
  cbIncludeScore = Check(desc, "cbIncludeScore", "Include score");
  cbIncludeOrder = Check(desc, "cbIncludeOrder", "Include result order");
  cbIncludeSize = Check(desc, "cbIncludeSize", "Include size");
  for (QCheckBox* c : {cbIncludePosition, cbIncludeAngle, cbIncludeIndex, cbIncludeName, cbIncludeScore,
                       cbIncludeOrder, cbIncludeSize})
    descv->addWidget(c);
  advRight->addWidget(desc);

  QGroupBox* sort = Group(tsAdvanced, "gbSort", "Sort results by");
  auto* sortg = new QGridLayout(sort);
  const char* sortNames[] = {"rbSortScore", "rbSortX", "rbSortY", "rbSortGridXY", "rbSortGridYX"};
  const char* sortCaptions[] = {"Score", "Strictly by X position", "Strictly by Y position",
                                "Grid: X, then Y position", "Grid: Y, then X position"};
  // The loop index becomes the button's Tag, and the Tag is what is stored as SortOrder. Changing
  // the order of these names would change the meaning of stored settings.
  for (int i = 0; i < 5; ++i) {
    SortButtons.push_back(TagRadio(sort, sortNames[i], sortCaptions[i], i));
    sortg->addWidget(SortButtons.back(), i, 0);
  }
  cbAscendingScore = Check(sort, "cbAscendingScore", "Ascending");
  cbAscendingX = Check(sort, "cbAscendingX", "Ascending X");
  cbAscendingY = Check(sort, "cbAscendingY", "Ascending Y");
  sortg->addWidget(cbAscendingScore, 0, 1);
  sortg->addWidget(cbAscendingX, 1, 1);
  sortg->addWidget(cbAscendingY, 2, 1);
  eDistThreshold = Edit(sort, "eDistThreshold");
  eDistThresholdY = Edit(sort, "eDistThresholdY");
  sortg->addWidget(Label(sort, nullptr, "Distance threshold for grid (X)"), 5, 0);
  sortg->addWidget(eDistThreshold, 5, 1);
  sortg->addWidget(Label(sort, nullptr, "Distance threshold for grid (Y)"), 6, 0);
  sortg->addWidget(eDistThresholdY, 6, 1);
  advRight->addWidget(sort);

  QGroupBox* names = Group(tsAdvanced, "gbNames", "Names result string");
  auto* ng = new QGridLayout(names);
  cbNamesResult = Check(names, "cbNamesResult", "Create template name result string");
  lNamesSeparator = Label(names, "lNamesSeparator", "Name separator");
  eNamesSeparator = Edit(names, "eNamesSeparator");
  ng->addWidget(cbNamesResult, 0, 0, 1, 2);
  ng->addWidget(lNamesSeparator, 1, 0);
  ng->addWidget(eNamesSeparator, 1, 1);
  advRight->addWidget(names);
  advRight->addStretch();

  // ---- Constraints ----
  tsConstraints = AddPage("tsConstraints", "Constraints");
  auto* consColumns = new QHBoxLayout(tsConstraints);
  auto* consLeft = new QVBoxLayout;
  auto* consRight = new QVBoxLayout;
  consColumns->addLayout(consLeft);
  consColumns->addLayout(consRight);
  {
    // LimitGroup hands back the grid of the new group box, and g->parentWidget() is that box, so
    // further controls get the right parent. The braces let each group reuse the name g.
    QGridLayout* g = LimitGroup(tsConstraints, consLeft, "gbMaxCount", "Max no of matches");
    LimitRow(g, 0, nullptr, true, cbMaxCountActive, "cbMaxCountActive", eMaxCount, "eMaxCount", bBrowseMaxCountVID,
             "bBrowseMaxCountVID");
    cbKeepStrongest = Check(g->parentWidget(), "cbKeepStrongest", "Keep best matches for sorting");
    g->addWidget(cbKeepStrongest, 1, 1, 1, 3);
  }
  {
    QGridLayout* g = LimitGroup(tsConstraints, consLeft, "gbMinDist", "Minimum distance between matches");
    LimitRow(g, 0, nullptr, true, cbMinDistActive, "cbMinDistActive", eMinDist, "eMinDist", bBrowseMinDistVID,
             "bBrowseMinDistVID");
    // These two buttons stand for the single flag MinDistPix; applying reads rbDistPix and takes
    // the other as its opposite.
    rbDistRef = TagRadio(g->parentWidget(), "rbDistRef", "Ref.coord", 0);
    rbDistPix = TagRadio(g->parentWidget(), "rbDistPix", "Pixels", 1);
    g->addWidget(rbDistRef, 1, 1);
    g->addWidget(rbDistPix, 1, 2);
  }
  {
    QGridLayout* g = LimitGroup(tsConstraints, consLeft, "gbIntensity", "Intensity");
    LimitRow(g, 0, "Min", true, cbMinIntensActive, "cbMinIntensActive", eMinIntens, "eMinIntens", bBrowseMinIntensVID,
             "bBrowseMinIntensVID");
    LimitRow(g, 1, "Max", true, cbMaxIntensActive, "cbMaxIntensActive", eMaxIntens, "eMaxIntens", bBrowseMaxIntensVID,
             "bBrowseMaxIntensVID");
  }
  consLeft->addStretch();
  {
    QGridLayout* g = LimitGroup(tsConstraints, consRight, "gbSTD", "Standard deviation");
    LimitRow(g, 0, "Min", true, cbMinSTDActive, "cbMinSTDActive", eMinSTD, "eMinSTD", bBrowseMinSTDVID,
             "bBrowseMinSTDVID");
    LimitRow(g, 1, "Max", true, cbMaxSTDActive, "cbMaxSTDActive", eMaxSTD, "eMaxSTD", bBrowseMaxSTDVID,
             "bBrowseMaxSTDVID");
  }
  {
    // The two captions take rows 0 and 3, so the limits for X sit in rows 1 and 2 and those for Y
    // in rows 4 and 5.
    QGridLayout* g = LimitGroup(tsConstraints, consRight, "gbCenter", "Match center position");
    QWidget* p = g->parentWidget();
    g->addWidget(Label(p, nullptr, "X position"), 0, 0, 1, 4);
    LimitRow(g, 1, "Min", true, cbMinCenterXActive, "cbMinCenterXActive", eMinCenterX, "eMinCenterX",
             bBrowseMinCenterXVID, "bBrowseMinCenterXVID");
    LimitRow(g, 2, "Max", true, cbMaxCenterXActive, "cbMaxCenterXActive", eMaxCenterX, "eMaxCenterX",
             bBrowseMaxCenterXVID, "bBrowseMaxCenterXVID");
    g->addWidget(Label(p, nullptr, "Y position"), 3, 0, 1, 4);
    LimitRow(g, 4, "Min", true, cbMinCenterYActive, "cbMinCenterYActive", eMinCenterY, "eMinCenterY",
             bBrowseMinCenterYVID, "bBrowseMinCenterYVID");
    LimitRow(g, 5, "Max", true, cbMaxCenterYActive, "cbMaxCenterYActive", eMaxCenterY, "eMaxCenterY",
             bBrowseMaxCenterYVID, "bBrowseMaxCenterYVID");
  }
  consRight->addStretch();

  // ---- Resampling ----
  tsResampling = AddPage("tsResampling", "Resampling");
  const TResampledView resampled = BuildResampledView(tsResampling, new QVBoxLayout(tsResampling), "bShowResampled",
                                                      {260, 200}, sbZoom, sbRatio);
  ResampledImage = resampled.Image;
  bShowResampled = resampled.Acquire;
  bCopySelection = resampled.CopySelection;

  // ---- Visualisation ----
  tsVisualisation = AddPage("tsVisualisation", "Visualisation");
  OverlayColorSelector = new TOverlayColorSelector(tsVisualisation);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(tsVisualisation))->addWidget(OverlayColorSelector);

  // ---- events ----
  PaintBox->OnMaskChanged = [this](TMaskImage&) { UpdateTemplateInfo(); };
  ResampledImage->OnRegionChanged = [this](TOverlayImage&, const Box2f&) { ShowSelection(); };
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  ConnectEditorButtons(bBrowse, bPaste, [this] { BrowseClick(); }, [this] { PasteClick(); });
  // Qt sends this signal after the index has changed. The old template is therefore stored by way
  // of shown_, which still names it, and only then is the new one shown.
  connect(TemplateTabControl, &QTabBar::currentChanged, this, [this](int) {
    TemplateTabControlChanging();
    TemplateTabControlChange();
  });
  // clicked is sent for user actions and not for setChecked, so loading a tool does not run these
  // handlers; ToolToControls calls UpdateEnabling itself.
  connect(cbSubActive, &QCheckBox::clicked, this, [this](bool on) { PaintBox->SetSubBoxActive(on); });
  // Enabling comes first, then the factor is worked out, which UpdateAutoDecimate does just when
  // both boxes are ticked.
  connect(cbAutoDecimate, &QCheckBox::clicked, this, [this] {
    UpdateEnabling();
    UpdateAutoDecimate();
  });
  // True masking rules out the compatible mode: the other box is cleared here and then disabled by
  // UpdateEnabling while this one is ticked.
  connect(cbTrueMask, &QCheckBox::clicked, this, [this](bool on) {
    if (on) cbUseNorm->setChecked(false);
    UpdateEnabling();
  });
  for (QCheckBox* b : {cbDecimate, cbEnableRotate, cbEnableSize, cbMaxCountActive, cbMinDistActive, cbMinIntensActive,
                       cbMaxIntensActive, cbMinSTDActive, cbMaxSTDActive, cbMinCenterXActive, cbMaxCenterXActive,
                       cbMinCenterYActive, cbMaxCenterYActive, cbNamesResult})
    connect(b, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
  // textChanged is also sent for setText, so the label follows during loading and on each
  // keystroke; UpdatePixelSize copes with unfinished numbers.
  for (QLineEdit* e : {edX, edY, eResamplePercent})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdatePixelSize(); });
  // Pairs each browse button with the edit it fills. The lambda captures e = edit because a
  // structured binding cannot be captured by its plain name in C++17.
  for (auto [button, edit] :
       {std::pair{bBrowseLengthVID, edX}, {bBrowseWidthVID, edY}, {bBrowseThresholdVID, eThreshold},
        {bBrowseSubThresholdVID, eSubThreshold}, {bBrowseDecimateFactorVID, eDecimateFactor},
        {bBrowseMaxCountVID, eMaxCount}, {bBrowseMinDistVID, eMinDist}, {bBrowseMinIntensVID, eMinIntens},
        {bBrowseMaxIntensVID, eMaxIntens}, {bBrowseMinSTDVID, eMinSTD}, {bBrowseMaxSTDVID, eMaxSTD},
        {bBrowseMinCenterXVID, eMinCenterX}, {bBrowseMaxCenterXVID, eMaxCenterX},
        {bBrowseMinCenterYVID, eMinCenterY}, {bBrowseMaxCenterYVID, eMaxCenterY}})
    connect(button, &QPushButton::clicked, this, [this, e = edit] { BrowseValueEdit(e); });
  connect(bShowResampled, &QPushButton::clicked, this, [this] { bShowResampledClick(); });
  connect(bCopySelection, &QPushButton::clicked, this, [this] { bCopySelectionClick(); });
  // preview_ remembers whether the Setup page counts as shown, so the handlers run on entering or
  // leaving it and not on a change between two other pages.
  connect(PageControl(), &QTabWidget::currentChanged, this, [this](int) {
    const bool shown = PageControl()->currentWidget() == tsConfiguration;
    if (shown && !preview_) tsConfigurationShow();
    else if (!shown && preview_) tsConfigurationHide();
  });
  SubscribeClipboardChange(this, [this](const void*) { ClipboardChanged(); }, &kClipboardCode);
  ClipboardChanged();
  UpdateEnabling();
  ShowSelection();
}

// Takes back whatever refers to this frame: first the clipboard subscription, so no event draws
// the rectangle again, then the tool's callbacks, which captured this, and last the overlay item.
TTemplateFinder2Config::~TTemplateFinder2Config() {
  UnsubscribeClipboardChange(this, &kClipboardCode);
  if (TTemplateFinder2* t = Finder()) {
    t->OnPasteRoi = nullptr;
    t->OnTemplatesChanged = nullptr;
    if (TOverlay* o = t->Overlay()) {
      o->DeleteItem("PasteROI");
      o->Refresh();
    }
  }
  // The view holds a plain pointer to resampled_. That member is freed before the QWidget base
  // deletes its child widgets, so the view has to let go of the bitmap first.
  ResampledImage->SetBitmap(nullptr);
}

// Gives null when there is no tool or it is of another class, so callers check the result.
TTemplateFinder2* TTemplateFinder2Config::Finder() const { return dynamic_cast<TTemplateFinder2*>(Tool()); }

// Sets each control's enabled state from the check boxes alone, so it may be called at any time
// and in any order with other updates. Disabled fields keep their text, and ValidateControls still
// checks it.
void TTemplateFinder2Config::UpdateEnabling() {
  auto on = [](bool enabled, std::initializer_list<QWidget*> controls) {
    for (QWidget* w : controls) w->setEnabled(enabled);
  };
  on(cbDecimate->isChecked(), {cbAutoDecimate});
  // The factor can be typed only in manual mode. In automatic mode the field shows the number
  // computed by UpdateAutoDecimate.
  on(cbDecimate->isChecked() && !cbAutoDecimate->isChecked(),
     {lDecimateFactor, eDecimateFactor, bBrowseDecimateFactorVID});
  on(cbEnableRotate->isChecked(), {lMinAngle, lMaxAngle, lAngleStep, eMinAngle, eMaxAngle, eAngleStep});
  on(cbEnableSize->isChecked(), {lMinSize, lMaxSize, lSizeStep, eMinSize, eMaxSize, eSizeStep});
  on(cbMaxCountActive->isChecked(), {eMaxCount, bBrowseMaxCountVID, cbKeepStrongest});
  on(cbMinDistActive->isChecked(), {eMinDist, bBrowseMinDistVID, rbDistRef, rbDistPix});
  on(cbMinIntensActive->isChecked(), {eMinIntens, bBrowseMinIntensVID});
  on(cbMaxIntensActive->isChecked(), {eMaxIntens, bBrowseMaxIntensVID});
  on(cbMinSTDActive->isChecked(), {eMinSTD, bBrowseMinSTDVID});
  on(cbMaxSTDActive->isChecked(), {eMaxSTD, bBrowseMaxSTDVID});
  on(cbMinCenterXActive->isChecked(), {eMinCenterX, bBrowseMinCenterXVID});
  on(cbMaxCenterXActive->isChecked(), {eMaxCenterX, bBrowseMaxCenterXVID});
  on(cbMinCenterYActive->isChecked(), {eMinCenterY, bBrowseMinCenterYVID});
  on(cbMaxCenterYActive->isChecked(), {eMaxCenterY, bBrowseMaxCenterYVID});
  on(cbNamesResult->isChecked(), {lNamesSeparator, eNamesSeparator});
  const TTemplateFinder2* t = Finder();
  // The compatible mode can be chosen on tools with OldTool set, and there just while true masking
  // is off. For other tools ToolToControls hides the box.
  if (t && t->OldTool) cbUseNorm->setEnabled(!cbTrueMask->isChecked());
}

// Loads the tool into the frame and builds the slots anew, so edits that were not applied are
// lost. It also runs when the tool reports changed templates.
void TTemplateFinder2Config::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto* t = dynamic_cast<TTemplateFinder2*>(&tool);
  // For a tool of another class just the base part is loaded and this frame's controls stay as
  // they are.
  if (!t) return;
  t->OnPasteRoi = [this] { bPasteROIClick(); };
  // The tool is looked up again when the callback runs, instead of keeping t, so a tool that has
  // since gone or been exchanged is handled.
  t->OnTemplatesChanged = [this] {
    if (TTemplateFinder2* f = Finder()) ToolToControls(*f);
  };
  FillReferenceCombo(*t, 1, cbReference);
  eCenterX->setText(FloatText(t->Center.x, 3));
  eCenterY->setText(FloatText(t->Center.y, 3));
  edX->setText(LinkText(t->Length.Link, t->Length.Value, 3));
  edY->setText(LinkText(t->Width.Link, t->Width.Value, 3));
  eResamplePercent->setText(FloatText(t->ResamplePercent, 3));
  eThreshold->setText(LinkText(t->Threshold.Link, t->Threshold.Value, 3));
  eRawPercent->setText(FloatText(t->RawPercent, 3));
  cbUseNorm->setChecked(t->UseNorm);
  cbTrueMask->setChecked(t->TrueMask);
  cbUseNorm->setVisible(t->OldTool);  // without it "True masking" takes its row
  cbDecimate->setChecked(t->Decimate);
  cbAutoDecimate->setChecked(t->AutoDecimate);
  // A decimal count of -1 goes with the two fields that are read back as integers, this one and
  // the maximum count; the other linkable fields get 3.
  eDecimateFactor->setText(LinkText(t->DecimateFactor.Link, t->DecimateFactor.Value, -1));
  cbEnableRotate->setChecked(t->EnableRotate);
  eMinAngle->setText(FloatText(t->MinAngle, 3));
  eMaxAngle->setText(FloatText(t->MaxAngle, 3));
  eAngleStep->setText(FloatText(t->AngleStep, 3));
  cbEnableSize->setChecked(t->EnableSize);
  eMinSize->setText(FloatText(t->MinSize, 3));
  eMaxSize->setText(FloatText(t->MaxSize, 3));
  eSizeStep->setText(FloatText(t->SizeStep, 3));
  cbIncludePosition->setChecked(t->IncludePosition);
  cbIncludeAngle->setChecked(t->IncludeAngle);
  cbIncludeIndex->setChecked(t->IncludeIndex);
  cbIncludeName->setChecked(t->IncludeName);
  cbIncludeScore->setChecked(t->IncludeScore);
  cbIncludeOrder->setChecked(t->IncludeOrder);
  cbIncludeSize->setChecked(t->IncludeSize);
  // The button whose Tag equals SortOrder is checked. ControlsToTool reads the same Tag back.
  for (QRadioButton* b : SortButtons) b->setChecked(b->property("Tag").toInt() == t->SortOrder);
  cbAscendingScore->setChecked(t->AscendingScore);
  cbAscendingX->setChecked(t->AscendingX);
  cbAscendingY->setChecked(t->AscendingY);
  eDistThreshold->setText(FloatText(t->DistThreshold, 3));
  eDistThresholdY->setText(FloatText(t->DistThresholdY, 3));
  cbNamesResult->setChecked(t->NamesResult);
  eNamesSeparator->setText(ToQ(t->NamesSeparator));
  cbSquarePaste->setChecked(t->SquarePaste);
  // Fills a constraint's check box and edit together. The edit is filled even when the limit is
  // off, so its value is kept for when it is switched on again.
  auto limit = [&](QCheckBox* box, QLineEdit* edit, bool active, const TTF2Param& p, int decimals) {
    box->setChecked(active);
    edit->setText(LinkText(p.Link, p.Value, decimals));
  };
  limit(cbMaxCountActive, eMaxCount, t->MaxCountActive, t->MaxCount, -1);
  cbKeepStrongest->setChecked(t->KeepStrongest);
  limit(cbMinDistActive, eMinDist, t->MinDistActive, t->MinDist, 3);
  rbDistPix->setChecked(t->MinDistPix);
  rbDistRef->setChecked(!t->MinDistPix);
  limit(cbMinIntensActive, eMinIntens, t->MinIntensActive, t->MinIntens, 3);
  limit(cbMaxIntensActive, eMaxIntens, t->MaxIntensActive, t->MaxIntens, 3);
  limit(cbMinSTDActive, eMinSTD, t->MinSTDActive, t->MinSTD, 3);
  limit(cbMaxSTDActive, eMaxSTD, t->MaxSTDActive, t->MaxSTD, 3);
  limit(cbMinCenterXActive, eMinCenterX, t->MinCenterXActive, t->MinCenterX, 3);
  limit(cbMaxCenterXActive, eMaxCenterX, t->MaxCenterXActive, t->MaxCenterX, 3);
  limit(cbMinCenterYActive, eMinCenterY, t->MinCenterYActive, t->MinCenterY, 3);
  limit(cbMaxCenterYActive, eMaxCenterY, t->MaxCenterYActive, t->MaxCenterY, 3);
  UpdateEnabling();
  OverlayColorSelector->SetShowGraphics(t->Visible);
  OverlayColorSelector->SetItems(&t->OverlayItems());

  // The slots are copies of the tool's templates. Editing them leaves the tool alone until
  // ControlsToTool builds new records from them.
  slots_.clear();
  for (const TTF2Template& rec : t->Templates) {
    TSlot s;
    s.Active = rec.Active;
    s.Name = rec.Name;
    s.Date = rec.Date;
    s.SubActive = rec.SubActive;
    // The threshold is held as text, either the link's full caption or a number, so a link or an
    // unfinished entry survives a change of tabs. It is turned into a value when applied.
    s.SubThreshold =
        rec.SubThreshold.Link ? rec.SubThreshold.Link->GetFullCaption() : NumberText(rec.SubThreshold.Value);
    // The number is kept next to the text because a linked threshold still carries its own value,
    // which ControlsToTool writes back with the link.
    s.SubThresholdValue = rec.SubThreshold.Value;
    s.InvSubThreshold = rec.InvSubThreshold;
    s.SubBox = rec.SubBox;
    s.Angle = rec.Angle;
    PictureFromRecord(rec, s);
    slots_.push_back(std::move(s));
  }
  FillTemplateTabs(TemplateTabControl, slots_.size());
  // No slot owns the controls at this point. With -1, TemplateTabControlChanging stores nothing,
  // so what the controls showed before cannot overwrite a freshly loaded slot.
  shown_ = -1;
  TemplateTabControlChange();
  // Each load goes back to the rounded 5 x 5 brush, whatever was selected before.
  SelectImage(kRounded5);
  UpdatePixelSize();
  // Called after the slots are filled, because the paste button stays off while there is no
  // template.
  ClipboardChanged();
}

// Converts each text and drops the result; what counts is the exception a bad one raises. It
// changes nothing, so a failed check leaves both the slots and this frame's part of the tool as
// they were.
void TTemplateFinder2Config::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  for (QLineEdit* e : {eCenterX, eCenterY, eResamplePercent, eRawPercent, eMinAngle, eMaxAngle, eAngleStep, eMinSize,
                       eMaxSize, eSizeStep, eDistThreshold, eDistThresholdY})
    TextToFloat(e->text());
  // These fields accept either the name of a link or a number, so a text is parsed just when it
  // names no link.
  for (QLineEdit* e : {edX, edY, eThreshold, eMinDist, eMinIntens, eMaxIntens, eMinSTD, eMaxSTD, eMinCenterX,
                       eMaxCenterX, eMinCenterY, eMaxCenterY})
    if (!LinkOf(e->text())) TextToFloat(e->text());
  // Same rule as above, but a plain entry has to be a whole number.
  for (QLineEdit* e : {eDecimateFactor, eMaxCount})
    if (!LinkOf(e->text())) TextToInt(e->text());
  // One angle needs checking, the shown one: the other slots hold theirs as a number already.
  if (shown_ >= 0) TextToFloat(eTemplateAngle->text());
  for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
    // The shown slot has not been stored yet at this point, so its threshold is read from the edit
    // and those of the other slots from their saved text.
    const std::string& text = i == shown_ ? ToStd(eSubThreshold->text()) : slots_[static_cast<size_t>(i)].SubThreshold;
    if (!LinkOf(ToQ(text))) TextToFloat(ToQ(text));
  }
}

void TTemplateFinder2Config::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TTemplateFinder2* t = Finder();
  if (!t) return;
  ValidateControls();  // a bad text raises here, before anything of this frame is written
  // Brings the shown slot up to date before the slots are turned into records; without it the last
  // edits to the open template would be missing.
  TemplateTabControlChanging();
  ApplyReferenceCombo(*t, cbReference);
  t->Center = {static_cast<float>(TextToFloat(eCenterX->text())), static_cast<float>(TextToFloat(eCenterY->text()))};
  // The flag is true for the fields that hold whole numbers. It has to agree with the split in
  // ValidateControls, or a text could pass the check and fail here.
  auto param = [this](QLineEdit* e, TTF2Param& p, bool integer) { EditToParam(e, p, integer); };
  auto number = [](QLineEdit* e) { return static_cast<float>(TextToFloat(e->text())); };
  param(edX, t->Length, false);
  param(edY, t->Width, false);
  t->ResamplePercent = number(eResamplePercent);
  param(eThreshold, t->Threshold, false);
  t->RawPercent = number(eRawPercent);
  t->UseNorm = cbUseNorm->isChecked();
  t->TrueMask = cbTrueMask->isChecked();
  t->Decimate = cbDecimate->isChecked();
  t->AutoDecimate = cbAutoDecimate->isChecked();
  param(eDecimateFactor, t->DecimateFactor, true);
  t->EnableRotate = cbEnableRotate->isChecked();
  t->MinAngle = number(eMinAngle);
  t->MaxAngle = number(eMaxAngle);
  t->AngleStep = number(eAngleStep);
  t->EnableSize = cbEnableSize->isChecked();
  t->MinSize = number(eMinSize);
  t->MaxSize = number(eMaxSize);
  t->SizeStep = number(eSizeStep);
  t->IncludePosition = cbIncludePosition->isChecked();
  t->IncludeAngle = cbIncludeAngle->isChecked();
  t->IncludeIndex = cbIncludeIndex->isChecked();
  t->IncludeName = cbIncludeName->isChecked();
  t->IncludeScore = cbIncludeScore->isChecked();
  t->IncludeOrder = cbIncludeOrder->isChecked();
  t->IncludeSize = cbIncludeSize->isChecked();
  // If no button is checked, SortOrder keeps its value.
  for (QRadioButton* b : SortButtons)
    if (b->isChecked()) t->SortOrder = b->property("Tag").toInt();
  t->AscendingScore = cbAscendingScore->isChecked();
  t->AscendingX = cbAscendingX->isChecked();
  t->AscendingY = cbAscendingY->isChecked();
  t->DistThreshold = number(eDistThreshold);
  t->DistThresholdY = number(eDistThresholdY);
  t->NamesResult = cbNamesResult->isChecked();
  t->NamesSeparator = ToStd(eNamesSeparator->text());
  t->SquarePaste = cbSquarePaste->isChecked();
  t->MaxCountActive = cbMaxCountActive->isChecked();
  param(eMaxCount, t->MaxCount, true);
  t->KeepStrongest = cbKeepStrongest->isChecked();
  t->MinDistActive = cbMinDistActive->isChecked();
  param(eMinDist, t->MinDist, false);
  t->MinDistPix = rbDistPix->isChecked();
  // Rows of check box, edit, flag and parameter. The last two are addresses inside the tool, so
  // the loop below writes straight into it; a new limit of this kind needs one row here and one
  // call in ToolToControls.
  const std::tuple<QCheckBox*, QLineEdit*, bool*, TTF2Param*> limits[] = {
      {cbMinIntensActive, eMinIntens, &t->MinIntensActive, &t->MinIntens},
      {cbMaxIntensActive, eMaxIntens, &t->MaxIntensActive, &t->MaxIntens},
      {cbMinSTDActive, eMinSTD, &t->MinSTDActive, &t->MinSTD},
      {cbMaxSTDActive, eMaxSTD, &t->MaxSTDActive, &t->MaxSTD},
      {cbMinCenterXActive, eMinCenterX, &t->MinCenterXActive, &t->MinCenterX},
      {cbMaxCenterXActive, eMaxCenterX, &t->MaxCenterXActive, &t->MaxCenterX},
      {cbMinCenterYActive, eMinCenterY, &t->MinCenterYActive, &t->MinCenterY},
      {cbMaxCenterYActive, eMaxCenterY, &t->MaxCenterYActive, &t->MaxCenterY}};
  for (const auto& [box, edit, active, p] : limits) {
    *active = box->isChecked();
    param(edit, *p, false);
  }
  t->Visible = OverlayColorSelector->GetShowGraphics();

  // The new templates are complete before the old ones go.
  kravik::ArrState state = ArrState() ? ArrState() : GlobalArrState;
  // Records are collected in a local list, so if a conversion or picture fails halfway the tool
  // still has its old templates.
  std::vector<TTF2Template> list;
  for (const TSlot& s : slots_) {
    TTF2Template rec;
    rec.Active = s.Active;
    rec.Name = s.Name;
    rec.Date = s.Date;
    rec.SubActive = s.SubActive;
    // The stored number is set first and stays if the text names a link. Without a link it is
    // replaced by the number in the text: with "0.8" the value becomes 0.8.
    rec.SubThreshold.Value = s.SubThresholdValue;
    rec.SubThreshold.Link = LinkOf(ToQ(s.SubThreshold));
    if (!rec.SubThreshold.Link) rec.SubThreshold.Value = static_cast<float>(TextToFloat(ToQ(s.SubThreshold)));
    rec.InvSubThreshold = s.InvSubThreshold;
    rec.SubBox = s.SubBox;
    rec.Angle = s.Angle;
    PictureToRecord(s, state, rec);
    list.push_back(std::move(rec));
  }
  // The move comes first so that both following calls find the new list in place.
  t->Templates = std::move(list);
  t->WriteTemplates();
  t->ReadTemplates(false);
}

// Stores the controls in the slot at shown_. It does nothing if no slot is shown or the index no
// longer fits, and may be called repeatedly, since it leaves the controls as they are.
void TTemplateFinder2Config::TemplateTabControlChanging() {
  if (shown_ < 0 || shown_ >= static_cast<int>(slots_.size())) return;
  TSlot& s = slots_[static_cast<size_t>(shown_)];
  TakeCommon(s);
  // Pasting writes the new date into the label alone, so the label is the source here.
  s.Date = ToStd(DateLabel->text());
  // A half-typed angle must not stop the user from changing tabs, so the error is swallowed here
  // and the rest of the slot is still stored.
  try {
    s.Angle = static_cast<float>(TextToFloat(eTemplateAngle->text()));
  } catch (const std::exception&) {
    // ValidateControls reports it on apply; the stored angle stays
  }
  // The box can be dragged in the view, so its current position is asked from there.
  s.SubBox = PaintBox->SubBox();
  TakePicture(s);
}

// Fills the controls from one slot without storing the previous one; callers that want it kept
// call TemplateTabControlChanging first. An index out of range, such as the -1 of an empty tab
// bar, means no template.
void TTemplateFinder2Config::ShowSlot(int index) {
  shown_ = index >= 0 && index < static_cast<int>(slots_.size()) ? index : -1;
  QWidget* panel = cbSquarePaste->parentWidget();
  // The square paste option belongs to the tool and not to one template, so it stays usable when
  // none is shown.
  for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != cbSquarePaste) w->setEnabled(shown_ >= 0);
  bDelete->setEnabled(shown_ >= 0);
  bBrowse->setEnabled(shown_ >= 0);
  // Without a template the old texts and picture are cleared, so nothing of a deleted one stays
  // visible.
  if (shown_ < 0) {
    ClearCommon();
    eTemplateAngle->clear();
    DateLabel->setText("-");
    ShowPicture(nullptr);
    UpdateTemplateInfo();
    return;
  }
  const TSlot& s = slots_[static_cast<size_t>(shown_)];
  ShowCommon(s);
  DateLabel->setText(ToQ(s.Date));
  eTemplateAngle->setText(FloatText(s.Angle, 3));
  ShowPicture(&s);
  // The box comes after the picture because SetSubBox fits it to the bounds of the current mask.
  // Set earlier, it would be cut to the previous template's size.
  PaintBox->SetSubBox(s.SubBox);
  PaintBox->SetSubBoxActive(s.SubActive);
  UpdateTemplateInfo();
}

void TTemplateFinder2Config::TemplateTabControlChange() { ShowSlot(TemplateTabControl->currentIndex()); }

void TTemplateFinder2Config::AddClick() {
  // The open template is stored before ShowSlot replaces the contents of the controls.
  TemplateTabControlChanging();
  slots_.emplace_back();
  AppendTemplateTab(TemplateTabControl, slots_.size());
  ShowSlot(static_cast<int>(slots_.size()) - 1);
  UpdateAutoDecimate();
  // The paste button is worked out again now that a template exists, and its state then tells
  // whether there is something to paste at once.
  ClipboardChanged();
  if (bPaste->isEnabled()) {
    PasteClick();
    return;
  }
  Box2i box{{0, 0}, {0, 0}};
  // If the button stays off, the clipboard may still hold a rectangle inside the ROI image. That
  // part is copied as a bitmap and becomes the new template's picture.
  if (ClipboardRoiBox(box) && CopyRoiPartToClipboard(box)) PasteClick();
}

// Removes the template of the current tab, then shows the tab chosen by RemoveTemplateTab. Without
// a matching slot nothing happens.
void TTemplateFinder2Config::DeleteClick() {
  const int index = TemplateTabControl->currentIndex();
  if (index < 0 || index >= static_cast<int>(slots_.size())) return;
  // Taken before the erase, because RemoveTemplateTab is given the old number of templates.
  const int count = static_cast<int>(slots_.size());
  slots_.erase(slots_.begin() + index);
  const int next = RemoveTemplateTab(TemplateTabControl, index, count);
  shown_ = -1;  // the deleted template's controls are not stored
  ShowSlot(next);
  UpdateAutoDecimate();
  ClipboardChanged();
}

// Succeeds if the clipboard text parses as a rectangle and the tool can map it to a box in its ROI
// image. Without a tool the answer is false.
bool TTemplateFinder2Config::ClipboardRoiBox(Box2i& box) const {
  const TTemplateFinder2* t = Finder();
  if (!t) return false;
  float cx = 0, cy = 0, ex = 0, ey = 0;
  return TTemplateFinder2::TextToRectangle(PasteText(), cx, cy, ex, ey) && t->RectangleToRoiBox(cx, cy, ex, ey, box);
}

// Cuts the box out of the tool's ROI image and puts it on the clipboard. The box is not clipped
// here, so it must lie inside the image; both callers get it from ClipboardRoiBox.
bool TTemplateFinder2Config::CopyRoiPartToClipboard(const Box2i& box) {
  const TTemplateFinder2* t = Finder();
  if (!t || !t->RoiImage().Image) return false;
  std::unique_ptr<TBitmap> all = ArrayToBitmap(t->RoiImage().Image.Get());
  if (!all) return false;
  // The upper edges are exclusive and x counts rows: a box from {10, 20} to {30, 60} gives 20 rows
  // of 40 pixels.
  const int h = box.max.x - box.min.x, w = box.max.y - box.min.y;
  auto part = GrayBitmap(w, h);
  for (int r = 0; r < h; ++r)
    std::copy_n(all->ScanLine(box.min.x + r) + box.min.y, w, part->ScanLine(r));
  return CopyBitmapToClipboard(*part);
}

void TTemplateFinder2Config::PadToSquare(const TBitmap& source, std::unique_ptr<TBitmap>& image,
                                         std::unique_ptr<TBitmap>& mask) {
  // The namespace is needed: the bare name would find this member function and call itself without
  // end.
  templateui::PadToSquare(source, image, mask);
}

// Gives the shown template a new picture from the clipboard. A rectangle of the ROI image is tried
// before a bitmap, and on success the date, the size labels and the automatic factor are brought
// up to date.
void TTemplateFinder2Config::PasteClick() {
  if (shown_ < 0) return;
  Box2i box{{0, 0}, {0, 0}};
  if (!pasting_ && ClipboardRoiBox(box)) {
    // A rectangle of the kept ROI image: that part becomes the clipboard bitmap, then pasted.
    if (CopyRoiPartToClipboard(box)) {
      // The flag makes the nested call skip the rectangle test and go on to the bitmap, so a
      // clipboard that still reads as a rectangle cannot cause endless recursion.
      pasting_ = true;
      PasteClick();
      pasting_ = false;
    }
    // Reached even if the copy failed, so a rectangle that cannot be cut leaves the template
    // unchanged.
    return;
  }
  if (!ClipboardHasBitmap()) return;
  if (cbSquarePaste->isChecked()) {
    std::unique_ptr<TBitmap> pasted = PasteBitmapFromClipboard();
    if (!pasted || pasted->Empty()) return;
    std::unique_ptr<TBitmap> image, mask;
    PadToSquare(*pasted, image, mask);
    PaintBox->SetBitmap(image.get());
    // The mask must follow the picture, because SetBitmap ends by setting the whole mask to white
    // and would wipe out what PadToSquare marked.
    PaintBox->SetMask(mask.get());
  } else {
    PaintBox->PasteFromClipboard();
  }
  // Just the label changes here; the slot gets the date when TemplateTabControlChanging runs next.
  DateLabel->setText(Today());
  UpdateTemplateInfo();
  UpdateAutoDecimate();
}

void TTemplateFinder2Config::BrowseClick() {
  LoadPictureFromFile(*PaintBox, this);
  // A loaded picture can change the smallest template side, on which the automatic factor depends.
  UpdateAutoDecimate();
}

bool TTemplateFinder2Config::ClipboardHasRectangle() const {
  // A bitmap settles the answer, so the text is parsed just when there is none. The four numbers
  // are thrown away.
  if (ClipboardHasBitmap()) return true;
  float cx, cy, ex, ey;
  return TTemplateFinder2::TextToRectangle(PasteText(), cx, cy, ex, ey);
}

// Decides whether pasting is possible and redraws the preview rectangle on the tool's overlay. It
// works from the present state alone, so it is also called after changes to the slots or the page.
void TTemplateFinder2Config::ClipboardChanged() {
  const bool haveTemplate = !slots_.empty();
  bPaste->setEnabled(haveTemplate && ClipboardHasBitmap());
  TTemplateFinder2* t = Finder();
  TOverlay* o = t ? t->Overlay() : nullptr;
  // The old rectangle is removed in each case, before it is known whether a new one follows. That
  // is how leaving the page makes it disappear.
  if (o) o->DeleteItem("PasteROI");
  if (t && preview_) {
    float cx = 0, cy = 0, ex = 0, ey = 0;
    if (TTemplateFinder2::TextToRectangle(t->PasteText(), cx, cy, ex, ey)) {
      TOverlayColor color = 0xFF0000;  // blue: cannot be taught from
      Box2i box{{0, 0}, {0, 0}};
      if (t->RectangleToRoiBox(cx, cy, ex, ey, box)) {
        color = 0x00FF00;  // green
        // A rectangle inside the ROI image is enough for pasting even without a bitmap, because
        // PasteClick cuts out that part itself.
        if (haveTemplate) bPaste->setEnabled(true);
      }
      if (o) DrawPasteRectangle(*o, *t, ArrState() ? ArrState() : GlobalArrState, cx, cy, ex, ey, color, "PasteROI");
    }
  }
  // One refresh serves both cases, a rectangle just drawn and one just removed.
  if (o) o->Refresh();
}

void TTemplateFinder2Config::UpdateTemplateInfo() { ShowMaskSize(*PaintBox, HeightLabel, WidthLabel, MaskedLabel); }

// The smallest side of all masks decides, about one step per 10 pixels, held between 1 and 8.
// Masks of 64 x 80 and 37 x 50 give 37, 3.7 and so 4; a side of 25 gives 2, 3 gives 1 and 200
// gives 8.
int TTemplateFinder2Config::AutoDecimateFactor(const std::vector<std::pair<int, int>>& maskSizes) {
  if (maskSizes.empty()) return 1;
  // -1 means that no side has been seen yet, which keeps a real side of 0 apart from the start
  // value.
  int s = -1;
  for (auto [h, w] : maskSizes) {
    const int side = std::min(h, w);
    if (s < 0 || side < s) s = side;
  }
  if (s <= 0) return 1;
  return std::clamp(static_cast<int>(std::nearbyint(s / 10.0)), 1, 8);  // halves to even
}

void TTemplateFinder2Config::UpdateAutoDecimate() {
  if (!cbDecimate->isChecked() || !cbAutoDecimate->isChecked()) return;
  // The shown template's mask may be newer in the view than in its slot, so it is stored before
  // the sizes are collected.
  TemplateTabControlChanging();
  std::vector<std::pair<int, int>> sizes;
  // A slot without a mask counts as 0 x 0, which brings the factor down to 1 until it gets a
  // picture.
  for (const TSlot& s : slots_) sizes.emplace_back(s.Mask ? s.Mask->Height() : 0, s.Mask ? s.Mask->Width() : 0);
  eDecimateFactor->setText(QString::number(AutoDecimateFactor(sizes)));
}

// Shows the resampled size for the texts as typed, with fractions cut off: a dX of 12.5 at 300
// percent gives 37.5 and shows 37.
void TTemplateFinder2Config::UpdatePixelSize() {
  try {
    const double dx = TextToFloat(edX->text()), dy = TextToFloat(edY->text());
    const double p = TextToFloat(eResamplePercent->text());
    lPixelSize->setText(QString("%1 x %2")
                            .arg(static_cast<long long>(std::trunc(dx * p / 100)))
                            .arg(static_cast<long long>(std::trunc(dy * p / 100))));
  } catch (const std::exception&) {
    // Reached for a text that is not a number, for instance one that is half typed; the label then
    // shows that the size is unknown.
    lPixelSize->setText("? x ?");
  }
}

void TTemplateFinder2Config::bPasteROIClick() { PasteBoxROI(eCenterX, eCenterY, edX, edY, true); }

void TTemplateFinder2Config::bCopyROIClick() { CopyBoxROI(eCenterX, eCenterY, edX, edY); }

void TTemplateFinder2Config::bShowResampledClick() {
  Changed();
  const TTemplateFinder2* t = Finder();
  // The view lets go of the old bitmap before reset frees it. If the tool has no image, the view
  // stays empty.
  ResampledImage->SetBitmap(nullptr);
  resampled_.reset();
  if (t && t->RoiImage().Image) resampled_ = ArrayToBitmap(t->RoiImage().Image.Get());
  ResampledImage->SetBitmap(resampled_.get());
  // Without a tool the scale is 0, and the ratio text is made from that.
  const float scale = t ? t->RoiImage().PixelScale : 0.0f;
  sbRatio[1]->setText(RatioText(scale));
  ShowSelection();
}

void TTemplateFinder2Config::bCopySelectionClick() { ResampledImage->CopyToClipboard(true); }

void TTemplateFinder2Config::ShowSelection() { ShowResampledSelection(*ResampledImage, sbZoom); }

void TTemplateFinder2Config::tsConfigurationShow() {
  // The flag is set before the call because ClipboardChanged reads it to decide whether to draw
  // the rectangle.
  preview_ = true;
  ClipboardChanged();
}

void TTemplateFinder2Config::tsConfigurationHide() {
  // With the flag off, ClipboardChanged removes the rectangle and draws no new one, and the paste
  // button then depends on a bitmap alone.
  preview_ = false;
  ClipboardChanged();
}

// Links the class name the tool gives for its settings frame to this frame class. The bool result
// exists so that the call can initialise a constant.
bool RegisterTemplateFinder2Frame() {
  RegisterTemplateFrame<TTemplateFinder2Config>(TTemplateFinder2::ConfigFrameClass);
  return true;
}

namespace {
// Registration happens during static initialisation, so nobody has to call it, as long as this
// object file is linked into the program.
const bool registered = RegisterTemplateFinder2Frame();
}

}  // namespace zyl
