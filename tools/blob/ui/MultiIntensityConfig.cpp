/*
 * Builds the pages of a configuration frame and moves their values to and from a TMultiIntensity.
 * The constructor creates the widgets and connects them; after that ToolToControls fills them,
 * ValidateControls parses the number edits without storing anything, and ControlsToTool writes
 * them into the tool. The polygon list and its numbers are left to RoiPage, and each
 * minimum/maximum pair to a TLimitControls. The chart has its own path: Update, a switch to the
 * histogram page, the polygon combo and the curve buttons all end in DrawHistogramChart, which
 * reads a kept curve from the tool. FillRoiNumberList has to run before it wherever the polygon
 * count may have changed, because the combo's index picks the curve.
 */
#include "tools/blob/ui/MultiIntensityConfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/FrameWidgets.h"
#include "tools/blob/ui/PolygonRoiPage.h"
#include "foundation/NamedValues.h"
#include "tools/blob/MultiIntensity.h"

namespace zyl {

using namespace frameui;

namespace {

// Hands back the same pointer with its own type, so a widget can be created, named and assigned to
// a member in one expression.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// Three curve buttons (ids 0, 1, 2) under a caption, in a row of the grid.
QButtonGroup* CurveButtons(QWidget* g, QGridLayout* grid, int row, QRadioButton*& raw, QRadioButton*& filtered,
                           QRadioButton*& median, const char* suffix, const char* filteredCaption,
                           const char* medianCaption) {
  auto* group = new QButtonGroup(g);
  raw = new QRadioButton("Raw", g);
  filtered = new QRadioButton(filteredCaption, g);
  median = new QRadioButton(medianCaption, g);
  raw->setObjectName(QString("rbRaw") + suffix);
  // An empty suffix marks the chart's own set: "2" gives "rbFiltered2", while "" gives plain
  // "rbSmooth".
  filtered->setObjectName(QString(*suffix ? "rbFiltered" : "rbSmooth") + suffix);
  median->setObjectName(QString("rbMedian") + suffix);
  auto* row_ = new QHBoxLayout;
  if (*suffix) row_->addWidget(new QLabel("Use this histogram curve", g));
  // The ids follow the order of this list. They are stored in the tool as ShapeCurve and
  // PeaksCurve and passed to KeptProfile as the kind, so reordering the buttons would change what
  // stored settings mean.
  int id = 0;
  for (QRadioButton* rb : {raw, filtered, median}) {
    group->addButton(rb, id++);
    row_->addWidget(rb);
  }
  row_->addStretch();
  grid->addLayout(row_, row, 0, 1, 2);
  return group;
}

// An id without a button leaves the present selection as it is.
void CheckCurve(QButtonGroup* group, int id) {
  if (QAbstractButton* b = group->button(id)) b->setChecked(true);
}

// checkedId() is -1 while no button is checked; the caller's fallback then stands in, so -1 never
// reaches the tool.
int CheckedCurve(QButtonGroup* group, int fallback) {
  return group->checkedId() >= 0 ? group->checkedId() : fallback;
}

}  // namespace

// ---- chart --------------------------------------------------------------------------------

THistogramChart::THistogramChart(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 120);
  // Qt fills the background with the Window colour before paintEvent runs, so the painting code
  // draws only axes, labels and curve.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

// An empty vector is allowed and clears the curve. update() only schedules the repaint, so several
// calls in a row can end in a single paint.
void THistogramChart::SetValues(std::vector<float> values) {
  values_ = std::move(values);
  update();
}

void THistogramChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The margins leave room for the labels: 36 on the left for the top value, 20 below for the
  // indices. At 300 x 180 the plot is 256 wide and 152 high.
  const QRectF area = QRectF(rect()).adjusted(36, 8, -8, -20);
  painter.setPen(Qt::black);
  painter.drawLine(area.bottomLeft(), area.bottomRight());
  painter.drawLine(area.bottomLeft(), area.topLeft());
  // Without values only the axes are drawn. The return also protects the code below, which
  // dereferences the extremes and takes size() - 1 of an unsigned size.
  if (values_.empty()) return;
  const auto [lo, hi] = std::minmax_element(values_.begin(), values_.end());
  // The range always includes zero and is never empty: values from 2 to 10 are drawn over 0 to 10,
  // values from -5 to 10 over -5 to 10. An all-zero curve gets a top of 1e-9, which keeps the
  // division by span valid.
  const double top = std::max(1e-9, static_cast<double>(*hi));
  const double bottom = std::min(0.0, static_cast<double>(*lo));
  const double span = top - bottom;
  painter.drawText(QRectF(0, area.top() - 6, 34, 14), Qt::AlignRight, QString::number(top, 'g', 3));
  // This is the index of the first point, not a value on the vertical axis; the label on the right
  // is the last index, 255 for 256 values.
  painter.drawText(QRectF(area.left(), area.bottom() + 2, 40, 14), Qt::AlignLeft, "0");
  painter.drawText(QRectF(area.right() - 40, area.bottom() + 2, 40, 14), Qt::AlignRight,
                   QString::number(values_.size() - 1));
  QPainterPath path;
  // A single value would otherwise give 0 / 0; with 1 as the divisor its point falls on the left
  // edge.
  const double n = std::max<size_t>(1, values_.size() - 1);
  for (size_t i = 0; i < values_.size(); ++i) {
    // Widget y grows downwards, so the height is subtracted from the bottom: 5 in a range of 0 to
    // 10 lands halfway up.
    const QPointF p(area.left() + area.width() * static_cast<double>(i) / n,
                    area.bottom() - area.height() * (static_cast<double>(values_[i]) - bottom) / span);
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  // Set after the axes are drawn, so it applies to the curve and not to the axis lines.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0xC0, 0, 0), 1.5));
  painter.drawPath(path);
}

// ---- frame --------------------------------------------------------------------------------

TMultiIntensityConfig::TMultiIntensityConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TMultiIntensityConfig");

  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* sl = new QVBoxLayout(setup);
  QGroupBox* reference = Group(setup, "gbReference", "Reference");
  cbReference = Named(new QComboBox(reference), "cbReference");
  (new QVBoxLayout(reference))->addWidget(cbReference);
  sl->addWidget(reference);
  // The page passed here must be the one held by the page control, because RoiPage compares it
  // with the current page to tell whether its sheets are showing.
  RoiPage = new TPolygonRoiPage(*this, setup);
  RoiPage->PolygonsOnEveryFill = true;
  RoiPage->Group()->setTitle("Search areas");
  sl->addWidget(RoiPage->Group(), 1);
  QGroupBox* file = Group(setup, "gbPolygonFile", "Polygon definition file");
  auto* fg = new QGridLayout(file);
  eFilename = Named(new QLineEdit(file), "eFilename");
  bBrowse = Named(new QPushButton("...", file), "bBrowse");
  bBrowse->setFixedWidth(28);
  bLoad = Named(new QPushButton("Load", file), "bLoad");
  bSave = Named(new QPushButton("Save", file), "bSave");
  cbReadFileAtStartup = Named(new QCheckBox("Always read file at startup (overwrite VRK)", file), "cbReadFileAtStartup");
  fg->addWidget(eFilename, 0, 0);
  fg->addWidget(bBrowse, 0, 1);
  fg->addWidget(bLoad, 0, 2);
  fg->addWidget(bSave, 0, 3);
  fg->addWidget(cbReadFileAtStartup, 1, 0, 1, 4);
  sl->addWidget(file);

