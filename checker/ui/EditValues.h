// Numbers in edit controls: written with "." and up to the given decimals (trailing zeros
// dropped), read with "." or ",".  A text that is no number raises EConvertError with the
// message "'<text>' is not a valid floating point value" (or "... integer value").
#pragma once

#include <QString>

#include <string>

class QLineEdit;

namespace zyl {

QString FloatText(double value, int decimals);
double TextToFloat(const QString& text);
int TextToInt(const QString& text);
// Rounded to 3 decimals, like every region edit.
void SetEditSingle(QLineEdit* edit, double value);
float GetEditSingle(const QLineEdit* edit);
std::string ToStd(const QString& text);
QString ToQ(const std::string& text);

}  // namespace zyl

namespace zyl {
// A description's stored comma text as memo lines, and back.
QString CommaTextToLines(const std::string& text);
std::string LinesToCommaText(const QString& text);
}  // namespace zyl
