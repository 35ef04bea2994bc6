// Tuple texts and nested number lists: any text is read without reading outside it.
#include "FuzzSupport.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"

using namespace zyl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)IsTupleText(text);
  (void)IsFlatTuple(text);
  (void)ListToTuple(text);
  for (int kind : {0, 1, 2, 5}) (void)TupleToList(text, kind);
  (void)StrToFloatArrArr(text);
  (void)StrToXYfArrArr(text);
  (void)StrToXYZfArrArr(text);
  return 0;
}
