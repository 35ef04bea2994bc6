/*
 * Holds the state of the camera calibration tool, converts it to and from stored text, and shows
 * the calibration as reference frame and results. The images and the calibration are arrays of
 * GlobalArrState that this code owns and frees by hand; Pack and VecFrom consume the array they
 * are given. WriteConfig packs both into text parameters before the parameters are written, and
 * ReadConfig reverses this. ReadConfig and Core both end up in ShowCalibration, which checks the
 * array and fills the reference and the result values.
 */
#include "tools/geometry3d/Calibrator3D.h"

#include <cstring>
#include <exception>

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/Poses.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/XVrk2.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikPack.h"
#include "platform/vrk/Vrk2.h"
#include "tools/geometry3d/SolverPrograms.h"

namespace zyl {

using namespace geo3d;

namespace {

void Free(void* a);

// An array of the process-wide state as packed bytes (the array is freed).
TVrkBytes Pack(void* a) {
  // Null gives empty bytes, and so does an array that cannot be packed. The argument is gone
  // afterwards in either case, so callers must not hand over an array they still need.
  TVrkBytes out;
  if (!a) return out;
  void* bytes = kravik::_packArr(GlobalArrState, a);
  if (bytes) {
    const uint8_t* b = vecData<uint8_t>(bytes);
    out.assign(b, b + VecLength(bytes));
    kravik::_delArr(GlobalArrState, bytes);
  }
  kravik::_clearErr(GlobalArrState);
  Free(a);
  return out;
}

// Packed bytes as an array of the process-wide state (null for damaged bytes).
void* Unpack(const TVrkBytes& bytes) {
  if (bytes.empty()) return nullptr;
  void* v = kravik::_newVecAlign(GlobalArrState, kravik::t::uint8, static_cast<int>(bytes.size()),
                                 static_cast<int>(bytes.size()), 0);
  if (!v) return nullptr;
  // Taken off the state's chain, the byte vector is deleted by this function itself, before the
  // result is looked at, so damaged bytes leave nothing behind.
  kravik::_unchainArr(GlobalArrState, v);
  std::memcpy(vecData<uint8_t>(v), bytes.data(), bytes.size());
  void* a = kravik::_unpackArr(GlobalArrState, v);
  kravik::_delArr(GlobalArrState, v);
  kravik::_clearErr(GlobalArrState);
  if (a) kravik::_unchainArr(GlobalArrState, a);
  return a;
}

// An array whose elements are arrays, such as a calibration, is deleted with its children; a flat
// one on its own. Null is accepted.
void Free(void* a) {
  if (!a) return;
  if (ArrElemType(a) == kravik::t::arr)
    kravik::_delArrTree(GlobalArrState, a);
  else
    kravik::_delArr(GlobalArrState, a);
}

// The caller owns the result, which is null if the allocation fails. Nothing checks that type
// describes T, so the two must be chosen to match.
template <class T>
void* VecOf(kravik::TypeDesc type, const std::vector<T>& v) {
  void* a = kravik::_newVecAlign(GlobalArrState, type, static_cast<int>(v.size()), static_cast<int>(v.size()), 0);
  if (a) {
    kravik::_unchainArr(GlobalArrState, a);
    std::copy(v.begin(), v.end(), vecData<T>(a));
  }
  return a;
}

// Takes over the array and frees it on every path. Type and shape are checked first because the
// array may come from a stored document; on false, out is left as it was.
template <class T>
bool VecFrom(void* a, kravik::TypeDesc type, std::vector<T>& out) {
  if (!a || ArrElemType(a) != type || IsMatrixArray(a)) {
    Free(a);
    return false;
  }
  out.assign(vecData<T>(a), vecData<T>(a) + VecLength(a));
  Free(a);
  return true;
}

// Cloning and copying the data are two steps, and both are needed for a full copy. The caller owns
// the result.
void* CopyMatrix(const void* m) {
  if (!m) return nullptr;
  void* c = kravik::_cloneArr(GlobalArrState, const_cast<void*>(m));
  if (!c) return nullptr;
  kravik::_unchainArr(GlobalArrState, c);
  kravik::_copyArrData(GlobalArrState, const_cast<void*>(m), c);
  return c;
}

// The pointer still belongs to calib and must not be freed. It is null when calib is not an array
// of arrays or is too short; i must not be negative.
void* Child(const void* calib, int i) {
  if (!calib || ArrElemType(calib) != kravik::t::arr || VecLength(calib) <= i) return nullptr;
  return vecData<void*>(calib)[i];
}

// The text is stored with a closing zero byte, so "mm" takes three elements.
void* TextVec(const std::string& s) {
  std::vector<uint8_t> bytes(s.begin(), s.end());
  bytes.push_back(0);
  return VecOf(kravik::t::uint8, bytes);
}

}  // namespace

// ---- calibration images ----

TSaveData::TSaveData(const TSaveData& o)
    : Active(o.Active), Picked(o.Picked), Good(o.Good), NRows(o.NRows), NCols(o.NCols), OrigIx(o.OrigIx),
      HasCorners(o.HasCorners), Qs(o.Qs), Qi(o.Qi), HasResLines(o.HasResLines), ResLines(o.ResLines) {
  std::copy(o.P, o.P + 4, P);
  // The destructor frees Image, so each entry needs a matrix of its own; a shared pointer would be
  // freed twice.
  Image = CopyMatrix(o.Image);
}

TSaveData::~TSaveData() { Free(Image); }

// The old image is freed before the new one is copied, so matrix must not be this entry's own
// Image. Picks and corners stay as they are.
void TSaveData::SetImage(const void* matrix) {
  Free(Image);
  Image = CopyMatrix(matrix);
}

void TSaveDataList::Clear() {
  Items.clear();
  DistLines.clear();
  HasDistLines = false;
}

void TSaveDataList::Assign(const TSaveDataList& other) {
  // Without this check, Clear would empty the source before it is copied.
  if (&other == this) return;
  Clear();
  HasDistLines = other.HasDistLines;
  DistLines = other.DistLines;
  // Entries without an image are left out, so later entries can sit at a lower index in the copy.
  for (const auto& e : other.Items)
    if (e->Image) Items.push_back(std::make_unique<TSaveData>(*e));
}

std::string TSaveDataList::ToText() const {
  TXVrk2 doc("SaveDataList");
  IVrk2& v = doc.Vrk();
  // Optional lists are written only when their flag is set, and FromText derives the flags from
  // their presence.
  if (HasDistLines) v.WriteBinary("", "distLines", Pack(VecOf(kravik::t::Lin2f, DistLines)));
  v.WriteInteger("", "Count", static_cast<int32_t>(Items.size()));
  for (size_t i = 0; i < Items.size(); ++i) {
    const TSaveData& e = *Items[i];
    const std::string s = "image" + std::to_string(i);
    v.WriteBool(s, "active", e.Active);
    v.WriteBool(s, "picked", e.Picked);
    v.WriteBool(s, "good", e.Good);
    // Pack frees what it gets, so it is given a copy of the image rather than the image itself.
    if (e.Image) v.WriteBinary(s, "image", Pack(CopyMatrix(e.Image)));
    v.WriteInteger(s, "nrows", e.NRows);
    v.WriteInteger(s, "ncols", e.NCols);
    v.WriteInteger(s, "origix", e.OrigIx);
    for (int k = 0; k < 4; ++k) {
      // Images count from 0 and points from 1: the first point of the second image is in
      // "image1.p1".
      const std::string p = s + ".p" + std::to_string(k + 1);
      v.WriteFloat(p, "X", e.P[k].x);
      v.WriteFloat(p, "Y", e.P[k].y);
    }
    if (e.HasCorners) {
      v.WriteBinary(s, "qs", Pack(VecOf(kravik::t::XYf, e.Qs)));
      v.WriteBinary(s, "qi", Pack(VecOf(kravik::t::Float, e.Qi)));
    }
    if (e.HasResLines) v.WriteBinary(s, "resLines", Pack(VecOf(kravik::t::Lin2f, e.ResLines)));
  }
  return doc.GetXml();
}

void TSaveDataList::FromText(const std::string& text) {
  // The list is emptied before the text is parsed, so a document that cannot be read leaves an
  // empty list, not the old one.
  Clear();
  TXVrk2 doc("SaveDataList");
  try {
    doc.SetXml(text);
  } catch (const std::exception&) {
    return;
  }
  IVrk2& v = doc.Vrk();
  bool found = false;
  TVrkBytes b = v.ReadBinary("", "distLines", found);
  // The flag is set only if the bytes unpack to a vector of lines. This is read ahead of "Count",
  // so the lines survive a missing count.
  if (found) HasDistLines = VecFrom(Unpack(b), kravik::t::Lin2f, DistLines);
  const int count = v.ReadInteger("", "Count", found);
  if (!found || count < 0) return;
  // Every section up to "Count" (a missing one gives an entry of its defaults); a count no
  // image list reaches is a damaged document, read as far as a list goes.
  for (int i = 0; i < std::min(count, kMaxImages); ++i) {
    const std::string s = "image" + std::to_string(i);
    auto e = std::make_unique<TSaveData>();
    e->Active = v.ReadBool(s, "active", found);
    // A missing "active" counts as true, while missing "picked" and "good" count as false.
    if (!found) e->Active = true;
    // The read on the left sets found before && looks at it, so the order of the operands matters.
    e->Picked = v.ReadBool(s, "picked", found) && found;
    e->Good = v.ReadBool(s, "good", found) && found;
    b = v.ReadBinary(s, "image", found);
    if (found) {
      void* m = Unpack(b);
      // Only a matrix of bytes is accepted as an image. The entry then owns it; anything else is
      // freed here.
      if (m && ArrElemType(m) == kravik::t::uint8 && IsMatrixArray(m))
        e->Image = m;
      else
        Free(m);
    }
    const auto integer = [&](const char* key) {
      const int x = v.ReadInteger(s, key, found);
      return found ? x : 0;
    };
    e->NRows = integer("nrows");
    e->NCols = integer("ncols");
    e->OrigIx = integer("origix");
    for (int k = 0; k < 4; ++k) {
      const std::string p = s + ".p" + std::to_string(k + 1);
      // A point needs both coordinates: if X is missing, Y is not read, and either one missing
      // gives (0, 0).
      const double x = v.ReadFloat(p, "X", found);
      const double y = found ? v.ReadFloat(p, "Y", found) : 0;
      e->P[k] = found ? XYf{static_cast<float>(x), static_cast<float>(y)} : XYf{0, 0};
    }
    if (v.PropertyExists(s, "qs") && v.PropertyExists(s, "qi")) {
      const bool qs = VecFrom(Unpack(v.ReadBinary(s, "qs", found)), kravik::t::XYf, e->Qs);
      const bool qi = VecFrom(Unpack(v.ReadBinary(s, "qi", found)), kravik::t::Float, e->Qi);
      // Corners and their grid indices are used in pairs, so lists of different length or type are
      // dropped together.
      e->HasCorners = qs && qi && e->Qs.size() == e->Qi.size();
      if (!e->HasCorners) e->Qs.clear(), e->Qi.clear();
    }
    b = v.ReadBinary(s, "resLines", found);
    if (found) e->HasResLines = VecFrom(Unpack(b), kravik::t::Lin2f, e->ResLines);
    Items.push_back(std::move(e));
  }
}

// ---- calibration arrays ----

namespace geo3d {

// The index is what gets stored, so the order of the texts must not change. RunCalibration joins
// the two model texts: focal index 1 with distortion index 3 gives "F22D20".
std::string FocalModelText(int index) {
  static const char* const texts[] = {"F32", "F22", "F12"};
  return index >= 0 && index < 3 ? texts[index] : "";
}

std::string DistortModelText(int index) {
  static const char* const texts[] = {"D32", "D22", "D30", "D20", "D1"};
  return index >= 0 && index < 5 ? texts[index] : "";
}

// Builds the calibration as an array of 13 children with fixed positions. ShowCalibration reads
// the poses at 7, the pixel size of the sensor at 11 and the reference index at 12, so the
// positions must stay in step with it. RunCalibration passes GlobalArrState, the state in which
// VecOf and TextVec make the children. The caller owns the result.
void* NewLensCalibration(ArrState state, const TLensCalibration& c) {
  void* root = kravik::_newVecAlign(state, kravik::t::arr, 13, 13, 0);
  if (!root) return nullptr;
  kravik::_unchainArr(state, root);
  void** items = vecData<void*>(root);
  // Null passes through, so failed allocations are looked for once, after all children have been
  // made.
  const auto keep = [state](void* a) {
    if (a) kravik::_keepArr(state, a);
    return a;
  };
  items[0] = keep(VecOf(kravik::t::Int, std::vector<int32_t>{4}));
  items[1] = keep(VecOf(kravik::t::Double, std::vector<double>(c.F, c.F + 5)));
  items[2] = keep(VecOf(kravik::t::Double, std::vector<double>(c.D, c.D + 5)));
  items[3] = keep(VecOf(kravik::t::Box2f, std::vector<Box2f>{c.Range}));
  items[4] = keep(VecOf(kravik::t::Float, std::vector<float>{c.Tolerance}));
  items[5] = keep(TextVec(c.FocalModel));
  items[6] = keep(TextVec(c.DistortModel));
  items[7] = keep(VecOf(kravik::t::Pose3f, c.Poses));
  items[8] = keep(VecOf(kravik::t::Float, std::vector<float>{c.FocalDist}));
  items[9] = keep(VecOf(kravik::t::Float, std::vector<float>{c.Iris}));
  items[10] = keep(TextVec(c.Unit));
  items[11] = keep(VecOf(kravik::t::Float, std::vector<float>{c.CCDPix}));
  items[12] = keep(VecOf(kravik::t::Int, std::vector<int32_t>{c.ReferenceIndex}));
  // A calibration is either complete or null: one missing child deletes the whole tree.
  for (int i = 0; i < 13; ++i)
    if (!items[i]) {
      kravik::_delArrTree(state, root);
      return nullptr;
    }
  return root;
}

}  // namespace geo3d

// ---- the tool ----

TCalibrator3D::~TCalibrator3D() { SetOwnCalibration(nullptr); }

// Creates the parameters, results and overlay items. The other methods use the item pointers
// without checking them, so this has to run first.
void TCalibrator3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, false});
  CfgVer = AddDynInt(1, "CfgVer", false);
  // DataBytes and CalibBytes carry the images and the calibration as text. WriteConfig refreshes
  // them, so between writes they can lag behind Images and calib_.
  DataBytes = AddDynString("", "DataBytes", false);
  CalibBytes = AddDynString("", "CalibBytes", false);
  // The defaults of the grid, trace and edge items repeat those of TCalibSettings and
  // TEdgeSettings; a change to one belongs in the other as well.
  GridSizeOdd = AddDynFloat("GridSizeOdd", false, 40);
  GridSizeEven = AddDynFloat("GridSizeEven", false, 40);
  Unit = AddDynString("mm", "Unit", false);
  FocalModelIndex = AddDynInt(0, "FocalModelIndex", false);
  DistortModelIndex = AddDynInt(0, "DistortModelIndex", false);
  FocalDist = AddDynFloat("FocalDist", false, 0);
  Iris = AddDynFloat("Iris", false, 0);
  CCDPix = AddDynFloat("CCDPix", false, 7);
  AxisLength = AddDynXYZf({30, 30, 30}, "AxisLength", true);
  ReferenceImage = AddDynInt(0, "ReferenceImage", false);
  ShowResidual = AddDynBool(true, "ShowResidual");
  ResidualGain = AddDynFloat("ResidualGain", false, 100);
  DistortGain = AddDynFloat("DistortGain", false, 10);
  RTraceStart = AddDynFloat("RTraceStart", false, -10);
  RTraceEnd = AddDynFloat("RTraceEnd", false, 10);
  RTraceLineCount = AddDynInt(21, "RTraceLineCount", false);
  RTraceLineElongation = AddDynFloat("RTraceLineElongation", false, 10);
  RLineWidth = AddDynInt(0, "RLineWidth", false);
  RSampleStep = AddDynFloat("RSampleStep", false, 1);
  RSmoothBase = AddDynInt(2, "RSmoothBase", false);
  RSmoothCount = AddDynInt(1, "RSmoothCount", false);
  RPThresholdActive = AddDynBool(true, "RPThresholdActive");
  RPThreshold = AddDynFloat("RPThreshold", false, 50);
  RThreshold = AddDynFloat("RThreshold", false, 10);
  RFitTolerance = AddDynFloat("RFitTolerance", false, 0.5f);
  RGoodCount = AddDynInt(7, "RGoodCount", false);
  CSize = AddDynFloat("CSize", false, 21);
  CTraceLineDist = AddDynFloat("CTraceLineDist", false, 1);
  CLineWidth = AddDynInt(0, "CLineWidth", false);
  CSampleStep = AddDynFloat("CSampleStep", false, 1);
  CSmoothBase = AddDynInt(2, "CSmoothBase", false);
  CSmoothCount = AddDynInt(1, "CSmoothCount", false);
  CPThresholdActive = AddDynBool(true, "CPThresholdActive");
  CPThreshold = AddDynFloat("CPThreshold", false, 50);
  CThreshold = AddDynFloat("CThreshold", false, 10);
  CFitTolerance = AddDynFloat("CFitTolerance", false, 0.5f);
  CGoodCount = AddDynInt(7, "CGoodCount", false);
  // ShowCalibration copies these values into the results of the same names, apart from PixelSize,
  // which it works out from the first image, and FocalLength, which it converts.
  RMS = AddDynFloat("RMS", false, 0);
  PixelSize = AddDynXYf({0, 0}, "PixelSize", false);
  FocalLength = AddDynFloat("FocalLength", false, 0);
  A = AddDynFloat("a", false, 0);
  S = AddDynFloat("s", false, 0);
  U0 = AddDynFloat("u0", false, 0);
  V0 = AddDynFloat("v0", false, 0);

  AddFloatResult("RMS", "RMS", 2, "");
  AddPointResult("PixelSize", "Pixel size", 2, "");
  AddFloatResult("FocalLength", "Focal length", 2, "mm");
  AddFloatResult("a", "a", 2, "");
  AddFloatResult("s", "s", 2, "");
  AddFloatResult("u0", "u0", 2, "");
  AddFloatResult("v0", "v0", 2, "");
  AddPoint3DResult("Position", "Position", 2, "");
  AddPoint3DResult("Angle", "Angle", 2, "deg");
  DefineAxesOverlayItems(true, false, false);
  Define3DAxesOverlayItems(false, true, false);
  LoadCamCalScript(false);
}

