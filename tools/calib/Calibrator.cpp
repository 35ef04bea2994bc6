/*
 * Keeps a calibration tree and its image inside the tool's settings and turns the tree into the
 * reference system ChildSystem. ReadConfig loads the tree through ReadStoredCalibration, then the
 * plain settings, and ends in ApplyOrigin; Execute calls ApplyOrigin again and draws the axes.
 * calib_ is the owning pointer, while the base class is handed the same tree through
 * SetCalibration, so both must change together, which SetCalibrationTree does. WriteConfig packs
 * tree and image back into text that ReadStoredCalibration can unpack.
 */
#include "tools/calib/Calibrator.h"

#include <cmath>
#include <ctime>
#include <filesystem>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "foundation/BitmapSections.h"
#include "foundation/Paths.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XBitmap.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikPack.h"

namespace zyl {

namespace {

// XYf values need the IXXInifile interface. A store without it gives back the default here, and
// WriteXYfKey then writes nothing, so neither call fails.
XYf ReadXYfKey(IXInifile& store, const std::string& section, const char* key, XYf def) {
  if (auto* typed = dynamic_cast<IXXInifile*>(&store)) return typed->ReadXYf(section, key, def);
  return def;
}
void WriteXYfKey(IXInifile& store, const std::string& section, const char* key, XYf v) {
  if (auto* typed = dynamic_cast<IXXInifile*>(&store)) typed->WriteXYf(section, key, v);
}

// Swaps only the last extension and keeps the folder: "a/grid.dat" with ".cal" gives "a/grid.cal".
std::string ReplaceExtension(const std::string& name, const char* ext) {
  return std::filesystem::path(name).replace_extension(ext).string();
}

}  // namespace

// The text takes 19 characters plus the terminator, so it fits the 32-byte buffer. localtime_r
// fills the local tm instead of a buffer shared between threads.
std::string CalibrationTimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

TCalibrator::TCalibrator(TChecker& checker, const std::string& name)
    : TVisualCheckerTool(checker, name), image_(std::make_unique<TBitmap>()) {}

// Goes through SetCalibrationTree so that the base class lets go of the tree before it is freed.
TCalibrator::~TCalibrator() { SetCalibrationTree(nullptr); }

// Takes ownership of the tree, which must belong to this tool's ArrState because it is later freed
// there.
void TCalibrator::SetCalibrationTree(void* tree) {
  // Passing the tree already held must do nothing; going on would free it and then store the dead
  // pointer.
  if (tree == calib_) return;
  // The base class is detached first, so it does not point at the tree while that is being freed.
  SetCalibration(nullptr);
  if (calib_) _delArrTree(ArrState, calib_);
  calib_ = tree;
  if (calib_) {
    _keepArr(ArrState, calib_);
    SetCalibration(calib_);
  }
}

// Restores the stored tree lazily: with no reference set and a different own calibration in the
// base class, calib_ is set again before the base class answers. Execute and ReadConfig therefore
// call this instead of using calib_ directly.
void* TCalibrator::GetCalibration() {
  // A reference drops the tool's own calibration; once it is gone again the stored one holds.
  if (!Reference() && calib_ && OwnCalibration() != calib_) SetCalibration(calib_);
  return TVisualCheckerTool::GetCalibration();
}

// The result names defined here are the ones ApplyOrigin fills, and "axes" is the overlay item
// Execute draws into; renaming one means changing both places.
void TCalibrator::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  AddPointResult("PixelSize", "Pixel size", 4, "");
  AddTextResult("ImageAquisition", "Image aquisition time");
  AddTextResult("Calibration", "Calibration time");
  OverlayItems().AddItem("axes", true, 0xFFFF00);
}

