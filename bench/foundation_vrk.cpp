// deps: zyl_foundation zyl_vrk
// Load and save of a configuration of 10,000 sections x 10 keys, against plain pugixml
// parsing and serialising the same file.  The pairs run interleaved in random order
// (--benchmark_enable_random_interleaving, on unless given) so both sides see the same
// machine; compare BM_VrkLoad with BM_PugiLoad (the Latin-1 file as stored) and
// BM_VrkLoadUtf8 with BM_PugiLoadUtf8 (the same document in UTF-8: no recoding on either side).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <pugixml.hpp>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/XVrk2.h"
#include "platform/vrk/Vrk2.h"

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

// Both loads are checked once before timing: the store must hold the last tool's values and
// pugixml's tree the same last section and text, so neither side times a failed load.
bool StoreLoadIsRight(IVrk2& v) {
  bool found = false;
  return v.SectionNames("Tools").size() == 10000 &&
         v.ReadText("Tools.Tool9999", "Name", found) == "Tool number 9999" && found &&
         v.ReadText("Tools.Tool9999", "Image", found) == "Cam\xC3\xA4" "3" && v.ReadInteger("Tools.Tool9999", "Count", found) == 9999;
}

bool PugiLoadIsRight(const pugi::xml_document& doc) {
  pugi::xml_node tools = doc.child("VRK").find_child_by_attribute("Section", "name", "Tools");
  pugi::xml_node last = tools.last_child();
  return std::distance(tools.begin(), tools.end()) == 10000 &&
         std::string_view(last.attribute("name").value()) == "Tool9999" &&
         std::string_view(last.find_child_by_attribute("Text", "name", "Image").child_value()) == "Cam\xC3\xA4" "3";
}

// The store's own load (platform/vrk): read, recode, parse and build its tree.
void BM_VrkLoad(benchmark::State& st) {
  const std::string& f = BigFile();
  {
    auto v = CreateVrk2();
    v->LoadFromFile(f);
    if (!StoreLoadIsRight(*v)) {
      st.SkipWithError("store load gives a wrong document");
      return;
    }
  }
  for (auto _ : st) {
    auto v = CreateVrk2();
    v->LoadFromFile(f);
    benchmark::DoNotOptimize(v->SectionExists("", "Tools"));
    st.PauseTiming();  // freeing the document is not its load, on either side
    v.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_VrkLoad)->Unit(benchmark::kMillisecond);

// Plain pugixml reading the same file into its tree, in the same encoding.
void BM_PugiLoad(benchmark::State& st) {
  const std::string& f = BigFile();
  {
    pugi::xml_document doc;
    if (!doc.load_file(f.c_str(), pugi::parse_default, pugi::encoding_latin1) || !PugiLoadIsRight(doc)) {
      st.SkipWithError("pugixml load gives a wrong document");
      return;
    }
  }
  for (auto _ : st) {
    auto doc = std::make_unique<pugi::xml_document>();
    if (!doc->load_file(f.c_str(), pugi::parse_default, pugi::encoding_latin1)) st.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc->first_child().name());
    st.PauseTiming();
    doc.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_PugiLoad)->Unit(benchmark::kMillisecond);

// The same document written in UTF-8 (declared so): the pair without recoding on either side,
// the store's reader against pugixml's parse alone.
const std::string& Utf8File() {
  static const TempFile file{[] {
    pugi::xml_document doc;
    doc.load_file(BigFile().c_str(), pugi::parse_default, pugi::encoding_latin1);
    if (pugi::xml_node decl = doc.first_child(); decl.type() == pugi::node_declaration)
      decl.attribute("encoding").set_value("utf-8");
    std::string p = BigFile() + ".utf8.vrk";
    doc.save_file(p.c_str(), "  ", pugi::format_default, pugi::encoding_utf8);
    return p;
  }()};
  return file.path;
}

void BM_VrkLoadUtf8(benchmark::State& st) {
  const std::string& f = Utf8File();
  {
    auto v = CreateVrk2();
    v->LoadFromFile(f);
    if (!StoreLoadIsRight(*v)) {
      st.SkipWithError("store load gives a wrong document");
      return;
    }
  }
  for (auto _ : st) {
    auto v = CreateVrk2();
    v->LoadFromFile(f);
    benchmark::DoNotOptimize(v->SectionExists("", "Tools"));
    st.PauseTiming();
    v.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_VrkLoadUtf8)->Unit(benchmark::kMillisecond);

void BM_PugiLoadUtf8(benchmark::State& st) {
  const std::string& f = Utf8File();
  {
    pugi::xml_document doc;
    if (!doc.load_file(f.c_str(), pugi::parse_default, pugi::encoding_utf8) || !PugiLoadIsRight(doc)) {
      st.SkipWithError("pugixml load gives a wrong document");
      return;
    }
  }
  for (auto _ : st) {
    auto doc = std::make_unique<pugi::xml_document>();
    if (!doc->load_file(f.c_str(), pugi::parse_default, pugi::encoding_utf8)) st.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc->first_child().name());
    st.PauseTiming();
    doc.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_PugiLoadUtf8)->Unit(benchmark::kMillisecond);

// The foundation's wrapper over the store.
void BM_XVrk2Load(benchmark::State& st) {
  const std::string& f = BigFile();
  for (auto _ : st) {
    TXVrk2 d;
    if (!d.LoadFromFile(f)) st.SkipWithError("load failed");
    benchmark::DoNotOptimize(d.Vrk().SectionExists("", "Tools"));
  }
}
BENCHMARK(BM_XVrk2Load)->Unit(benchmark::kMillisecond);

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

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  bool given = false;
  for (char* a : args) given = given || std::string_view(a).starts_with("--benchmark_enable_random_interleaving");
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char repetitions[] = "--benchmark_repetitions=5";
  if (!given) {
    args.insert(args.begin() + 1, interleave);
    args.insert(args.begin() + 2, repetitions);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
