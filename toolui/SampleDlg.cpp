/*
 * Draws sampled profiles and their threshold lines in one chart and gives other code access to it
 * through a chart factory. Profiles are added one by one as line series; a later threshold call
 * goes through Draw, which measures the points, rewrites the threshold lines and sets both axes.
 * Threshold lines are series in the same chart as the profiles and are told apart by name alone.
 * The mode is shared state: AddProfile reads the value last set by SetMode or Draw, so it must be
 * set before profiles are added.
 */
#include "toolui/SampleDlg.h"

#include "checker/ui/SampleChartProvider.h"
#include "foundation/ui/FormUtils.h"

#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace zyl {

namespace {
// The order matters: the first two names are the plain thresholds and the last two the maximum
// ones, so IsThresholdName can stop after two.
const char* const kThresholdNames[] = {"neg_threshold", "pos_threshold", "neg_maxthreshold",
                                       "pos_maxthreshold"};
bool IsThresholdName(const QString& s, bool withMax) {
  for (int i = 0; i < (withMax ? 4 : 2); ++i)
    if (s == kThresholdNames[i]) return true;
  return false;
}
}  // namespace

TSampleDlg::TSampleDlg(QWidget* owner, const QString& caption) : QDialog(owner) {
  setObjectName("TSampleDlg");
  setWindowTitle(caption);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  resize(474, 312);
  chart_ = new QChart;
  chart_->setObjectName("Chart");
  chart_->legend()->setVisible(true);
  chart_->legend()->setAlignment(Qt::AlignRight);
  chart_->setBackgroundBrush(Qt::white);
  chart_->setPlotAreaBackgroundVisible(false);
  axisX_ = new QValueAxis;
  axisX_->setVisible(false);
  axisY_ = new QValueAxis;
  chart_->addAxis(axisX_, Qt::AlignBottom);
  chart_->addAxis(axisY_, Qt::AlignLeft);
  // The view takes ownership of the chart, and the chart owns its axes and series, so the class
  // deletes none of them itself.
  view_ = new QChartView(chart_, this);
  view_->setObjectName("ChartView");
  view_->setRenderHint(QPainter::Antialiasing);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(view_);
}

// The chart still exists here, because Qt deletes the child view only afterwards, in the base
// destructor.
TSampleDlg::~TSampleDlg() { ClearSeries(); }

// Centred on the screen at its first show; where the user moves it later it stays.
void TSampleDlg::showEvent(QShowEvent* event) {
  if (!placed_) {
    placed_ = true;
    PlaceForm(this, TFormPosition::ScreenCenter);
  }
  QDialog::showEvent(event);
}

// Removes the threshold lines along with the profiles; the next Draw creates them again.
void TSampleDlg::ClearSeries() { chart_->removeAllSeries(); }

// Returns threshold lines as well as profiles, so callers that want profiles alone must filter by
// name.
QList<QLineSeries*> TSampleDlg::Series() const {
  QList<QLineSeries*> out;
  for (QAbstractSeries* s : chart_->series())
    if (auto* l = qobject_cast<QLineSeries*>(s)) out << l;
  return out;
}

// With duplicate titles the series added first wins.
QLineSeries* TSampleDlg::FindSeries(const QString& title) const {
  for (QLineSeries* s : Series())
    if (s->name() == title) return s;
  return nullptr;
}

double TSampleDlg::AxisMin() const { return axisY_->min(); }
double TSampleDlg::AxisMax() const { return axisY_->max(); }

void TSampleDlg::AddProfile(const std::vector<float>& values, const QString& title, double scale) {
  auto* s = new QLineSeries;
  s->setName(title);
  for (size_t i = 0; i < values.size(); ++i) {
    double v = scale * values[i];
    // Taken after scaling, so a negative scale is folded too: -2 * 3 gives 6.
    if (mode_ == 3) v = std::fabs(v);
    s->append(static_cast<double>(i), v);
  }
  // The series must belong to the chart before an axis can be attached to it.
  chart_->addSeries(s);
  s->attachAxis(axisX_);
  s->attachAxis(axisY_);
}

// Returns an empty line ready for new points. An existing series is only cleared, so it keeps its
// colour and its hidden legend entry.
QLineSeries* TSampleDlg::ThresholdSeries(const QString& name, const QColor& color) {
  QLineSeries* s = FindSeries(name);
  if (s) {
    s->clear();
    return s;
  }
  s = new QLineSeries;
  s->setName(name);
  s->setColor(color);
  chart_->addSeries(s);
  s->attachAxis(axisX_);
  s->attachAxis(axisY_);
  // The legend has a marker for the series only once the chart holds it, so hiding comes after
  // addSeries.
  for (QLegendMarker* m : chart_->legend()->markers(s)) m->setVisible(false);
  return s;
}

