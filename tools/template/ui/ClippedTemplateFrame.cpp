/*
 * Builds and runs a settings frame for template finders whose templates have a picture, a mask, a
 * clip box and polygons. The Append functions fill a table of key bindings, and passes over that
 * table load the controls from the tool, check them, store them back and enable them, finding
 * widgets by name in one map. The builder methods have to run before the Connect methods, which
 * use the widgets they create. The Take and Show methods move one template between its slot and
 * the controls, and a change of polygon tab goes through the template tab bar, which can refuse
 * it.
 */
#include "tools/template/ui/ClippedTemplateFrame.h"

#include <QClipboard>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/SampleChartProvider.h"
#include "foundation/NamedValues.h"
#include "tools/template/KeyedSettings.h"
#include "tools/template/PolylineAutoFit.h"
#include "tools/template/ui/TemplateFrameParts.h"

namespace zyl {

using namespace templateui;

namespace {

// A page that scrolls only when the screen is too small for it: it asks for the room its
// content needs (a plain scroll area asks for a fixed few lines).
class TPageScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  // The width of the vertical scroll bar is added in advance, so that its appearance doesn't take
  // room from the content. The limit is three quarters of the free screen in both directions: with
  // 1920 x 1040 available, the page asks for at most 1440 x 780.
  QSize sizeHint() const override {
    if (!widget()) return QScrollArea::sizeHint();
    QSize s = widget()->sizeHint() + QSize(2 * frameWidth() + verticalScrollBar()->sizeHint().width(), 2 * frameWidth());
    if (const QScreen* sc = screen()) s = s.boundedTo(sc->availableGeometry().size() * 3 / 4);
    return s;
  }
};

// The tool's chart interface over the frame's samples dialog.
class TSampleChartAdapter : public ITF3SampleChart {
 public:
  // The chart is borrowed, not owned: the adapter must not be used after the frame's sample_
  // object is gone.
  explicit TSampleChartAdapter(ISampleChart* chart) : chart_(chart) {}
  void ClearSeries() override { chart_->ClearSeries(); }
  void SetCaption(const std::string& caption) override { chart_->Dialog()->setWindowTitle(QString::fromStdString(caption)); }
  void AddProfile(const std::vector<float>& values, const std::string& title, double scale) override {
    chart_->AddProfile(values, QString::fromStdString(title), scale);
  }
  void SetThreshold(int mode, double threshold) override {
    chart_->SetMode(mode);
    chart_->SetThreshold(mode, threshold);
  }

 private:
  ISampleChart* chart_;
};

// Swaps the one-letter prefix of the control's name for "bBrowse", so "eTemplateFile" leads to
// "bBrowseTemplateFile". The name must have at least one character; null comes back when there is
// no such control or it isn't a button.
QAbstractButton* BrowseButtonOf(const std::map<std::string, QWidget*>& controls, const char* name) {
  auto it = controls.find(std::string("bBrowse").append(name + 1));
  return it == controls.end() ? nullptr : qobject_cast<QAbstractButton*>(it->second);
}

}  // namespace

// A row gives page, group, control name, settings key, kind letter and caption, then optionally
// the control that enables it. A leading "!" inverts that switch: the factor can be edited while
// cbAutoDecimate is off. The row of cbAutoDecimate has to stand before the factor's, because
// EnableBindings reads the switch's own enabled state as it goes down the table.
void templateui::AppendDecimationBindings(std::vector<TKeyBinding>& bindings) {
  const char* g = "Template decimation";
  bindings.insert(bindings.end(), {
      {"Advanced", g, "cbDecimate", "Decimate", 'c', "Use decimation"},
      {"Advanced", g, "cbAutoDecimate", "AutoDecimate", 'c', "Automatic settings", "cbDecimate"},
      {"Advanced", g, "eDecimateFactor", "DecimateFactor", 'i', "Factor", "!cbAutoDecimate"},
      {"Advanced", g, "eRematchPercent", "RematchPercent", 'i', "Rematch area size (percent)", "cbDecimate"},
  });
}

void templateui::AppendResultStringBindings(std::vector<TKeyBinding>& bindings) {
  const char* g = "Result strings";
  bindings.insert(bindings.end(), {
      {"Advanced", g, "cbNamesResult", "NamesResult", 'c', "Template names"},
      {"Advanced", g, "eNamesSeparator", "NamesSeparator", 't', "Name separator", "cbNamesResult"},
      {"Advanced", g, "cbCentersResult", "CentersResult", 'c', "Match centers"},
  });
}

