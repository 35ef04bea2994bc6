/*
 * Splits an image into planes, paints filter masks into a fresh 8-bit matrix and publishes that
 * under the Destination name. Execute takes the whole image or an extracted region, converts it,
 * builds the target and calls ApplyFilter for each filter in list order, so a later filter
 * overwrites what an earlier one painted. DefineItems creates the filter list that configuration,
 * dependency queries and execution dereference, so it must run before them.
 */
#include "tools/colour/ColorSegmentor.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/NamedValues.h"
#include "foundation/RegionShapes.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikHsi.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/colour/ColorStatistics.h"
#include "tools/colour/PatchModel.h"

namespace zyl {

namespace {

// A new "uint8" matrix with the rows of a matrix of that type.
void* CopyPlane(kravik::ArrState state, const void* m) {
  const int rows = kravik::arrRows(m), cols = kravik::arrCols(m);
  void* c = kravik::_newMatrAlign(state, kravik::t::uint8, rows, cols, 0);
  if (!c) return nullptr;
  for (int r = 0; r < rows; ++r)
    std::memcpy(kravik::matrRow<uint8_t>(c, r), kravik::matrRow<uint8_t>(m, r), static_cast<size_t>(cols));
  return c;
}

bool SameShape(const void* a, const void* b) {
  return kravik::arrRows(a) == kravik::arrRows(b) && kravik::arrCols(a) == kravik::arrCols(b);
}

}  // namespace

void TColorSegmentor::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds = TReferenceKinds{};
  filters_ = std::make_unique<THSIFilterList>(this);
  AddTextResult("Masked", "Masked");
  OverlayItems().AddItem("Center", true, DefaultOverlayColor());
  OverlayItems().AddItem("ROI", true, DefaultOverlayColor());
}

void TColorSegmentor::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ROI = store.ReadBool(section, "ROI", ROI);
  Center = ReadXYfKey(store, section, "Center", Center);
  Size = ReadXYfKey(store, section, "Size", Size);
  DestSource = store.ReadInteger(section, "DestSource", DestSource);
  Fixed = store.ReadInteger(section, "Fixed", Fixed);
  Destination = store.ReadString(section, "Destination", Destination);
  // Must be the name WriteConfig builds: Filters for an empty section, Tool1.Filters for a section
  // Tool1.
  filters_->Load(store, section.empty() ? "Filters" : section + ".Filters");
}

void TColorSegmentor::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  store.WriteBool(section, "ROI", ROI);
  WriteXYfKey(store, section, "Center", Center);
  WriteXYfKey(store, section, "Size", Size);
  store.WriteInteger(section, "DestSource", DestSource);
  store.WriteInteger(section, "Fixed", Fixed);
  store.WriteString(section, "Destination", Destination);
  filters_->Save(store, section.empty() ? "Filters" : section + ".Filters");
}

bool TColorSegmentor::DependsOn(const TCustomCheckerTool* tool) const {
  // Filters can refer to other tools on their own, which the base class answer does not cover.
  return TVisualCheckerTool::DependsOn(tool) || filters_->UsesTool(tool);
}

void TColorSegmentor::ForgetTool(const TCustomCheckerTool* tool) {
  TVisualCheckerTool::ForgetTool(tool);
  if (!tool) return;
  std::vector<const TVectorItem*> items;
  // The filters are told of items and not of tools, so the tool is broken down into its results,
  // which must still exist at this point.
  for (int i = 0; i < tool->Results().Count(); ++i) items.push_back(tool->Results().GetItem(i));
  filters_->ForgetItems(items);
}

void TColorSegmentor::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TVisualCheckerTool::ForgetItems(items);
  filters_->ForgetItems(items);
}

int TColorSegmentor::ApplyFilter(const THSIFilter& filter, void* target, const void* h, const void* s,
                                 const void* i) {
  if (!filter.Active || !kravik::isMatr(target)) return -1;
  const void* planes[3] = {h, s, i};
  const TPixelFilter* used[3];
  const uint8_t* rowsOf[3];
  int n = 0;
  int which[3];
  // An active channel without a plane is left out and does not fail the filter: on an 8-bit image,
  // hue plus intensity tests intensity alone, while hue alone leaves n at 0 and returns -1. The
  // array which leads from the packed index back to the plane.
  for (int k = 0; k < 3; ++k)
    if (filter.GetChannel(k).Active && kravik::isMatr(planes[k])) {
      if (!SameShape(planes[k], target)) return -1;
      used[n] = &filter.GetChannel(k);
      which[n++] = k;
    }
  if (n == 0) return -1;
  // One table per used band: 1 where the band accepts the byte.
  uint8_t accept[3][256];
  for (int u = 0; u < n; ++u)
    for (int v = 0; v < 256; ++v) accept[u][v] = used[u]->Accepts(static_cast<uint8_t>(v)) ? 1 : 0;
  const uint8_t m = filter.GetMaskValue();
  // Inversion applies to the combined verdict, not to each band. If two bands give 1 and 0, pass
  // is 0: a plain filter skips the pixel and an inverted one paints it.
  const uint8_t want = filter.Inv ? 0 : 1;
  const int rows = kravik::arrRows(target), cols = kravik::arrCols(target);
  int count = 0;
  for (int r = 0; r < rows; ++r) {
    for (int u = 0; u < n; ++u) rowsOf[u] = kravik::matrRow<uint8_t>(planes[which[u]], r);
    uint8_t* out = kravik::matrRow<uint8_t>(target, r);
    for (int c = 0; c < cols; ++c) {
      uint8_t pass = 1;
      for (int u = 0; u < n; ++u) pass &= accept[u][rowsOf[u][c]];
      if (pass == want) {
        out[c] = m;
        ++count;
      }
    }
  }
  return count;
}