// Chooses the source by CfgVer. Version 2 holds tree and image as XML text in the section itself;
// other values, including -1 for a missing key, lead to files named by FileName. Problems are
// reported rather than thrown in the checks made here, so the remaining settings can still be
// read.
void TCalibrator::ReadStoredCalibration(IXInifile& store, const std::string& section) {
  const int version = store.ReadInteger(section, "CfgVer", -1);
  if (version == 2) {
    const std::string calibText = store.ReadString(section, "CalibBytes", "");
    if (!calibText.empty()) {
      TXVrk2 doc("Calib");
      doc.SetXml(calibText);
      bool found = false;
      TVrkBytes bytes = doc.Vrk().ReadBinary("", "bytes", found);
      void* tree = nullptr;
      if (found && !bytes.empty()) {
        const int n = static_cast<int>(bytes.size());
        // The bytes are copied into a temporary array vector because _unpackArr works on one. The
        // vector is freed right after unpacking, whether or not a tree came out.
        void* v = _newVecAlign(ArrState, t::uint8, n, n, 0);
        if (v) {
          std::copy(bytes.begin(), bytes.end(), vecData<uint8_t>(v));
          tree = _unpackArr(ArrState, v);
          _delArr(ArrState, v);
        }
      }
      // Only a tree that passes isCalibration is handed over. A rejected one was not taken by
      // SetCalibrationTree, so it has to be freed here.
      if (tree && isCalibration(tree)) {
        SetCalibrationTree(tree);
      } else {
        if (tree) _delArrTree(ArrState, tree);
        // The error text is fetched and copied into the message before _clearErr resets the state.
        // When a tree unpacked without an error but is no calibration, the text is "no
        // calibration".
        const char* err = _errStr(ArrState);
        ReportError(std::string("Damaged calibration data: ") + (err ? err : "no calibration"));
        _clearErr(ArrState);
      }
    }
    const std::string imageText = store.ReadString(section, "ImageBytes", "");
    if (!imageText.empty()) {
      TXVrk2 doc("Image");
      doc.SetXml(imageText);
      ReadBitmapSection(doc, "", "bmp", *image_);
    }
    return;
  }
  std::string fileName = store.ReadString(section, "FileName", "");
  // Only version 1 names are resolved against the checker's BasePath; with other versions the name
  // is used as it stands.
  if (!fileName.empty() && version == 1) fileName = ExpandRelativePath(Checker().BasePath, fileName);
  if (!fileName.empty()) {
    // One file name stands for a pair of files, so "grid.dat" leads to "grid.cal" for the tree and
    // "grid.bmp" for the image.
    const std::string cal = ReplaceExtension(fileName, ".cal"), bmp = ReplaceExtension(fileName, ".bmp");
    // With an error code, exists answers false on a file system error instead of throwing, and the
    // file is then reported as missing.
    std::error_code ec;
    if (std::filesystem::exists(cal, ec)) {
      void* tree = LoadArr(ArrState, cal);
      if (tree && isCalibration(tree)) {
        SetCalibrationTree(tree);
      } else {
        if (tree) _delArrTree(ArrState, tree);
        _clearErr(ArrState);
        ReportError("Damaged geometric calibration file : " + cal);
      }
    } else {
      ReportError("Missing geometric calibration file : " + cal);
    }
    // The image is handled apart from the tree: if it is absent or cannot be loaded, a calibration
    // already taken over stays in use.
    if (std::filesystem::exists(bmp, ec)) {
      try {
        image_->LoadFromFile(bmp);
      } catch (const std::exception&) {
        ReportError("Missing geometric calibration file : " + bmp);
      }
    } else {
      ReportError("Missing geometric calibration file : " + bmp);
    }
  }
  // Once the key is gone, the section no longer refers to the files; WriteConfig stores the data
  // itself under CfgVer 2.
  store.DeleteKey(section, "FileName");
  ReportError("Note: Calibration data moved to VRK");
}

