// Typed, ini-style configuration reads and writes over a property-bag document.
#pragma once

#include <string>
#include <string_view>

#include "foundation/XInifile.h"
#include "foundation/XVrk2.h"

namespace zyl {

// Joins the document class TXVrk2 to the IXInifile interface, so a caller holding just the
// interface can read and write typed values and still reach the document through GetObject. The
// interface is a virtual base because TVrkXXInifile reaches it a second time through IXXInifile;
// sharing one copy lets the overrides declared here serve both paths.
class TVrkXInifile : public TXVrk2, public virtual IXInifile {
 public:
  using TXVrk2::TXVrk2;

  void ReadSections(std::string_view section, std::vector<std::string>& list) override;
  void EraseSection(std::string_view section) override;
  void ReadSection(std::string_view section, std::vector<std::string>& list) override;
  void DeleteKey(std::string_view section, std::string_view key) override;
  bool ValueExists(std::string_view section, std::string_view key) override;
  bool SectionExists(std::string_view section) override;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) override;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) override;
  bool ReadBool(std::string_view section, std::string_view key, bool def) override;
  TDateTime ReadDate(std::string_view section, std::string_view key, TDateTime def) override;
  TDateTime ReadDateTime(std::string_view section, std::string_view key, TDateTime def) override;
  double ReadFloat(std::string_view section, std::string_view key, double def) override;
  TDateTime ReadTime(std::string_view section, std::string_view key, TDateTime def) override;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  void WriteInteger(std::string_view section, std::string_view key, int32_t value) override;
  void WriteBool(std::string_view section, std::string_view key, bool value) override;
  void WriteDate(std::string_view section, std::string_view key, TDateTime value) override;
  void WriteDateTime(std::string_view section, std::string_view key, TDateTime value) override;
  void WriteTime(std::string_view section, std::string_view key, TDateTime value) override;
  void WriteFloat(std::string_view section, std::string_view key, double value) override;
  // The qualified call is needed: a plain GetName() here would resolve to this same override and
  // recurse without end.
  std::string GetName() override { return TXVrk2::GetName(); }
  // Hands out this same object seen as its document base, not a copy, so the pointer is good for
  // as long as this object lives.
  TXVrk2* GetObject() override { return this; }
  TPoint ReadPoint(std::string_view section, std::string_view key, TPoint def) override;
  TRect ReadRect(std::string_view section, std::string_view key, TRect def) override;
  void ReadBounds(std::string_view section, std::string_view key, TRect def, int32_t& left,
                  int32_t& top, int32_t& width, int32_t& height) override;
  void WritePoint(std::string_view section, std::string_view key, TPoint value) override;
  void WriteRect(std::string_view section, std::string_view key, TRect value) override;
  void WriteBounds(std::string_view section, std::string_view key, int32_t left, int32_t top,
                   int32_t width, int32_t height) override;

  // Stored text forms: date "yyyymmdd", time "hhnnss:zzz", date-time both joined.
  // The parsers answer 0 for a text that does not convert.
  static std::string DateToText(TDateTime value);
  // Noon, the value 0.5, reads "120000:000" in this form.
  static std::string TimeToText(TDateTime value);
  static std::string DateTimeToText(TDateTime value);
  // The failure answer 0 is also a real date, 30 December 1899, so a caller cannot tell the two
  // apart from the result.
  static TDateTime TextToDate(std::string_view text);
  static TDateTime TextToTime(std::string_view text);
  static TDateTime TextToDateTime(std::string_view text);
  // Date-time values from their fields; 0 for fields out of range.
  static TDateTime MakeDate(int year, int month, int day);
  // The result is a fraction of a day, so 6:00:00.000 gives 0.25. Midnight is 0 as well, the same
  // answer as for fields out of range.
  static TDateTime MakeTime(int hour, int minute, int second, int msec);
};

}  // namespace zyl
