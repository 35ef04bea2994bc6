// deps: zyl_foundation zyl_vrk
// Load and save of a configuration of 10,000 sections x 10 keys, against plain pugixml
// parsing and serialising the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <pugixml.hpp>
#include <string>

#include "foundation/XVrk2.h"

namespace {

using namespace zyl;

struct TempFile {
  std::string path;
  ~TempFile() { std::remove(path.c_str()); }
};

const std::string& BigFile() {
  static const TempFile file{[] {
    std::string p = (std::filesystem::temp_directory_path() /
                     ("bench-vrk-" + std::to_string(::getpid()) + ".vrk")).string();
    TXVrk2 d("Bench");
    IVrk2& v = d.Vrk();
    for (int s = 0; s < 10000; ++s) {
      std::string sec = "Tools.Tool" + std::to_string(s);
      v.WriteInteger(sec, "Active", s % 2);
      v.WriteInteger(sec, "Count", s);
      v.WriteFloat(sec, "Gain", s * 0.001 + 1.0 / 3.0);
      v.WriteFloat(sec, "Offset", -s * 1.5);
      v.WriteText(sec, "Name", "Tool number " + std::to_string(s));
      v.WriteText(sec, "Image", "Cam\xC3\xA4" + std::to_string(s % 4));
      v.WriteBool(sec, "Visible", true);
      v.WriteInteger(sec, "Color", 0xFF00FF);
      v.WriteFloat(sec, "Angle", 0.25 * s);
      v.WriteText(sec, "Script", "x = 1\r\nprint(x)");
    }
    d.SaveToFile(p);
    return p;
  }()};
  return file.path;
}

void BM_VrkLoad(benchmark::State& st) {
  const std::string& f = BigFile();
  for (auto _ : st) {
    TXVrk2 d;
    if (!d.LoadFromFile(f)) st.SkipWithError("load failed");
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_VrkLoad)->Unit(benchmark::kMillisecond);

void BM_PugiLoad(benchmark::State& st) {
  const std::string& f = BigFile();
  for (auto _ : st) {
    pugi::xml_document doc;
    if (!doc.load_file(f.c_str(), pugi::parse_default, pugi::encoding_latin1)) st.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_PugiLoad)->Unit(benchmark::kMillisecond);

void BM_VrkSave(benchmark::State& st) {  // atomic: temporary file, fsync, rename
  TXVrk2 d;
  d.LoadFromFile(BigFile());
  std::string out = BigFile() + ".out";
  for (auto _ : st)
    if (!d.SaveToFile(out)) st.SkipWithError("save failed");
  std::remove(out.c_str());
}
BENCHMARK(BM_VrkSave)->Unit(benchmark::kMillisecond);

void BM_PugiSave(benchmark::State& st) {
  pugi::xml_document doc;
  doc.load_file(BigFile().c_str(), pugi::parse_default, pugi::encoding_latin1);
  std::string out = BigFile() + ".pugi";
  for (auto _ : st)
    if (!doc.save_file(out.c_str(), "  ", pugi::format_default, pugi::encoding_latin1))
      st.SkipWithError("save failed");
  std::remove(out.c_str());
}
BENCHMARK(BM_PugiSave)->Unit(benchmark::kMillisecond);

void BM_VrkGetXml(benchmark::State& st) {  // serialising only
  TXVrk2 d;
  d.LoadFromFile(BigFile());
  for (auto _ : st) benchmark::DoNotOptimize(d.GetXml());
}
BENCHMARK(BM_VrkGetXml)->Unit(benchmark::kMillisecond);

struct StringWriter : pugi::xml_writer {
  std::string s;
  void write(const void* data, size_t size) override { s.append(static_cast<const char*>(data), size); }
};

void BM_PugiToString(benchmark::State& st) {
  pugi::xml_document doc;
  doc.load_file(BigFile().c_str(), pugi::parse_default, pugi::encoding_latin1);
  for (auto _ : st) {
    StringWriter w;
    doc.save(w, "  ", pugi::format_default, pugi::encoding_utf8);
    benchmark::DoNotOptimize(w.s);
  }
}
BENCHMARK(BM_PugiToString)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
