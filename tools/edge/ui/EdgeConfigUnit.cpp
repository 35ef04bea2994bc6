#include "tools/edge/ui/EdgeConfigUnit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "checker/ui/SampleChartProvider.h"

namespace zyl {

void TProfileChartAdapter::ClearSeries() { dialog_->ClearSeries(); }
void TProfileChartAdapter::SetMode(int mode) { dialog_->SetMode(mode); }
void TProfileChartAdapter::AddProfile(const std::vector<float>& values, const std::string& title, double scale) {
  dialog_->AddProfile(values, QString::fromStdString(title), scale);
}
void TProfileChartAdapter::SetThreshold(int mode, double threshold) { dialog_->SetThreshold(mode, threshold); }

namespace edgeui {

QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption, int tag) {
  auto* r = new QRadioButton(caption, parent);
  r->setObjectName(name);
  r->setProperty("Tag", tag);
  return r;
}

QGroupBox* Group(QWidget* parent, const char* name, const QString& caption) {
  auto* g = new QGroupBox(caption, parent);
  g->setObjectName(name);
  return g;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  return l;
}

void SetEditFloat(QLineEdit* e, double v, int decimals) {
  e->setText(QString::fromStdString(FormatInvariant("%.*f", decimals, v)));
}

void SetEditInt(QLineEdit* e, int v) { e->setText(QString::number(v)); }

float GetEditFloat(const QLineEdit* e) {
  try {
    return static_cast<float>(StrToFloatAnySeparator(e->text().trimmed().toStdString()));
  } catch (const EConvertError&) {
    throw EConvertError("'" + e->text().toStdString() + "' is not a valid floating point value");
  }
}

int GetEditInt(const QLineEdit* e) {
  bool ok = false;
  const int v = e->text().trimmed().toInt(&ok);
  if (!ok) throw EConvertError("'" + e->text().toStdString() + "' is not a valid integer value");
  return v;
}

}  // namespace edgeui
}  // namespace zyl
