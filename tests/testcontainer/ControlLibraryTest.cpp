// The real control library as a host sees it: loaded only through DllGetClassObject by
// class id, every property by dispatch id and by name, failures as results.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "control/ZylOstrelTypeLib.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ConnectionPoint.h"
#include "tests/support/RecordingEventSink.h"
#include "tests/testcontainer/RegisteredFolder.h"

using namespace zyl::com;
using namespace zyl::ostrel;
namespace fs = std::filesystem;

namespace {

// Creates the control by class id and works it through its COM interfaces, inside a folder
// registered for the length of each test. One test connects a recording sink, runs commands and
// compares the exact sequence of events; the other writes properties, reads them back and provokes
// refusals. Interface pointers must be given up before the objects they rely on leave scope.
class TLibrary : public ::testing::Test {
 protected:
  zyl::test::TRegisteredFolder folder;
  fs::path dir;
  void SetUp() override {
    ASSERT_TRUE(folder.Create("zyllib"));
    dir = folder.dir;
  }
  void TearDown() override {
    folder.Remove();
  }
};

}  // namespace

TEST_F(TLibrary, AFailingHostHandlerOfACommandsEventIsReportedOnce) {
  IUnknown* unk = nullptr;
  ASSERT_EQ(CreateInstance(CLSID_ZYLImage(), IID_IZYLImage(), &unk), S_OK);
  // By COM's rule the returned pointer already carries a reference, which Attach adopts.
  ComPtr<IDispatch> c = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(unk));
  ComPtr<IConnectionPointContainer> cpc;
  ASSERT_EQ(QueryInterfaceAs(c.Get(), cpc), S_OK);
  IConnectionPoint* p = nullptr;
  ASSERT_EQ(cpc->FindConnectionPoint(DIID_IZYLImageEvents(), &p), S_OK);
  ComPtr<IConnectionPoint> point = ComPtr<IConnectionPoint>::Attach(p);
  zyl::test::TRecordingEventSink sink;
  // Change events would otherwise mix into the lists, which are compared whole.
  sink.SkipChange = true;
  uint32_t cookie = 0;
  ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
  // Clears the record first, so each call returns its own events. The command must answer S_OK
  // even when the host's handler fails, since that failure is expected as an error event instead.
  auto execute = [&](const char* command, const char* params) {
    sink.Got.clear();
    EXPECT_EQ(c->Invoke(DISPID_ExecuteCmd, DISPATCH_METHOD, {TVariant(command), TVariant(params)}, nullptr), S_OK);
    return sink.Got;
  };
  using L = std::vector<std::string>;
  const std::string info = std::to_string(DISPID_OnInfo), error = std::to_string(DISPID_OnError),
                    command = std::to_string(DISPID_OnCommand);
  // The sink records an event before it answers a failure. With OnInfo failing, "Info" with "text"
  // therefore gives the info event first, then one error event whose text joins command and
  // parameters with a comma: "ExecuteCmd failed Info,text".
  struct TCase {
    std::vector<DISPID> fail;
    const char *cmd, *params;
    L expected;
  } cases[] = {
      {{}, "Info", "text", {info + " text"}},
      {{DISPID_OnInfo}, "Info", "text", {info + " text", error + " ExecuteCmd failed Info,text"}},
      {{DISPID_OnCommand}, "Command", "go", {command + " go", error + " ExecuteCmd failed Command,go"}},
      // The error handler fails its own report too: tried once, no loop.
      {{DISPID_OnError}, "Error", "bad", {error + " bad", error + " ExecuteCmd failed Error,bad"}},
      {{DISPID_OnInfo, DISPID_OnError}, "Info", "x", {info + " x", error + " ExecuteCmd failed Info,x"}},
  };
  for (const auto& k : cases) {
    sink.FailOn = k.fail;
    EXPECT_EQ(execute(k.cmd, k.params), k.expected) << k.cmd;
  }
  // With no handler failing, one plain event shows that the earlier failures did not cut the
  // connection.
  sink.FailOn = {};
  EXPECT_EQ(execute("Info", "still usable"), L{info + " still usable"});
  // The sink is declared after the control's pointers and so is destroyed before them.
  // Disconnecting here keeps the control from calling a sink that is gone.
  point->Unadvise(cookie);
}