  // Constraints
  QWidget* cons = AddPage("tsConstraints", "Constraints");
  auto* cc = new QHBoxLayout(cons);
  auto* cl = new QVBoxLayout;
  auto* cr = new QVBoxLayout;
  cc->addLayout(cl);
  cc->addLayout(cr);
  cl->addWidget(Intensity.Build(cons, "Intensity", "Intensity", "Minimum intensity", "Maximum intensity", nullptr));
  QGroupBox* contrast = Group(cons, "gbContrast", "Contrast");
  auto* kg = new QGridLayout(contrast);
  auto* pr = new QHBoxLayout;
  eLoContrastPercentile = Named(new QLineEdit(contrast), "eLoContrastPercentile");
  eHiContrastPercentile = Named(new QLineEdit(contrast), "eHiContrastPercentile");
  pr->addWidget(new QLabel("Contrast measured between percentiles", contrast));
  pr->addWidget(eLoContrastPercentile);
  pr->addWidget(new QLabel("and", contrast));
  pr->addWidget(eHiContrastPercentile);
  // The percentile row takes grid row 0 across both columns, so the contrast limits start at row
  // 1.
  kg->addLayout(pr, 0, 0, 1, 2);
  Contrast.Integer = true;
  Contrast.Place(contrast, kg, 1, "Contrast", "Minimum contrast", "Maximum contrast", nullptr);
  cl->addWidget(contrast);
  cl->addWidget(PixVal.Build(cons, "Pixel values (gray level)", "PixVal", "Minimum pixel value", "Maximum pixel value",
                             nullptr));
  cl->addStretch();
  QGroupBox* shape = Group(cons, "gbShape", "Histogram shape");
  auto* shg = new QGridLayout(shape);
  ShapeCurve = CurveButtons(shape, shg, 0, rbRaw2, rbFiltered2, rbMedian2, "2", "Filtered", "Median");
  // Place adds a limit to a grid that already holds other controls. The row it returns is where
  // the next limit starts, here and in the chain of peak limits.
  int row = Slope.Place(shape, shg, 1, "Slope", "Minimum slope (*1000)", "Maximum slope (*1000)", nullptr);
  Std.Place(shape, shg, row, "STD", "Minimum deviation from flat curve", "Maximum deviation from flat curve", nullptr);
  cr->addWidget(shape);
  QGroupBox* filters = Group(cons, "gbFilters", "Histogram filters");
  auto* flg = new QGridLayout(filters);
  eSmoothLength = Named(new QLineEdit(filters), "eSmoothLength");
  eMedianLength = Named(new QLineEdit(filters), "eMedianLength");
  flg->addWidget(new QLabel("Smooth filter length", filters), 0, 0);
  flg->addWidget(eSmoothLength, 0, 1);
  flg->addWidget(new QLabel("Median filter length", filters), 1, 0);
  flg->addWidget(eMedianLength, 1, 1);
  cr->addWidget(filters);
  cr->addStretch();