// "Skew/perspective" names no enabling control because it depends on three boxes at once, which a
// row can't express; ChildRefClick takes care of it.
void templateui::AppendChildReferenceBindings(std::vector<TKeyBinding>& bindings) {
  const char* g = "Include in outgoing reference system (if available)";
  bindings.insert(bindings.end(), {
      {"Advanced", g, "cbIncludeXlat", "IncludeXlat", 'c', "Translation"},
      {"Advanced", g, "cbIncludeRot", "IncludeRot", 'c', "Rotation"},
      {"Advanced", g, "cbIncludeScale", "IncludeScale", 'c', "Scale"},
      {"Advanced", g, "cbIncludeAll", "IncludeAll", 'c', "Skew/perspective"},
  });
}

// GroupOf shares one box per page and group text, so passing "Template file" as squarePasteGroup
// puts the square-paste row into the box of the other two rows.
void templateui::AppendTemplateFileBindings(std::vector<TKeyBinding>& bindings, const char* squarePasteGroup) {
  bindings.insert(bindings.end(), {
      {"Templates", "Template file", "cbUseTemplateFile", "UseTemplateFile", 'c', "Use template file"},
      {"Templates", "Template file", "eTemplateFile", "TemplateFile", 't', "File"},
      {"Templates", squarePasteGroup, "sbSquarePaste", "SquarePaste", 'c', "Paste square images"},
  });
}

// The choices of the four edge settings, picked by settings key; any other key gives an empty
// list.
std::vector<const char*> templateui::TEdgeComboLists::Of(const std::string& key) const {
  if (key == "Polarity") return Polarity;
  if (key == "EdgeMode") return EdgeMode;
  if (key == "EdgeSelect") return EdgeSelect;
  if (key == "EdgeMatchType") return EdgeMatchType;
  return {};
}

// The two distance radios share the key MinDistPix and differ in their last field: 0 for the
// caller's reference choice, 1 for pixels. The names are kept as bare pointers, so distRefName
// must stay valid as long as the bindings do, as a string literal does.
void templateui::AppendConstraintBindings(std::vector<TKeyBinding>& bindings, const char* distRefName,
                                          const char* distRefCaption, bool withZ) {
  const char* dist = "Minimum distance between matches";
  const char* centre = "Match center position";
  bindings.insert(bindings.end(), {
      {"Constraints", "Max no of matches", "cbMaxCountActive", "MaxCountActive", 'c', "Active"},
      {"Constraints", "Max no of matches", "eMaxCount", "MaxCount", 'i', "", "cbMaxCountActive"},
      {"Constraints", "Max no of matches", "cbKeepStrongest", "KeepStrongest", 'c', "Keep best matches for sorting",
       "cbMaxCountActive"},
      {"Constraints", dist, "cbMinDistActive", "MinDistActive", 'c', "Active"},
      {"Constraints", dist, "eMinDist", "MinDist", 'f', "", "cbMinDistActive"},
      {"Constraints", dist, distRefName, "MinDistPix", 'r', distRefCaption, "cbMinDistActive", 0},
      {"Constraints", dist, "rbDistPix", "MinDistPix", 'r', "Pixels", "cbMinDistActive", 1},
      {"Constraints", "Intensity", "cbMinIntensActive", "MinIntensActive", 'c', "Min"},
      {"Constraints", "Intensity", "eMinIntens", "MinIntens", 'f', "", "cbMinIntensActive"},
      {"Constraints", "Intensity", "cbMaxIntensActive", "MaxIntensActive", 'c', "Max"},
      {"Constraints", "Intensity", "eMaxIntens", "MaxIntens", 'f', "", "cbMaxIntensActive"},
      {"Constraints", "Standard deviation", "cbMinSTDActive", "MinSTDActive", 'c', "Min"},
      {"Constraints", "Standard deviation", "eMinSTD", "MinSTD", 'f', "", "cbMinSTDActive"},
      {"Constraints", "Standard deviation", "cbMaxSTDActive", "MaxSTDActive", 'c', "Max"},
      {"Constraints", "Standard deviation", "eMaxSTD", "MaxSTD", 'f', "", "cbMaxSTDActive"},
      {"Constraints", centre, "cbMinCenterXActive", "MinCenterXActive", 'c', "Min X"},
      {"Constraints", centre, "eMinCenterX", "MinCenterX", 'f', "", "cbMinCenterXActive"},
      {"Constraints", centre, "cbMaxCenterXActive", "MaxCenterXActive", 'c', "Max X"},
      {"Constraints", centre, "eMaxCenterX", "MaxCenterX", 'f', "", "cbMaxCenterXActive"},
      {"Constraints", centre, "cbMinCenterYActive", "MinCenterYActive", 'c', "Min Y"},
      {"Constraints", centre, "eMinCenterY", "MinCenterY", 'f', "", "cbMinCenterYActive"},
      {"Constraints", centre, "cbMaxCenterYActive", "MaxCenterYActive", 'c', "Max Y"},
      {"Constraints", centre, "eMaxCenterY", "MaxCenterY", 'f', "", "cbMaxCenterYActive"},
  });
  if (!withZ) return;
  bindings.insert(bindings.end(), {
      {"Constraints", centre, "cbMinCenterZActive", "MinCenterZActive", 'c', "Min Z"},
      {"Constraints", centre, "eMinCenterZ", "MinCenterZ", 'f', "", "cbMinCenterZActive"},
      {"Constraints", centre, "cbMaxCenterZActive", "MaxCenterZActive", 'c', "Max Z"},
      {"Constraints", centre, "eMaxCenterZ", "MaxCenterZ", 'f', "", "cbMaxCenterZActive"},
  });
}

