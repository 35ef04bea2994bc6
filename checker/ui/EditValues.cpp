/*
 * Formats numbers for edit controls and parses them back, so that a failed parse always quotes the
 * text exactly as typed.
 */
#include "checker/ui/EditValues.h"

#include <QLineEdit>

#include <cmath>

#include "foundation/ArrBinding.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"

namespace zyl {

QString FloatText(double value, int decimals) {
  if (!std::isfinite(value)) return QString::number(value);
  if (decimals < 0) return ToQ(FormatInvariant("%g", value));
  std::string s = FormatInvariant("%.*f", decimals, value);
  // With 3 decimals 1.5 goes from "1.500" to "1.5", 2 becomes "2", and -0.0004 passes through
  // "-0.000" and "-0" to "0". Looking for the point first protects whole numbers: 100 with 0
  // decimals stays "100".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return ToQ(s);
}

double TextToFloat(const QString& text) {
  const std::string t = TrimText(ToStd(text));
  try {
    // Thrown only to reach the handler below, which gives empty text the common message.
    if (t.empty()) throw EConvertError("");
    return StrToFloatAnySeparator(t);
  } catch (const EConvertError&) {
    throw EConvertError("'" + ToStd(text) + "' is not a valid floating point value");
  }
}

int TextToInt(const QString& text) {
  int32_t v = 0;
  if (!TryStrToInt(TrimText(ToStd(text)), v))
    throw EConvertError("'" + ToStd(text) + "' is not a valid integer value");
  return v;
}

void SetEditSingle(QLineEdit* edit, double value) {
  if (edit) edit->setText(FloatText(value, 3));
}

// A null edit reads as empty text and so raises the conversion error.
float GetEditSingle(const QLineEdit* edit) {
  return static_cast<float>(TextToFloat(edit ? edit->text() : QString()));
}

std::string ToStd(const QString& text) { return text.toStdString(); }
QString ToQ(const std::string& text) { return QString::fromStdString(text); }

}  // namespace zyl
