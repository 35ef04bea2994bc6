// What surrounds Blob4's analysis pass: Execute, the command handler with its polygon and
// local-settings commands, the clipboard wizard, blob highlighting and the polygon files.
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/ImageStats.h"
#include "foundation/LinesPlanes.h"
#include "foundation/OutsideInput.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikPolygons.h"
#include "tools/blob/Blob4Pass.h"
#include "tools/blob/BlobUnit.h"
#include "tools/blob/PolygonBlobTool.h"
#include "views/Overlay.h"

namespace zyl {

// The pass object lives for this one run, so a new run starts from empty records and windows. What
// the run finds leaves through the tool's values, its child system and its overlay.
bool TBlob4::Execute(void* image) {
  blob::TWrapperOptions options;
  options.FailureMarker = false;
  options.KravikErrorFails = true;
  return blob::RunWrapped(*this, image, options, [this](void* img, XYf&) {
    blob4::TPass pass(*this, img);
    const blob4::TPass::TOutcome outcome = pass.Run();
    // no blob fails only with FailIfNone; a search area that cannot be set up always fails
    if (outcome == blob4::TPass::kFailed) return false;
    return outcome == blob4::TPass::kFound || !FailIfNone->Value();
  });
}

// Throws instead of returning an empty path, so the load and save below need no check of their
// own. The message carries the reason the resolver gave.
std::string TBlob4::PolygonFilePath(const std::string& fileName) const {
  std::string path, why;
  if (!ResolveInsideFolder(Checker().BasePath, fileName, path, &why))
    throw std::runtime_error("Polygon file \"" + fileName + "\" refused: " + why);
  return path;
}

// The path is resolved while the arguments are built, so a refused name throws before the polygon
// list is touched. False stands for an empty name.
bool TBlob4::LoadPolygonFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  blob::SetPolygonsFromFile(Polygons, blob::ReadPolygonFile(PolygonFilePath(fileName), fileName), fileName);
  return true;
}

// An empty name gives false, while a refused path or a failed write throws with the reason.
bool TBlob4::SavePolygonFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  std::string why;
  if (!WriteFileAtomic(PolygonFilePath(fileName), Polygons.GetPolygonsText(), &why))
    throw std::runtime_error("Cannot write file \"" + fileName + "\": " + why);
  return true;
}

// The key names must stay in step with SetLocals, which takes a key it cannot find as "keep the
// current value" and reports no error for it.
std::string TBlob4::GetLocals() {
  TVrkXXInifile doc("LOCALS");
  doc.WriteBool("", "LocalSearchArea", LocalSearchArea->Value());
  doc.WriteBool("", "WholePicture", WholePicture->Value());
  doc.WriteString("", "Pathfile", Pathfile->Value());
  doc.WriteBool("", "ReadFileAtStartup", ReadFileAtStartup->Value());
  // the polygon list as the sub-section of its document: held as a text, its escaped markup
  // would not pass through a command's VALUE
  doc.SetSectionXml("PolygonList", Polygons.SaveToText());
  doc.WriteString("", "ROIMorph", ROIMorph->Value());
  return doc.GetXml();
}

