// ".arr" files: a load gives a whole tree or null with an error; a loaded tree saves and
// loads again to the same bytes.
#include <cstring>

#include "FuzzSupport.h"
#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"

using namespace kravik;

namespace {

void Quiet(ArrState, const char*) {}

// Reads every element so a wrong size shows as a bad read.
void Walk(void* a, int depth) {
  FUZZ_CHECK(depth < 100 && isArr(a), "loaded tree");
  volatile char sink = 0;
  if (isMatr(a)) {
    for (int r = 0; r < arrRows(a); ++r) {
      const char* row = matrRow<char>(a, r);
      for (size_t i = 0; i < static_cast<size_t>(arrCols(a)) * elemSize(a); ++i) sink = sink + row[i];
    }
  } else if (arrType(a) == t::arr) {
    for (int i = 0; i < vecLen(a); ++i)
      if (void* k = static_cast<void**>(a)[i]) Walk(k, depth + 1);
  } else {
    FUZZ_CHECK(vecLen(a) <= vecCap(a), "length within capacity");
    const char* d = static_cast<const char*>(a);
    for (size_t i = 0; i < static_cast<size_t>(vecLen(a)) * elemSize(a); ++i) sink = sink + d[i];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ArrState s = [] {
    ArrState st = newArrState(0, 0, 0);
    _setErrFunc(st, Quiet);
    return st;
  }();
  static zylfuzz::ScratchFile in(".arr"), out(".out.arr");
  zylfuzz::WriteFile(in.path, data, size);
  _clearErr(s);
  void* a = _loadArr(s, in.path.c_str());
  if (!a) {
    const char* e = _errStr(s);
    FUZZ_CHECK(e && *e, "a refused file leaves an error");
    return 0;
  }
  Walk(a, 0);
  FUZZ_CHECK(_saveArr(s, a, out.path.c_str()) == 1, "a loaded tree saves");
  _delArrTree(s, a);
  const std::string first = zylfuzz::ReadFile(out.path);
  void* b = _loadArr(s, out.path.c_str());
  FUZZ_CHECK(b != nullptr, "a saved tree loads");
  FUZZ_CHECK(_saveArr(s, b, out.path.c_str()) == 1, "a reloaded tree saves");
  _delArrTree(s, b);
  FUZZ_CHECK(zylfuzz::ReadFile(out.path) == first, "save, load, save gives the same bytes");
  return 0;
}
