/*
 * Binds the one-dimensional decoder to the tool framework: named results and overlays, stored
 * settings, and one decoding pass per image. ReadConfig fills Settings; Execute hands a copy of
 * them to barcode::DecodeBarCode and puts the symbology and text it returns into the text results
 * set up by DefineItems. Arrays made during the pass live in a scope that Execute opens before the
 * call and clears after it. ReadConfig and WriteConfig must stay in step, key by key and section
 * by section.
 */
#include "tools/code/BarCodeReader.h"

#include <exception>

#include "foundation/ArrBinding.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"
#include "platform/kravik/Kravik.h"

namespace zyl {

// Execute passes the same two result names to SetStringValue, so a rename here has to be made
// there too. "Code" names both a text result and an overlay item.
void TBarCodeReader::DefineItems() {
  TVisualCheckerTool::DefineItems();
  AddTextResult("Symbology", "Symbology");
  AddTextResult("Code", "Code");
  SetDefaultOverlayColor(0x00FFFF);
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("TraceLines", true, 0x00FFFF);
  OverlayItems().AddItem("Lines raw", false, 0x008000);
  OverlayItems().AddItem("Gaps raw", false, 0x0000FF);
  OverlayItems().AddItem("Lines filtered", true, 0x008000);
  OverlayItems().AddItem("Gaps filtered", true, 0x0000FF);
  OverlayItems().AddItem("Code", true, 0xFF00FF);
  OverlayItems().AddItem("Error", true, 0x0000FF);
}

namespace {

// Reads a key, writing the default back when it is missing.
template <class T, class R, class W>
T Keyed(IXInifile& store, const std::string& section, const char* key, T def, R read, W write) {
  // A missing key is stored at once with its default, so after one ReadConfig the store holds each
  // key that was asked for. With no "MaxTries" key, for example, 1024 is written and returned, and
  // read is not called.
  if (!store.ValueExists(section, key)) {
    write(section, key, def);
    return def;
  }
  return read(section, key, def);
}

}  // namespace

void TBarCodeReader::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  barcode::TBarCodeSettings& s = Settings;
  const std::string trace = JoinSectionPath({section, "TraceLine"});
  const std::string pre = JoinSectionPath({section, "Prefilter"});
  const std::string log = JoinSectionPath({section, "Log"});
  const std::string sym = JoinSectionPath({section, "Symbologies"});
  // The store works in double while the settings are float, so the value is widened for Keyed and
  // narrowed on return.
  auto f = [&](const std::string& sec, const char* key, float def) {
    return static_cast<float>(Keyed<double>(
        store, sec, key, def, [&](const std::string& a, const char* k, double d) { return store.ReadFloat(a, k, d); },
        [&](const std::string& a, const char* k, double v) { store.WriteFloat(a, k, v); }));
  };
  auto i = [&](const std::string& sec, const char* key, int def) {
    return Keyed<int>(
        store, sec, key, def, [&](const std::string& a, const char* k, int d) { return store.ReadInteger(a, k, d); },
        [&](const std::string& a, const char* k, int v) { store.WriteInteger(a, k, v); });
  };
  auto b = [&](const std::string& sec, const char* key, bool def) {
    return Keyed<bool>(
        store, sec, key, def, [&](const std::string& a, const char* k, bool d) { return store.ReadBool(a, k, d); },
        [&](const std::string& a, const char* k, bool v) { store.WriteBool(a, k, v); });
  };
  // A default-constructed settings object supplies the fallbacks, so a default changed in
  // TBarCodeSettings takes effect here as well. Separation and LogResult are not part of it and
  // carry literals of their own.
  const barcode::TBarCodeSettings d;
  s.Mode = i(section, "Mode", d.Mode);
  Separation = f(section, "Separation", 3);
  s.CenterX = f(section, "CenterX", d.CenterX);
  s.CenterY = f(section, "CenterY", d.CenterY);
  s.Angle = f(section, "Angle", d.Angle);
  s.AutoAngle = b(section, "AutoAngle", d.AutoAngle);
  s.Length = f(section, "Length", d.Length);
  s.Width = f(section, "Width", d.Width);
  s.Step = f(trace, "Step", d.Step);
  s.TraceWidth = i(trace, "TraceWidth", d.TraceWidth);
  s.Threshold = f(trace, "Threshold", d.Threshold);
  // AutoThreshold lies in the main section although Threshold lies in "TraceLine". WriteConfig
  // uses the same split; moving one side alone would lose the stored value.
  s.AutoThreshold = b(section, "AutoThreshold", d.AutoThreshold);
  s.TraceLineCount = i(trace, "TraceLineCount", d.TraceLineCount);
  s.SmoothBase = i(pre, "SmoothBase", d.SmoothBase);
  s.SmoothCount = i(pre, "SmoothCount", d.SmoothCount);
  s.Differentiation = i(pre, "Differentiation", d.Differentiation);
  s.Collapse = b(section, "Collapse", d.Collapse);
  s.Single = b(section, "Single", d.Single);
  s.LineMiddle = b(section, "LineMiddle", d.LineMiddle);
  s.MaxTries = i(section, "MaxTries", d.MaxTries);
  s.Progress = b(log, "Progress", d.Progress);
  s.Statistics = b(log, "Statistics", d.Statistics);
  LogResult = b(log, "Result", true);
  s.Code39 = b(sym, "Code39", d.Code39);
  s.Code128 = b(sym, "Code128", d.Code128);
  s.EAN8 = b(sym, "EAN8", d.EAN8);
  s.EAN13 = b(sym, "EAN13", d.EAN13);
  s.UPCA = b(sym, "UPCA", d.UPCA);
  // Having no key, this value returns to its default of 15 on each ReadConfig, whatever was set in
  // memory before.
  s.ActivityThreshold = d.ActivityThreshold;
}