// Applies a LOCALS text as a whole or not at all: on false, why holds the reason and no setting
// has changed. Each read has the current value as its default, so a partial document is accepted.
bool TBlob4::SetLocals(const std::string& xml, std::string& why) {
  TVrkXXInifile doc("LOCALS");
  bool bad = false;
  // Set before SetXml, so that an error raised while parsing is caught. The parser's message is
  // then kept, and the general text below fills in when there is none.
  doc.OnError = [&](TXVrk2*, const std::string& msg) { bad = true, why = msg; };
  doc.SetXml(xml);
  if (bad || xml.empty() || doc.GetName() != "LOCALS") {
    if (why.empty()) why = "not a LOCALS document";
    return false;
  }
  // everything is read and checked before anything changes
  const bool local = doc.ReadBool("", "LocalSearchArea", LocalSearchArea->Value());
  // With the local search area off, the remaining keys are neither checked nor stored, so the
  // polygons and file settings stay as they were.
  if (!local) {
    LocalSearchArea->Constant = false;
    return true;
  }
  const bool whole = doc.ReadBool("", "WholePicture", WholePicture->Value());
  const std::string path = doc.ReadString("", "Pathfile", Pathfile->Value());
  const bool atStartup = doc.ReadBool("", "ReadFileAtStartup", ReadFileAtStartup->Value());
  // the list as a sub-section, or as the text other writers may have stored
  const std::string polygons = doc.SectionExists("PolygonList") ? doc.GetSectionXml("PolygonList")
                                                                 : doc.ReadString("", "PolygonList", Polygons.SaveToText());
  const std::string roiMorph = doc.ReadString("", "ROIMorph", ROIMorph->Value());
  std::string resolved;
  // An empty path passes as "no file". The resolved path serves the check alone; the setting
  // stores the name as it was given.
  if (!path.empty() && !ResolveInsideFolder(Checker().BasePath, path, resolved, &why)) {
    why = "polygon file \"" + path + "\" refused: " + why;
    return false;
  }
  // Parsed into a separate list, because a text that fails halfway must leave Polygons as it is.
  TXPolygonList list(this);
  list.SetUseCenterOfGravity(true);
  if (!list.LoadFromText(polygons)) {
    why = "the polygon list is no PolygonList document";
    return false;
  }
  LocalSearchArea->Constant = true;
  WholePicture->Constant = whole;
  ReadFileAtStartup->Constant = atStartup;
  Polygons.Assign(list);
  // a text that is the current value (a missing key reads as that) keeps a link as it is
  for (auto [var, text] : {std::pair{Pathfile, &path}, std::pair{ROIMorph, &roiMorph}})
    if (*text != var->Value()) {
      var->Constant = *text;
      var->SetLinkedItem(nullptr);
    }
  return true;
}

// Blob numbers start at 1 and match the "AllContours.n" items made by TPass::Draw. A number
// outside the range, such as 0, sets every outline found back to width 1. Blobs beyond the drawing
// limit have no item and are skipped.
bool TBlob4::HighlightBlob(int number) {
  TOverlay* o = Overlay();
  if (!o) return true;
  const int count = static_cast<int>(GetResultFloat("Count"));
  for (int n = 1; n <= count; ++n)
    if (auto* p = dynamic_cast<TOverlayPolygon*>(o->FindItem("AllContours." + std::to_string(n))))
      p->edgeWidth = n == number ? 5 : 1;
  o->Refresh();
  return true;
}

// Rescans the cached image with the first threshold, morphology and smoothing settings, finds the
// blob under the last clipboard point and puts its outline back on the clipboard. False means that
// no outline was made.
bool TBlob4::SelectBlobAtClipboardPoint() {
  TImageCache* cache = Checker().ImageCache;
  if (!cache) return false;
  // Held until the function returns, because image is a bare pointer into the cache.
  auto lock = LockImages();
  void* image = cache->GetMatrix(GetImageIndex(), 3);
  if (!IsMatrixArray(image)) return false;
  int kind = 0;
  XYfArr points;
  if (!PasteRoiPoints(kind, points) || points.empty()) return false;
  float lo = WMinThreshold[0]->Value(), hi = WMaxThreshold[0]->Value();
  std::string morph = WMorph[0]->Value();
  int smooth = WSmooth[0]->Value();
  if (Frame && !Frame->AutoselectSettings(lo, hi, morph, smooth)) return false;
  kravik::ArrState state = ArrState;
  // The arrays made below belong to this scope, so the outline has to leave it as a plain XYfArr.
  ArrScope scope(state);
  const XYi at = RoundXYf(LocalToPixPoint(*this, state, points.back()));
  kravik::BlobSpace space;
  void* blobs = nullptr;
  try {
    // The scan's upper bound is inclusive, hence the 1 taken off: lo 100 and hi 200 scan the grey
    // values 100 to 199.
    if (kravik::_initBlobSpace(state, &space)) {
      // the window lo <= v < hi, as the scans take it
      blobs = kravik::_imageBlobs(state, image, static_cast<int>(std::nearbyint(lo)),
                                  static_cast<int>(std::nearbyint(hi)) - 1, 8, &space);
      if (blobs) blobs = ApplyBlobMorphology(state, blobs, morph, 8, &space);
    }
  } catch (const std::exception&) {
    blobs = nullptr;
  }
  // Cleared after success and failure alike, so that an error from the scan does not reach the
  // outline calls below.
  kravik::_clearErr(state);
  if (!blobs) return false;
  const kravik::Blob* b = kravik::vecData<kravik::Blob>(blobs);
  const kravik::Blob* hit = nullptr;
  for (int i = 0; i < kravik::vecLen(blobs) && !hit; ++i) {
    // A cheap rejection before the strips are walked. The box is half open: its max row and column
    // lie outside.
    if (at.x < b[i].box.min.x || at.x >= b[i].box.max.x || at.y < b[i].box.min.y || at.y >= b[i].box.max.y) continue;
    const kravik::BlobStrip* s = b[i].strips;
    // The strips may form a ring, so the walk ends at a null link or on return to the first strip.
    if (s) do {
        const int k = at.x - s->row;
        // Here x is the row and y the column. With s->row 10 and count 4, at.x 12 gives k = 2, and
        // a run from 5 to 9 holds the columns 5 to 8. A point in a hole lies in no run of that
        // blob.
        if (k >= 0 && k < s->count && s->runs[k].start <= at.y && at.y < s->runs[k].end) hit = &b[i];
        s = s->next;
      } while (!hit && s && s != b[i].strips);
  }
  if (!hit) return false;
  void* outline = kravik::_blobPolygon(state, hit, 0);
  if (outline && smooth != 0) outline = kravik::_polygonSmooth(state, outline, smooth);
  if (!outline) {
    kravik::_clearErr(state);
    return false;
  }
  // Points are thinned while still in pixels, so the 0.03 applies to pixel coordinates, and are
  // mapped to local ones afterwards.
  AutoselectPolygon = PixToLocalXYfArr(*this, state, RemoveCollinearPolyline(blob::XYfArrOf(outline), 0.03));
  if (Frame)
    Frame->PostAutoselectCopy();
  else
    CopyRoiPoints(AutoselectPolygon, 0);
  return true;
}

