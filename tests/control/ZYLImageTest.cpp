/*
 * Drives the image control through its COM-style interfaces, with a simple frame standing behind
 * it. Calls and properties travel from Invoke down to the frame, whose fields the tests inspect.
 * Events travel the other way, from the frame's hooks through the control and its connection point
 * to a recording sink, which notes the event number and any text. A test must call Connect before
 * it can expect events.
 */
#include <gtest/gtest.h>

#include "control/ZYLImage.h"
#include "tests/support/RecordingEventSink.h"

using namespace zyl;
using namespace zyl::com;
using namespace zyl::ostrel;

namespace {

// The frame behind the control: plain fields, and a load that notifies like the frame's.
class TFrame : public IZYLImageFrame {
 public:
  bool Visible = true, Enabled = true, Live = false;
  int Border = 0, Mask = 1, Snapshots = 0;
  std::string File, Help;
  std::vector<std::string> Commands;
  bool GetVisible() override { return Visible; }
  void SetVisible(bool on) override { Visible = on; }
  int GetBorderStyle() override { return Border; }
  void SetBorderStyle(int s) override { Border = s; }
  bool GetActive() override { return false; }
  bool GetEnabled() override { return Enabled; }
  void SetEnabled(bool on) override { Enabled = on; }
  // The null widget is what makes the control answer E_NOTIMPL when asked for one.
  QWidget* Widget(QWidget*) override { return nullptr; }
  void Snapshot() override { ++Snapshots; }
  bool GetLiveVideo() override { return Live; }
  void SetLiveVideo(bool on) override { Live = on; }
  std::string GetConfigFile() override { return File; }
  // The name is stored before the throw, and the throw comes before both notifications, so a
  // failed load sends no event. A good load informs first and then reports the change.
  void SetConfigFile(const std::string& n) override {
    File = n;
    if (n == "throw") throw std::runtime_error("load exploded");
    if (OnInfo) OnInfo("Configuration loaded [" + n + "]");
    if (OnChanged) OnChanged();
  }
  // Records the call, then lets the command name choose which hook fires, so a test can raise an
  // event from outside: "Info" with "i" is stored as "Info|i" and calls OnInfo("i").
  void ExecuteCmd(const std::string& c, const std::string& p) override {
    Commands.push_back(c + "|" + p);
    if (c == "Info" && OnInfo) OnInfo(p);
    if (c == "Error" && OnError) OnError(p);
    if (c == "Command" && OnCommand) OnCommand(p);
    if (c == "Changed" && OnChanged) OnChanged();
  }
  int GetTabMask() override { return Mask; }
  void SetTabMask(int m) override { Mask = m; }
  void SetHelpPath(const std::string& p) override { Help = p; }
};

using TSink = test::TRecordingEventSink;

class TControl : public ::testing::Test {
 protected:
  // Not owned: the control takes over the frame, so this pointer is good only while the control
  // lives.
  TFrame* frame = nullptr;
  ComPtr<IDispatch> control;
  TSink sink;
  uint32_t cookie = 0;
  ComPtr<IConnectionPoint> point;
  void SetUp() override {
    auto f = std::make_unique<TFrame>();
    // Taken before the move, which leaves f empty.
    frame = f.get();
    control = ComPtr<IDispatch>::Attach(new TZYLImage(std::move(f)));
  }
  // Kept out of SetUp so that tests can also see how the control behaves with no sink. The cookie
  // is kept because Unadvise needs it.
  void Connect() {
    ComPtr<IConnectionPointContainer> cpc;
    ASSERT_EQ(QueryInterfaceAs(control.Get(), cpc), S_OK);
    IConnectionPoint* p = nullptr;
    ASSERT_EQ(cpc->FindConnectionPoint(DIID_IZYLImageEvents(), &p), S_OK);
    // FindConnectionPoint hands over a reference that the caller must release, so it is attached
    // to the smart pointer.
    point = ComPtr<IConnectionPoint>::Attach(p);
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
  }
  TVariant Get(DISPID id) {
    TVariant r;
    // EXPECT, since ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(control->Invoke(id, DISPATCH_PROPERTYGET, {}, &r), S_OK) << id;
    return r;
  }
  // Returns the result unchecked, because several tests expect the write to fail.
  HRESULT Put(DISPID id, TVariant v) { return control->Invoke(id, DISPATCH_PROPERTYPUT, {std::move(v)}, nullptr); }
};

}  // namespace

