/*
 * Builds a dialog that edits one gap record, a text holding a version number followed by thirteen
 * values, and shows beside each value whether it differs from the defaults. EditCustomGap drives
 * it: SetValues spreads the record over the controls, GetValues gathers them back into text. Edits
 * in between run ShowDifferences, which compares the controls with the default record. An empty
 * text stands for "use the defaults", both on the way in and on the way out.
 */
#include "tools/segment/ui/CustomGapDialog4.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

#include "checker/PolygonList.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextForms.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

namespace {

// The position in this list is the value stored in the record, so reordering the entries would
// change the meaning of saved records.
const QStringList kGapPolarities = {"All gaps (dark and bright)", "Positive (bright gaps)", "Negative (dark gaps)"};

// Which elements are integers (truncated) and which the polarity combos.
bool IsInteger(int e) { return e == 2 || e == 3 || e == 4 || e == 8 || e == 9 || e == 10; }
// Elements count from 1, because index 0 of a record holds the version.
bool IsPolarity(int e) { return e == 6 || e == 12; }

// Text that fails to parse gives an empty array, which the callers reject by its length.
floatArr Record(const std::string& text) {
  int kind = 0;
  try {
    return StrToFloatArrWithKind(text, 0, kind);
  } catch (const std::exception&) {
    return {};
  }
}

// The length is tested first, so r[0] is not read from an empty array.
bool IsGapRecord(const floatArr& r) { return r.size() == kCustomTraceLength && r[0] == kCustomRecordVersion; }

}  // namespace

// Truncates toward zero, so "12.9" gives 12 and "-3.7" gives -3. The 2e9 bound keeps the cast
// within a 32-bit int; unreadable, non-finite or larger input gives 0.
int StrToIntOrZero(const QString& text) {
  double v = 0;
  if (!ParseNumber(text.trimmed().toStdString(), v) || !std::isfinite(v) || std::fabs(v) > 2e9) return 0;
  return static_cast<int>(std::trunc(v));
}

// The range is checked on the double, before narrowing, because a value beyond FLT_MAX has no
// defined conversion to float.
float StrToFloatOrZero(const QString& text) {
  double v = 0;
  const bool single = ParseNumber(text.trimmed().toStdString(), v) && std::isfinite(v) && std::fabs(v) <= FLT_MAX;
  return single ? static_cast<float>(v) : 0.f;
}

