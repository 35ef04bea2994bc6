/*
 * Reads linear bar codes with the code-reader library and publishes symbology, text and geometry.
 * Execute runs Read inside RunFramed: the region is sampled to a ROI image, the enabled switches
 * become library formats, the first code left after filtering is named by SymbologyOf, and
 * ApplyGeometry places it. Several symbologies share one library format, so the switches are
 * consulted again after reading. DefineItems has to run before Read can succeed, since it starts
 * the library and sets readerReady_.
 */
#include "tools/code/EasyBarCode.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "checker/ToolScriptDraw.h"
#include "foundation/SectionPath.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "platform/codereader/CodeReader.h"

namespace zyl {

namespace {
using namespace codereader;
}  // namespace

// Order, names and values all matter: the index pairs a row with its switch in Symbologies, and
// the name is the stored key. Each value is one higher bit plus 1 for a standard row or 2 for
// another, so 9 is 8 + 1 and 10 is 8 + 2. A row with format 0 adds nothing to what the reader is
// asked for.
const std::array<TBarSymbology, kBarSymbologyCount> kBarSymbologies = {{
    {"Code 128", 9, true, "cbCode128", nullptr, cfCode128},
    {"Code 39", 33, true, "cbCode39", nullptr, cfCode39},
    {"EAN 128", 65, true, "cbEAN128", nullptr, cfCode128},
    {"Codabar", 5, true, "cbCodabar", nullptr, cfCodabar},
    {"Code 2/5 5 interleaved", 17, true, "cbCode25Interleaved", "Code2/5 5 interl.", cfITF},
    {"EAN 13", 129, true, "cbEAN13", nullptr, cfEAN13},
    {"MSI", 257, true, "cbMSI", nullptr, 0},
    {"UPC A", 513, true, "cbUPCA", nullptr, cfUPCA},
    {"UPC E", 1025, true, "cbUPCE", nullptr, cfUPCE},
    {"Code 32", 4098, false, "cbCode32", nullptr, 0},
    {"Code 39 Extended", 8194, false, "cbCode39Extended", nullptr, cfCode39},
    {"Code 39 Reduced", 16386, false, "cbCode39Reduced", nullptr, 0},
    {"Code 412 SEMI", 18, false, "cbCode412SEMI", nullptr, 0},
    {"Code 93", 32770, false, "cbCode93", nullptr, cfCode93},
    {"Code 93 Extended", 65538, false, "cbCode93Extended", nullptr, cfCode93},
    {"Code STK", 524290, false, "cbCodeSTK", nullptr, 0},
    {"IBM Delta Distance A", 2097154, false, "cbIBMDeltaDistanceA", nullptr, 0},
    {"Plessey", 4194306, false, "cbPlessey", nullptr, 0},
    {"Telepen", 8388610, false, "cbTelepen", nullptr, 0},
    {"ADS Anker", 10, false, "cbADSAnker", nullptr, 0},
    {"Binary Code", 6, false, "cbBinaryCode", "Binary code", 0},
    {"Code 11", 34, false, "cbCode11", nullptr, 0},
    {"Code 13", 16777218, false, "cbCode13", nullptr, 0},
    {"Code 2/5 3 Datalogic", 66, false, "cbCode25Datalogic", nullptr, 0},
    {"Code 2/5 3 Matrix", 130, false, "cbCode25Matrix", nullptr, 0},
    {"Code 2/5 5 IATA", 258, false, "cbCode25IATA", nullptr, 0},
    {"Code 2/5 5 Industry", 514, false, "cbCode25Industry", nullptr, 0},
    {"Code 2/5 5 Compressed", 1026, false, "cbCode25Compressed", "Code 2/5 5 Compr.", 0},
    {"Code 2/5 5 Inverted", 2050, false, "cbCode25Inverted", nullptr, 0},
    {"Code BCD Matrix", 131074, false, "cbCodeBCDMatrix", nullptr, 0},
    {"Code CIP", 262146, false, "cbCodeCIP", "Code C.I.P.", 0},
    {"EAN 8", 1048578, false, "cbEAN8", nullptr, cfEAN8},
    {"RSS 14", 33554434, false, "cbRSS14", nullptr, cfDataBar},
    {"RSS 14 Limited", 67108866, false, "cbRSS14Limited", nullptr, 0},
    {"RSS 14 Expanded", 134217730, false, "cbRSS14Expanded", nullptr, cfDataBarExpanded},
}};

// Values are unique in the table, so the first match is the only one. Null means no row, as for
// the 0 that SymbologyOf gives for a format it does not list.
const TBarSymbology* FindBarSymbology(uint32_t value) {
  for (const TBarSymbology& s : kBarSymbologies)
    if (s.Value == value) return &s;
  return nullptr;
}

std::array<bool, kBarSymbologyCount> TEasyBarCode::DefaultSymbologies() {
  std::array<bool, kBarSymbologyCount> on{};
  for (size_t i = 0; i < on.size(); ++i) on[i] = kBarSymbologies[i].Standard;
  return on;
}

// Ors the values into one mask: "Code 128" (9) and "Codabar" (5) give 13. The additional rows need
// a mask of their own, because 5 and 6 share their higher bit and differ just in the lowest two.
uint32_t TEasyBarCode::StandardSymbologies() const {
  uint32_t set = 0;
  for (size_t i = 0; i < Symbologies.size(); ++i)
    if (Symbologies[i] && kBarSymbologies[i].Standard) set |= kBarSymbologies[i].Value;
  return set;
}

uint32_t TEasyBarCode::AdditionalSymbologies() const {
  uint32_t set = 0;
  for (size_t i = 0; i < Symbologies.size(); ++i)
    if (Symbologies[i] && !kBarSymbologies[i].Standard) set |= kBarSymbologies[i].Value;
  return set;
}

void TEasyBarCode::DefineItems() {
  TCodeRegionTool::DefineItems();
  AddTextResult("Symbology", "Symbology");
  AddTextResult("Code", "Code");
  AddPointResult("Position", "Position", 2, "");
  AddPointResult("Size", "Size", 2, "");
  AddFloatResult("Angle", "Angle", 2, "Degree");
  DefineAxesOverlayItems(true, false, false);
  ProvidedReferenceKinds.Kind2D = true;
  readerReady_ = InitCodeReaderLibrary(&Checker());
  if (!readerReady_) {
    // Each tool keeps its own readerReady_, but a missing library is reported once per process:
    // the atomic exchange lets a single caller through even if several tools are set up at the
    // same time.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) ReportError(MissingReaderMessage);
  }
}

void TEasyBarCode::ReadConfig(IXInifile& store, const std::string& section) {
  TCodeRegionTool::ReadConfig(store, section);
  Checksum = store.ReadBool(section, "Checksum", Checksum);
  IncludeSymbology = store.ReadBool(section, "IncludeSymbology", IncludeSymbology);
  IncludeCode = store.ReadBool(section, "IncludeCode", IncludeCode);
  const std::string sym = JoinSectionPath({section, "Symbologies"});
  for (size_t i = 0; i < Symbologies.size(); ++i)
    Symbologies[i] = store.ReadBool(sym, kBarSymbologies[i].Name, Symbologies[i]);
}

void TEasyBarCode::WriteConfig(IXInifile& store, const std::string& section) {
  TCodeRegionTool::WriteConfig(store, section);
  store.WriteBool(section, "Checksum", Checksum);
  store.WriteBool(section, "IncludeSymbology", IncludeSymbology);
  store.WriteBool(section, "IncludeCode", IncludeCode);
  const std::string sym = JoinSectionPath({section, "Symbologies"});
  for (size_t i = 0; i < Symbologies.size(); ++i) store.WriteBool(sym, kBarSymbologies[i].Name, Symbologies[i]);
}

bool TEasyBarCode::Execute(void* image) {
  return RunFramed(image, [this](void* img) { return Read(img); });
}

namespace {

bool On(const std::array<bool, kBarSymbologyCount>& on, const char* name) {
  for (size_t i = 0; i < on.size(); ++i)
    if (std::string(kBarSymbologies[i].Name) == name) return on[i];
  // A name that matches no row counts as off, so the literals passed in must equal the table's
  // names exactly.
  return false;
}

// The symbology value of a code read, by the enabled switches.
uint32_t SymbologyOf(const TCodeResult& r, const std::array<bool, kBarSymbologyCount>& on) {
  switch (r.Format) {
    case cfCode128: {
      // "]C1" is the symbology identifier of GS1-128, listed here as "EAN 128". With both switches
      // on, such a code gives 65 and a plain one 9; with just "Code 128" on, both give 9.
      const bool gs1 = r.SymbologyId == "]C1";
      if (gs1 && On(on, "EAN 128")) return 65;
      return On(on, "Code 128") ? 9 : 65;
    }
    // Here and for Code 93 the plain row wins when its switch is on; otherwise the code was asked
    // for through the extended row.
    case cfCode39: return On(on, "Code 39") ? 33 : 8194;
    case cfCode93: return On(on, "Code 93") ? 32770 : 65538;
    case cfCodabar: return 5;
    case cfITF: return 17;
    case cfEAN13: return 129;
    case cfUPCA: return 513;
    case cfUPCE: return 1025;
    case cfEAN8: return 1048578;
    case cfDataBar: return 33554434;
    case cfDataBarExpanded: return 134217730;
    default: return 0;
  }
}

}  // namespace

bool TEasyBarCode::Read(void* image) {
  if (!CodeReaderLibraryReady() || !readerReady_) return false;
  // These texts become the results when the region cannot be sampled or no code is found.
  std::string name = "<none>", text = "<none>";
  bool found = false;
  M33f G;
  void* roi = RoiImage(image, G);
  if (roi) {
    TCodeImage view;
    if (ReaderView(roi, view)) {
      TReadOptions options;
      options.Formats = 0;
      for (size_t i = 0; i < Symbologies.size(); ++i)
        if (Symbologies[i]) options.Formats |= kBarSymbologies[i].Formats;
      // Extended decoding is asked for only while plain Code 39 is off. This agrees with
      // SymbologyOf: with both on, the code is read and named as "Code 39".
      options.Code39Extended = On(Symbologies, "Code 39 Extended") && !On(Symbologies, "Code 39");
      options.VerifyChecksum = Checksum;
      options.TryRotate = true;
      std::vector<TCodeResult> codes;
      try {
        // A reader error is reported and leaves codes empty, so Read goes on as if no code had
        // been found.
        codes = ReadCodes(view, options);
      } catch (const ECodeReaderError& e) {
        ReportError(e.what());
      }
      // a Code 128 read only as the other kind of Code 128 than the enabled one is no code
      std::erase_if(codes, [this](const TCodeResult& r) {
        // Both switches ask the reader for the same format, so it cannot separate them. A "]C1"
        // code passes with either switch on, a plain one just with "Code 128".
        if (r.Format != cfCode128) return false;
        const bool gs1 = r.SymbologyId == "]C1";
        return gs1 ? !On(Symbologies, "EAN 128") && !On(Symbologies, "Code 128") : !On(Symbologies, "Code 128");
      });
      if (!codes.empty()) {
        const TCodeResult& c = codes.front();
        const uint32_t v = SymbologyOf(c, Symbologies);
        const TBarSymbology* s = FindBarSymbology(v);
        name = s ? s->Name : "<unknown>";
        text = c.Text;
        // reader corners (x column, y row) → ROI (row, column)
        XYf corners[4];
        for (int i = 0; i < 4; ++i)
          corners[i] = {static_cast<float>(c.Corners[static_cast<size_t>(i)].y),
                        static_cast<float>(c.Corners[static_cast<size_t>(i)].x)};
        // the read lines of a linear code may span no height: give the box one pixel
        const XYf along{(corners[1].x - corners[0].x + corners[2].x - corners[3].x) / 2,
                        (corners[1].y - corners[0].y + corners[2].y - corners[3].y) / 2};
        // Like along, this is the mean of two opposite edges, which evens out a skewed outline.
        // Corners 0 to 1 follow the reading direction, corners 0 to 3 run across it.
        const XYf across{(corners[3].x - corners[0].x + corners[2].x - corners[1].x) / 2,
                         (corners[3].y - corners[0].y + corners[2].y - corners[1].y) / 2};
        const XYf center{(corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4,
                         (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4};
        const float len = LengthXYf(along);
        float height = LengthXYf(across);
        // With no length to divide by, the direction falls back to along the columns, which gives
        // angle 0.
        const XYf unit = len > 0 ? XYf{along.x / len, along.y / len} : XYf{0, 1};
        if (height < 1) height = 1;
        // angle of the reading direction: columns to rows, degrees
        const float a = static_cast<float>(std::atan2(unit.x, unit.y) * 180 / M_PI);
        // the rectangle: the unit square scaled, turned and moved onto the code
        const M33f M = MulM33f3(ScalingM33f(height, len), RotationM33f(-a * M_PI / 180),
                                TranslationM33f(center.x, center.y));
        // For a level code 120 long and 1 high centred at (50, 200), the first corner is scaled
        // from (-0.5, -0.5) to (-0.5, -60) and lands at (49.5, 140). The first edge is thus the
        // height, so "Size" holds height before length.
        const XYf unitCorners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        XYf rect[4];
        for (int i = 0; i < 4; ++i) rect[i] = TransformXYf(unitCorners[i], M);
        TCodeGeometry geo;
        ApplyGeometry(rect, center, a, G, true, geo);
        std::string overlay;
        if (IncludeSymbology && IncludeCode)
          overlay = name + ":" + text;
        else if (IncludeSymbology)
          overlay = name;
        else if (IncludeCode)
          overlay = text;
        if (IncludeSymbology || IncludeCode) AddOverlayText(geo.TextPixel, "Code", overlay);
        found = true;
      }
    } else {
      SetStatusText("Invalid image format");
    }
  }
  // The view points into the ROI image, so it is freed only after reading. When roi is the input
  // image itself, FreeRoiImage leaves it alone.
  FreeRoiImage(roi, image);
  DrawAllAxes();
  SetStringValue("Symbology", name);
  SetStringValue("Code", text);
  return found;
}

}  // namespace zyl
