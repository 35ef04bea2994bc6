/*
 * Lets the user type a correlation curve and its centre as text and see both plotted. The two text
 * fields are the whole state: the plot keeps no copy of the values but reads them back through
 * GetCurve and GetCenter when it paints. A click on the plot goes the other way, through SetCenter
 * into the centre field, whose textChanged signal then schedules the repaint.
 */
#include "tools/edge/ui/CustomCurveDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "tools/edge/CorrelationCurve.h"

namespace zyl {

TCustomCurveDlg::TCustomCurveDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TCustomCurveDlg");
  setWindowTitle("Curve definition");
  auto* main = new QVBoxLayout(this);
  auto* gbDefinition = new QGroupBox("Curve definition", this);
  gbDefinition->setObjectName("gbDefinition");
  auto* dg = new QGridLayout(gbDefinition);
  dg->addWidget(new QLabel("Enter sample values separated by spaces or newlines", gbDefinition), 0, 0, 1, 2);
  mCurve = new QPlainTextEdit(gbDefinition);
  mCurve->setObjectName("mCurve");
  dg->addWidget(mCurve, 1, 0, 1, 2);
  dg->addWidget(new QLabel("Defined center", gbDefinition), 2, 0);
  eCenter = new QLineEdit(gbDefinition);
  eCenter->setObjectName("eCenter");
  dg->addWidget(eCenter, 2, 1);
  main->addWidget(gbDefinition);
  auto* gbGraph = new QGroupBox("Samples", this);
  gbGraph->setObjectName("gbGraph");
  pbCurve = new TCurvePlot(this);
  pbCurve->setObjectName("pbCurve");
  (new QVBoxLayout(gbGraph))->addWidget(pbCurve);
  main->addWidget(gbGraph);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  main->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // A change of either text, typed or set by code, schedules a repaint; pbCurve as the context
  // object ends the connection when the plot is destroyed.
  connect(mCurve, &QPlainTextEdit::textChanged, pbCurve, [this] { pbCurve->update(); });
  connect(eCenter, &QLineEdit::textChanged, pbCurve, [this] { pbCurve->update(); });
}

void TCustomCurveDlg::SetCurve(const QString& text) { mCurve->setPlainText(text); }

void TCustomCurveDlg::SetCenter(double shift) { eCenter->setText(QString::fromStdString(FormatInvariant("%g", shift))); }

QString TCustomCurveDlg::GetCurve() const {
  QString t = mCurve->toPlainText().trimmed();
  // Line breaks become blanks before runs are collapsed. A pass of the loop below halves a run, so
  // four line breaks between two values shrink to two blanks and then to one. Tabs inside the text
  // are kept.
  t.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
  while (t.contains("  ")) t.replace("  ", " ");
  return t;
}

double TCustomCurveDlg::GetCenter() const {
  try {
    return StrToFloatAnySeparator(eCenter->text().trimmed().toStdString());
  } catch (const std::exception&) {
    // A half-typed number puts the centre at the first sample instead of letting an exception
    // escape into a repaint.
    return 0;
  }
}

TCurvePlot::TCurvePlot(TCustomCurveDlg* owner) : QWidget(owner), owner_(owner) { setMinimumSize(200, 100); }

void TCurvePlot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  const std::vector<float> c = edge::ParseCurveValues(owner_->GetCurve().toStdString());
  const int n = static_cast<int>(c.size());
  // Fewer than two values leave the plot white; with a single one, x below would divide by n - 1 =
  // 0.
  if (n < 2) return;
  const int w = width(), h = height();
  const float lo = *std::min_element(c.begin(), c.end()), hi = *std::max_element(c.begin(), c.end());
  // A constant curve has no range to divide by; 1 takes its place and the line runs at mid-height.
  const double range = hi - lo != 0 ? hi - lo : 1, mid = (hi + lo) / 2.0;
  // The curve fills the middle half of the height: with h = 100 and values from 0 to 10, the value
  // 10 lands at y = 50 - 25 = 25 and 0 at y = 75.
  auto y = [&](float v) { return h / 2 - static_cast<int>(std::trunc(h * (v - mid) / 2 / range)); };
  // Takes a fraction because the centre may lie between samples: with w = 201 and n = 5, position
  // 1.5 falls on pixel 75.
  auto x = [&](double i) { return static_cast<int>(std::trunc(i * (w - 1) / (n - 1))); };
  p.setPen(QPen(Qt::red, 1));
  for (int i = 1; i < n; ++i) p.drawLine(x(i - 1), y(c[i - 1]), x(i), y(c[i]));
  p.setPen(QPen(Qt::blue, 1));
  const int sx = x(owner_->GetCenter());
  p.drawLine(sx, 0, sx, h - 1);
}

void TCurvePlot::mousePressEvent(QMouseEvent* event) {
  const int n = static_cast<int>(edge::ParseCurveValues(owner_->GetCurve().toStdString()).size());
  if (n < 2 || width() < 2) return;
  const double x = event->position().x();
  // Rounds in half-sample steps, then halves: with n = 5 and a width of 201, a click at x = 70
  // gives 70 * 8 / 200 = 2.8, rounded to 3, so the centre becomes 1.5.
  owner_->SetCenter(std::nearbyint(x * (2.0 * n - 2) / (width() - 1)) / 2);
}

}  // namespace zyl
