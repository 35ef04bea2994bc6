// Text forms of points, circles, lines and bracket lists, and the string helpers: any text
// is read without reading outside it, and the answers stay within the text.
#include "FuzzSupport.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"

using namespace zyl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int stop = 0;
  (void)ScanFloat(text, stop);
  // One past the end is accepted too: for a text of 4 characters, stop may be anything from 0 to
  // 5.
  FUZZ_CHECK(stop >= 0 && stop <= static_cast<int>(text.size()) + 1, "scan stops within the text");
  (void)StrToXYf(text);
  (void)StrToXYZf(text);
  (void)StrToCir2f(text);
  (void)StrToCir3f(text);
  (void)StrToFloatScan(text);
  (void)StrToLin2f(text);
  (void)StrToLin3f(text);
  for (int index : {-1, 0, 1, 1000}) {
    int kind = -7;
    (void)StrToXYfArrWithKind(text, index, kind);
    (void)StrToXYZfArrWithKind(text, index, kind);
    (void)StrToFloatArrWithKind(text, index, kind);
    // A list may come back empty but not longer than the text, for index -1 or 1000 as much as for
    // 0.
    FUZZ_CHECK(ExtractList(text, index, kind).size() <= text.size(), "a list within the text");
    FUZZ_CHECK(ExtractListWithBrackets(text, index, kind).size() <= text.size(), "a list within the text");
  }
  (void)IsBracketList(text);
  (void)GetListKind(text);
  for (int kind : {-1, 0, 1, 2, 9}) (void)SetListKind(text, kind);
  FUZZ_CHECK(CountGroups(text) >= 0, "a group count");
  for (char sep : {';', ','}) {
    const int n = TokenCount(text, sep);
    FUZZ_CHECK(n >= 0, "a token count");
    // Indexes on both sides of the count: with n = 3 these are -1, 0, 1, 3 and 4.
    for (int i : {-1, 0, 1, n, n + 1}) {
      (void)GetToken(text, i, sep);
      (void)DeleteToken(text, i, sep);
    }
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<float> floats;
    (void)StrToIntArray(text, sep, ints);
    (void)StrToDoubleArray(text, sep, doubles);
    (void)StrToSingleArray(text, sep, floats);
  }
  int32_t v = 0;
  (void)TryStrToInt(text, v);
  const int start = TrailingDigitsStart(text);
  FUZZ_CHECK(start >= 0 && start <= static_cast<int>(text.size()), "digits start within the text");
  // EConvertError is an accepted answer; an exception of another type leaves the function and ends
  // the run.
  try {
    (void)TrailingNumber(text);
  } catch (const EConvertError&) {
  }
  // Integer division drops an odd character and the 1 makes room for it: 5 characters may give up
  // to 3 bytes.
  FUZZ_CHECK(HexDecode(text).size() <= text.size() / 2 + 1, "hexadecimal decodes to at most half");
  // Items are compared, not texts, since the input need not be written the way ToCommaText writes
  // it.
  FUZZ_CHECK(FromCommaText(ToCommaText(FromCommaText(text))) == FromCommaText(text),
             "a comma text reads back to its items");
  return 0;
}
