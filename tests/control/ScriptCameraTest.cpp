// "Camera", "Cameras", "CameraCalibrator" and "CameraCalibrationTool" scripts run in a
// headless main frame's module over the simulated grab driver.
#include <gtest/gtest.h>

#include "ScriptCameraTestSupport.h"
#include "cameras/GrabDriver.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "checker/CustomCheckerTool.h"
#include "tools/calib/CameraCalibrator.h"

using namespace zyl;
using namespace zyl::scripttest;

namespace {

// The fixture puts two simulated cameras on the headless frame, SimCamera at position 0 and
// SimCamera2 at position 1. Both pointers come from the frame's own camera list, so the fixture
// does not delete them, and a test that deletes a camera there must not use its pointer
// afterwards.
class TScriptCamera : public TScriptFrame {
 protected:
  TCamera* cam = nullptr;
  TCamera* cam2 = nullptr;
  void SetUp() override {
    TScriptFrame::SetUp();
    cam = AddCamera("SimCamera", {"Top"}, 64, 48);
    cam2 = AddCamera("SimCamera2", {"Side"}, 32, 24);
    cam2->Port = 1;
    ASSERT_TRUE(Exec("import re"));
  }
};

}  // namespace

TEST_F(TScriptCamera, ACameraIsFoundByItsExactNameOrElseByItsPosition) {
  // A name is compared exactly, case included, and a text that matches no name is then read as a
  // position. So "0" finds SimCamera, "2" lies one past the end, and "1x" counts neither as a name
  // nor as a number.
  const struct {
    const char* name;
    const char* answer;
  } cases[] = {
      {"SimCamera2", "'SimCamera2'"},
      {"0", "'SimCamera'"},
      {"1", "'SimCamera2'"},
      {"2", "Exception: Undefined Camera: 2"},
      {"-1", "Exception: Undefined Camera: -1"},
      {"simcamera", "Exception: Undefined Camera: simcamera"},
      {"1x", "Exception: Undefined Camera: 1x"},
      {"", "Exception: Undefined Camera: "},
  };
  for (const auto& c : cases) {
    const std::string expr = std::string("GetCamera('") + c.name + "').name";
    // The expected text picks the way to ask: a row beginning with "Exception" goes through Error,
    // which answers "Type: text", the others through Eval, which answers the repr. That is why the
    // camera names in the table carry inner quotes.
    const std::string got = std::string(c.answer).rfind("Exception", 0) == 0 ? Error(expr) : Eval(expr);
    EXPECT_EQ(got, c.answer) << c.name;
  }
  // A camera named "1" wins over the position 1.
  cam->SetName("1");
  // Position 1 still holds SimCamera2, so a lookup by position first would answer index 1 here.
  EXPECT_EQ(Eval("GetCamera('1').index"), "0");
}

TEST_F(TScriptCamera, ReadsItsSettingsAndState) {
  // These are set on the C++ object, so the script reads below show that its attributes come from
  // the camera itself.
  cam->ErrorFilename = "err.bmp";
  cam->TimeoutFilename = "late.bmp";
  cam->Delay.Value = 1500;
  cam->TimeoutColor.Value = 77;
  ASSERT_TRUE(Exec("c = GetCamera('SimCamera')"));
  EXPECT_EQ(Eval("(c.name, c.index, c.grabber, c.port, c.open, c.hwtrigger, c.calibrated)"),
            "('SimCamera', 0, 0, 0, 0, 0, 0)");
  // Just the end of the path is compared, because its beginning is the build folder.
  EXPECT_EQ(Eval("c.driver.endswith('libzylsimgrab.so')"), "True");
  // Without an active calibration one pixel measures one unit, and the unit says so.
  EXPECT_EQ(Eval("c.pitch"), "(1.0, 1.0, 'Pixels')");
  EXPECT_EQ(Eval("(c.errorFile, c.timeoutDelay, c.timeoutColor, c.timeoutFile)"), "('err.bmp', 1500, 77, 'late.bmp')");
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<Camera SimCamera at 0x[0-9A-F]+>', repr(c)))"), "True");
  ASSERT_TRUE(Exec("c.open = 1"));
  EXPECT_TRUE(cam->IsOpen());
  // The size is the 64 by 48 that SetUp gave the driver as properties, read while the port is
  // open.
  EXPECT_EQ(Eval("(c.open, c.width, c.height)"), "(1, 64, 48)");
  ASSERT_TRUE(Exec("c.open = 0"));
  EXPECT_FALSE(cam->IsOpen());
  EXPECT_EQ(Error("c.nothing"), "AttributeError: Unknown attribute \"nothing\"");
}

