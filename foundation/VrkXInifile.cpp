/*
 * Gives typed, ini-style access to the sections and properties of an IVrk2 document. Scalar reads
 * and writes pass through ReadScalar and WriteScalar, which report failures to OnError: a failed
 * read answers the default, while a failed write is tried a second time and throws if that fails
 * too. Reading a missing key also stores the default, so reads can change the document. Dates and
 * times are kept as fixed-width text, and points and rectangles as integers in subsections named
 * after the key; both build on the scalar methods and share their error handling.
 */
#include "foundation/VrkXInifile.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <variant>

namespace zyl {

namespace {

// For example "Error reading Integer Main.Width" for section Main and key Width.
std::string Msg(const char* verb, const char* word, std::string_view section, std::string_view key) {
  std::string m = verb;
  m += ' ';
  m += word;
  m += ' ';
  m.append(section);
  m += '.';
  m.append(key);
  return m;
}

// A property as it was, to put back when a retried write fails too.
struct SavedProperty {
  // Decides which alternative of value is filled. Restore picks by type, and std::get throws if
  // the two disagree.
  int32_t type = 0;
  std::variant<bool, int32_t, double, std::string, TVrkBytes> value;
};

// An absent property gives nullopt, so WriteScalar knows there is nothing to put back. Types
// without a case of their own are kept as binary.
std::optional<SavedProperty> Capture(IVrk2& v, std::string_view s, std::string_view k) {
  if (v.PropertyExists(s, k) == 0) return std::nullopt;
  SavedProperty p;
  p.type = v.PropertyType(s, k);
  switch (p.type) {
    case vrkBool: p.value = v.GetBool(s, k); break;
    case vrkInteger: p.value = v.GetInteger(s, k); break;
    case vrkFloat: p.value = v.GetFloat(s, k); break;
    case vrkText: p.value = v.GetText(s, k); break;
    default: p.value = v.BinaryPropertyValue(s, k); break;
  }
  return p;
}

// The cases must match those in Capture; a type added to one switch has to be added to the other.
void Restore(IVrk2& v, std::string_view s, std::string_view k, const SavedProperty& p) {
  switch (p.type) {
    case vrkBool: v.WriteBool(s, k, std::get<bool>(p.value)); break;
    case vrkInteger: v.WriteInteger(s, k, std::get<int32_t>(p.value)); break;
    case vrkFloat: v.WriteFloat(s, k, std::get<double>(p.value)); break;
    case vrkText: v.WriteText(s, k, std::get<std::string>(p.value)); break;
    default: v.WriteBinary(s, k, std::get<TVrkBytes>(p.value)); break;
  }
}

// Answers the stored value if read sets found; otherwise stores def and answers it. An exception
// from the read or from storing the default is reported as a reading error, and def is still the
// answer.
template <class T, class Read, class Write>
T ReadScalar(TXVrk2& doc, const char* word, std::string_view s, std::string_view k, T def,
             Read read, Write write, void (*report)(TXVrk2&, const std::string&)) {
  try {
    bool found = false;
    T v = read(found);
    if (found) return v;
    write(def);
  } catch (const std::exception&) {
    report(doc, Msg("Error reading", word, s, k));
  }
  return def;
}

// The first failure is reported even when the second attempt then succeeds. The write callback can
// run twice, so it must be repeatable.
template <class Write>
void WriteScalar(TXVrk2& doc, const char* word, std::string_view s, std::string_view k,
                 Write write, void (*report)(TXVrk2&, const std::string&)) {
  try {
    write();
    return;
  } catch (const std::exception&) {
    report(doc, Msg("Error writing", word, s, k));
  }
  // Once more without the old property; should that fail too, the old one is put back.
  IVrk2& v = doc.Vrk();
  // The old value has to be captured before the deletion, since it cannot be read afterwards.
  std::optional<SavedProperty> old = Capture(v, s, k);
  v.DeleteProperty(s, k);
  try {
    write();
  } catch (...) {
    // A failure while restoring is swallowed, so the rethrow below passes on the exception of the
    // second write.
    if (old) {
      try {
        Restore(v, s, k, *old);
      } catch (const std::exception&) {
      }
    }
    throw;
  }
}

// Without a handler the message is dropped, and a failed read then looks like a missing key.
void Report(TXVrk2& doc, const std::string& m) {
  if (doc.OnError) doc.OnError(&doc, m);
}

// Days from 1 March of year 0 based civil dates (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day at its end; January and February
  // belong to the year before.
  y -= m <= 2;
  // An era is 400 years or 146097 days. The adjustment for negative years makes the division round
  // down, so yoe stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The shift makes 1 January 1970 day 0. For 30 December 1899, era 4 and doe 109511 give 584388 +
  // 109511 - 719468 = -25569.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same eras and March-based years: -25569 gives doe 109511,
// yoe 299, doy 304 and mp 9, which is 30 December 1899.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Day 0 of a TDateTime, so kEpoch is added to or subtracted from the day counts of the two
// functions above.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);
constexpr int64_t kMsPerDay = 86400000;

// Whole days and milliseconds of the day of a date-time value: the date plus the time of day
// (before 30 December 1899 too), as a date-time text is read.
void Split(TDateTime v, int64_t& days, int64_t& ms) {
  if (!std::isfinite(v)) v = 0;
  // Rounding down keeps the time of day non-negative: -1.25 becomes day -2 and 64800000 ms, that
  // is 18:00.
  days = static_cast<int64_t>(std::floor(v));
  ms = std::llround((v - static_cast<double>(days)) * kMsPerDay);
  // Rounding can reach a full day: 0.999999999 gives 86400000 ms, which becomes day 1 at 0 ms.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += 1;
  }
}

// Accepts exactly n decimal digits, with no sign or blank. out is written only on success, so
// callers must test the result before using it.
bool Digits(std::string_view t, size_t pos, size_t n, int& out) {
  if (t.size() < pos + n) return false;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  out = v;
  return true;
}

TDateTime Combine(TDateTime date, TDateTime time) { return date + time; }

}  // namespace