TClippedTemplateFrame::TClippedTemplateFrame(QWidget* parent) : TTemplateFrameBase(parent) {}

// Qt deletes the child views in the base class destructor, after this class's members have gone.
// The polygon view therefore has to let go of polygonOverlay_ here, while the overlay still
// exists. The null tests cover a frame destroyed before its views were built.
TClippedTemplateFrame::~TClippedTemplateFrame() {
  if (PolygonView) {
    PolygonView->RemoveOverlay(polygonOverlay_.get());
    PolygonView->SetBitmap(nullptr);
  }
  if (ResampledImage) ResampledImage->SetBitmap(nullptr);
}

QWidget* TClippedTemplateFrame::Control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}
// The cast gives null both for an unknown name and for a control of another type. Code that uses
// the result without a test relies on the binding having been built.
QLineEdit* TClippedTemplateFrame::EditOf(const std::string& name) const { return qobject_cast<QLineEdit*>(Control(name)); }
QCheckBox* TClippedTemplateFrame::CheckOf(const std::string& name) const { return qobject_cast<QCheckBox*>(Control(name)); }

void TClippedTemplateFrame::ShowTraceClick() {
  if (sample_) sample_->Dialog()->show();
}

QDialog* TClippedTemplateFrame::SampleDlg() const { return sample_ ? sample_->Dialog() : nullptr; }

// The chart may come back null; ShowTraceClick then does nothing and SampleDlg returns null. The
// adapter is made after sample_ is set because it keeps a plain pointer to that object.
void TClippedTemplateFrame::MakeSampleChart() {
  sample_ = NewSampleChart(this, "Trace line samples");
  if (sample_) {
    sample_->Dialog()->setObjectName("SampleDlg");
    chart_ = std::make_unique<TSampleChartAdapter>(sample_.get());
  }
}

void TClippedTemplateFrame::OpenClick() {
  LoadPictureFromFile(*PaintBox, this);
  UpdateMaskLabels();
}

void TClippedTemplateFrame::UpdateMaskLabels() { ShowMaskSize(*PaintBox, lHeight, lWidth, lMasked); }

void TClippedTemplateFrame::DrawPolygons() {
  DrawPolygonList(*polygonOverlay_, PolygonEdit->Polygons(), !PolygonView->IsEmpty(), PolygonVertexKind);
  PolygonView->Invalidate();
}

// ---- building ----

QGridLayout* TClippedTemplateFrame::TPageSet::GroupOf(const TBinding& b) {
  QWidget* page = Pages[b.Page];
  // Page and group together form the key, so groups with the same title on two pages stay
  // separate, as in "Constraints/Intensity".
  const std::string gkey = std::string(b.Page) + "/" + b.Group;
  // Looking up a new key inserts a null, which marks the group as not built yet. Boxes thus appear
  // on a page in the order in which the bindings first mention them.
  QGridLayout* g = Groups[gkey];
  if (!g) {
    auto* box = new QGroupBox(b.Group, page);
    g = new QGridLayout(box);
    g->setColumnStretch(3, 1);  // the room right of the fields
    Groups[gkey] = g;
    QVBoxLayout*& pl = Layouts[b.Page];
    // The page's layout is made with its first group unless the caller has entered one in Layouts;
    // a page that already has a layout must be entered there, since Qt refuses a second one.
    if (!pl) pl = new QVBoxLayout(page);
    pl->addWidget(box);
  }
  return g;
}

// Creates pcTemplates, so it has to run before AddSheet. The Templates page is left out of the
// result because its content goes into the sheets of that tab widget.
TClippedTemplateFrame::TTopPages TClippedTemplateFrame::AddTopPages() {
  QWidget* setup = AddPage("tsSetup", "Setup");
  QWidget* templatesPage = AddPage("tsTemplates", "Templates");
  QWidget* constraints = AddPage("tsConstraints", "Constraints");
  QWidget* visual = AddPage("tsVisualisation", "Visualisation");
  pcTemplates = new QTabWidget(templatesPage);
  pcTemplates->setObjectName("pcTemplates");
  (new QVBoxLayout(templatesPage))->addWidget(pcTemplates);
  return {setup, constraints, visual};
}

QWidget* TClippedTemplateFrame::AddSheet(const char* name, const char* caption) {
  auto* w = new QWidget(pcTemplates);
  w->setObjectName(name);
  pcTemplates->addTab(w, caption);
  return w;
}