TEST_F(TScriptCamera, WritesKeepTheLowByteOfColoursAndTheFileNames) {
  ASSERT_TRUE(Exec("c = GetCamera('SimCamera')\n"
                   "c.errorColor = 300\nc.timeoutColor = 255\nc.fifoColor = 513\n"
                   "c.errorFile = 'e.bmp'\nc.timeoutFile = 't.bmp'\nc.fifoFile = 'f.bmp'"));
  // Colours keep the value modulo 256: 300 - 256 = 44 and 513 - 2 * 256 = 1, while 255 still fits
  // and stays.
  EXPECT_EQ(Eval("(c.errorColor, c.timeoutColor, c.fifoColor)"), "(44, 255, 1)");
  EXPECT_EQ(Eval("(c.errorFile, c.timeoutFile, c.fifoFile)"), "('e.bmp', 't.bmp', 'f.bmp')");
  EXPECT_EQ(cam->ErrorColor.Value, 44);
  EXPECT_EQ(cam->ErrorFilename, "e.bmp");
  // An assignment is no expression and cannot stand in the lambda that Error builds, so StmtError
  // wraps it in a function first.
  EXPECT_EQ(StmtError("c.errorColor = 'red'"), "TypeError: 'str' object cannot be interpreted as an integer");
  // The name can be read but not written, and the refusal has the same text as for an attribute
  // that does not exist.
  EXPECT_EQ(StmtError("c.name = 'X'"), "AttributeError: Unknown attribute \"name\"");
  // The hardware trigger reopens the port, also a closed one.
  ASSERT_TRUE(Exec("c.hwtrigger = 1"));
  EXPECT_TRUE(cam->HWTrigger);
  EXPECT_TRUE(cam->IsOpen());
  EXPECT_EQ(Eval("c.hwtrigger"), "1");
  // A port that cannot open (a camera name the driver does not know) fails the write.
  ASSERT_TRUE(Exec("c2 = GetCamera('SimCamera2')"));
  // After this rename c2 no longer finds its camera, because it looks for the old name. The write
  // below therefore fetches the camera afresh by its new name.
  cam2->SetName("NotADriverCamera");
  EXPECT_EQ(StmtError("GetCamera('NotADriverCamera').open = 1"),
            "Exception: Camera NotADriverCamera: the port could not be opened");
}

