#include "foundation/NotificationSubscribers.h"

namespace zyl {

int TNotificationSubscriberList::Subscribe(const void* owner, TNotifyEvent callback,
                                           const void* code) {
  auto s = std::make_unique<TNotificationSubscriber>();
  s->Owner = owner;
  s->Code = code;
  s->Callback = std::move(callback);
  items_.push_back(std::move(s));
  return Count() - 1;
}

bool TNotificationSubscriberList::Unsubscribe(const void* owner, const void* code) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if ((*it)->Owner == owner && (*it)->Code == code) {
      items_.erase(it);
      return true;
    }
  }
  return false;
}

void TNotificationSubscriberList::Notify(const void* sender) {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    if (i >= Count()) continue;
    // A copy: the callback may unsubscribe (and so free) its own entry.
    TNotifyEvent cb = items_[i]->Callback;
    if (!cb) continue;
    try {
      cb(sender);
    } catch (...) {
    }
  }
}

namespace {
bool localizedNames = false;
TNotificationSubscriberList& LocalizedNamesSubscribers() {
  static TNotificationSubscriberList list;
  return list;
}
}  // namespace

bool LocalizedNames() { return localizedNames; }

void SetLocalizedNames(bool flag) {
  if (flag == localizedNames) return;
  localizedNames = flag;
  LocalizedNamesSubscribers().Notify(nullptr);
}

int SubscribeLocalizedNames(const void* owner, TNotifyEvent callback, const void* code) {
  return LocalizedNamesSubscribers().Subscribe(owner, std::move(callback), code);
}

bool UnsubscribeLocalizedNames(const void* owner, const void* code) {
  return LocalizedNamesSubscribers().Unsubscribe(owner, code);
}

void TKeyboardSubscriberList::Subscribe(const void* owner, TKeyEvent callback) {
  items_.push_back(std::make_unique<TItem>(TItem{owner, std::move(callback)}));
}

bool TKeyboardSubscriberList::Unsubscribe(const void* owner) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if ((*it)->Owner == owner) {
      items_.erase(it);
      return true;
    }
  }
  return false;
}

bool TKeyboardSubscriberList::DispatchKey(uint16_t key, bool released, bool wasDown,
                                          TShiftState shift) {
  if (released != wasDown) return false;
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    if (i >= Count()) continue;
    TKeyEvent cb = items_[i]->Callback;
    if (!cb) continue;
    uint16_t k = key;
    try {
      cb(this, k, shift);
    } catch (...) {
    }
  }
  return true;
}

TKeyboardSubscriberList& KeyboardSubscribers() {
  static TKeyboardSubscriberList list;
  return list;
}

void SubscribeKeyboard(const void* owner, TKeyEvent callback) {
  KeyboardSubscribers().Subscribe(owner, std::move(callback));
}

bool UnsubscribeKeyboard(const void* owner) { return KeyboardSubscribers().Unsubscribe(owner); }

}  // namespace zyl
