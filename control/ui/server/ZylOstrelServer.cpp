// libZylOstrel.so: the in-process server of the control ZYLImage.  It exports the four
// entry points, hands out the class factory and prepares the process for each control.
#include <QApplication>
#include <QFileInfo>
#include <atomic>
#include <filesystem>
#include <exception>

#include "cameras/GrabDriver.h"
#include "control/VersionInfo.h"
#include "control/ZYLImage.h"
#include "control/ZylOstrelTypeLib.h"
#include "control/ui/AboutDlg.h"
#include "control/ui/ImgViewQt.h"
#include "foundation/DebugPrint.h"
#include "foundation/Paths.h"
#include "platform/com/ComRegistry.h"
#include "scripting/ArrayExtension.h"
#include "scripting/Console.h"
#include "scripting/ZylPythonEngine.h"
#include "scripting/ui/ConsoleWindow.h"
#include "scripting/ui/PythonEditor.h"

ZYL_VERSION_RESOURCE(
    "FileVersion=1.1.0.6\n"
    "ProductVersion=1.1.0.1\n"
    "FileFlags=0x0\n"
    "Translation=040904E4\n"
    "\\StringFileInfo\\040904E4\\FileDescription=ZylOstrel Image Control\n"
    "\\StringFileInfo\\040904E4\\ProductName=ZylOstrel\n"
    "\\StringFileInfo\\040904E4\\InternalName=ZylOstrel\n"
    "\\StringFileInfo\\040904E4\\OriginalFilename=libZylOstrel.so\n"
    "\\StringFileInfo\\040904E4\\LegalCopyright=Copyright the ZylOstrel developers\n"
    "\\StringFileInfo\\040904E4\\Date=2026\n"
    "\\StringFileInfo\\040904E4\\Project=ZylOstrel\n");

using namespace zyl;
using namespace zyl::com;
using namespace zyl::ostrel;

extern "C" HRESULT DllCanUnloadNow();

namespace {

std::atomic<long> serverLocks{0};
bool consoleOwned = false;

std::string OwnFile() { return ModuleFileName(reinterpret_cast<void (*)()>(&DllCanUnloadNow)); }

void ConsoleMessageSink(const char* text) { CallConsoleSink(text); }

// The library's finalization: the array extension's entry points go with it.
struct TLibraryFinalization {
  ~TLibraryFinalization() { UnloadArrayExtension(); }
} libraryFinalization;

// One control: its frame with the user interface, prepared as the control's creation
// steps say, and the process bookkeeping of consoles and live controls.
class TZYLImageFrameQt : public TImgViewQt {
 public:
  explicit TZYLImageFrameQt(const std::string& controlFolder) : TImgViewQt(TZYLImage::kCaption) {
    if (!controlFolder.empty()) PythonFolders = {controlFolder + "Python", controlFolder, ProgramFolder()};
    else PythonFolders = {ProgramFolder()};
    if (!controlFolder.empty()) DriverFolders = {controlFolder};
  }
  ~TZYLImageFrameQt() override {
    DebugPrintFmt("Console messages from %s removed", TZYLImage::kCaption);
    // The control is still counted while its frame goes: 1 means the last one.
    if (TZYLImage::LiveCount() == 1 && consoleOwned) {
      SetConsoleSink({});
      DestroyConsoleWindow();
      consoleOwned = false;
    }
  }
};

IZYLImageFrame* CreateFrame() {
  // Creation steps: the control's own file for the about dialog and its folders.  The
  // control folder is not put on the library search path: nothing needs it there.
  std::string own;
  GetComServerPath(GuidToString(CLSID_ZYLImage()), own);
  if (own.empty()) own = OwnFile();
  SetAboutFile(own);
  std::string controlFolder = own.empty() ? std::string() : IncludeTrailingPathDelimiter(QFileInfo(QString::fromStdString(own)).absolutePath().toStdString());
  const std::string documentation = controlFolder + "Documentation/";
  SetHelpFile(documentation + "Tessarin.chm");
  // The script editor's help: the interpreter library's name with the help extension.
  SetPythonHelpFile(QString::fromStdString(
      documentation + std::filesystem::path(GetPythonEngine().DllName()).replace_extension(".chm").string()));

  auto frame = std::make_unique<TZYLImageFrameQt>(controlFolder);
  if (TZYLImage::LiveCount() == 0) {
    // The console belongs to the controls exactly when the engine redirected Python's output.
    consoleOwned = GetPythonEngine().Redirected();
    if (consoleOwned) {
      CreateConsoleWindow();
      SetConsoleCaption("Console [" + ProgramFileName() + "]");
    } else {
      DebugPrintFmt("Console messages from %s redirected", TZYLImage::kCaption);
    }
  }
  SetGrabMessageSink(&ConsoleMessageSink);
  SetGrabDebug(true);
  return frame.release();
}

class TServerControl {
 public:
  static HRESULT Create(const IID& iid, IUnknown** out) {
    std::unique_ptr<IZYLImageFrame> frame(CreateFrame());
    TZYLImage* control = new TZYLImage(std::move(frame));
    HRESULT hr = control->QueryInterface(iid, out);
    control->Release();  // the caller's reference (if any) keeps it alive
    return hr;
  }
};

class TClassFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& iid, IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IUnknown::Iid() || iid == IClassFactory::Iid()) {
      *out = this;
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!QApplication::instance()) return ReportError(E_UNEXPECTED, "The control needs a QApplication");
    try {
      return TServerControl::Create(iid, out);
    } catch (const std::exception& e) {
      return ReportError(E_FAIL, e.what());
    } catch (...) {
      return ReportError(E_UNEXPECTED, "The control could not be created");
    }
  }
  HRESULT LockServer(bool lock) override {
    if (lock) ++serverLocks;
    else --serverLocks;
    return S_OK;
  }

 private:
  ~TClassFactory() override = default;
  std::atomic<uint32_t> refs_{1};
};