bool TColorSegmentor::Execute(void* image) {
  kravik::ArrState state = ArrState;
  bool result = false;
  if (!kravik::isMatr(image)) {
    // no segmentation of this image: later tools must not see the last one
    SetStatusText("Bad image pointer");
    Checker().SetImage(Destination, nullptr);
    return false;
  }
  kravik::_newArrChain(state);
  void* work = nullptr;
  try {
    if (ROI) {
      DrawBoxRegion(*this, Center, Size, 0);
      const XYf c = LocalToPixPoint(*this, state, Center);
      AddOverlayPolygon({c}, "Center", 5, 1, 4, 3, false);
    }
    // a region that misses the image entirely makes nothing (sampling would repeat the border)
    const bool overlaps = !ROI || !RegionMissesImage(*this, Center, Size, 0, kravik::arrRows(image), kravik::arrCols(image));
    if (ROI && overlaps) {
      TRoiParams roi;
      roi.Center = Center;
      roi.Size = Size;
      float scale = 1;
      M33f system = IdentityM33f;
      work = ExtractRoiImage(*this, state, image, 0, nullptr, nullptr, roi, scale, system);
    } else if (!ROI && (kravik::arrType(image) == kravik::t::RGB || kravik::arrType(image) == kravik::t::uint8)) {
      // Borrowed from the caller, unlike an extracted region, hence the comparison with image
      // before work is deleted.
      work = image;
    }
    void* target = nullptr;
    if (kravik::isMatr(work)) {
      void *h = nullptr, *s = nullptr, *i = nullptr;
      if (kravik::arrType(work) == kravik::t::RGB) {
        if (!kravik::_rgb2hsiPlanes(state, work, h, s, i)) throw std::runtime_error("HSI conversion failed");
      } else {
        i = CopyPlane(state, work);
      }
      if (DestSource >= 0 && DestSource <= 2) {
        const void* base = DestSource == 0 ? h : DestSource == 1 ? s : i;
        if (!base) throw std::runtime_error("No hue or saturation plane in an 8-bit image");
        // A copy, because the filters paint into target while still testing h, s and i; painting
        // the plane itself would change what the next filter sees.
        target = CopyPlane(state, base);
      } else {
        target = kravik::_newMatrAlign(state, kravik::t::uint8, kravik::arrRows(work), kravik::arrCols(work), 0);
        // Only the low byte of Fixed is used: 300 becomes 44 and -1 becomes 255. A DestSource
        // outside 0 to 3 starts from 0.
        if (target) kravik::_setArr(state, target, DestSource == 3 ? (Fixed & 0xFF) : 0);
      }
      std::string counts;
      for (int f = 0; f < filters_->Count(); ++f) {
        if (f) counts += ",";
        // Filters that do not apply keep their place as -1, so positions match the filter list, as
        // in (1200,-1,35).
        counts += std::to_string(ApplyFilter(*filters_->GetFilter(f), target, h, s, i));
      }
      SetStringValue("Masked", "(" + counts + ")");
      result = true;
    }
    // no new image (an image of another type, a region outside) replaces the destination by none
    std::unique_ptr<TBitmap> bitmap = target ? ArrayToBitmap(target) : nullptr;
    if (!target && ROI && !overlaps) SetStatusText("ROI outside image");
    const bool made = bitmap != nullptr;
    // SetImage stands first so that it runs even when nothing was made; the other way round, the
    // short circuit would leave the old image in place. The flag made is taken earlier because the
    // move empties bitmap.
    if (!Checker().SetImage(Destination, std::move(bitmap)) || !made) result = false;
  } catch (const std::exception& e) {
    ReportError(std::string("EXCEPTION: ") + e.what());
    result = false;
  }
  if (work && work != image) kravik::_delArr(state, work);
  if (const char* err = kravik::_errStr(state)) {
    ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
    result = false;
  }
  // Reached after success and after a caught exception alike, since the handler does not return.
  // An early return added after _newArrChain would skip this cleanup.
  kravik::_deleteUnkept(state, 1);
  return result;
}

bool TColorSegmentor::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  // With no frame open the command is not consumed here and goes on to the handlers below.
  if (IsSetRoiCmd(cmd) && OnPasteRoi) {
    OnPasteRoi();
    return true;
  }
  if (SetBoxRegionByCommand(*this, cmd, Center, Size, false)) return true;
  if (ReplyRoiBox(cmd, Center.x, Center.y, Size.x, Size.y, answer)) return true;
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