TEST_F(TScriptCamera, DriverCallsAnswerTheirValuesOrTheirFailures) {
  cam->SetOpen(true);
  ASSERT_TRUE(cam->IsOpen());
  ASSERT_TRUE(Exec("c = GetCamera('SimCamera')"));
  EXPECT_EQ(Eval("c.getPropertyRange('Width')"), "(1, 16384)");
  // An unknown property answers None instead of raising, here and in getProperty, and setProperty
  // answers 0 for it.
  EXPECT_EQ(Eval("c.getPropertyRange('Colour')"), "None");
  EXPECT_EQ(Eval("c.getProperty('Width')"), "64");
  EXPECT_EQ(Eval("c.getProperty('Colour')"), "None");
  // Python evaluates a tuple from left to right, so the write has happened before the value is
  // read back.
  EXPECT_EQ(Eval("(c.setProperty('Delay', 3), c.getProperty('Delay'))"), "(1, 3)");
  EXPECT_EQ(Eval("c.setProperty('Colour', 3)"), "0");
  EXPECT_EQ(Eval("c.executeCmd('SetFolder', '/tmp')"), "'OK'");
  // A command the driver refuses comes back as this text, not as an exception, so scripts have to
  // compare the answer.
  EXPECT_EQ(Eval("c.executeCmd('NoSuchCommand', '')"), "'<error>'");
  EXPECT_EQ(Eval("c.flush()"), "True");
  // The parse labels name the functions as written.
  EXPECT_EQ(Error("c.getProperty(1)"), "TypeError: Camera.getGroperty(name)() argument 1 must be str, not int");
  EXPECT_EQ(Error("c.setProperty('Delay')"), "TypeError: Camera.getProperty(name,value)() takes exactly 2 arguments (1 given)");
  EXPECT_EQ(Eval("c.getPropertyRange.__doc__"), "'getPropertyRange(name)'");
}

TEST_F(TScriptCamera, ARenamedOrRemovedCameraIsNoLongerReached) {
  ASSERT_TRUE(Exec("c = GetCamera('SimCamera2')"));
  // The script object keeps the name and looks the camera up on each use. After the rename it
  // finds nothing, although the same camera still stands at position 1.
  cam2->SetName("Renamed");
  // The three forms cover an attribute, a method without arguments and a method with one; the
  // lookup fails alike in each.
  for (const char* expr : {"c.name", "c.flush()", "c.getProperty('Width')"})
    EXPECT_EQ(Error(expr), "Exception: Undefined Camera: SimCamera2") << expr;
  EXPECT_EQ(StmtError("c.errorColor = 1"), "Exception: Undefined Camera: SimCamera2");
  EXPECT_EQ(Eval("GetCameras().getCamera(1).name"), "'Renamed'");
  core->Cameras().Delete(1);
  // The list answers None for a position without a camera, whereas an object made by GetCamera
  // raises when its attribute is read.
  EXPECT_EQ(Eval("GetCameras().getCamera(1)"), "None");
  EXPECT_EQ(Error("GetCamera('Renamed').index"), "Exception: Undefined Camera: Renamed");
}

TEST_F(TScriptCamera, TheCameraListOpensResetsFlushesAndBrowses) {
  int resets = 0;
  core->Cameras().OnResetAll = [&](TCameraList*) { ++resets; };
  ASSERT_TRUE(Exec("l = GetCameras()"));
  EXPECT_EQ(Eval("(l.count, l.openCount)"), "(2, 0)");
  // The answer tells whether the cameras reached the wanted state, so closing them successfully
  // also answers 1.
  EXPECT_EQ(Eval("l.setOpen(1)"), "1");
  EXPECT_EQ(Eval("l.openCount"), "2");
  EXPECT_EQ(Eval("l.setOpen(0)"), "1");
  EXPECT_EQ(Eval("l.openCount"), "0");
  // setOpen passes over a camera with this flag off. The other one opens, but the call as a whole
  // answers 0.
  cam2->OpenOnReset = false;
  EXPECT_EQ(Eval("l.setOpen(1)"), "0");  // one camera stays closed
  EXPECT_EQ(Eval("(l.reset(), l.flush())"), "(1, True)");
  EXPECT_EQ(resets, 1);
  // A negative position is not counted from the end as in a Python list; it answers None like one
  // past the end.
  EXPECT_EQ(Eval("(l.getCamera(0).name, l.getCamera(-1), l.getCamera(2))"), "('SimCamera', None, None)");
  std::vector<std::string> names;
  for (const auto& d : GetGrabDrivers())
    if (d->IsDriver())
      for (auto& n : d->CameraNames()) names.push_back(n);
  // Without this check a missing driver would go unnoticed, because an empty answer would equal
  // the empty expectation.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(Eval("l.browse()"), "'" + ToCommaText(names) + "'");
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<CameraList at 0x[0-9A-F]+>', repr(l)))"), "True");
  EXPECT_EQ(StmtError("l.count = 3"), "AttributeError: Unknown attribute \"count\"");
  EXPECT_EQ(Error("l.setOpen()"), "TypeError: CameraList.setOpen(value)() takes exactly 1 argument (0 given)");
  core->Cameras().Clear();
  // With no cameras left there is none that could fail, so setOpen answers 1.
  EXPECT_EQ(Eval("(l.setOpen(0), l.count)"), "(1, 0)");
}