// Callers must put their content into the returned inner widget, not into the page, whose layout
// is taken up by the scroll area. fitScreen picks the variant that asks for as much room as the
// content needs.
QWidget* TClippedTemplateFrame::ScrolledPage(QWidget* page, bool fitScreen) {
  auto* outer = new QVBoxLayout(page);
  QScrollArea* scroll = fitScreen ? new TPageScrollArea(page) : new QScrollArea(page);
  // Makes the inner widget follow the size of the visible area; otherwise it would keep its own
  // size and leave a wide page partly empty.
  scroll->setWidgetResizable(true);
  auto* inner = new QWidget(scroll);
  scroll->setWidget(inner);
  outer->addWidget(scroll);
  return inner;
}

// Lays out the picture editor on the left and the "Template" group on the right in the ratio 3 to
// 2, and returns the right column with the group's empty grid for the caller to fill.
TClippedTemplateFrame::TTemplateColumn TClippedTemplateFrame::BuildTemplateSheet(QWidget* sheet, bool heightFirst) {
  auto* cols = new QHBoxLayout(sheet);
  auto* editor = new QVBoxLayout;
  cols->addLayout(editor, 3);
  TTemplateEditorDef def{"tcTemplates",
                         false,
                         {"bOpen", "Load template from file", "Open"},
                         {"bPasteTemplate", "Paste template from Clipboard", "Paste"},
                         {"bAdd", "New Template", "+"},
                         {"bDelete", "Delete this template", "-"},
                         false,
                         {300, 220},
                         {{"Width", "lWidth", "0"}, {"Height", "lHeight", "0"}, {"Masked", "lMasked", "0/0"}, {"Date", "lDate", "-"}}};
  // The info labels come back by position, so the swap made here is undone when lWidth and lHeight
  // are read below. With heightFirst, Info[0] is the height and Info[1] the width; the two places
  // must change together.
  if (heightFirst) std::swap(def.Info[0], def.Info[1]);
  const TTemplateEditor parts = BuildTemplateEditor(sheet, editor, def);
  tcTemplates = parts.Tabs;
  bOpen = parts.Open, bPasteTemplate = parts.Paste, bAdd = parts.Add, bDelete = parts.Delete;
  PaintBox = parts.PaintBox;
  PaintBox->SetBoxMode(1);
  lWidth = parts.Info[heightFirst ? 1 : 0], lHeight = parts.Info[heightFirst ? 0 : 1];
  lMasked = parts.Info[2], lDate = parts.Info[3];
  BuildBrushRow(sheet, editor,
                {"Image1x1", "Image3x3", "Image5x5", "Image7x7", "Image9x9", "Image3x3r", "Image5x5r", "Image7x7r",
                 "Image9x9r"},
                false, brushes_, BrushButtons, this, [this](int i) { SelectImage(i); });
  auto* side = new QVBoxLayout;
  cols->addLayout(side, 2);
  auto* group = new QGroupBox("Template", sheet);
  group->setObjectName("gbTemplate");
  auto* grid = new QGridLayout(group);
  side->addWidget(group);
  return {side, group, grid};
}

void TClippedTemplateFrame::BuildStatisticsSheet(QWidget* sheet, const char* heading, const char* countCaption) {
  auto* sv = new QVBoxLayout(sheet);
  if (heading) sv->addWidget(new QLabel(heading, sheet));
  lvStatistics = new QTreeWidget(sheet);
  lvStatistics->setObjectName("lvStatistics");
  lvStatistics->setRootIsDecorated(false);
  lvStatistics->setHeaderLabels({"Number", "Name", "Active", "Best", "Match", "Sum best", "Sum match"});
  sv->addWidget(lvStatistics, 1);
  auto* srow = new QHBoxLayout;
  srow->addWidget(new QLabel(countCaption, sheet));
  lInspectionCount = new QLabel("0", sheet);
  lInspectionCount->setObjectName("lInspectionCount");
  srow->addWidget(lInspectionCount);
  srow->addStretch();
  bResetStatistics = new QPushButton("Reset all", sheet);
  bResetStatistics->setObjectName("bResetStatistics");
  srow->addWidget(bResetStatistics);
  sv->addLayout(srow);
}

// The new box is inserted at the top of the layout, above anything already there, and takes the
// spare height. The caller gets the box and its still empty right column, which AddTemplateActive2
// and AddPolygonEdit can fill.
QVBoxLayout* TClippedTemplateFrame::BuildPolygonColumns(QWidget* page, QVBoxLayout* layout, int viewMinHeight,
                                                        QWidget*& box) {
  box = new QWidget(page);
  box->setObjectName("pnPolygons");
  auto* cols = new QHBoxLayout(box);
  cols->setContentsMargins(0, 0, 0, 0);
  BuildPolygonViewColumn(box, cols, viewMinHeight, tcPolygons, PolygonView, polygonOverlay_);
  auto* right = new QVBoxLayout;
  cols->addLayout(right, 2);
  layout->insertWidget(0, box, 1);
  return right;
}