// The tree must be loaded before the final ApplyOrigin, and so must the origin settings and the
// two time texts, since that call publishes all of them. Most missing keys leave the member at its
// present value; the exceptions are noted below.
void TCalibrator::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadStoredCalibration(store, section);
  const std::string& s = section;
  ROIActive = store.ReadBool(s, "ROIActive", ROIActive);
  if (auto* typed = dynamic_cast<IXXInifile*>(&store)) ROIbox = typed->ReadBox2i(s, "ROIbox", ROIbox);
  Rows = store.ReadInteger(s, "Rows", Rows);
  Cols = store.ReadInteger(s, "Cols", Cols);
  RowSpacing = static_cast<float>(store.ReadFloat(s, "RowSpacing", RowSpacing));
  ColSpacing = static_cast<float>(store.ReadFloat(s, "ColSpacing", ColSpacing));
  Unit = store.ReadString(s, "Unit", Unit);
  // A missing key means false here, although the member starts as true.
  AutoGrid = store.ReadBool(s, "AutoGrid", false);
  SectorAngle = static_cast<float>(store.ReadFloat(s, "SectorAngle", SectorAngle));
  Order = store.ReadInteger(s, "Order", Order);
  // Converts a scale stored as an exponent into a factor of 10^(v - 1): 1 gives 1, 2 gives 10, 3
  // gives 100, and 0 stays 0 as a special case. The converted key is deleted because it takes
  // precedence and would otherwise override the new key on the next read.
  auto oldScale = [&](const char* oldKey, const char* key, float& value) {
    if (store.ValueExists(s, oldKey)) {
      const double v = store.ReadFloat(s, oldKey, 1);
      value = v != 0 ? static_cast<float>(std::pow(10.0, v - 1)) : 0.0f;
      store.DeleteKey(s, oldKey);
    } else {
      value = static_cast<float>(store.ReadFloat(s, key, value));
    }
  };
  oldScale("DistVecScale", "DistScale", DistScale);
  oldScale("FitVecScale", "FitScale", FitScale);
  SpecifyValues = store.ReadBool(s, "SpecifyValues", SpecifyValues);
  Sobel = store.ReadBool(s, "Sobel", Sobel);
  Threshold = static_cast<float>(store.ReadFloat(s, "Threshold", Threshold));
  Threshold1 = static_cast<float>(store.ReadFloat(s, "Threshold1", Threshold1));
  Threshold2 = static_cast<float>(store.ReadFloat(s, "Threshold2", Threshold2));
  SearchOutside = store.ReadBool(s, "SearchOutside", SearchOutside);
  Morphology = store.ReadString(s, "Morphology", Morphology);
  SmoothFactor = store.ReadInteger(s, "SmoothFactor", SmoothFactor);
  Circularity = static_cast<float>(store.ReadFloat(s, "Circularity", Circularity));
  // This one key decides for both limits. Without it both are switched off, whatever the members
  // held.
  if (store.ValueExists(s, "MinDiameterActive")) {
    MinDiameterActive = store.ReadBool(s, "MinDiameterActive", MinDiameterActive);
    MaxDiameterActive = store.ReadBool(s, "MaxDiameterActive", MaxDiameterActive);
  } else {
    MinDiameterActive = MaxDiameterActive = false;
  }
  MinDiameter = static_cast<float>(store.ReadFloat(s, "MinDiameter", MinDiameter));
  MaxDiameter = static_cast<float>(store.ReadFloat(s, "MaxDiameter", MaxDiameter));
  MinFoundPerc = static_cast<float>(store.ReadFloat(s, "MinFoundPerc", MinFoundPerc));
  MinMatchedPerc = static_cast<float>(store.ReadFloat(s, "MinMatchedPerc", MinMatchedPerc));
  OriginType = store.ReadInteger(s, "OriginType", OriginType);
  if (auto* typed = dynamic_cast<IXXInifile*>(&store)) ImageSize = typed->ReadXYi(s, "ImageSize", ImageSize);
  SpecOrigin = ReadXYfKey(store, s, "SpecOrigin", SpecOrigin);
  ZeroAngle = store.ReadBool(s, "ZeroAngle", ZeroAngle);
  DAngle = static_cast<float>(store.ReadFloat(s, "DAngle", DAngle));
  Linescan = store.ReadBool(s, "Linescan", Linescan);
  ImageAquisition = store.ReadString(s, "ImageAquisition", ImageAquisition);
  Calibration = store.ReadString(s, "Calibration", Calibration);
  ApplyOrigin(GetCalibration(), OriginType, DAngle, ZeroAngle, SpecOrigin, ImageSize);
}