// Takes ownership of calibration; null just drops the current one, as the destructor does. The
// same pointer returns early, since it would otherwise be freed and then used. The tool is
// detached before the old array is freed, so it never refers to a deleted one.
void TCalibrator3D::SetOwnCalibration(void* calibration) {
  if (calibration == calib_) return;
  SetToolCalibration(*this, nullptr);
  Free(calib_);
  calib_ = calibration;
  if (calib_) SetToolCalibration(*this, calib_);
}

// All checks that can fail come before the first change, so a false answer leaves the reference
// and the results untouched.
bool TCalibrator3D::ShowCalibration(const void* calib) {
  if (!calib) return false;
  const int children = VecLength(calib);
  int ref = 0;
  // Shorter arrays carry no reference index, and their first pose is used.
  if (children >= 13) {
    const void* r = Child(calib, 12);
    if (!r || ArrElemType(r) != kravik::t::Int || VecLength(r) < 1) return false;
    ref = vecData<int32_t>(r)[0];
  }
  const void* poses = Child(calib, 7);
  // The reference index names one of the poses.
  if (!poses || ArrElemType(poses) != kravik::t::Pose3f || ref < 0 || ref >= VecLength(poses)) return false;
  const Pose3f pose = vecData<Pose3f>(poses)[ref];
  ChildReference3D = MakeM43f(pose.r, pose.t);
  UpdateReferenceFrom3D(*this, true);
  // The default of CCDPix, for arrays without a usable child 11.
  float ccd = 7;
  if (children >= 12)
    if (const void* c = Child(calib, 11); c && ArrElemType(c) == kravik::t::Float && VecLength(c) >= 1)
      ccd = vecData<float>(c)[0];
  if (!Images.Items.empty()) {
    const TSaveData& first = *Images.Items.front();
    // The first and third picked points span the diagonal of the quadrilateral, so they normally
    // differ in both x and y. Points 400 pixels apart in x that map 20 units apart give 0.05; a
    // zero difference gives 0 instead of a division by zero.
    const XYf a = PixToChildPoint(*this, ArrState, first.P[0]), b = PixToChildPoint(*this, ArrState, first.P[2]);
    const float dx = first.P[2].x - first.P[0].x, dy = first.P[2].y - first.P[0].y;
    SetPointValue("PixelSize", {dx != 0 ? (b.x - a.x) / dx : 0.f, dy != 0 ? (b.y - a.y) / dy : 0.f});
  }
  SetFloatValue("RMS", RMS->Value());
  // The parameter is in pixels and ccd in micrometres, so the division by 1000 gives millimetres:
  // 2000 pixels at 7 give 14 mm.
  SetFloatValue("FocalLength", FocalLength->Value() * ccd / 1000);
  SetFloatValue("a", A->Value());
  SetFloatValue("s", S->Value());
  SetFloatValue("u0", U0->Value());
  SetFloatValue("v0", V0->Value());
  SetPoint3DValue("Position", pose.t);
  SetPoint3DValue("Angle", RadToDegXYZf(EulerAnglesFromM33f(pose.r, false)));
  return true;
}