void TClippedTemplateFrame::AddTemplateActive2(QWidget* box, QVBoxLayout* right) {
  cbTemplateActive2 = new QCheckBox("Template active", box);
  cbTemplateActive2->setObjectName("cbTemplateActive2");
  right->addWidget(cbTemplateActive2);
}

void TClippedTemplateFrame::AddPolygonEdit(QWidget* box, QVBoxLayout* right, const char* name, int minHeight) {
  PolygonEdit = new TStrArrEdit4(box);
  PolygonEdit->setObjectName(name);
  PolygonEdit->SetUpDownVisible(false);
  // PolygonView must exist by now, so BuildPolygonColumns has to come first.
  PolygonEdit->SetClipboardImage(PolygonView);
  PolygonEdit->setMinimumHeight(minHeight);
  right->addWidget(PolygonEdit, 1);
}

void TClippedTemplateFrame::AddRoiButtons(QGridLayout* area) {
  RoiButtons(area->parentWidget(), bPasteROI, bCopyROI);
  auto* roiRow = new QHBoxLayout;
  roiRow->addWidget(bPasteROI);
  roiRow->addWidget(bCopyROI);
  roiRow->addStretch(1);
  // rowCount() is the first row below whatever the grid already holds, so the bindings' rows must
  // be in place before the buttons are added.
  area->addLayout(roiRow, area->rowCount(), 0, 1, 4);
}

void TClippedTemplateFrame::AddShowTraceButton(QGridLayout* samples) {
  bShowTrace = new QPushButton("Show trace line popup", samples->parentWidget());
  bShowTrace->setObjectName("bShowTrace");
  samples->addWidget(bShowTrace, samples->rowCount(), 0, 1, 3);
  connect(bShowTrace, &QPushButton::clicked, this, [this] { ShowTraceClick(); });
}

void TClippedTemplateFrame::AddTemplateFileButtons(QGridLayout* file) {
  bLoadTemplateFile = new QPushButton("Load", file->parentWidget());
  bLoadTemplateFile->setObjectName("bLoadTemplateFile");
  bSaveTemplateFile = new QPushButton("Save", file->parentWidget());
  bSaveTemplateFile->setObjectName("bSaveTemplateFile");
  // Read once for both buttons: adding the first one raises rowCount(), and a second reading would
  // put "Save" one row lower.
  const int fr = file->rowCount();
  file->addWidget(bLoadTemplateFile, fr, 0);
  file->addWidget(bSaveTemplateFile, fr, 1);
}

void TClippedTemplateFrame::BuildVisualisationPage(QWidget* page) {
  auto* vl = new QVBoxLayout(page);
  OverlayColorSelector = new TOverlayColorSelector(page);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vl->addWidget(OverlayColorSelector);
}

// Connects the controls present in the map at this moment, so it has to follow the creation of the
// bound controls. The toggled signal also comes from setChecked in code, which means that filling
// the frame runs EnableAll as well.
void TClippedTemplateFrame::ConnectBoundSwitches() {
  ConnectKeyRadios(bindings_, controls_, this, [this] { EnableAll(); });
  for (auto& [name, w] : controls_)
    if (auto* c = qobject_cast<QCheckBox*>(w)) connect(c, &QCheckBox::toggled, this, [this] { EnableAll(); });
  // on clicks only: filling the frame keeps the stored "Skew/perspective"
  for (const char* n : {"cbIncludeXlat", "cbIncludeRot", "cbIncludeScale"})
    if (QCheckBox* c = CheckOf(n)) connect(c, &QCheckBox::clicked, this, [this] { ChildRefClick(); });
}

void TClippedTemplateFrame::ChildRefClick() {
  // skew/perspective only with translation, rotation and scale
  const bool all = CheckOf("cbIncludeXlat")->isChecked() && CheckOf("cbIncludeRot")->isChecked() &&
                   CheckOf("cbIncludeScale")->isChecked();
  CheckOf("cbIncludeAll")->setEnabled(all);
  // Switching off one of the three also unticks this box, and switching it on again doesn't bring
  // the tick back.
  if (!all) CheckOf("cbIncludeAll")->setChecked(false);
}

