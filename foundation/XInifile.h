// The typed configuration interfaces every reader and writer of configuration goes through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kravik/KravikRecords.h"

namespace zyl {

// A forward declaration is enough, as GetObject just returns a pointer; callers that use the
// document must include its own header.
class TXVrk2;

// A default point is the origin, and equality is exact on both coordinates.
struct TPoint {
  int32_t X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};
// Holds four edges, not a size. Braced values follow the member order left, top, right, bottom, so
// reordering the members would silently change such initialisers.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TRect&) const = default;
};
// Days since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

// Section arguments are whole dotted paths (empty = the root). Reads never fail: a missing
// key is written back with the default, a failed read is reported through the document's
// error event and yields the default. A failed write is reported and retried once.
class IXInifile {
 public:
  // Virtual, so an implementation can be destroyed through a pointer to the interface.
  virtual ~IXInifile() = default;

  virtual void ReadSections(std::string_view section, std::vector<std::string>& list) = 0;
  virtual void EraseSection(std::string_view section) = 0;
  virtual void ReadSection(std::string_view section, std::vector<std::string>& list) = 0;
  virtual void DeleteKey(std::string_view section, std::string_view key) = 0;
  // Ask this before a read when absence matters: a read yields the default for a missing key and
  // writes it back, after which the key is there.
  virtual bool ValueExists(std::string_view section, std::string_view key) = 0;
  virtual bool SectionExists(std::string_view section) = 0;
  // Because a missing key is stored with def, the first default used sticks: raising a default in
  // the program later does not affect documents that already hold the old one.
  virtual std::string ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) = 0;
  virtual int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) = 0;
  virtual bool ReadBool(std::string_view section, std::string_view key, bool def) = 0;
  // Dates count from 30 December 1899 as 0, so 2.25 is 1 January 1900 at 6:00. This call is for
  // the day part; use ReadDateTime to keep both parts in one key.
  virtual TDateTime ReadDate(std::string_view section, std::string_view key, TDateTime def) = 0;
  virtual TDateTime ReadDateTime(std::string_view section, std::string_view key, TDateTime def) = 0;
  // Works in double; records with float members are narrowed by the caller.
  virtual double ReadFloat(std::string_view section, std::string_view key, double def) = 0;
  virtual TDateTime ReadTime(std::string_view section, std::string_view key, TDateTime def) = 0;
  virtual void WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;
  virtual void WriteInteger(std::string_view section, std::string_view key, int32_t value) = 0;
  virtual void WriteBool(std::string_view section, std::string_view key, bool value) = 0;
  virtual void WriteDate(std::string_view section, std::string_view key, TDateTime value) = 0;
  virtual void WriteDateTime(std::string_view section, std::string_view key, TDateTime value) = 0;
  virtual void WriteTime(std::string_view section, std::string_view key, TDateTime value) = 0;
  virtual void WriteFloat(std::string_view section, std::string_view key, double value) = 0;
  virtual std::string GetName() = 0;
  // Lets code that holds the interface get at document features beyond it.
  virtual TXVrk2* GetObject() = 0;  // the implementing document
  // Points live in the sub-section "section.key" as "X", "Y"; rectangles as its
  // sub-sections "TopLeft" and "BottomRight".
  virtual TPoint ReadPoint(std::string_view section, std::string_view key, TPoint def) = 0;
  // For section "view" and key "area" the left edge is the key "X" in "view.area.TopLeft", and the
  // bottom edge is "Y" in "view.area.BottomRight".
  virtual TRect ReadRect(std::string_view section, std::string_view key, TRect def) = 0;
  // The default is given as edges while the four results are a position and a size, so a caller
  // with a default width must turn it into a right edge first.
  virtual void ReadBounds(std::string_view section, std::string_view key, TRect def,
                          int32_t& left, int32_t& top, int32_t& width, int32_t& height) = 0;
  virtual void WritePoint(std::string_view section, std::string_view key, TPoint value) = 0;
  virtual void WriteRect(std::string_view section, std::string_view key, TRect value) = 0;
  // Takes a position and a size, the same four values that ReadBounds hands back, whereas
  // WriteRect takes edges.
  virtual void WriteBounds(std::string_view section, std::string_view key, int32_t left,
                           int32_t top, int32_t width, int32_t height) = 0;
};

// Geometry records, each stored as a small sub-section of scalar keys under
// JoinSectionPath({section, key}).
class IXXInifile : public virtual IXInifile {
 public:
  // The default is taken apart with the record: a component missing from the document comes from
  // the matching component of def, so a partly stored record still gives a full result.
  virtual kravik::XYi ReadXYi(std::string_view section, std::string_view key, const kravik::XYi& def) = 0;
  virtual kravik::XYf ReadXYf(std::string_view section, std::string_view key, const kravik::XYf& def) = 0;
  // A line nests two points, in sub-sections "Start" and "Stop" below the record's own path.
  virtual kravik::Lin2f ReadLin2f(std::string_view section, std::string_view key, const kravik::Lin2f& def) = 0;
  // A box nests its corners as "Min" and "Max" in the same way.
  virtual kravik::Box2i ReadBox2i(std::string_view section, std::string_view key, const kravik::Box2i& def) = 0;
  virtual kravik::Box2f ReadBox2f(std::string_view section, std::string_view key, const kravik::Box2f& def) = 0;
  // Elements are separate keys named "m" plus two one-based digits, so the first is "m11" and the
  // last "m33".
  virtual kravik::M33f ReadM33f(std::string_view section, std::string_view key, const kravik::M33f& def) = 0;
  virtual kravik::XYZf ReadXYZf(std::string_view section, std::string_view key, const kravik::XYZf& def) = 0;
  virtual kravik::Lin3f ReadLin3f(std::string_view section, std::string_view key, const kravik::Lin3f& def) = 0;
  // Sixteen keys, "m11" to "m44".
  virtual kravik::M44f ReadM44f(std::string_view section, std::string_view key, const kravik::M44f& def) = 0;
  // The writers must use the same key names as the readers above, or a record written by one would
  // be read back as defaults by the other.
  virtual void WriteXYi(std::string_view section, std::string_view key, const kravik::XYi& value) = 0;
  virtual void WriteXYf(std::string_view section, std::string_view key, const kravik::XYf& value) = 0;
  virtual void WriteLin2f(std::string_view section, std::string_view key, const kravik::Lin2f& value) = 0;
  virtual void WriteBox2i(std::string_view section, std::string_view key, const kravik::Box2i& value) = 0;
  virtual void WriteBox2f(std::string_view section, std::string_view key, const kravik::Box2f& value) = 0;
  // Each element is a write of its own, so one matrix means nine separate WriteFloat calls, and
  // WriteM44f makes sixteen.
  virtual void WriteM33f(std::string_view section, std::string_view key, const kravik::M33f& value) = 0;
  virtual void WriteXYZf(std::string_view section, std::string_view key, const kravik::XYZf& value) = 0;
  virtual void WriteLin3f(std::string_view section, std::string_view key, const kravik::Lin3f& value) = 0;
  virtual void WriteM44f(std::string_view section, std::string_view key, const kravik::M44f& value) = 0;
};

}  // namespace zyl