TEST_F(TControl, InitialisationLoadsAnEmptyConfigurationAndSetsTheHelpPath) {
  EXPECT_EQ(frame->File, "");
  EXPECT_EQ(frame->Help, "UsersGuide\\Service\\Advanced\\Central\\Tessarin Plugins\\Ostrel");
  // Also shows that the controls of earlier tests are gone.
  EXPECT_EQ(TZYLImage::LiveCount(), 1);
  IUnknown* unk = nullptr;
  EXPECT_EQ(control->QueryInterface(IID_IZYLImage(), &unk), S_OK);
  // A successful query returns a counted reference, which would otherwise keep the control alive
  // past the test.
  unk->Release();
  EXPECT_EQ(control->QueryInterface(MakeGuid("{00000000-0000-0000-0000-000000000001}"), &unk), E_NOINTERFACE);
}

TEST_F(TControl, EveryPropertyByIdAndByName) {
  struct TCase {
    const char* name;
    DISPID id;
    TVariant put;
    TVariant expected;
  } cases[] = {
      {"Visible", DISPID_Visible, false, false},
      {"AxBorderStyle", DISPID_AxBorderStyle, int32_t{afbSunken}, int32_t{afbSunken}},
      {"Enabled", DISPID_Enabled, false, false},
      {"LiveVideo", DISPID_LiveVideo, true, true},
      {"ConfigFile", DISPID_ConfigFile, std::string("a.vrk"), std::string("a.vrk")},
      {"TabMask", DISPID_TabMask, int32_t{13}, int32_t{13}},
  };
  // Each value is written by id and read back both by id and by name, so the two routes must
  // agree. TabMask, for instance, starts at 1 in the frame and must read 13.
  for (const auto& c : cases) {
    EXPECT_EQ(Put(c.id, c.put), S_OK) << c.name;
    EXPECT_EQ(Get(c.id), c.expected) << c.name;
    std::vector<DISPID> ids;
    ASSERT_EQ(control->GetIDsOfNames({c.name}, ids), S_OK) << c.name;
    EXPECT_EQ(ids[0], c.id);
    TVariant byName;
    EXPECT_EQ(InvokeByName(control.Get(), c.name, DISPATCH_PROPERTYGET, {}, &byName), S_OK);
    EXPECT_EQ(byName, c.expected) << c.name;
  }
  EXPECT_EQ(Get(DISPID_Active), TVariant(false));
  // Active can only be read, and a write is answered as if the member did not exist.
  EXPECT_EQ(Put(DISPID_Active, true), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(InvokeByName(control.Get(), "tabmask", DISPATCH_PROPERTYPUT, {TVariant(int32_t{2})}, nullptr), S_OK);
  EXPECT_EQ(frame->Mask, 2);
}

TEST_F(TControl, MethodsByIdAndByName) {
  EXPECT_EQ(control->Invoke(DISPID_Snapshot, DISPATCH_METHOD, {}, nullptr), S_OK);
  EXPECT_EQ(InvokeByName(control.Get(), "SNAPSHOT", DISPATCH_METHOD, {}, nullptr), S_OK);
  EXPECT_EQ(frame->Snapshots, 2);
  // Arguments are given in their written order, command first, not reversed as in the DISPPARAMS
  // of Windows COM.
  EXPECT_EQ(control->Invoke(DISPID_ExecuteCmd, DISPATCH_METHOD, {TVariant("Grab"), TVariant("ImageNo=1")}, nullptr),
            S_OK);
  // The integer 3 is converted, and reaches the frame as the text "3".
  EXPECT_EQ(InvokeByName(control.Get(), "ExecuteCmd", DISPATCH_METHOD, {TVariant("x"), TVariant(int32_t{3})}, nullptr),
            S_OK);
  EXPECT_EQ(frame->Commands, (std::vector<std::string>{"Grab|ImageNo=1", "x|3"}));
  EXPECT_EQ(control->Invoke(DISPID_ExecuteCmd, DISPATCH_METHOD, {TVariant("only")}, nullptr), DISP_E_BADPARAMCOUNT);
}

TEST_F(TControl, FailuresComeBackAsResultsWithTheMessage) {
  // An exception from the frame must not leave Invoke; it turns into a result code, and its
  // message is kept for GetErrorInfo.
  EXPECT_EQ(Put(DISPID_ConfigFile, "throw"), DISP_E_EXCEPTION);
  std::string msg;
  ASSERT_TRUE(GetErrorInfo(msg));
  EXPECT_EQ(msg, "load exploded");
  // 7 is a valid integer but no accepted style. The frame here would take it, so the refusal comes
  // from the control. "many" fails earlier, at conversion to a number.
  EXPECT_EQ(Put(DISPID_AxBorderStyle, int32_t{7}), DISP_E_EXCEPTION);
  EXPECT_EQ(Put(DISPID_TabMask, "many"), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(control->Invoke(1234, DISPATCH_METHOD, {}, nullptr), DISP_E_MEMBERNOTFOUND);
  // Still hooked after the failed load.
  Connect();
  // Change events are held back while ConfigFile is being written, and this shows that a load
  // ending in an exception doesn't leave them held back.
  frame->ExecuteCmd("Changed", "");
  EXPECT_EQ(sink.Got, std::vector<std::string>{"2"});
}

TEST_F(TControl, AllFiveEventsReachAConnectedSinkOnly) {
  frame->ExecuteCmd("Info", "before");  // no sink: nothing, no failure
  Connect();
  control->Invoke(DISPID_ExecuteCmd, DISPATCH_METHOD, {TVariant("Info"), TVariant("i")}, nullptr);
  control->Invoke(DISPID_ExecuteCmd, DISPATCH_METHOD, {TVariant("Error"), TVariant("e")}, nullptr);
  control->Invoke(DISPID_ExecuteCmd, DISPATCH_METHOD, {TVariant("Command"), TVariant("c")}, nullptr);
  control->Invoke(DISPID_ExecuteCmd, DISPATCH_METHOD, {TVariant("Changed"), TVariant("")}, nullptr);
  // Fired directly, as the frame's ExecuteCmd has no command for this event.
  frame->OnActivate();
  EXPECT_EQ(sink.Got, (std::vector<std::string>{"3 i", "4 e", "5 c", "2", "1"}));
  ASSERT_EQ(point->Unadvise(cookie), S_OK);
  frame->ExecuteCmd("Info", "after");
  // Still the five from before: after Unadvise the sink gets nothing more.
  EXPECT_EQ(sink.Got.size(), 5u);
}

TEST_F(TControl, WritingConfigFileFiresNoChangeButStillInforms) {
  Connect();
  EXPECT_EQ(Put(DISPID_ConfigFile, "x.vrk"), S_OK);
  // The frame fired both hooks during the load, but only the information got through.
  EXPECT_EQ(sink.Got, std::vector<std::string>{"3 Configuration loaded [x.vrk]"});
  frame->ExecuteCmd("Changed", "");  // a later change does
  EXPECT_EQ(sink.Got.back(), "2");
}

TEST_F(TControl, TheControlWithoutUserInterfaceHasNoWidget) {
  ComPtr<IWidgetEmbedding> embed;
  ASSERT_EQ(QueryInterfaceAs(control.Get(), embed), S_OK);
  // Starts as a non-null dummy, never dereferenced, to prove that GetWidget clears it even when it
  // fails.
  QWidget* w = reinterpret_cast<QWidget*>(1);
  EXPECT_EQ(embed->GetWidget(nullptr, &w), E_NOTIMPL);
  EXPECT_EQ(w, nullptr);
}

TEST_F(TControl, AFailingHandlerRaisesItsMessageToTheFrameThatFired) {
  Connect();
  // Makes the sink fail for this one event. The failure must travel back through the hook and
  // reach the caller as an exception with the sink's message.
  sink.FailOn = {DISPID_OnInfo};
  try {
    frame->OnInfo("x");
    ADD_FAILURE() << "no failure raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "host handler failed");
  }
  EXPECT_NO_THROW(frame->OnError("y"));  // the other events still pass
  // The failed event is listed too, so the sink was really called, and it stayed connected for the
  // next one.
  EXPECT_EQ(sink.Got, (std::vector<std::string>{"3 x", "4 y"}));
}