void TClippedTemplateFrame::ConnectTemplateSheet() {
  connect(tcTemplates, &QTabBar::currentChanged, this, [this](int index) {
    // shown_ is the template whose data the controls hold. A change to that same index needs no
    // work, and skipping it avoids storing and reloading the template for nothing.
    if (index == shown_) return;
    // LeaveTemplate may refuse, in which case the bar goes back to the template still shown. The
    // signals are blocked for that step so that it isn't announced as another change.
    if (!LeaveTemplate()) {
      QSignalBlocker block(tcTemplates);
      tcTemplates->setCurrentIndex(shown_);
      return;
    }
    ShowTemplate(index);
  });
  ConnectEditorButtons(bOpen, bPasteTemplate, [this] { OpenClick(); }, [this] { PasteTemplateClick(); });
  connect(bResetStatistics, &QPushButton::clicked, this, [this] { ResetStatisticsClick(); });
  connect(bLoadTemplateFile, &QPushButton::clicked, this, [this] { LoadTemplateFileClick(); });
  connect(bSaveTemplateFile, &QPushButton::clicked, this, [this] { SaveTemplateFileClick(); });
  connect(cbClipActive, &QCheckBox::toggled, this, [this](bool on) {
    PaintBox->SetClipBoxActive(on);
    // The zoom depends on an active clip, so switching the clip off drops it too; switching the
    // clip on leaves the zoom box as it is.
    if (!on) cbClipZoom->setChecked(false);
    EnableAll();
  });
  auto centreEdits = [this] {
    if (centreGuard_) return;
    centreGuard_ = true;
    // "." or "," as decimal separator, as every number edit; an empty edit counts as 0
    auto number = [](QString text) {
      text.replace(',', '.');
      return text.isEmpty() ? 0.0 : text.toDouble();
    };
    PaintBox->SetCenter({static_cast<float>(number(eTemplateCenterX->text())), static_cast<float>(number(eTemplateCenterY->text()))});
    centreGuard_ = false;
  };
  // textEdited reports typing by the user but not setText, so filling the edits from code doesn't
  // move the centre.
  connect(eTemplateCenterX, &QLineEdit::textEdited, this, centreEdits);
  connect(eTemplateCenterY, &QLineEdit::textEdited, this, centreEdits);
  // The opposite direction: a centre changed in the picture is written to both edits. The same
  // guard keeps the two directions from calling each other.
  PaintBox->OnCenterChanged = [this](TMaskImage& m) {
    if (centreGuard_) return;
    centreGuard_ = true;
    eTemplateCenterX->setText(FloatText(m.Center().x, 3));
    eTemplateCenterY->setText(FloatText(m.Center().y, 3));
    centreGuard_ = false;
  };
  PaintBox->OnMaskChanged = [this](TMaskImage&) { UpdateMaskLabels(); };
  // the paste button follows the clipboard
  if (QClipboard* clip = QGuiApplication::clipboard())
    connect(clip, &QClipboard::dataChanged, this, [this] { ClipboardChanged(); });
  connect(pcTemplates, &QTabWidget::currentChanged, this, [this] {
    AutoDecimateFactor();
    ClipboardChanged();
  });
  // The box is looked up now, so it must already be in controls_, whereas PolygonEdit is read when
  // the box is toggled.
  connect(CheckOf("cbClosedPolygons"), &QCheckBox::toggled, this, [this](bool on) { PolygonEdit->SetDefaultKind(on ? 1 : 0); });
}

void TClippedTemplateFrame::ConnectPolygonSheet() {
  connect(tcPolygons, &QTabBar::currentChanged, this, [this](int index) {
    // This runs the template bar's handler before it returns, and that handler may set its bar
    // back, which is why the indexes are compared again. If the polygon bar goes from 1 to 3 and
    // leaving template 1 is refused, the template bar is on 1 again and the polygon bar follows it
    // silently.
    if (index != tcTemplates->currentIndex()) tcTemplates->setCurrentIndex(index);
    if (tcTemplates->currentIndex() != index) {  // the change was refused
      QSignalBlocker block(tcPolygons);
      tcPolygons->setCurrentIndex(tcTemplates->currentIndex());
    }
  });
  connect(cbTemplateActive2, &QCheckBox::toggled, this, [this](bool on) { cbTemplateActive->setChecked(on); });
  PolygonEdit->OnChange = [this](TStrArrEdit4*) { PolygonsChanged(); };
}

// ---- settings and handlers ----

void TClippedTemplateFrame::BindingsToControls(TKeyedSettings& t) {
  for (const TBinding& b : bindings_) {
    // Rows whose key the tool doesn't have, or whose control wasn't built, are passed over, so one
    // table can serve tools with different sets of keys.
    TDynVar* v = t.Param(b.Key);
    QWidget* w = Control(b.Name);
    if (v && w) KeyToControl(b, *v, w, BrowseButtonOf(controls_, b.Name));
  }
}

void TClippedTemplateFrame::CheckBindings(TKeyedSettings& t) {
  for (const TBinding& b : bindings_) {
    TDynVar* v = t.Param(b.Key);
    if (!v) continue;
    // Number edits are the only kinds checked here; text, boxes and radios are left to
    // ControlsToBindings.
    if (b.Kind == 'f' || b.Kind == 'F') CheckDynFloatEdit(EditOf(b.Name), *v);
    if (b.Kind == 'i') CheckDynIntEdit(EditOf(b.Name), *v);
  }
}