  // Advanced
  QWidget* adv = AddPage("tsAdvanced", "Advanced");
  auto* al = new QVBoxLayout(adv);
  QGroupBox* peaks = Group(adv, "gbPeaks", "Peaks in histogram");
  auto* pg = new QGridLayout(peaks);
  eHeight = Named(new QLineEdit(peaks), "eHeight");
  pg->addWidget(new QLabel("Peak search (height difference)", peaks), 0, 0);
  pg->addWidget(eHeight, 0, 1);
  PeaksCurve = CurveButtons(peaks, pg, 1, rbRaw1, rbFiltered1, rbMedian1, "1", "Filtered", "Median");
  Peaks.Integer = true;
  row = Peaks.Place(peaks, pg, 2, "Peaks", "Minimum number of these peaks", "Maximum number of these peaks", nullptr);
  row = PeakSep.Place(peaks, pg, row, "PeakSep", "Minimum peak separation factor", "Maximum peak separation factor",
                      nullptr);
  row = PeakHeight.Place(peaks, pg, row, "PeakHeight", "Minimum peak height", "Maximum peak height", nullptr);
  row = PeakWidth.Place(peaks, pg, row, "PeakWidth", "Minimum peak width", "Maximum peak width", nullptr);
  PeakPos.Place(peaks, pg, row, "PeakPos", "Minimum peak position", "Maximum peak position", nullptr);
  al->addWidget(peaks);
  al->addStretch();

