// A small many-listener signal: Connect answers a handle that disconnects when it goes,
// TSignalBlocker silences a signal for a scope.  Slots may connect or disconnect any slot
// (themselves included) while the signal emits; slots connected during an emission are first
// called by the next one.  A signal may be destroyed by one of its own slots.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zyl {

namespace detail {

class TSignalCore {
 public:
  virtual ~TSignalCore() = default;
  virtual void Disconnect(uint64_t id) = 0;
  virtual bool IsConnected(uint64_t id) const = 0;
  std::atomic<int> blocked{0};
};

}  // namespace detail

// The link of one slot to its signal.  Move-only; disconnects on destruction unless released.
class TConnection {
 public:
  TConnection() = default;
  TConnection(std::weak_ptr<detail::TSignalCore> core, uint64_t id) : core_(std::move(core)), id_(id) {}
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;
  TConnection(TConnection&& other) noexcept : core_(std::move(other.core_)), id_(other.id_) {
    other.id_ = 0;
  }
  TConnection& operator=(TConnection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      core_ = std::move(other.core_);
      id_ = other.id_;
      other.id_ = 0;
    }
    return *this;
  }
  ~TConnection() { Disconnect(); }

  void Disconnect() {
    if (auto core = core_.lock()) core->Disconnect(id_);
    core_.reset();
    id_ = 0;
  }
  // Keeps the slot connected for the signal's whole life; the handle becomes empty.
  void Release() {
    core_.reset();
    id_ = 0;
  }
  bool Connected() const {
    auto core = core_.lock();
    return core && core->IsConnected(id_);
  }

 private:
  std::weak_ptr<detail::TSignalCore> core_;
  uint64_t id_ = 0;
};

class TSignalBlocker;

class TSignalBase {
 public:
  TSignalBase(const TSignalBase&) = delete;
  TSignalBase& operator=(const TSignalBase&) = delete;
  bool Blocked() const { return core_->blocked.load() > 0; }

 protected:
  explicit TSignalBase(std::shared_ptr<detail::TSignalCore> core) : core_(std::move(core)) {}
  ~TSignalBase() = default;
  std::shared_ptr<detail::TSignalCore> core_;
  friend class TSignalBlocker;
};

// Blocks the signal while alive; blockers nest.  Harmless when the signal goes first.
class TSignalBlocker {
 public:
  explicit TSignalBlocker(TSignalBase& signal) : core_(signal.core_) { ++signal.core_->blocked; }
  TSignalBlocker(const TSignalBlocker&) = delete;
  TSignalBlocker& operator=(const TSignalBlocker&) = delete;
  ~TSignalBlocker() {
    if (auto core = core_.lock()) --core->blocked;
  }

 private:
  std::weak_ptr<detail::TSignalCore> core_;
};

template <class... Args>
class TSignal : public TSignalBase {
 public:
  using TSlot = std::function<void(Args...)>;

  TSignal() : TSignalBase(std::make_shared<Core>()) {}

  [[nodiscard]] TConnection Connect(TSlot slot) {
    Core& c = core();
    auto rec = std::make_shared<Record>();
    rec->fn = std::move(slot);
    std::lock_guard<std::mutex> lock(c.mu);
    rec->id = c.nextId++;
    c.records.push_back(rec);
    c.count.store(static_cast<int>(c.records.size()), std::memory_order_release);
    return TConnection(core_, rec->id);
  }

  // Calls every slot connected when the emission starts and still connected when its turn
  // comes, in connection order.  Nothing happens while blocked.
  void Emit(Args... args) const {
    if (Blocked()) return;
    std::shared_ptr<detail::TSignalCore> keep = core_;  // a slot may destroy the signal
    Core& c = static_cast<Core&>(*keep);
    std::vector<std::shared_ptr<Record>> snapshot;
    {
      std::lock_guard<std::mutex> lock(c.mu);
      if (c.records.empty()) return;
      snapshot = c.records;
    }
    for (const std::shared_ptr<Record>& rec : snapshot) {
      if (!rec->connected.load() || c.blocked.load() > 0) continue;
      rec->fn(args...);
    }
  }

  int SlotCount() const { return core().count.load(std::memory_order_acquire); }
  void DisconnectAll() {
    Core& c = core();
    std::lock_guard<std::mutex> lock(c.mu);
    for (auto& rec : c.records) rec->connected = false;
    c.records.clear();
    c.count.store(0, std::memory_order_release);
  }

 private:
  struct Record {
    uint64_t id = 0;
    std::atomic<bool> connected{true};
    TSlot fn;
  };
  struct Core : detail::TSignalCore {
    mutable std::mutex mu;
    uint64_t nextId = 1;
    std::vector<std::shared_ptr<Record>> records;  // not "slots": Qt defines that word as a macro
    std::atomic<int> count{0};  // records.size(), readable without the lock
    void Disconnect(uint64_t id) override {
      std::lock_guard<std::mutex> lock(mu);
      for (auto it = records.begin(); it != records.end(); ++it) {
        if ((*it)->id != id) continue;
        (*it)->connected = false;  // an emission holding a snapshot skips it
        records.erase(it);
        count.store(static_cast<int>(records.size()), std::memory_order_release);
        return;
      }
    }
    bool IsConnected(uint64_t id) const override {
      std::lock_guard<std::mutex> lock(mu);
      for (const auto& rec : records)
        if (rec->id == id) return true;
      return false;
    }
  };
  Core& core() const { return static_cast<Core&>(*core_); }
};

}  // namespace zyl