void TClippedTemplateFrame::ControlsToBindings(TKeyedSettings& t) {
  for (const TBinding& b : bindings_) {
    TDynVar* v = t.Param(b.Key);
    QWidget* w = Control(b.Name);
    if (v && w) ControlToKey(b, *v, w, BrowseButtonOf(controls_, b.Name));
  }
}

void TClippedTemplateFrame::EnableBindings(bool labels) {
  for (const TBinding& b : bindings_) {
    if (!b.EnabledBy) continue;
    const bool invert = b.EnabledBy[0] == '!';
    auto* sw = qobject_cast<QAbstractButton*>(Control(b.EnabledBy + (invert ? 1 : 0)));
    if (!sw) continue;
    // A switch counts only while it is enabled itself, so disabling spreads along a chain. With
    // cbDecimate off, cbAutoDecimate becomes disabled, and the factor then stays disabled although
    // its inverted switch is unticked. This works in one pass because a switch's row comes before
    // the rows that depend on it.
    bool on = sw->isChecked() != invert && sw->isEnabled();
    if (std::string(b.EnabledBy) == "!cbAutoDecimate") on = on && CheckOf("cbDecimate")->isChecked();
    Control(b.Name)->setEnabled(on);
    // The companions of a control share its name without the first letter: "eMaxCount" has the
    // browse button "bBrowseMaxCount" and the label "lMaxCount", where they exist.
    if (QWidget* br = Control(std::string("bBrowse").append(b.Name + 1))) br->setEnabled(on);
    if (!labels) continue;
    if (QWidget* l = Control(std::string("l").append(b.Name + 1))) l->setEnabled(on);
  }
  // Run from here, the check also unticks a stored "Skew/perspective" while the frame is being
  // filled, if one of the other three is off. Frames that set ChildRefOnClicksOnly keep the stored
  // value until the user clicks.
  if (!ChildRefOnClicksOnly) ChildRefClick();
  bPasteROI->setEnabled(!CheckOf("cbWholePicture")->isChecked());
  bCopyROI->setEnabled(!CheckOf("cbWholePicture")->isChecked());
}

// Rejects the name at the first forbidden character and tells the user; an empty name passes.
// Ampersands are doubled in the message text, so "A&B" is handed on as "A&&B".
bool TClippedTemplateFrame::CheckTemplateName() {
  const QString name = eTemplateName->text();
  for (QChar c : QString("<>&'\""))
    if (name.contains(c)) {
      QString shown = name;
      shown.replace("&", "&&");
      ShowError("Invalid name \"" + shown + "\". May not contain any of <, >, &&, ' or \"", this);
      return false;
    }
  return true;
}

// Copies the shown template's controls into its slot. The clip box is read whether or not the clip
// is active, and the polygons are left to TakePolygons.
void TClippedTemplateFrame::TakeClipped(TClippedTemplateSlot& s) {
  TakeCommon(s);
  s.Date = ToStd(lDate->text());
  s.ClipActive = cbClipActive->isChecked();
  s.ClipZoom = cbClipZoom->isChecked();
  s.Clip = PaintBox->ClipBox();
  TakePicture(s);
}

void TClippedTemplateFrame::TakePolygons(TClippedTemplateSlot& s) {
  PolygonEdit->GetActiveIndex();  // commits the memo
  // Must follow the commit above, or text still being typed would be missing. A list without
  // polygons is stored as an empty string.
  s.Polygons = PolygonEdit->Polygons().Count() ? PolygonEdit->Polygons().SaveToText() : std::string();
}

void TClippedTemplateFrame::ClearTemplateControls() {
  lWidth->setText("0"), lHeight->setText("0"), lMasked->setText("0/0"), lDate->setText("-");
  ClearCommon();
  for (QCheckBox* c : {cbClipActive, cbClipZoom, cbPolygonFit}) {
    // Blocked so that unticking doesn't run the toggle handlers, which would change the picture's
    // clip and enable controls halfway through the clearing.
    QSignalBlocker block(c);
    c->setChecked(false);
  }
  ShowPicture(nullptr);
  bPasteTemplate->setEnabled(false);
}

void TClippedTemplateFrame::ShowClipped(const TClippedTemplateSlot& s) {
  ShowCommon(s);
  {
    // Keeps the toggle handler out: it would call SetClipBoxActive on the picture and untick the
    // zoom for an inactive clip. The zoom box below is set with its signals on, so whatever is
    // connected to it does run.
    QSignalBlocker block(cbClipActive);
    cbClipActive->setChecked(s.ClipActive);
  }
  cbClipZoom->setChecked(s.ClipZoom);
  lDate->setText(ToQ(s.Date));
}