TCustomGapDlg4::TCustomGapDlg4(QWidget* parent) : QDialog(parent) {
  setObjectName("TCustomGapDlg4");
  setWindowTitle("Polygon properties");
  struct TRow {
    const char* edit;
    const char* mark;
    const char* caption;
  };
  // the thirteen values in record order, the long gaps' first
  const TRow rows[] = {{"eTraceStep", "iTraceStep", "Trace step (pixels)"},
                       {"eTraceWidth", "iTraceWidth", "Line width (pixels)"},
                       {"eSmoothBase", "iSmoothBase", "Smooth base"},
                       {"eSmoothCount", "iSmoothCount", "Smooth counter"},
                       {"eEdgeThreshold", "iEdgeThreshold", "Threshold"},
                       {"cbPolarity", "iPolarity", "Polarity"},
                       {"eShortTraceStep", "iShortTraceStep", "Trace step (pixels)"},
                       {"eShortTraceWidth", "iShortTraceWidth", "Line width  (pixels)"},
                       {"eShortSmoothBase", "iShortSmoothBase", "Smooth base"},
                       {"eShortSmoothCount", "iShortSmoothCount", "Smooth counter"},
                       {"eShortEdgeThreshold", "iShortEdgeThreshold", "Threshold"},
                       {"cbShortPolarity", "iShortPolarity", "Polarity"},
                       {"eShortLength", "iShortLength", "Max length (pixels)"}};
  auto* longGaps = new QGroupBox("Long gaps", this);
  longGaps->setObjectName("gbLongGaps");
  auto* shortGaps = new QGroupBox("Short gaps", this);
  shortGaps->setObjectName("gbShortGaps");
  auto* lg = new QGridLayout(longGaps);
  auto* sg = new QGridLayout(shortGaps);
  // The first six rows go to the long gaps and the other seven to the short ones. For example, i =
  // 6 is element 7 and lands in row 0 of the short box.
  for (int i = 0; i < 13; ++i) {
    const int element = i + 1;
    QGroupBox* box = i < 6 ? longGaps : shortGaps;
    QGridLayout* g = i < 6 ? lg : sg;
    const int r = i < 6 ? i : i - 6;
    QWidget* w = nullptr;
    if (IsPolarity(element)) {
      auto* c = new QComboBox(box);
      c->addItems(kGapPolarities);
      connect(c, &QComboBox::currentIndexChanged, this, [this] { ShowDifferences(); });
      w = c;
    } else {
      auto* e = new QLineEdit(box);
      connect(e, &QLineEdit::textChanged, this, [this] { ShowDifferences(); });
      w = e;
    }
    w->setObjectName(rows[i].edit);
    auto* mark = new QLabel(box);
    mark->setObjectName(rows[i].mark);
    mark->setFixedSize(12, 12);
    // the mark left of its row, as in the trace and match dialogs
    g->addWidget(mark, r, 0);
    g->addWidget(new QLabel(rows[i].caption, box), r, 1);
    g->addWidget(w, r, 2);
    // values_ and status_ grow in step, so element e sits at index e - 1 in both; the other
    // methods rely on this.
    values_.push_back(w);
    status_.push_back(mark);
  }
  // -1 means that no comparison has been made yet.
  shown_.assign(13, -1);
  auto* columns = new QHBoxLayout;
  columns->addWidget(longGaps);
  columns->addWidget(shortGaps);
  auto* buttons = new QHBoxLayout;
  auto* def = new QPushButton("Set default", this);
  def->setObjectName("bSetDefault");
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("bOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("bCancel");
  buttons->addWidget(def);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(columns);
  top->addLayout(buttons);
  connect(def, &QPushButton::clicked, this, [this] { bSetDefaultClick(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives null for the two polarity elements, whose widgets are combo boxes, so callers test
// IsPolarity first.
QLineEdit* TCustomGapDlg4::Value(int element) const {
  return qobject_cast<QLineEdit*>(values_[static_cast<size_t>(element) - 1]);
}

// Text that is not a gap record leaves the controls as they are.
void TCustomGapDlg4::SetValues(const std::string& text) {
  const floatArr r = Record(text);
  if (!IsGapRecord(r)) return;
  for (int e = 1; e <= 13; ++e) {
    const float v = r[static_cast<size_t>(e)];
    if (IsPolarity(e)) {
      auto* c = qobject_cast<QComboBox*>(values_[static_cast<size_t>(e) - 1]);
      const int i = static_cast<int>(std::trunc(v));
      // An index outside the list falls back to the first entry, so a stored 5 selects entry 0.
      c->setCurrentIndex(i >= 0 && i < c->count() ? i : 0);
    } else if (IsInteger(e)) {
      Value(e)->setText(QString::number(static_cast<int>(std::trunc(v))));
    } else {
      Value(e)->setText(FloatToStrRounded(3, v));
    }
  }
  ShowDifferences();
}

// Unreadable or empty number fields are written as 0, so the record always has its full length.
std::string TCustomGapDlg4::GetValues() const {
  floatArr r(kCustomTraceLength, 0.f);
  r[0] = kCustomRecordVersion;
  for (int e = 1; e <= 13; ++e) {
    if (IsPolarity(e))
      r[static_cast<size_t>(e)] = static_cast<float>(qobject_cast<QComboBox*>(values_[static_cast<size_t>(e) - 1])->currentIndex());
    else if (IsInteger(e))
      r[static_cast<size_t>(e)] = static_cast<float>(StrToIntOrZero(Value(e)->text()));
    else
      r[static_cast<size_t>(e)] = StrToFloatOrZero(Value(e)->text());
  }
  return PolygonFloatsToText(r);
}

void TCustomGapDlg4::ShowDifferences() {
  if (loading_) return;
  // The controls' values also go through text and back, so both sides are compared after the same
  // parsing.
  const floatArr v = Record(GetValues()), d = Record(default_);
  if (v.size() != kCustomTraceLength || d.size() != kCustomTraceLength) return;
  for (int i = 0; i < 13; ++i) {
    // Numbers are compared, not typed text: "2" and "2.0" both match a default of 2 and give image
    // 0.
    const int image = v[static_cast<size_t>(i) + 1] != d[static_cast<size_t>(i) + 1] ? 1 : 0;
    shown_[static_cast<size_t>(i)] = image;
    status_[static_cast<size_t>(i)]->setPixmap(marks_.Image(image));
  }
}

// Changes only the controls; the caller's result is still decided by OK or Cancel.
void TCustomGapDlg4::bSetDefaultClick() {
  SetValues(default_);
  ShowDifferences();
}

// Returns 1 for a value that differs from its default, 0 for an equal one, and -1 for an unknown
// name or before the first comparison.
int TCustomGapDlg4::MarkOf(const char* name) const {
  for (size_t i = 0; i < status_.size(); ++i)
    if (status_[i]->objectName() == name) return shown_[i];
  return -1;
}

void TCustomGapDlg4::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Comparisons are skipped while loading_ is set, so the marks are brought up to date here, once
  // the flag is cleared.
  loading_ = false;
  ShowDifferences();
}

void EditCustomGap(QWidget* frame, const std::string& current, const std::string& defaults, std::string& result) {
  TCustomGapDlg4 dlg(frame);
  dlg.SetValues(current.empty() ? defaults : current);
  dlg.SetDefault(defaults);
  // centred over the frame's parent
  if (QWidget* parent = frame ? frame->parentWidget() : nullptr) {
    // The dialog needs its final size before the centring below can use its width and height.
    dlg.adjustSize();
    const QRect r = parent->geometry();
    dlg.move(r.left() + (r.width() - dlg.width()) / 2, r.top() + (r.height() - dlg.height()) / 2);
  }
  if (ExecDialog(dlg) == QDialog::Accepted) {
    const std::string values = dlg.GetValues();
    // Values whose text equals the defaults are returned as an empty string, so the caller keeps
    // no custom record.
    result = values == defaults ? std::string() : values;
  } else {
    // Cancel hands back the input unchanged, including an empty one.
    result = current;
  }
}

}  // namespace zyl
