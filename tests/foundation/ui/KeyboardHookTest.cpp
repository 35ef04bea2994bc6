#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

#include "foundation/NotificationSubscribers.h"
#include "foundation/ui/Clipboard.h"

using namespace zyl;

TEST(KeyboardHook, OnePressAndOneReleaseWhateverTheRepeats) {
  ASSERT_TRUE(InstallKeyboardHook());
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new QLineEdit;
  auto* label = new QLabel("ignores keys");  // keys it ignores travel on to its parent
  layout->addWidget(edit);
  layout->addWidget(label);
  window.show();
  int owner = 0;
  std::vector<std::pair<uint16_t, TShiftState>> seen;
  // Mouse bits depend on what earlier tests left pressed; the keys' bits are checked.
  SubscribeKeyboard(&owner, [&](const void*, uint16_t& key, TShiftState shift) {
    seen.emplace_back(key, shift & (ssShift | ssAlt | ssCtrl));
  });

  QTest::keyPress(edit, Qt::Key_A, Qt::ShiftModifier);
  for (int i = 0; i < 3; ++i) {
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A", true);
    QApplication::sendEvent(edit, &repeat);
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, "A", true);
    QApplication::sendEvent(edit, &repeatUp);
  }
  QTest::keyRelease(edit, Qt::Key_A, Qt::ShiftModifier);
  QTest::keyClick(label, Qt::Key_F5);  // passes the label and the window: still once each
  // The shift key is a key of its own, pressed before and released after.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], (std::pair<uint16_t, TShiftState>{0x10, ssShift}));
  EXPECT_EQ(seen[1], (std::pair<uint16_t, TShiftState>{'A', ssShift}));
  EXPECT_EQ(seen[2].first, 'A');
  EXPECT_EQ(seen[3].first, 0x10);
  EXPECT_EQ(seen[4], (std::pair<uint16_t, TShiftState>{0x74, 0}));  // F5
  EXPECT_EQ(seen[5].first, 0x74);
  EXPECT_EQ(edit->text().size(), 4);  // every key, repeats too, still reached its window
  EXPECT_TRUE(UnsubscribeKeyboard(&owner));
  QTest::keyClick(edit, Qt::Key_B);
  EXPECT_EQ(seen.size(), 6u);
}
