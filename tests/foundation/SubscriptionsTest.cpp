/*
 * Checks the subscriber lists behind notifications, the localized-names switch and keyboard
 * events. A subscription is found again by its owner's address, optionally with a second address
 * as handler code, so callbacks themselves are not compared. The tests record calls in a vector
 * and then compare order and count, including when a callback throws or unsubscribes during
 * Notify.
 */
#include "foundation/NotificationSubscribers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace zyl;

namespace {
// These serve by address alone. Both hold 0, but two distinct objects have distinct addresses, so
// they identify two handlers.
const char kCodeA = 0, kCodeB = 0;
}

TEST(NotificationSubscriberList, NotifiesInOrderAndSwallowsExceptions) {
  TNotificationSubscriberList list;
  std::vector<int> calls;
  int senderTag = 7;
  const void* seen = nullptr;
  list.Subscribe(&calls, [&](const void* s) { calls.push_back(1), seen = s; });
  // The exception must not reach Notify's caller or stop the round, so the entry 3 is still
  // recorded after it.
  list.Subscribe(&calls, [&](const void*) {
    calls.push_back(2);
    throw std::runtime_error("subscriber fault");
  });
  list.Subscribe(&calls, nullptr);  // no callback: skipped
  list.Subscribe(&calls, [&](const void*) { calls.push_back(3); });
  list.Notify(&senderTag);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(seen, &senderTag);
}

TEST(NotificationSubscriberList, SelfUnsubscribeSkipsTheOneThatMovesUp) {
  TNotificationSubscriberList list;
  std::vector<std::string> calls;
  int a = 0, b = 0, c = 0;
  list.Subscribe(&a, [&](const void*) {
    calls.push_back("a");
    // Removal shifts the later entries down while Notify is stepping through them: b goes from
    // position 1 to 0, and the next position visited, 1, now holds c.
    list.Unsubscribe(&a);
  });
  list.Subscribe(&b, [&](const void*) { calls.push_back("b"); });
  list.Subscribe(&c, [&](const void*) { calls.push_back("c"); });
  list.Notify(nullptr);
  // b moved into a's position and is not called this round; c still is.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
  calls.clear();
  list.Notify(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "c"}));
}

TEST(NotificationSubscriberList, UnsubscribeMatchesOwnerAndCodeFirstOnly) {
  TNotificationSubscriberList list;
  std::vector<int> calls;
  int owner = 0;
  // Same owner and handler code, different callback objects: the first goes.
  list.Subscribe(&owner, [&](const void*) { calls.push_back(1); }, &kCodeA);
  list.Subscribe(&owner, [&](const void*) { calls.push_back(2); }, &kCodeA);
  list.Subscribe(&owner, [&](const void*) { calls.push_back(3); }, &kCodeB);
  // The entry recording 1 goes and the one recording 2 stays, although both match; a second call
  // would be needed for that one.
  EXPECT_TRUE(list.Unsubscribe(&owner, &kCodeA));
  list.Notify(nullptr);
  EXPECT_EQ(calls, (std::vector<int>{2, 3}));
  int other = 0;
  EXPECT_FALSE(list.Unsubscribe(&other, &kCodeA));
  EXPECT_EQ(list.Count(), 2);
}

TEST(LocalizedNames, NotifiesOnlyOnChange) {
  int owner = 0, n = 0;
  // The setting is shared by the whole process, so it is put into a known state before
  // subscribing; otherwise the first count could depend on earlier tests.
  SetLocalizedNames(false);
  SubscribeLocalizedNames(&owner, [&](const void* s) {
    ++n;
    EXPECT_EQ(s, nullptr);
  });
  SetLocalizedNames(false);
  EXPECT_EQ(n, 0);
  SetLocalizedNames(true);
  EXPECT_TRUE(LocalizedNames());
  SetLocalizedNames(true);
  EXPECT_EQ(n, 1);
  SetLocalizedNames(false);
  EXPECT_EQ(n, 2);
  // The callback refers to locals of this test, so it has to be removed before they go out of
  // scope.
  EXPECT_TRUE(UnsubscribeLocalizedNames(&owner));
}

TEST(KeyboardSubscribers, PressesAndReleasesOnlyNoRepeats) {
  TKeyboardSubscriberList list;
  std::vector<std::pair<uint16_t, TShiftState>> seen;
  int owner = 0;
  list.Subscribe(&owner, [&](const void* sender, uint16_t& key, TShiftState shift) {
    EXPECT_EQ(sender, &list);
    seen.emplace_back(key, shift);
    key = 0;  // written, not read back
  });
  struct {
    bool released, wasDown, delivered;
  } const cases[] = {
      {false, false, true},   // first press
      {false, true, false},   // auto-repeat
      {false, true, false},   // auto-repeat
      {true, true, true},     // release
      {true, false, false},   // release of a key that was not down
  };
  // A key event is delivered exactly when released equals wasDown: a press of a key that was up,
  // or a release of one that was down.
  for (const auto& c : cases) EXPECT_EQ(list.DispatchKey(65, c.released, c.wasDown, ssShift | ssCtrl), c.delivered);
  ASSERT_EQ(seen.size(), 2u);
  // The first entry keeps 65 although the callback then sets its key reference to 0, because the
  // value was copied into seen before that.
  EXPECT_EQ(seen[0], (std::pair<uint16_t, TShiftState>{65, ssShift | ssCtrl}));
  EXPECT_TRUE(list.Unsubscribe(&owner));
  EXPECT_FALSE(list.Unsubscribe(&owner));
}
