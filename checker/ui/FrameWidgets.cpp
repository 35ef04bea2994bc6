#include "checker/ui/FrameWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace zyl::frameui {

namespace {
template <class T>
T* Named(T* w, const QString& name) {
  w->setObjectName(name);
  return w;
}
}  // namespace

QLineEdit* Edit(QWidget* parent, const QString& name, const QString& hint) {
  auto* e = Named(new QLineEdit(parent), name);
  if (!hint.isEmpty()) e->setToolTip(hint);
  return e;
}

QAction* Action(QObject* owner, const QString& name, const QString& caption, const QString& hint) {
  auto* a = new QAction(caption, owner);
  a->setObjectName(name);
  if (!hint.isEmpty()) a->setToolTip(hint);
  return a;
}

QPushButton* Browse(QWidget* parent, const QString& name) {
  auto* b = Named(new QPushButton("...", parent), name);
  b->setFixedWidth(b->fontMetrics().horizontalAdvance("...") + 16);
  return b;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, const QString& hint) {
  auto* b = Named(new QPushButton(caption, parent), name);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QCheckBox(caption, parent), name);
}

QRadioButton* Radio(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QRadioButton(caption, parent), name);
}

QGroupBox* Group(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QGroupBox(caption, parent), name);
}

QLabel* Label(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QLabel(caption, parent), name);
}

QWidget* Row(QWidget* parent, QWidget* first, QWidget* second) {
  auto* w = new QWidget(parent);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(first);
  l->addWidget(second);
  return w;
}

}  // namespace zyl::frameui
