/*
 * Reads one Data Matrix code and publishes its family, text, mirroring and place as the tool's
 * results. DefineItems declares the results and prepares the reader library. Execute then hands
 * Read to RunFramed as a callback. Read fetches the ROI image, decodes it, converts the reader's
 * corners to the tool's coordinates and passes them to ApplyGeometry. The flag readerReady_ links
 * the two stages: Read returns false at once while it is unset.
 */
#include "tools/code/EasyMatrixCode.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "checker/ToolScriptDraw.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "platform/codereader/CodeReader.h"

namespace zyl {

using namespace codereader;

// The range check keeps the index inside the table: 5 gives "ECC200", while -1 and 6 give
// "<unknown>".
std::string MatrixFamilyName(int family) {
  static const char* const names[] = {"ECC000", "ECC050", "ECC080", "ECC100", "ECC140", "ECC200"};
  return family >= 0 && family < 6 ? names[family] : "<unknown>";
}

void TEasyMatrixCode::DefineItems() {
  TCodeRegionTool::DefineItems();
  AddTextResult("Family", "Family");
  AddTextResult("Code", "Code");
  AddFloatResult("NumErrors", "Number of corrected errors", 0, "");
  AddFloatResult("LogicalWidth", "Logical width", 0, "");
  AddFloatResult("LogicalHeight", "Logical height", 0, "");
  AddFloatResult("Flipped", "Flipped", 0, "");
  AddFloatResult("OverallGrade", "Overall grade", 0, "");
  AddPointResult("Position", "Position", 2, "");
  AddPointResult("Size", "Size", 2, "");
  AddFloatResult("Angle", "Angle", 2, "Degree");
  DefineAxesOverlayItems(false, false, false);
  ProvidedReferenceKinds.Kind2D = true;
  readerReady_ = InitCodeReaderLibrary(&Checker());
  if (!readerReady_) {
    // Shared by all instances, so several tools without a reader report the message once per
    // process.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) ReportError(MissingReaderMessage);
  }
}

void TEasyMatrixCode::ReadConfig(IXInifile& store, const std::string& section) {
  TCodeRegionTool::ReadConfig(store, section);
  IncludeFamily = store.ReadBool(section, "IncludeFamily", IncludeFamily);
  IncludeCode = store.ReadBool(section, "IncludeCode", IncludeCode);
}

void TEasyMatrixCode::WriteConfig(IXInifile& store, const std::string& section) {
  TCodeRegionTool::WriteConfig(store, section);
  store.WriteBool(section, "IncludeFamily", IncludeFamily);
  store.WriteBool(section, "IncludeCode", IncludeCode);
}

bool TEasyMatrixCode::Execute(void* image) {
  return RunFramed(image, [this](void* img) { return Read(img); });
}

namespace {

std::string OneLine(std::string s) {
  // Each pass shortens the string by one character, so the loop ends: "A\r\nB" becomes "A B". A
  // lone "\n" stays.
  for (size_t p; (p = s.find("\r\n")) != std::string::npos;) s.replace(p, 2, " ");
  return s;
}

}  // namespace

bool TEasyMatrixCode::Read(void* image) {
  if (!CodeReaderLibraryReady() || !readerReady_) return false;
  // These texts are published as they stand when no code is found, so an old result does not
  // linger.
  std::string family = "<none>", text = "<none>";
  bool found = false;
  M33f G;
  void* roi = RoiImage(image, G);
  if (roi) {
    TCodeImage view;
    if (ReaderView(roi, view)) {
      TReadOptions options;
      options.Formats = cfDataMatrix;
      std::vector<TCodeResult> codes;
      try {
        codes = ReadCodes(view, options);
      } catch (const ECodeReaderError& e) {
        // codes stays empty after this error, so the run goes on to the clean-up below and returns
        // false.
        ReportError(e.what());
      }
      if (!codes.empty()) {
        const TCodeResult& c = codes.front();
        // the reader decodes ECC 200 symbols only
        family = MatrixFamilyName(5);
        text = c.Text;
        XYf corners[4];
        // The axes are swapped: x takes the reader's y, and y takes its x.
        for (int i = 0; i < 4; ++i)
          corners[i] = {static_cast<float>(c.Corners[static_cast<size_t>(i)].y),
                        static_cast<float>(c.Corners[static_cast<size_t>(i)].x)};
        const XYf center{(corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4,
                         (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4};
        // The mean of edges 0 to 1 and 3 to 2, which evens out a skewed outline.
        const XYf top{(corners[1].x - corners[0].x + corners[2].x - corners[3].x) / 2,
                      (corners[1].y - corners[0].y + corners[2].y - corners[3].y) / 2};
        // The swapped axes put top.x first. Reader corners (0,0), (10,0), (10,10), (0,10) give top
        // = (0, 10) and an angle of 0.
        const float a = static_cast<float>(std::atan2(top.x, top.y) * 180 / M_PI);
        TCodeGeometry geo;
        ApplyGeometry(corners, center, a, G, false, geo);
        std::string overlay;
        if (IncludeFamily && IncludeCode)
          overlay = family + ":" + OneLine(text);
        else if (IncludeFamily)
          overlay = family;
        else if (IncludeCode)
          overlay = OneLine(text);
        if (IncludeFamily || IncludeCode) AddOverlayText(geo.TextPixel, "Code", overlay);
        SetFloatValue("Flipped", c.Mirrored ? 1 : 0);
        found = true;
      }
    } else {
      SetStatusText("Invalid image format");
    }
  }
  FreeRoiImage(roi, image);
  DrawAllAxes();
  SetStringValue("Family", family);
  SetStringValue("Code", text);
  return found;
}

}  // namespace zyl