TEST_F(TScriptCamera, TheCalibratorSwitchesTheCamerasCalibrationAndHandsOutItsTools) {
  ASSERT_TRUE(Exec("k = GetCameraCalibrator('SimCamera')"));
  EXPECT_EQ(Eval("(k.camera, k.active)"), "('SimCamera', False)");
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<CameraCalibrator SimCamera at 0x[0-9A-F]+>', repr(k)))"), "True");
  ASSERT_TRUE(Exec("k.active = 1"));
  EXPECT_TRUE(cam->CalibrationActive());
  EXPECT_EQ(Eval("(k.active, GetCamera('SimCamera').calibrated)"), "(True, 1)");
  TPitch pitch;
  cam->GetPitch(pitch);
  // Seventeen significant digits bring a double back unchanged. The float() call is needed because
  // a whole number such as 1.0 is printed as "1", whose repr would differ from that of 1.0.
  EXPECT_EQ(Eval("GetCamera('SimCamera').pitch"),
            Eval(FormatInvariant("(float(%.17g), float(%.17g), '%s')", pitch.X, pitch.Y, pitch.Unit.c_str())));
  ASSERT_TRUE(Exec("k.active = 0"));
  EXPECT_FALSE(cam->CalibrationActive());
  EXPECT_EQ(Eval("type(k.Calibrator).__name__"), "'CameraCalibrationTool'");
  // The calibrator's tools are also Tools for Python, which is why the name and active attributes
  // work on them below.
  EXPECT_EQ(Eval("isinstance(k.Resampler, Tool)"), "True");
  // Tool members work on the calibrator's own tools.
  auto* cal = dynamic_cast<TCameraCalibrator*>(cam->Calibrator());
  // The cast gives null for another kind of calibrator, and the test has to stop before cal is
  // used.
  ASSERT_NE(cal, nullptr);
  EXPECT_EQ(Eval("(k.Calibrator.name, k.Resampler.name, k.ExternalReference.name)"),
            "('Calibrator', 'Resampler', 'ExternalReference')");
  ASSERT_TRUE(Exec("r = k.Resampler\nr.active = 0"));
  EXPECT_FALSE(cal->Tools().FindTool("Resampler")->GetActive());
  // Made by its factory, a calibration tool has no camera name: it finds nothing.
  EXPECT_EQ(Error("GetCameraCalibrationTool('Resampler').name"), "Exception: Undefined tool: Resampler");
  EXPECT_EQ(Error("k.Foo"), "AttributeError: Unknown attribute \"Foo\"");
  EXPECT_EQ(StmtError("k.Foo = 1"), "AttributeError: Unknown attribute \"Foo\"");
  EXPECT_EQ(Error("GetCameraCalibrator('Nobody').active"), "Exception: Undefined Calibrator: Nobody");
  EXPECT_EQ(StmtError("GetCameraCalibrator('Nobody').active = 1"), "Exception: Undefined Calibrator: Nobody");
  // The calibrator follows the same rule of name first, then position, and its camera attribute
  // answers the name of the camera found, not the "1" that was asked for.
  EXPECT_EQ(Eval("GetCameraCalibrator('1').camera"), "'SimCamera2'");
}
