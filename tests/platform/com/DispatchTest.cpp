/*
 * Tests the two halves of late-bound calls: a dispatch table that maps names and ids to handlers,
 * and a connection point that sends events to subscribed sinks. The table tests share a fixture
 * whose handlers work on its own fields, so a call's effect can be read directly. The sink and
 * owner doubles count references without ever deleting themselves, which lets them live on the
 * stack and makes the references held by the connection point visible.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"

using namespace zyl::com;

namespace {

class TTable : public ::testing::Test {
 protected:
  TDispatchTable table;
  int32_t value = 1;
  std::vector<std::string> calls;
  void SetUp() override {
    // The setter converts with ToInt, so a text that is no number throws before value is assigned.
    table.AddProperty(1, "Value", [this] { return TVariant(value); }, [this](const TVariant& v) { value = v.ToInt(); });
    table.AddProperty(2, "ReadOnly", [] { return TVariant("fixed"); });
    // The 2 is the number of arguments. Calls with another count are turned away by the table, so
    // the handler can index a[0] and a[1] unchecked.
    table.AddMethod(3, "Join", 2, [this](const TDispArgs& a) {
      calls.push_back(a[0].ToText() + "+" + a[1].ToText());
      return TVariant(a[0].ToText() + a[1].ToText());
    });
    // The return type must be written out: a body that only throws would be deduced as void.
    table.AddMethod(-514, "Boom", 0, [](const TDispArgs&) -> TVariant { throw std::runtime_error("boom"); });
  }
  // Reading also removes the message, so each call sees just the latest failure. Without one the
  // text stays empty.
  std::string TakeError() {
    std::string m;
    GetErrorInfo(m);
    return m;
  }
};

// A sink that records the events it receives.
class TSink final : public IDispatch {
 public:
  explicit TSink(const IID& events) : events_(events) {}
  std::vector<std::pair<DISPID, std::string>> Got;
  // Makes the next Invoke fail once and then resets itself; the failed event is not recorded.
  bool FailNext = false;
  HRESULT QueryInterface(const IID& iid, IUnknown** out) override {
    *out = nullptr;
    // The sink also answers to the event interface it was built for, and hands out the same
    // pointer for all three ids.
    if (!(iid == IUnknown::Iid() || iid == IDispatch::Iid() || iid == events_)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return refs_.Add(); }
  uint32_t Release() override { return refs_.Drop(); }  // lives on the test's stack
  uint32_t Refs() const { return refs_.Value(); }
  HRESULT GetIDsOfNames(const std::vector<std::string>&, std::vector<DISPID>&) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, uint16_t, const TDispArgs& a, TVariant*) override {
    if (FailNext) {
      FailNext = false;
      return E_FAIL;
    }
    // Keeps the id and the text of the first argument, or an empty text for an event without
    // arguments.
    Got.emplace_back(id, a.empty() ? "" : a[0].ToText());
    return S_OK;
  }

 private:
  IID events_;
  TRefCount refs_;
};

// The owner a connection point forwards its references to.
class TOwner final : public IUnknown {
 public:
  // Refuses every interface, which also makes this class a sink that Advise cannot accept.
  HRESULT QueryInterface(const IID&, IUnknown** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return refs_.Add(); }
  uint32_t Release() override { return refs_.Drop(); }

 private:
  TRefCount refs_;
};

}  // namespace

TEST_F(TTable, GetsPutsAndCallsByIdAndByName) {
  TVariant r;
  EXPECT_EQ(table.Invoke(1, DISPATCH_PROPERTYGET, {}, &r), S_OK);
  EXPECT_EQ(r.ToInt(), 1);
  // The text "42" passes through the setter's conversion and arrives as a number.
  EXPECT_EQ(table.Invoke(1, DISPATCH_PROPERTYPUT, {TVariant("42")}, nullptr), S_OK);
  EXPECT_EQ(value, 42);
  std::vector<DISPID> ids;
  EXPECT_EQ(table.GetIDsOfNames({"join", "VALUE", "boom"}, ids), S_OK);
  // The ids come back in the order of the names asked for, whatever their case.
  EXPECT_EQ(ids, (std::vector<DISPID>{3, 1, -514}));
  EXPECT_EQ(table.Invoke(3, DISPATCH_METHOD, {TVariant("a"), TVariant(int32_t{2})}, &r), S_OK);
  EXPECT_EQ(r.ToText(), "a2");
}

TEST_F(TTable, FailuresComeBackAsResultsWithTheirMessage) {
  // Unknown id, write to a read-only property, too few arguments, a method read as a property, an
  // unsuitable value and a throwing handler, each with its own result code.
  struct TCase {
    DISPID id;
    uint16_t flags;
    TDispArgs args;
    HRESULT expected;
  } cases[] = {
      {99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
      {2, DISPATCH_PROPERTYPUT, {TVariant("x")}, DISP_E_MEMBERNOTFOUND},
      {3, DISPATCH_METHOD, {TVariant("only one")}, DISP_E_BADPARAMCOUNT},
      {3, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND},
      {1, DISPATCH_PROPERTYPUT, {TVariant("not a number")}, DISP_E_TYPEMISMATCH},
      {-514, DISPATCH_METHOD, {}, DISP_E_EXCEPTION},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.Invoke(c.id, c.flags, c.args, nullptr), c.expected) << c.id;
    // Taking the message here keeps it from standing in for a missing one in the next case.
    EXPECT_FALSE(TakeError().empty()) << c.id;
  }
  table.Invoke(-514, DISPATCH_METHOD, {}, nullptr);
  EXPECT_EQ(TakeError(), "boom");
  std::vector<DISPID> ids;
  EXPECT_EQ(table.GetIDsOfNames({"Value", "Nope"}, ids), DISP_E_UNKNOWNNAME);
  // The unknown name is marked at its own position, so a caller can see which one failed.
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  // The refused put of "not a number" left the value unchanged.
  EXPECT_EQ(value, 1);
}

TEST(ConnectionPoint, AdvisedSinksReceiveEventsUntilUnadvised) {
  const IID events = MakeGuid("{918991DB-FAA7-4412-9025-1F6E9DE9C9E2}");
  TOwner owner;
  TConnectionPoint point(&owner, events);
  TSink a(events), b(events);
  uint32_t ca = 0, cb = 0;
  ASSERT_EQ(point.Advise(&a, &ca), S_OK);
  ASSERT_EQ(point.Advise(&b, &cb), S_OK);
  EXPECT_NE(ca, cb);
  EXPECT_GT(a.Refs(), 1u);  // the point holds a reference
  a.FailNext = true;        // one failing sink does not stop the others
  // Fire returns how many sinks accepted the event: a fails and b succeeds, so 1.
  EXPECT_EQ(point.Fire(3, {TVariant("hello")}), 1);
  EXPECT_EQ(point.Fire(2), 2);
  EXPECT_EQ(b.Got, (std::vector<std::pair<DISPID, std::string>>{{3, "hello"}, {2, ""}}));
  EXPECT_EQ(point.Unadvise(ca), S_OK);
  EXPECT_EQ(point.Unadvise(ca), CONNECT_E_NOCONNECTION);
  // Back to the count the sink started with, so Unadvise released what Advise had taken.
  EXPECT_EQ(a.Refs(), 1u);
  point.Fire(4, {TVariant("x")});
  // Sink a has just event 2: it failed on 3 and was gone before 4. Sink b has all three.
  EXPECT_EQ(a.Got.size(), 1u);
  EXPECT_EQ(b.Got.size(), 3u);
  IID iid;
  point.GetConnectionInterface(iid);
  EXPECT_EQ(iid, events);
  // The sinks were declared after the point and are destroyed before it, so its references are
  // dropped while they still exist.
  point.UnadviseAll();
  EXPECT_FALSE(point.HasSinks());
}

TEST(ConnectionPoint, RefusesSinksWithoutDispatch) {
  TOwner owner, notASink;
  TConnectionPoint point(&owner, MakeGuid("{918991DB-FAA7-4412-9025-1F6E9DE9C9E2}"));
  // Starts at a value other than 0 to show that a failed Advise resets the cookie.
  uint32_t c = 5;
  EXPECT_EQ(point.Advise(&notASink, &c), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(c, 0u);
  EXPECT_EQ(point.Advise(nullptr, &c), E_POINTER);
}
