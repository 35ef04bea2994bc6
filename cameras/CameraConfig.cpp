// The camera's configuration section.
#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "cameras/GrabDriver.h"
#include "cameras/GrayColorText.h"
#include "foundation/Paths.h"
#include "foundation/SectionPath.h"

namespace zyl {

namespace {

// Stored under "Name" for a camera without a name. In memory such a camera is called "Undefined";
// WriteConfig and ReadConfig translate between the two texts.
const char* const kUndefinedKeyText = "<Undefined>";

std::string BaseOf(const TCameraList* list) {
  return list && !list->BaseFolder.empty() ? list->BaseFolder : std::string();
}

// Driver paths are kept relative to the list's driver folder, or to the program folder when there
// is no list or it names no folder.
std::string DriverFolderOf(const TCameraList* list) {
  return list && !list->DriverFolder.empty() ? list->DriverFolder : ProgramFolder();
}

// An empty file name stays empty instead of turning into a path to the base, and without a base
// the path is kept as given.
std::string Relative(const std::string& base, const std::string& file) {
  return file.empty() || base.empty() ? file : MakeRelativePath(base, file);
}

// Undoes Relative, so it has to be given the same base; the same two empty cases pass through
// unchanged.
std::string Expanded(const std::string& base, const std::string& file) {
  return file.empty() || base.empty() ? file : ExpandRelativePath(base, file);
}

// A setting named X takes the keys "X" and "XTag". Value is written rather than GetValue, so a
// linked setting keeps its own number for the case that the tag does not resolve.
void WriteTagged(IXInifile& ini, const std::string& s, const TSetupInt& v) {
  ini.WriteInteger(s, v.Name, v.Value);
  ini.WriteString(s, v.Name + "Tag", v.Tag);
}

// The current number and tag are the defaults, so a missing key leaves the setting as it is.
void ReadTagged(IXInifile& ini, const std::string& s, TSetupInt& v) {
  v.Value = ini.ReadInteger(s, v.Name, v.Value);
  v.Tag = ini.ReadString(s, v.Name + "Tag", v.Tag);
}

// The keys are fixed instead of coming from the setting's name, so two colours in one section
// would overwrite each other; error, timeout and ring therefore each have a section. Just the low
// byte is stored: 300 is written as gray 44.
void WriteColor(IXInifile& ini, const std::string& s, const TSetupColor& c) {
  ini.WriteString(s, "Color", GrayToColorText(static_cast<uint8_t>(c.Value & 0xFF)));
  ini.WriteString(s, "ColorTag", c.Tag);
}

// The current gray is the default for a missing key and is also handed to the conversion along
// with the text.
void ReadColor(IXInifile& ini, const std::string& s, TSetupColor& c) {
  const uint8_t current = static_cast<uint8_t>(c.Value & 0xFF);
  c.Value = ColorTextToGray(ini.ReadString(s, "Color", GrayToColorText(current)), current);
  c.Tag = ini.ReadString(s, "ColorTag", c.Tag);
}

}  // namespace

// Error, timeout and ring settings go into sub-sections of c because they share key names such as
// "Static" and "Filename". ReadConfig uses the same keys and bases, so a change here needs its
// counterpart there.
void TCamera::WriteConfig(IXInifile& ini, const std::string& c) {
  const std::string base = BaseOf(list_);
  const std::string error = JoinSectionPath({c, "Error"});
  const std::string timeout = JoinSectionPath({c, "Timeout"});
  const std::string fifo = JoinSectionPath({c, "Fifo"});

  ini.WriteString(c, "CameraDriver", Relative(DriverFolderOf(list_), DriverFileName()));
  ini.WriteInteger(c, "Grabber", Grabber);
  ini.WriteInteger(c, "Port", Port);
  ini.WriteBool(c, "OpenOnReset", OpenOnReset);
  ini.WriteBool(c, "OpenOnGrab", OpenOnGrab);
  ini.WriteBool(c, "ReopenOnError", ReopenOnError);
  WriteTagged(ini, c, OpenRetries);

  ini.WriteBool(error, "Error", Error);
  ini.WriteBool(error, "Static", ErrorStatic);
  WriteColor(ini, error, ErrorColor);
  ini.WriteString(error, "Filename", Relative(base, ErrorFilename));
  WriteTagged(ini, error, ErrorWidth);
  WriteTagged(ini, error, ErrorHeight);

  ini.WriteBool(timeout, "Timeout", Timeout);
  ini.WriteBool(timeout, "Static", TimeoutStatic);
  WriteColor(ini, timeout, TimeoutColor);
  ini.WriteString(timeout, "Filename", Relative(base, TimeoutFilename));
  WriteTagged(ini, timeout, Delay);

  ini.WriteBool(fifo, "Fifo", Fifo);
  WriteTagged(ini, fifo, FifoSize);
  ini.WriteBool(fifo, "Static", fifo_->Static);
  WriteColor(ini, fifo, fifo_->Color);
  ini.WriteString(fifo, "Filename", Relative(base, fifo_->Filename));

  const std::string name = GetName();
  ini.WriteString(c, "Name", name == kUndefinedCameraName ? kUndefinedKeyText : name);
  ini.WriteFloat(c, "Exposure", exposure_);
  ini.WriteFloat(c, "Contrast", contrast_);
  ini.WriteFloat(c, "Brightness", brightness_);
  ini.WriteBool(c, "HWTrigger", HWTrigger);

  const std::string cal = JoinSectionPath({c, "Calibration"});
  // An inactive calibrator updates a section that exists but does not create one.
  if (calibrator_ && (calibrator_->Active || ini.SectionExists(cal))) calibrator_->WriteConfig(ini, cal);
}

void TCamera::ReadConfig(IXInifile& ini, const std::string& c) {
  // The camera is closed while driver, grabber and port change, and the last line restores the
  // state found here.
  const bool wasOpen = IsOpen();
  SetOpen(false);
  const std::string base = BaseOf(list_);
  const std::string error = JoinSectionPath({c, "Error"});
  const std::string timeout = JoinSectionPath({c, "Timeout"});
  const std::string fifo = JoinSectionPath({c, "Fifo"});

  SetDriver(Expanded(DriverFolderOf(list_), ini.ReadString(c, "CameraDriver", DefaultGrabDriverName())));
  Grabber = ini.ReadInteger(c, "Grabber", Grabber);
  Port = ini.ReadInteger(c, "Port", Port);
  OpenOnReset = ini.ReadBool(c, "OpenOnReset", OpenOnReset);
  OpenOnGrab = ini.ReadBool(c, "OpenOnGrab", OpenOnGrab);
  ReopenOnError = ini.ReadBool(c, "ReopenOnError", ReopenOnError);
  ReadTagged(ini, c, OpenRetries);

  Error = ini.ReadBool(error, "Error", Error);
  ErrorStatic = ini.ReadBool(error, "Static", ErrorStatic);
  ReadColor(ini, error, ErrorColor);
  ErrorFilename = Expanded(base, ini.ReadString(error, "Filename", Relative(base, ErrorFilename)));
  ReadTagged(ini, error, ErrorWidth);
  ReadTagged(ini, error, ErrorHeight);

  Timeout = ini.ReadBool(timeout, "Timeout", Timeout);
  TimeoutStatic = ini.ReadBool(timeout, "Static", TimeoutStatic);
  ReadColor(ini, timeout, TimeoutColor);
  TimeoutFilename = Expanded(base, ini.ReadString(timeout, "Filename", Relative(base, TimeoutFilename)));
  ReadTagged(ini, timeout, Delay);

  {
    // Settling grabs rotate the ring on other threads, so its settings and its size change under
    // the camera's lock.
    std::lock_guard lock(lock_);
    Fifo = ini.ReadBool(fifo, "Fifo", Fifo);
    ReadTagged(ini, fifo, FifoSize);
    fifo_->Static = ini.ReadBool(fifo, "Static", fifo_->Static);
    ReadColor(ini, fifo, fifo_->Color);
    fifo_->Filename = Expanded(base, ini.ReadString(fifo, "Filename", Relative(base, fifo_->Filename)));
    // Without the fifo option the ring still keeps one element, which holds the current frame.
    fifo_->SetCount(Fifo ? FifoSize.Value : 1);
  }

  std::string name = ini.ReadString(c, "Name", kUndefinedKeyText);
  SetName(name == kUndefinedKeyText ? std::string(kUndefinedCameraName) : name);

  // These go through the setters instead of straight into the fields, and before the camera is
  // opened again.
  SetExposure(ini.ReadFloat(c, "Exposure", exposure_));
  SetContrast(ini.ReadFloat(c, "Contrast", contrast_));
  SetBrightness(ini.ReadFloat(c, "Brightness", brightness_));
  SetHWTrigger(ini.ReadBool(c, "HWTrigger", HWTrigger));

  if (calibrator_) {
    const std::string cal = JoinSectionPath({c, "Calibration"});
    // A calibration kept as a single text value takes precedence over the section. It is loaded,
    // its key is deleted and an active calibrator is written out as a section, so reading can
    // change the ini.
    if (ini.ValueExists(c, "Calibration")) {
      calibrator_->SetConfigText(ini.ReadString(c, "Calibration", calibrator_->GetConfigText()));
      ini.DeleteKey(c, "Calibration");
      if (calibrator_->Active) calibrator_->WriteConfig(ini, cal);
    } else if (ini.SectionExists(cal)) {
      calibrator_->ReadConfig(ini, cal);
    }
  }
  SetOpen(wasOpen);
}

}  // namespace zyl
