// Checks that dialogs open centred on the screen, and stay where the user moved them when
// shown again.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

namespace zyl::testing {

inline void ExpectOpenCentredOnTheScreen(std::initializer_list<QDialog*> dialogs) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (QDialog* d : dialogs) {
    d->show();
    QCoreApplication::processEvents();
    const QPoint c = d->frameGeometry().center();
    EXPECT_LE(std::abs(c.x() - screen.center().x()), 2) << d->objectName().toStdString();
    EXPECT_LE(std::abs(c.y() - screen.center().y()), 2) << d->objectName().toStdString();
    // Moved by the user, it stays where it was put when shown again.
    d->hide();
    d->move(30, 40);
    d->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(d->pos(), QPoint(30, 40)) << d->objectName().toStdString();
    d->hide();
  }
}

}  // namespace zyl::testing