// Example: mode 2, t = 5, tmax = 8 starts with lo = -8 and hi = 8. Profiles from -3 to 20 raise hi
// to 20, and a tenth of the span of 28 on either side gives a Y axis from -10.8 to 22.8.
void TSampleDlg::Draw(int mode, double t, double tmax, bool withMax) {
  mode_ = mode;
  const double m = withMax ? std::max(t, tmax) : t;
  // Starting from the outermost threshold keeps its line in view even when the profiles stay far
  // below it.
  double lo = 0, hi = 0;
  switch (mode) {
    case 0: lo = hi = -m; break;
    case 1:
    case 3: lo = hi = m; break;
    case 2: lo = -m; hi = m; break;
    default: break;
  }
  double xmin = 0, xmax = 1;
  for (QLineSeries* s : Series())
    for (const QPointF& p : s->points()) {
      xmin = std::min(xmin, p.x());
      xmax = std::max(xmax, p.x());
    }
  for (QLineSeries* s : Series()) {
    if (IsThresholdName(s->name(), withMax)) continue;
    // The fold overwrites the stored points, so going back to another mode does not bring the
    // signs back; the profiles have to be added again.
    if (mode == 3) {
      QList<QPointF> pts = s->points();
      for (QPointF& p : pts) p.setY(std::fabs(p.y()));
      s->replace(pts);
    }
    for (const QPointF& p : s->points()) {
      lo = std::min(lo, p.y());
      hi = std::max(hi, p.y());
    }
  }
  // Both lines are fetched in every mode, because that empties them: the side that the new mode
  // does not use then shows nothing.
  QLineSeries* neg = ThresholdSeries("neg_threshold", Qt::blue);
  QLineSeries* pos = ThresholdSeries("pos_threshold", Qt::blue);
  QLineSeries* negMax = withMax ? ThresholdSeries("neg_maxthreshold", Qt::red) : nullptr;
  QLineSeries* posMax = withMax ? ThresholdSeries("pos_maxthreshold", Qt::red) : nullptr;
  if (mode == 0 || mode == 2) {
    neg->append(xmin, -t);
    neg->append(xmax, -t);
    if (negMax) {
      negMax->append(xmin, -tmax);
      negMax->append(xmax, -tmax);
    }
  }
  if (mode != 0) {
    pos->append(xmin, t);
    pos->append(xmax, t);
    if (posMax) {
      posMax->append(xmin, tmax);
      posMax->append(xmax, tmax);
    }
  }
  axisX_->setRange(xmin, xmax);
  // Without any span, for example a zero threshold and no profiles, a margin of 10 on both sides
  // keeps the axis from collapsing.
  if (lo < hi)
    axisY_->setRange(lo - (hi - lo) / 10, hi + (hi - lo) / 10);
  else
    axisY_->setRange(lo - 10, hi + 10);
}

void TSampleDlg::SetThreshold(int mode, double t) { Draw(mode, t, 0, false); }
void TSampleDlg::SetThresholds(int mode, double t, double tmax) { Draw(mode, t, tmax, true); }

// The chart frames get through the sample chart provider, installed when this library loads.
namespace {
// Forwards the chart interface to a dialog. It has no destructor of its own, so the window
// outlives it until the Qt parent goes.
class TSampleDlgChart : public ISampleChart {
 public:
  TSampleDlgChart(QWidget* owner, const QString& caption) : dlg_(new TSampleDlg(owner, caption)) {}
  QDialog* Dialog() const override { return dlg_; }
  void ClearSeries() override { dlg_->ClearSeries(); }
  void SetMode(int mode) override { dlg_->SetMode(mode); }
  void AddProfile(const std::vector<float>& values, const QString& title, double scale) override {
    dlg_->AddProfile(values, title, scale);
  }
  void SetThreshold(int mode, double threshold) override { dlg_->SetThreshold(mode, threshold); }
  void SetThresholds(int mode, double threshold, double maximum) override {
    dlg_->SetThresholds(mode, threshold, maximum);
  }

 private:
  TSampleDlg* dlg_;  // owned by its Qt parent
};

// The value is unused; initialising it runs the lambda, which installs the factory at load time.
const bool chartFactoryInstalled = [] {
  SetSampleChartFactory([](QWidget* owner, const QString& caption) -> std::unique_ptr<ISampleChart> {
    return std::make_unique<TSampleDlgChart>(owner, caption);
  });
  return true;
}();
}  // namespace

}  // namespace zyl