bool LookupForFoundation(const std::string& classId, std::string& file) {
  CLSID id;
  TClassEntry entry;
  if (!GuidFromString(classId, id) || !LookupClass(id, entry)) return false;
  file = entry.InprocServer32;
  return !file.empty();
}

struct TServerStart {
  TServerStart() { SetComServerLookup(&LookupForFoundation); }
} serverStart;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid,
                                                                            IUnknown** out) {
  if (!out || !clsid || !iid) return E_POINTER;
  *out = nullptr;
  try {
    if (!(*clsid == CLSID_ZYLImage())) return ReportError(CLASS_E_CLASSNOTAVAILABLE, "Class not available: " + GuidToString(*clsid));
    auto* factory = new TClassFactory;
    HRESULT hr = factory->QueryInterface(*iid, out);
    factory->Release();
    return hr;
  } catch (...) {
    return ReportError(E_UNEXPECTED, "DllGetClassObject failed");
  }
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return TZYLImage::LiveCount() == 0 && serverLocks.load() == 0 ? S_OK : S_FALSE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  try {
    std::string file = OwnFile();
    if (file.empty()) return ReportError(SELFREG_E_CLASS, "Cannot find the library's own file");
    if (!RegisterClass({CLSID_ZYLImage(), file, kProgID, "ZYLImage Control"})) return SELFREG_E_CLASS;
    if (!RegisterClass({CLSID_ZYLImagePropertyPage(), file, "", "ZYLImage Properties"})) return SELFREG_E_CLASS;
    return S_OK;
  } catch (...) {
    return ReportError(SELFREG_E_CLASS, "DllRegisterServer failed");
  }
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  try {
    bool ok = UnregisterClass(CLSID_ZYLImage());
    ok = UnregisterClass(CLSID_ZYLImagePropertyPage()) && ok;
    return ok ? S_OK : SELFREG_E_CLASS;
  } catch (...) {
    return ReportError(SELFREG_E_CLASS, "DllUnregisterServer failed");
  }
}