void TBarCodeReader::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  const barcode::TBarCodeSettings& s = Settings;
  const std::string trace = JoinSectionPath({section, "TraceLine"});
  const std::string pre = JoinSectionPath({section, "Prefilter"});
  const std::string log = JoinSectionPath({section, "Log"});
  const std::string sym = JoinSectionPath({section, "Symbologies"});
  store.WriteInteger(section, "Mode", s.Mode);
  store.WriteFloat(section, "Separation", Separation);
  store.WriteFloat(section, "CenterX", s.CenterX);
  store.WriteFloat(section, "CenterY", s.CenterY);
  store.WriteFloat(section, "Angle", s.Angle);
  store.WriteBool(section, "AutoAngle", s.AutoAngle);
  store.WriteFloat(section, "Length", s.Length);
  store.WriteFloat(section, "Width", s.Width);
  store.WriteFloat(trace, "Step", s.Step);
  store.WriteInteger(trace, "TraceWidth", s.TraceWidth);
  store.WriteFloat(trace, "Threshold", s.Threshold);
  store.WriteBool(section, "AutoThreshold", s.AutoThreshold);
  store.WriteInteger(trace, "TraceLineCount", s.TraceLineCount);
  store.WriteInteger(pre, "SmoothBase", s.SmoothBase);
  store.WriteInteger(pre, "SmoothCount", s.SmoothCount);
  store.WriteInteger(pre, "Differentiation", s.Differentiation);
  store.WriteBool(section, "Collapse", s.Collapse);
  store.WriteBool(section, "Single", s.Single);
  store.WriteBool(section, "LineMiddle", s.LineMiddle);
  store.WriteInteger(section, "MaxTries", s.MaxTries);
  store.WriteBool(log, "Progress", s.Progress);
  store.WriteBool(log, "Statistics", s.Statistics);
  store.WriteBool(log, "Result", LogResult);
  store.WriteBool(sym, "Code39", s.Code39);
  store.WriteBool(sym, "Code128", s.Code128);
  store.WriteBool(sym, "EAN8", s.EAN8);
  store.WriteBool(sym, "EAN13", s.EAN13);
  store.WriteBool(sym, "UPCA", s.UPCA);
}

void TBarCodeReader::LogNote(const std::string& text) {
  // The decoder's lines come without a line feed, so it is added here. With no array state or no
  // log function the text is dropped.
  if (ArrState && ArrState->logFunc) ArrState->logFunc((text + "\n").c_str());
}

bool TBarCodeReader::Execute(void* image) {
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  const barcode::TBarCodeSettings s = Settings;
  // Progress or Statistics brackets the pass with start and exit lines; LogResult alone logs just
  // the result and errors.
  const bool summary = s.Progress || s.Statistics;
  const bool anyLog = summary || LogResult;
  if (summary) LogNote("Start BarCodeReader");
  kravik::ArrState state = ArrState;
  // Opens a new array chain, so that DeleteUnkept below can drop what the pass made and did not
  // keep.
  kravik::_newArrChain(state);
  std::string symbology, text;
  bool pass = false;
  try {
    pass = barcode::DecodeBarCode(*this, s, image, symbology, text, [this](const std::string& l) { LogNote(l); });
    // Both results are set before pass is tested, so a failed decode replaces the texts of the
    // previous image too.
    SetStringValue("Symbology", symbology);
    SetStringValue("Code", text);
    if (pass && (s.Progress || LogResult)) LogNote(symbology + ": " + text);
  } catch (const std::runtime_error& e) {
    // When DecodeBarCode throws, pass has not been assigned and stays false.
    ReportError(std::string("EXCEPTION: ") + e.what());
    if (anyLog) LogNote("EXCEPTION : " + GetName() + " - " + ClassName() + ".Execute " + e.what());
  }
  // Library errors are held in the array state rather than thrown, so they are asked for
  // separately, and cleared so that the next pass does not report them again. pass keeps the
  // decoder's verdict.
  if (const char* err = kravik::_errStr(state)) {
    ReportError(std::string("Kravik ERROR: ") + err);
    if (anyLog) LogNote("Kravik ERROR : " + GetName() + " - " + ClassName() + ".Execute " + err);
    kravik::_clearErr(state);
  }
  DeleteUnkept(state, 1);
  if (summary) LogNote("Exit BarCodeReader");
  return pass;
}

}  // namespace zyl