  // Histogram
  QWidget* hist = AddPage("tsHistogram", "Histogram");
  auto* hl = new QVBoxLayout(hist);
  QGroupBox* select = Group(hist, "gbSelectHistogram", "Select histogram");
  auto* seg = new QGridLayout(select);
  cbROInumber = Named(new QComboBox(select), "cbROInumber");
  seg->addWidget(new QLabel("ROI number", select), 0, 0);
  seg->addWidget(cbROInumber, 0, 1);
  // Its choice affects only the chart: unlike ShapeCurve and PeaksCurve, it is not stored in the
  // tool.
  HistogramKind = CurveButtons(select, seg, 1, rbRaw, rbSmooth, rbMedian, "", "Smoothed", "Median filtered");
  hl->addWidget(select);
  Histogram = Named(new THistogramChart(hist), "Histogram");
  hl->addWidget(Histogram, 1);

  QWidget* vis = AddPage("tsVisualisation", "Visualisation");
  OverlayColorSelector = Named(new TOverlayColorSelector(vis), "OverlayColorSelector");
  (new QVBoxLayout(vis))->addWidget(OverlayColorSelector);

  connect(bBrowse, &QPushButton::clicked, this, [this] { BrowsePolygonFile(this, eFilename); });
  // Loads from the path in the edit, which may differ from the tool's stored PathFile. The editor
  // must take over the loaded list before anything is stored, since ControlsToTool assigns the
  // editor's list to the tool and would put the old polygons back.
  connect(bLoad, &QPushButton::clicked, this, [this] {
    if (auto* t = static_cast<TMultiIntensity*>(Tool()); t && LoadPolygonFileOf(this, *t, eFilename->text())) {
      RoiPage->ReloadFromTool(*t);
      Changed();
    }
  });
  // The editor's list goes to the tool first, so the file receives polygons that have not been
  // applied yet. The other controls are not stored by this.
  connect(bSave, &QPushButton::clicked, this, [this] {
    if (auto* t = static_cast<TMultiIntensity*>(Tool())) {
      RoiPage->ListToTool(*t);
      SavePolygonFileOf(this, *t, eFilename->text());
    }
  });
  connect(cbROInumber, &QComboBox::currentIndexChanged, this, [this] { DrawHistogramChart(); });
  // idClicked comes from user clicks, not from setChecked, so code that checks a button has to
  // draw the chart itself.
  connect(HistogramKind, &QButtonGroup::idClicked, this, [this] { DrawHistogramChart(); });
  connect(PageControl(), &QTabWidget::currentChanged, this, [this, hist](int) {
    if (PageControl()->currentWidget() == hist) {
      FillRoiNumberList();
      DrawHistogramChart();
    }
  });
}

// An unchanged count returns early and leaves the selection alone. Otherwise the list is rebuilt
// and the old index is limited to the new range: index 4 with 3 polygons left becomes index 2,
// shown as "3".
void TMultiIntensityConfig::FillRoiNumberList() {
  auto* t = static_cast<TMultiIntensity*>(Tool());
  if (!t) return;
  const int n = t->KeptCount();
  if (cbROInumber->count() == n) return;
  // An empty combo reports index -1; raising it to 0 makes the first fill select the first
  // polygon.
  const int was = std::max(0, cbROInumber->currentIndex());
  // clear() and the first addItem() change the current index, and each change would draw the chart
  // from a half-built list. The callers draw once afterwards.
  const QSignalBlocker block(cbROInumber);
  cbROInumber->clear();
  for (int i = 1; i <= n; ++i) cbROInumber->addItem(QString::number(i));
  if (n > 0) cbROInumber->setCurrentIndex(std::min(was, n - 1));
}

// Without a tool or a valid selection the chart keeps its present curve. The index is checked
// against the tool's current count because the combo may have been filled for an earlier one.
void TMultiIntensityConfig::DrawHistogramChart() {
  auto* t = static_cast<TMultiIntensity*>(Tool());
  if (!t) return;
  const int i = cbROInumber->currentIndex();
  if (i < 0 || i >= t->KeptCount()) return;
  // Falls back to id 1, the "Smoothed" button.
  const int kind = CheckedCurve(HistogramKind, 1);
  Histogram->SetValues(t->KeptProfile(kind, i));  // empty when the polygon was not measured
}