// Writes the keys ReadConfig reads, so a setting added to one needs its counterpart in the other.
void TCalibrator::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  const std::string& s = section;
  // Makes ReadStoredCalibration take the embedded texts instead of looking for files.
  store.WriteInteger(s, "CfgVer", 2);
  std::string calibText;
  if (calib_) {
    if (void* bytes = _packArr(ArrState, calib_)) {
      TXVrk2 doc("Calib");
      const uint8_t* b = vecData<uint8_t>(bytes);
      doc.Vrk().WriteBinary("", "bytes", TVrkBytes(b, b + vecLen(bytes)));
      calibText = doc.GetXml();
      _delArr(ArrState, bytes);
    } else {
      _clearErr(ArrState);
    }
  }
  // Written even without a calibration, so that an empty text replaces one stored earlier.
  store.WriteString(s, "CalibBytes", calibText);
  std::string imageText;
  if (!image_->Empty()) {
    TXVrk2 doc("Image");
    if (WriteBitmapSection(doc, "", "bmp", image_.get())) imageText = doc.GetXml();
  }
  store.WriteString(s, "ImageBytes", imageText);
  store.WriteBool(s, "ROIActive", ROIActive);
  if (auto* typed = dynamic_cast<IXXInifile*>(&store)) typed->WriteBox2i(s, "ROIbox", ROIbox);
  store.WriteInteger(s, "Rows", Rows);
  store.WriteInteger(s, "Cols", Cols);
  store.WriteFloat(s, "RowSpacing", RowSpacing);
  store.WriteFloat(s, "ColSpacing", ColSpacing);
  store.WriteString(s, "Unit", Unit);
  store.WriteBool(s, "AutoGrid", AutoGrid);
  store.WriteFloat(s, "SectorAngle", SectorAngle);
  store.WriteInteger(s, "Order", Order);
  store.WriteFloat(s, "DistScale", DistScale);
  store.WriteFloat(s, "FitScale", FitScale);
  store.WriteBool(s, "SpecifyValues", SpecifyValues);
  store.WriteBool(s, "Sobel", Sobel);
  store.WriteFloat(s, "Threshold", Threshold);
  store.WriteFloat(s, "Threshold1", Threshold1);
  store.WriteFloat(s, "Threshold2", Threshold2);
  store.WriteBool(s, "SearchOutside", SearchOutside);
  store.WriteString(s, "Morphology", Morphology);
  store.WriteInteger(s, "SmoothFactor", SmoothFactor);
  store.WriteFloat(s, "Circularity", Circularity);
  store.WriteBool(s, "MinDiameterActive", MinDiameterActive);
  store.WriteBool(s, "MaxDiameterActive", MaxDiameterActive);
  store.WriteFloat(s, "MinDiameter", MinDiameter);
  store.WriteFloat(s, "MaxDiameter", MaxDiameter);
  store.WriteFloat(s, "MinFoundPerc", MinFoundPerc);
  store.WriteFloat(s, "MinMatchedPerc", MinMatchedPerc);
  store.WriteInteger(s, "OriginType", OriginType);
  if (auto* typed = dynamic_cast<IXXInifile*>(&store)) typed->WriteXYi(s, "ImageSize", ImageSize);
  WriteXYfKey(store, s, "SpecOrigin", SpecOrigin);
  store.WriteBool(s, "ZeroAngle", ZeroAngle);
  store.WriteFloat(s, "DAngle", DAngle);
  store.WriteBool(s, "Linescan", Linescan);
  store.WriteString(s, "ImageAquisition", ImageAquisition);
  store.WriteString(s, "Calibration", Calibration);
}

// Without a valid calibration it returns early and leaves ChildSystem and the results as they
// were.
void TCalibrator::ApplyOrigin(void* calibration, int originType, float dAngle, bool zeroAngle, XYf specOrigin,
                              XYi imageSize) {
  if (!calibration || !isCalibration(calibration)) return;
  const M33f P = *vecData<M33f>(_calibChild(calibration, "pinCal"));
  // Each pixel size is the length of the first two entries of a matrix row, so rotation does not
  // change it: 0.03 and 0.04 give 0.05.
  SetPointValue("PixelSize", XYf{static_cast<float>(std::hypot(P.m[0], P.m[1])),
                                 static_cast<float>(std::hypot(P.m[3], P.m[4]))});
  SetStringValue("ImageAquisition", ImageAquisition);
  SetStringValue("Calibration", Calibration);
  switch (originType) {
    case 0:
      ChildSystem = P;
      break;
    case 1:
    case 2:
    case 3: {
      // The origin is a pixel position: the image corner, the middle of ImageSize, or SpecOrigin.
      // An ImageSize of 640 x 480 gives (320, 240) for type 2.
      XYf o = originType == 1   ? XYf{0, 0}
              : originType == 2 ? XYf{imageSize.x / 2.0f, imageSize.y / 2.0f}
                                : specOrigin;
      XYf q = pascal__pixToObj2f(ArrState, calibration, o, P);
      _clearErr(ArrState);
      // Shifts by the negated object position of the chosen pixel so that it becomes zero: q =
      // (12, 5) gives a shift of (-12, -5).
      ChildSystem = MulM33f(P, TranslationM33f(-q.x, -q.y));
      break;
    }
    default:
      break;
  }
  // The rotation comes last, after the shift, so it turns the system about the chosen origin.
  if (zeroAngle) ChildSystem = MulM33f(ChildSystem, RotationM33f(-dAngle));
}

// Succeeds when any calibration is available, be it the stored one or one the base class supplies.
bool TCalibrator::Execute(void*) {
  void* calib = GetCalibration();
  const bool valid = calib != nullptr;
  ApplyOrigin(calib, OriginType, DAngle, ZeroAngle, SpecOrigin, ImageSize);
  DrawAxesOf(ChildSystem, "axes", -7, 70);
  return valid;
}

// With the settings frame open and a callback set, the command itself is not examined: the ROI is
// pasted first, so that the computation sees it. In other cases the base class handles the
// command.
bool TCalibrator::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  if (ConfigFrameOpen && (OnPasteRoiFromClipboard || OnCompute)) {
    if (OnPasteRoiFromClipboard) OnPasteRoiFromClipboard();
    if (OnCompute) OnCompute();
    return true;
  }
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