bool TCalibrator3D::Core() {
  // Without a usable calibration the tool fails and draws nothing; the axes are drawn only after
  // the reference has been updated.
  if (!ShowCalibration(GetCalibration(*this))) return false;
  DrawAxes2D(false);
  Draw3DAxes(AxisLengths(), false);
  return true;
}

void TCalibrator3D::ReadConfig(IXInifile& store, const std::string& section) {
  // The base class reads first, because the texts used below are parameter values.
  TGeometry3DTool::ReadConfig(store, section);
  if (!CalibBytes->Constant.empty()) {
    TXVrk2 doc("calib");
    try {
      doc.SetXml(CalibBytes->Constant);
      bool found = false;
      const TVrkBytes bytes = doc.Vrk().ReadBinary("", "bytes", found);
      // Bytes that are missing or do not unpack give null, and the present calibration then stays
      // in place.
      if (void* c = found ? Unpack(bytes) : nullptr) SetOwnCalibration(c);
    } catch (const std::exception&) {
      // a damaged text keeps the calibration there was
    }
  }
  // Unlike the calibration, a damaged image text does not keep the old state, because FromText
  // clears the list first.
  if (!DataBytes->Constant.empty()) Images.FromText(DataBytes->Constant);
  // The answer is ignored on purpose of loading: a tool without a calibration still reads its
  // configuration.
  ShowCalibration(GetCalibration(*this));
}

void TCalibrator3D::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  if (calib_) {
    TXVrk2 doc("calib");
    // Pack frees its argument, so it gets a copy of the whole tree and calib_ stays valid.
    void* copy = kravik::_copyArrTree(GlobalArrState, calib_);
    if (copy) kravik::_unchainArr(GlobalArrState, copy);
    doc.Vrk().WriteBinary("", "bytes", Pack(copy));
    CalibBytes->Constant = doc.GetXml();
  } else {
    // Clearing the text keeps a dropped calibration from coming back at the next read.
    CalibBytes->Constant.clear();
  }
  DataBytes->Constant = Images.ToText();
  // Has to follow the two assignments above, or the parameters would be written with the old
  // texts.
  WriteDynParams(store, section);
  WriteLinks(store, section);
}

}  // namespace zyl