// The new run may have kept a different number of polygons, so the list is brought up to date
// before its index is used.
void TMultiIntensityConfig::Update() {
  TCustomCheckerToolConfig::Update();
  FillRoiNumberList();
  DrawHistogramChart();
}

// The cast is unchecked: this frame must only ever be given a TMultiIntensity. Each field shown
// here needs its counterpart in ControlsToTool, or an edit of it would be lost.
void TMultiIntensityConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TMultiIntensity&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  RoiPage->ToolToControls(t);
  eFilename->setText(ToQ(t.PathFile));
  cbReadFileAtStartup->setChecked(t.ReadFileAtStartup);
  Intensity.Show(t.Intensity);
  Contrast.Show(t.Contrast);
  eLoContrastPercentile->setText(QString::number(t.ContrastLow));
  eHiContrastPercentile->setText(QString::number(t.ContrastHigh));
  CheckCurve(ShapeCurve, t.ShapeCurve);
  Slope.Show(t.Slope);
  Std.Show(t.Std);
  eSmoothLength->setText(QString::number(t.SmoothLength));
  eMedianLength->setText(QString::number(t.MedianLength));
  PixVal.Show(t.PixVal);
  // The names cross over here: this edit is the search height, t.PeakHeight, while the PeakHeight
  // limits belong to t.PeakHeights.
  SetEditSingle(eHeight, t.PeakHeight);
  CheckCurve(PeaksCurve, t.PeaksCurve);
  Peaks.Show(t.PeakCount);
  PeakSep.Show(t.PeakSeparation);
  PeakHeight.Show(t.PeakHeights);
  PeakWidth.Show(t.PeakWidth);
  PeakPos.Show(t.PeakPosition);
  // Each fill returns the chart to the smoothed curve. As this emits no idClicked, the chart is
  // drawn explicitly below.
  rbSmooth->setChecked(true);
  FillRoiNumberList();
  DrawHistogramChart();
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
}

// The parsed values are discarded; parsing runs only for the failure it reports. A number edit
// added to ControlsToTool also belongs here.
void TMultiIntensityConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  RoiPage->ValidateControls();
  for (const TLimitControls* c : {&Intensity, &Contrast, &Slope, &Std, &PixVal, &Peaks, &PeakSep, &PeakHeight,
                                  &PeakWidth, &PeakPos})
    c->Validate();
  for (QLineEdit* e : {eLoContrastPercentile, eHiContrastPercentile, eSmoothLength, eMedianLength})
    TextToInt(e->text());
  GetEditSingle(eHeight);
}

// Writes field by field, so text that fails to parse halfway would leave the earlier fields
// already changed. ValidateControls therefore has to run first.
void TMultiIntensityConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TMultiIntensity*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  RoiPage->ControlsToTool(*t);
  t->PathFile = ToStd(eFilename->text());
  t->ReadFileAtStartup = cbReadFileAtStartup->isChecked();
  Intensity.Store(t->Intensity);
  Contrast.Store(t->Contrast);
  t->ContrastLow = TextToInt(eLoContrastPercentile->text());
  t->ContrastHigh = TextToInt(eHiContrastPercentile->text());
  // With no button checked the tool keeps the curve it had.
  t->ShapeCurve = CheckedCurve(ShapeCurve, t->ShapeCurve);
  Slope.Store(t->Slope);
  Std.Store(t->Std);
  t->SmoothLength = TextToInt(eSmoothLength->text());
  t->MedianLength = TextToInt(eMedianLength->text());
  PixVal.Store(t->PixVal);
  t->PeakHeight = GetEditSingle(eHeight);
  t->PeaksCurve = CheckedCurve(PeaksCurve, t->PeaksCurve);
  Peaks.Store(t->PeakCount);
  PeakSep.Store(t->PeakSeparation);
  PeakHeight.Store(t->PeakHeights);
  PeakWidth.Store(t->PeakWidth);
  PeakPos.Store(t->PeakPosition);
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
