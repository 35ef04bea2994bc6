// Numbers in engine texts (configuration, commands, scripts, stored results): written with
// "." as decimal separator whatever the process locale, read with "." or ",".  Every place
// of the engine that writes or reads a number in such a text goes through here.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include <locale.h>

namespace zyl {

// printf-style formatting in the invariant ("C") numeric format.
std::string FormatNumber(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatNumber(const char* pattern, va_list args);
// "%.15g" for a negative precision, else fixed with that many decimals.
std::string NumberToText(double value, int precision = -1);

// The whole text (blanks around it ignored) as a decimal number, "." or "," as separator,
// an optional sign; false (value untouched) when it is not one.
bool ParseNumber(std::string_view text, double& value);
// The same, answering `fallback` for a text that is not a number.
double NumberOrDefault(std::string_view text, double fallback);

// The process locale's decimal separator, for texts a user reads in the locale's form.
char LocaleDecimalPoint();

// The "C" locale, made once per process.
locale_t InvariantLocale();

// Switches the calling thread to the "C" locale while alive (for code that calls the
// printf family many times).
class TInvariantNumbers {
 public:
  TInvariantNumbers() : old_(uselocale(InvariantLocale())) {}
  ~TInvariantNumbers() { uselocale(old_); }
  TInvariantNumbers(const TInvariantNumbers&) = delete;
  TInvariantNumbers& operator=(const TInvariantNumbers&) = delete;

 private:
  locale_t old_;
};

}  // namespace zyl