// The branches are tried in order and the first match answers. Polygon commands come last, and
// what they do not handle goes to the base class.
bool TBlob4::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  ArrScope scope(ArrState);
  // While the polygons page shows, a region command goes to the page; otherwise it falls through
  // to the handlers below.
  if (IsSetRoiCmd(cmd) && Frame && Frame->PolygonsPageShowing()) return Frame->PasteToActive();
  if (cmd.IsCommand("ADDPOLYGON") && Frame) {
    Frame->AddPolygonFromPage();
    return true;
  }
  if (IsSetCmd(cmd, "LOCALS") && cmd.HasKey("VALUE")) {
    std::string why;
    if (SetLocals(cmd.GetValue("VALUE"), why)) return true;
    ReportError("ERROR: LOCALS not set: " + why);
    return false;
  }
  if (IsGetCmd(cmd, "LOCALS")) {
    answer = GetLocals();
    return true;
  }
  // The count of 2 limits this branch to NUMBER and OBJECT alone; a GET with further keys goes on
  // to the later handlers.
  if (cmd.IsCommand("GET") && cmd.GetCount() == 2 && cmd.HasKey("NUMBER") && cmd.ValueEquals("OBJECT", "BLOBCONTOUR")) {
    int n;
    if (!blob::CommandNumber(*this, cmd, kIndexedBlobs, n)) return false;
    // the value's own text, as it reads by name
    XYfArr contour;
    bool valid = false;
    if (GetXYArrayValue(blob::IndexedName("Contour", n), contour, valid) && valid) {
      answer = XYfArrToTuple(contour, 2);  // the result's precision
      return true;
    }
    return TVisualCheckerTool::ExecuteCmd(cmd, answer);
  }
  if (cmd.IsCommand("ClipboardWizard")) {
    // The result is dropped: the command counts as done even when no blob lies under the point.
    SelectBlobAtClipboardPoint();
    return true;
  }
  bool handled = false;
  const bool ok = blob::PolygonCommand(*this, Polygons, cmd, answer, handled);
  if (!handled) return TVisualCheckerTool::ExecuteCmd(cmd, answer);
  // GET changes nothing, so the frame is refreshed for the other polygon commands.
  if (ok && Frame && !cmd.IsCommand("GET")) Frame->ShowTool();
  return ok;
}

}  // namespace zyl