TEST_F(TLibrary, EveryPropertyByIdAndByNameThroughTheRealControl) {
  ComPtr<IDispatch> c;
  IUnknown* unk = nullptr;
  ASSERT_EQ(CreateInstance(CLSID_ZYLImage(), IID_IZYLImage(), &unk), S_OK);
  c = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(unk));
  ComPtr<IWidgetEmbedding> embed;
  ASSERT_EQ(QueryInterfaceAs(c.Get(), embed), S_OK);
  QWidget host;
  QWidget* w = nullptr;
  // The control makes its widget as a child of host, which Qt then deletes along with host.
  ASSERT_EQ(embed->GetWidget(&host, &w), S_OK);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->parentWidget(), &host);

  struct TCase {
    const char* name;
    DISPID id;
    TVariant value;
  } cases[] = {
      {"Visible", DISPID_Visible, false},          {"AxBorderStyle", DISPID_AxBorderStyle, int32_t{afbRaised}},
      {"Enabled", DISPID_Enabled, false},          {"LiveVideo", DISPID_LiveVideo, true},
      {"TabMask", DISPID_TabMask, int32_t{6}},     {"ConfigFile", DISPID_ConfigFile, std::string("lib.vrk")},
  };
  // Each value is written by id and read back by both routes, so a name mapped to another id would
  // show up as a different value or a failure.
  for (const auto& k : cases) {
    EXPECT_EQ(c->Invoke(k.id, DISPATCH_PROPERTYPUT, {k.value}, nullptr), S_OK) << k.name;
    TVariant byId, byName;
    EXPECT_EQ(c->Invoke(k.id, DISPATCH_PROPERTYGET, {}, &byId), S_OK) << k.name;
    EXPECT_EQ(byId, k.value) << k.name;
    EXPECT_EQ(InvokeByName(c.Get(), k.name, DISPATCH_PROPERTYGET, {}, &byName), S_OK) << k.name;
    EXPECT_EQ(byName, k.value) << k.name;
  }
  // The loop wrote false to Enabled; this checks that it reached the Qt widget and not just the
  // stored property.
  EXPECT_FALSE(w->isEnabled());
  // The type is checked but not the value.
  TVariant active;
  EXPECT_EQ(InvokeByName(c.Get(), "Active", DISPATCH_PROPERTYGET, {}, &active), S_OK);
  EXPECT_EQ(active.Type(), VT_BOOL);
  // The loop left LiveVideo on, so it is switched off before the snapshot.
  EXPECT_EQ(InvokeByName(c.Get(), "LiveVideo", DISPATCH_PROPERTYPUT, {TVariant(false)}, nullptr), S_OK);
  EXPECT_EQ(InvokeByName(c.Get(), "Snapshot", DISPATCH_METHOD, {}, nullptr), S_OK);
  EXPECT_EQ(InvokeByName(c.Get(), "ExecuteCmd", DISPATCH_METHOD, {TVariant("Info"), TVariant("x")}, nullptr), S_OK);
  // "lots" is no number, so the write must come back as a result code, with a text left for
  // GetErrorInfo to fetch.
  EXPECT_EQ(c->Invoke(DISPID_TabMask, DISPATCH_PROPERTYPUT, {TVariant("lots")}, nullptr), DISP_E_TYPEMISMATCH);
  std::string msg;
  EXPECT_TRUE(GetErrorInfo(msg));
  EXPECT_FALSE(msg.empty());
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(GetClassObject(CLSID_ZYLImage(), factory), S_OK);
  // A non-null outer object asks for aggregation, which the factory must refuse. The next call
  // asks for an interface id the control does not offer. As both must fail, unk receives no
  // reference that would need releasing.
  EXPECT_EQ(factory->CreateInstance(c.Get(), IID_IZYLImage(), &unk), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, MakeGuid("{00000000-0000-0000-0000-0000000000AA}"), &unk), E_NOINTERFACE);
  // Released while host still exists. At the end of the scope host, declared later, would go first
  // and delete its child widget while these pointers still held the control.
  embed.Reset();
  c.Reset();
}