// row is the caller's counter and ends on the next free row, so calls can be stacked: two entries
// starting at row 3 leave it at 5.
void TClippedTemplateFrame::AddCaptionedRows(QGridLayout* grid, int& row,
                                             std::initializer_list<std::pair<const char*, QWidget*>> rows, int span) {
  for (const auto& [caption, w] : rows) {
    grid->addWidget(new QLabel(caption, grid->parentWidget()), row, 0);
    grid->addWidget(w, row++, 1, 1, span);
  }
}

// The size in pixels that the typed extents give at the typed resampling percentage, without
// applying anything to the tool. It returns false and leaves the text untouched when one of the
// three values can't be read.
bool TClippedTemplateFrame::TypedPixelSize(QString& text) const {
  bool a = false, b = false, c = false;
  // an extent edit holds a number or a linked result's name (its current value counts)
  auto extent = [this](const char* name, bool& ok) {
    const QString shown = EditOf(name)->text();
    if (TChecker* list = Tool() ? &Tool()->Checker() : nullptr)
      if (TVectorItem* item = list->FindResultItemByCaption(ToStd(shown))) {
        ok = true;
        return item->Value();
      }
    return QString(shown).replace(',', '.').toDouble(&ok);
  };
  const double dx = extent("eDX", a);
  const double dy = extent("eDY", b);
  const double p = EditOf("eResamplePercent")->text().replace(',', '.').toDouble(&c);
  if (!(a && b && c)) return false;
  // The casts cut off fractions: 125 by 75 at 50 percent gives 62.5 and 37.5, shown as "62 x 37".
  text = QString("%1 x %2").arg(static_cast<int>(dx * p / 100)).arg(static_cast<int>(dy * p / 100));
  return true;
}

// Settings stored before an exception aren't rolled back here, so after false the tool may hold
// part of the new values.
bool TClippedTemplateFrame::ApplyOrShowError() {
  try {
    ControlsToTool();
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
    return false;
  }
  return true;
}

// The trace settings as a text of 21 numbers whose meaning depends on position. Switches and
// numbers come from the tool, but the three edge choices come from the combo boxes as they stand,
// so other edits must be applied first to be included. Without the maximum threshold the last two
// places hold 0, which keeps the length the same. An empty text means that the tool has no keyed
// settings.
std::string TClippedTemplateFrame::TraceTextOf(bool withMaxThreshold) const {
  const auto* t = dynamic_cast<const TKeyedSettings*>(Tool());
  if (!t) return {};
  auto b = [t](const char* k) { return t->B(k) ? 1.f : 0.f; };
  auto f = [t](const char* k) { return t->F(k); };
  auto i = [t](const char* k) { return static_cast<float>(t->I(k)); };
  auto combo = [this](const char* n) { return static_cast<float>(qobject_cast<QComboBox*>(Control(n))->currentIndex()); };
  return PolygonFloatsToText({4, b("ClosedPolygons"), b("UseTraceLineCount"), i("TraceLines"), f("StepLength"), -1,
                              f("TraceStart"), f("TraceStop"), f("TraceStep"), i("TraceWidth"), i("SmoothBase"),
                              i("SmoothCount"), i("Differentiation"), b("PThresholdActive"), f("PThreshold"),
                              f("EdgeThreshold"), combo("cbPolarity"), combo("cbEdgeMode"), combo("cbEdgeSelect"),
                              withMaxThreshold ? b("MaxThresholdActive") : 0, withMaxThreshold ? f("MaxThreshold") : 0});
}

// Fits the polygon on the clipboard to the picture in the polygon view. It needs a picture and at
// least two points, and returns false without a message if either is missing or one of the three
// typed trace values can't be read. The fit works on a copy of the tool's settings: the typed
// values replace three of them, and then the selected polygon's own trace is applied on top.
bool TClippedTemplateFrame::AutoFitWith(const TPolylineFitSettings& tool, bool draw) {
  if (PolygonView->IsEmpty()) return false;
  XYfArr points;
  int kind = 0;
  if (!PolygonView->ReadClipboardPolygon(points, kind) || points.size() < 2) return false;
  TPolylineFitSettings s = tool;
  try {
    s.StepLength = static_cast<float>(TextToFloat(EditOf("eWStepLength")->text()));
    s.TraceStart = static_cast<float>(TextToFloat(EditOf("eWTraceStart")->text()));
    s.TraceStop = static_cast<float>(TextToFloat(EditOf("eWTraceStop")->text()));
  } catch (const std::exception&) {
    return false;
  }
  const int selected = PolygonEdit->GetActiveIndex();
  // The index may lie outside the list, for example when nothing is selected; the settings then
  // stay as typed.
  if (selected >= 0 && selected < PolygonEdit->Polygons().Count())
    s = AutoFitFromCustomTrace(s, PolygonEdit->Polygons().GetCustomTrace(selected));
  return AutoFitOnView(*PolygonView, *polygonOverlay_, ArrState() ? ArrState() : GlobalArrState, points, s, draw, lastFit_,
                       this);
}

}  // namespace zyl
