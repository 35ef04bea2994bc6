/*
 * Connects lambdas to signals and checks which of them Emit still calls. Connect hands back a
 * TConnection that holds the slot: destroying, disconnecting or reassigning it removes the slot,
 * while Release leaves the slot connected with no owner. The later tests change the slot list,
 * destroy the signal or block it while it is in use.
 */
#include "foundation/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zyl;

TEST(TSignal, EverySlotIsCalledInOrderUntilItsConnectionGoes) {
  TSignal<int, const std::string&> sig;
  std::vector<std::string> calls;
  TConnection a = sig.Connect([&](int i, const std::string& s) { calls.push_back("a" + std::to_string(i) + s); });
  {
    TConnection b = sig.Connect([&](int i, const std::string&) { calls.push_back("b" + std::to_string(i)); });
    sig.Emit(1, "x");
    EXPECT_TRUE(b.Connected());
  }
  // b has gone out of scope and taken its slot along, so "a2y" is the single entry added here.
  sig.Emit(2, "y");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1", "a2y"}));
  a.Disconnect();
  EXPECT_FALSE(a.Connected());
  sig.Emit(3, "z");
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(sig.SlotCount(), 0);
}

TEST(TSignal, MovedConnectionOwnsTheSlotAndReleaseKeepsItForever) {
  TSignal<> sig;
  int n = 0;
  TConnection moved;
  {
    TConnection c = sig.Connect([&] { ++n; });
    moved = std::move(c);
    EXPECT_FALSE(c.Connected());
  }
  sig.Emit();
  EXPECT_EQ(n, 1);
  moved = sig.Connect([&] { n += 10; });  // the old slot goes with the assignment
  sig.Emit();
  EXPECT_EQ(n, 11);
  { sig.Connect([&] { n += 100; }).Release(); }
  sig.Emit();
  // 11, plus 10 from the slot held by moved, plus 100 from the released slot that nothing owns.
  EXPECT_EQ(n, 121);
}

TEST(TSignal, SlotsMayDisconnectThemselvesAndOthersWhileEmitting) {
  TSignal<> sig;
  std::vector<int> calls;
  TConnection c1, c2, c3;
  c1 = sig.Connect([&] {
    calls.push_back(1);
    c1.Disconnect();  // itself
    c3.Disconnect();  // a later slot: not called in this emission
  });
  c2 = sig.Connect([&] {
    calls.push_back(2);
    // Connected during the emission: first called by the next one.
    sig.Connect([&] { calls.push_back(4); }).Release();
  });
  c3 = sig.Connect([&] { calls.push_back(3); });
  sig.Emit();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  calls.clear();
  c2.Disconnect();
  sig.Emit();
  EXPECT_EQ(calls, (std::vector<int>{4}));
}

TEST(TSignal, ASlotMayDestroyTheSignalAndConnectionsOutliveIt) {
  auto sig = std::make_unique<TSignal<int>>();
  int seen = 0;
  TConnection c1 = sig->Connect([&](int v) {
    seen += v;
    sig.reset();
  });
  TConnection c2 = sig->Connect([&](int v) { seen += 10 * v; });
  sig->Emit(1);
  EXPECT_EQ(sig, nullptr);
  // The first slot adds 1 and destroys the signal, yet the running emission still reaches the
  // second, which adds 10 * 1.
  EXPECT_EQ(seen, 11);
  EXPECT_FALSE(c1.Connected());
  c2.Disconnect();  // harmless after the signal went
}

TEST(TSignalBlocker, BlocksWhileAliveAndNests) {
  TSignal<int> sig;
  int n = 0;
  TConnection c = sig.Connect([&](int v) { n += v; });
  {
    TSignalBlocker outer(sig);
    EXPECT_TRUE(sig.Blocked());
    {
      TSignalBlocker inner(sig);
      sig.Emit(1);
    }
    EXPECT_TRUE(sig.Blocked());
    sig.Emit(2);
  }
  EXPECT_FALSE(sig.Blocked());
  sig.Emit(4);
  EXPECT_EQ(n, 4);
  // A blocker may outlive its signal.
  auto shortLived = std::make_unique<TSignal<>>();
  // Declared after shortLived and destroyed at the end of the test, so its destructor runs when
  // the signal is already gone.
  TSignalBlocker late(*shortLived);
  shortLived.reset();
}