// An impossible date gives 0, which is also the value of 30 December 1899. A valid date gives
// whole days from there, so 1 January 1900 is 2.
TDateTime TVrkXInifile::MakeDate(int year, int month, int day) {
  static const int mdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int dim = mdays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > dim) return 0;
  return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                           static_cast<unsigned>(day)) - kEpoch);
}

// Gives the fraction of a day, 0.75 for 18:00. A field out of range gives 0, the same as midnight.
TDateTime TVrkXInifile::MakeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      msec < 0 || msec > 999)
    return 0;
  return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMsPerDay;
}

// Zero padding keeps the eight columns that TextToDate expects, for years up to 9999; the value 0
// gives "18991230".
std::string TVrkXInifile::DateToText(TDateTime value) {
  int64_t days, ms, y;
  unsigned m, d;
  Split(value, days, ms);
  CivilFromDays(days + kEpoch, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld%02u%02u", static_cast<long long>(y), m, d);
  return buf;
}

// Split leaves less than a full day, so the hour is at most 23; 0.75 gives "180000:000".
std::string TVrkXInifile::TimeToText(TDateTime value) {
  int64_t days, ms;
  Split(value, days, ms);
  int h = static_cast<int>(ms / 3600000), n = static_cast<int>(ms / 60000 % 60),
      s = static_cast<int>(ms / 1000 % 60), z = static_cast<int>(ms % 1000);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d:%03d", h, n, s, z);
  return buf;
}

// Both halves use the rounding in Split, so a carry past midnight shows in each: 0.999999999 gives
// "18991231000000:000".
std::string TVrkXInifile::DateTimeToText(TDateTime value) {
  return DateToText(value) + TimeToText(value);
}

TDateTime TVrkXInifile::TextToDate(std::string_view t) {
  int y, m, d;
  if (!Digits(t, 0, 4, y) || !Digits(t, 4, 2, m) || !Digits(t, 6, 2, d)) return 0;
  return MakeDate(y, m, d);
}

// The character at position 6 is skipped without a check; the milliseconds start at position 7.
TDateTime TVrkXInifile::TextToTime(std::string_view t) {
  int h, n, s, z;
  if (!Digits(t, 0, 2, h) || !Digits(t, 2, 2, n) || !Digits(t, 4, 2, s) || !Digits(t, 7, 3, z))
    return 0;
  return MakeTime(h, n, s, z);
}

// Eight characters or fewer are read as a date at midnight. A malformed half counts as 0 and the
// other half is still used.
TDateTime TVrkXInifile::TextToDateTime(std::string_view t) {
  TDateTime date = TextToDate(t.substr(0, std::min<size_t>(8, t.size())));
  TDateTime time = t.size() > 8 ? TextToTime(t.substr(8)) : 0;
  return Combine(date, time);
}

// An empty section name asks for the top level and needs no existence test; a section that does
// not exist leaves the list empty.
void TVrkXInifile::ReadSections(std::string_view section, std::vector<std::string>& list) {
  list.clear();
  if (section.empty() || SectionExists(section)) list = Vrk().SectionNames(section);
}

// IVrk2 addresses a section by parent and name, so the path is split first. A missing section is
// ignored.
void TVrkXInifile::EraseSection(std::string_view section) {
  auto [parent, name] = SplitSectionPath(section);
  if (Vrk().SectionExists(parent, name) != 0) Vrk().DeleteSection(parent, name);
}

void TVrkXInifile::ReadSection(std::string_view section, std::vector<std::string>& list) {
  list.clear();
  if (SectionExists(section)) list = Vrk().PropertyNames(section);
}

void TVrkXInifile::DeleteKey(std::string_view section, std::string_view key) {
  if (Vrk().PropertyExists(section, key) != 0) Vrk().DeleteProperty(section, key);
}

bool TVrkXInifile::ValueExists(std::string_view section, std::string_view key) {
  return Vrk().PropertyExists(section, key) == 1;
}

bool TVrkXInifile::SectionExists(std::string_view section) {
  auto [parent, name] = SplitSectionPath(section);
  return Vrk().SectionExists(parent, name) != 0;
}

std::string TVrkXInifile::ReadString(std::string_view s, std::string_view k, std::string_view def) {
  IVrk2& v = Vrk();
  return ReadScalar<std::string>(
      *this, "Text", s, k, std::string(def), [&](bool& f) { return v.ReadText(s, k, f); },
      [&](const std::string& d) { v.WriteText(s, k, d); }, Report);
}

int32_t TVrkXInifile::ReadInteger(std::string_view s, std::string_view k, int32_t def) {
  IVrk2& v = Vrk();
  return ReadScalar<int32_t>(
      *this, "Integer", s, k, def, [&](bool& f) { return v.ReadInteger(s, k, f); },
      [&](int32_t d) { v.WriteInteger(s, k, d); }, Report);
}

bool TVrkXInifile::ReadBool(std::string_view s, std::string_view k, bool def) {
  IVrk2& v = Vrk();
  return ReadScalar<bool>(
      *this, "Boolean", s, k, def, [&](bool& f) { return v.ReadBool(s, k, f); },
      [&](bool d) { v.WriteBool(s, k, d); }, Report);
}

double TVrkXInifile::ReadFloat(std::string_view s, std::string_view k, double def) {
  IVrk2& v = Vrk();
  return ReadScalar<double>(
      *this, "Float", s, k, def, [&](bool& f) { return v.ReadFloat(s, k, f); },
      [&](double d) { v.WriteFloat(s, k, d); }, Report);
}

// The default passes through the text form too, so its time of day is lost: 1.75 comes back as 1.
// Stored text that is malformed gives 0, not def.
TDateTime TVrkXInifile::ReadDate(std::string_view s, std::string_view k, TDateTime def) {
  return TextToDate(ReadString(s, k, DateToText(def)));
}

TDateTime TVrkXInifile::ReadTime(std::string_view s, std::string_view k, TDateTime def) {
  return TextToTime(ReadString(s, k, TimeToText(def)));
}

// The default comes back rounded to milliseconds, as the text holds nothing finer.
TDateTime TVrkXInifile::ReadDateTime(std::string_view s, std::string_view k, TDateTime def) {
  return TextToDateTime(ReadString(s, k, DateTimeToText(def)));
}

void TVrkXInifile::WriteString(std::string_view s, std::string_view k, std::string_view value) {
  WriteScalar(*this, "Text", s, k, [&] { Vrk().WriteText(s, k, value); }, Report);
}

void TVrkXInifile::WriteInteger(std::string_view s, std::string_view k, int32_t value) {
  WriteScalar(*this, "Integer", s, k, [&] { Vrk().WriteInteger(s, k, value); }, Report);
}

void TVrkXInifile::WriteBool(std::string_view s, std::string_view k, bool value) {
  WriteScalar(*this, "Boolean", s, k, [&] { Vrk().WriteBool(s, k, value); }, Report);
}

void TVrkXInifile::WriteFloat(std::string_view s, std::string_view k, double value) {
  WriteScalar(*this, "Float", s, k, [&] { Vrk().WriteFloat(s, k, value); }, Report);
}

void TVrkXInifile::WriteDate(std::string_view s, std::string_view k, TDateTime value) {
  WriteString(s, k, DateToText(value));
}

void TVrkXInifile::WriteTime(std::string_view s, std::string_view k, TDateTime value) {
  WriteString(s, k, TimeToText(value));
}

void TVrkXInifile::WriteDateTime(std::string_view s, std::string_view k, TDateTime value) {
  WriteString(s, k, DateTimeToText(value));
}

namespace {
std::string SubSection(std::string_view section, std::string_view key) {
  std::string r(section);
  r += '.';
  r.append(key);
  return r;
}
}  // namespace

// For section Main and key Pos, the keys X and Y are read in Main.Pos. Each coordinate falls back
// to its own default.
TPoint TVrkXInifile::ReadPoint(std::string_view section, std::string_view key, TPoint def) {
  std::string sub = SubSection(section, key);
  return {ReadInteger(sub, "X", def.X), ReadInteger(sub, "Y", def.Y)};
}

// Two separate writes: if the one for Y throws, X has already been stored.
void TVrkXInifile::WritePoint(std::string_view section, std::string_view key, TPoint value) {
  std::string sub = SubSection(section, key);
  WriteInteger(sub, "X", value.X);
  WriteInteger(sub, "Y", value.Y);
}

// Nests one level deeper than a point: key Box in Main uses Main.Box.TopLeft and
// Main.Box.BottomRight.
TRect TVrkXInifile::ReadRect(std::string_view section, std::string_view key, TRect def) {
  std::string sub = SubSection(section, key);
  TPoint tl = ReadPoint(sub, "TopLeft", {def.Left, def.Top});
  TPoint br = ReadPoint(sub, "BottomRight", {def.Right, def.Bottom});
  return {tl.X, tl.Y, br.X, br.Y};
}

void TVrkXInifile::WriteRect(std::string_view section, std::string_view key, TRect value) {
  std::string sub = SubSection(section, key);
  WritePoint(sub, "TopLeft", {value.Left, value.Top});
  WritePoint(sub, "BottomRight", {value.Right, value.Bottom});
}

// The document holds corners, and def is given as corners too; the size is derived, so Left 10 and
// Right 110 give width 100.
void TVrkXInifile::ReadBounds(std::string_view section, std::string_view key, TRect def,
                              int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
  TRect r = ReadRect(section, key, def);
  left = r.Left;
  top = r.Top;
  // 64-bit differences, so a hand-edited extreme rectangle wraps instead of overflowing
  width = static_cast<int32_t>(int64_t{r.Right} - r.Left);
  height = static_cast<int32_t>(int64_t{r.Bottom} - r.Top);
}

void TVrkXInifile::WriteBounds(std::string_view section, std::string_view key, int32_t left,
                               int32_t top, int32_t width, int32_t height) {
  // The sum wraps when narrowed, and ReadBounds undoes it: left 2147483647 with width 1 stores
  // Right as -2147483648, and the difference wraps back to 1.
  WriteRect(section, key, {left, top, static_cast<int32_t>(int64_t{left} + width),
                           static_cast<int32_t>(int64_t{top} + height)});
}

}  // namespace zyl
