// Script value texts (colours, Python quoting, definition lines, error line numbers): any
// text is read without reading outside it; a quoted literal holds the text.
#include "FuzzSupport.h"
#include "scripting/ScriptConvert.h"

using namespace zyl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)TextToColor(text);
  TColor c = 0;
  if (ColorFromName(text, c)) (void)ColorToScriptText(c);
  (void)PythonQuote(text);
  (void)PythonStringLiteral(text);
  (void)ToPythonIdentifier(text);
  (void)IsIdentifierList(text, ",");
  std::string name, params, result;
  (void)ParseDefLine(text, name, params);
  int number = 0;
  if (FindNumberAfter(text, "line", number)) ReplaceNumberAfter(text, "line", number, result, number / 2);
  (void)ErrorLineOf(text);
  ShiftErrorLine(text, 5, result);
  ShiftErrorLine(text, -2147483647, result);
  ShiftErrorOffset(text, 2147483647, result);
  return 0;
}
