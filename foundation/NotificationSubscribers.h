// Subscriber lists: callbacks told of an event with a sender, identified by an owner and a
// handler code so that a subscriber can take itself off again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zyl {

// The sender and owner are identities only; they are never dereferenced here.
using TNotifyEvent = std::function<void(const void* sender)>;

struct TNotificationSubscriber {
  const void* Owner = nullptr;
  // Identifies the handler (the method), not the object it runs on.
  const void* Code = nullptr;
  TNotifyEvent Callback;
};

class TNotificationSubscriberList {
 public:
  // Appends (duplicates allowed); gives the position.
  int Subscribe(const void* owner, TNotifyEvent callback, const void* code = nullptr);
  // Removes the first subscriber with this owner and handler code; false when none.
  bool Unsubscribe(const void* owner, const void* code = nullptr);
  // Calls every subscriber in order.  The count is taken at the start; a position that no
  // longer exists or has no callback is skipped; exceptions of a callback are swallowed.
  void Notify(const void* sender);

  int Count() const { return static_cast<int>(items_.size()); }
  const TNotificationSubscriber& Item(int i) const { return *items_.at(i); }

 private:
  std::vector<std::unique_ptr<TNotificationSubscriber>> items_;
};

// The process-wide switch between item names (false, at start) and localized captions,
// shared by every result view and configuration frame; subscribers are told of each change
// (sender: none).
bool LocalizedNames();
void SetLocalizedNames(bool flag);
int SubscribeLocalizedNames(const void* owner, TNotifyEvent callback, const void* code = nullptr);
bool UnsubscribeLocalizedNames(const void* owner, const void* code = nullptr);

// Keyboard events as subscribers see them.  Shift state bits.
enum TShiftBit : uint32_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = uint32_t;
// (sender, key code in-out, shift state).
using TKeyEvent = std::function<void(const void* sender, uint16_t& key, TShiftState shift)>;

// The process-wide keyboard subscribers.  The UI layer feeds key events in through
// DispatchKey; subscribers run on the thread that feeds them.
class TKeyboardSubscriberList {
 public:
  void Subscribe(const void* owner, TKeyEvent callback);
  // Removes the first subscriber of this owner; false when none.
  bool Unsubscribe(const void* owner);
  int Count() const { return static_cast<int>(items_.size()); }

  // A key message: first presses (`released` and `wasDown` both false) and releases (both
  // true) go to the subscribers; auto-repeats and releases of keys that were not down are
  // dropped.  True when the subscribers were called.
  bool DispatchKey(uint16_t key, bool released, bool wasDown, TShiftState shift);

 private:
  struct TItem {
    const void* Owner;
    TKeyEvent Callback;
  };
  std::vector<std::unique_ptr<TItem>> items_;
};

TKeyboardSubscriberList& KeyboardSubscribers();
void SubscribeKeyboard(const void* owner, TKeyEvent callback);
bool UnsubscribeKeyboard(const void* owner);

}  // namespace zyl
