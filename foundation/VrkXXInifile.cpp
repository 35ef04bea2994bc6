/*
 * Stores geometry records by breaking them down into scalar keys and reads them back the same way.
 * Each method joins section and key into the path of a sub-section, then either handles the
 * scalars there or passes the path on as the section of a smaller record. Lines and boxes thus end
 * in the point methods, and points and matrices end in ReadInteger, ReadFloat and their writing
 * counterparts from the base class. The key names are repeated in the reader and the writer of a
 * record, so the two must be changed together.
 */
#include "foundation/VrkXXInifile.h"

#include "foundation/SectionPath.h"

namespace zyl {

using namespace kravik;

namespace {
// The result serves as the section argument of the next call, which is how nesting works: a line
// under section "view", key "axis" has its first X in section "view.axis.Start".
std::string Sub(std::string_view section, std::string_view key) {
  return JoinSectionPath({section, key});
}
// The scalar interface works in double while the records hold float. Widening on the way out is
// exact; this narrowing on the way back rounds to a float.
float F(double v) { return static_cast<float>(v); }
}  // namespace

// Each component falls back by itself: if just X is stored, the result mixes the stored X with
// def.y.
XYi TVrkXXInifile::ReadXYi(std::string_view section, std::string_view key, const XYi& def) {
  std::string s = Sub(section, key);
  XYi r;
  r.x = ReadInteger(s, "X", def.x);
  r.y = ReadInteger(s, "Y", def.y);
  return r;
}

XYf TVrkXXInifile::ReadXYf(std::string_view section, std::string_view key, const XYf& def) {
  std::string s = Sub(section, key);
  XYf r;
  r.x = F(ReadFloat(s, "X", def.x));
  r.y = F(ReadFloat(s, "Y", def.y));
  return r;
}

XYZf TVrkXXInifile::ReadXYZf(std::string_view section, std::string_view key, const XYZf& def) {
  std::string s = Sub(section, key);
  XYZf r;
  r.x = F(ReadFloat(s, "X", def.x));
  r.y = F(ReadFloat(s, "Y", def.y));
  r.z = F(ReadFloat(s, "Z", def.z));
  return r;
}

// Members p and d go under "Start" and "Stop" as they are, with no sum or difference taken. A
// braced list is evaluated left to right, so "Start" is read first.
Lin2f TVrkXXInifile::ReadLin2f(std::string_view section, std::string_view key, const Lin2f& def) {
  std::string s = Sub(section, key);
  return {ReadXYf(s, "Start", def.p), ReadXYf(s, "Stop", def.d)};
}

Lin3f TVrkXXInifile::ReadLin3f(std::string_view section, std::string_view key, const Lin3f& def) {
  std::string s = Sub(section, key);
  return {ReadXYZf(s, "Start", def.p), ReadXYZf(s, "Stop", def.d)};
}

// The corners are not compared or swapped, so a box with min beyond max comes back as it was
// stored.
Box2i TVrkXXInifile::ReadBox2i(std::string_view section, std::string_view key, const Box2i& def) {
  std::string s = Sub(section, key);
  return {ReadXYi(s, "Min", def.min), ReadXYi(s, "Max", def.max)};
}

Box2f TVrkXXInifile::ReadBox2f(std::string_view section, std::string_view key, const Box2f& def) {
  std::string s = Sub(section, key);
  return {ReadXYf(s, "Min", def.min), ReadXYf(s, "Max", def.max)};
}

namespace {
// Matrix element (r, c), both from 1, is the key "m" r c.
std::string MKey(int r, int c) { return {'m', static_cast<char>('0' + r), static_cast<char>('0' + c)}; }
}  // namespace

M33f TVrkXXInifile::ReadM33f(std::string_view section, std::string_view key, const M33f& def) {
  std::string s = Sub(section, key);
  M33f r;
  // The flat index becomes a one-based pair, with the second digit running fastest: i = 5 gives 5
  // / 3 + 1 = 2 and 5 % 3 + 1 = 3, the key "m23".
  for (int i = 0; i < 9; ++i) r.m[i] = F(ReadFloat(s, MKey(i / 3 + 1, i % 3 + 1), def.m[i]));
  return r;
}

M44f TVrkXXInifile::ReadM44f(std::string_view section, std::string_view key, const M44f& def) {
  std::string s = Sub(section, key);
  M44f r;
  // Same scheme with four to a group: i = 11 gives the key "m34". Each index stays one digit,
  // which the key builder relies on.
  for (int i = 0; i < 16; ++i) r.m[i] = F(ReadFloat(s, MKey(i / 4 + 1, i % 4 + 1), def.m[i]));
  return r;
}

void TVrkXXInifile::WriteXYi(std::string_view section, std::string_view key, const XYi& v) {
  std::string s = Sub(section, key);
  WriteInteger(s, "X", v.x);
  WriteInteger(s, "Y", v.y);
}

void TVrkXXInifile::WriteXYf(std::string_view section, std::string_view key, const XYf& v) {
  std::string s = Sub(section, key);
  WriteFloat(s, "X", v.x);
  WriteFloat(s, "Y", v.y);
}

void TVrkXXInifile::WriteXYZf(std::string_view section, std::string_view key, const XYZf& v) {
  std::string s = Sub(section, key);
  WriteFloat(s, "X", v.x);
  WriteFloat(s, "Y", v.y);
  WriteFloat(s, "Z", v.z);
}

void TVrkXXInifile::WriteLin2f(std::string_view section, std::string_view key, const Lin2f& v) {
  std::string s = Sub(section, key);
  WriteXYf(s, "Start", v.p);
  WriteXYf(s, "Stop", v.d);
}

void TVrkXXInifile::WriteLin3f(std::string_view section, std::string_view key, const Lin3f& v) {
  std::string s = Sub(section, key);
  WriteXYZf(s, "Start", v.p);
  WriteXYZf(s, "Stop", v.d);
}

void TVrkXXInifile::WriteBox2i(std::string_view section, std::string_view key, const Box2i& v) {
  std::string s = Sub(section, key);
  WriteXYi(s, "Min", v.min);
  WriteXYi(s, "Max", v.max);
}

void TVrkXXInifile::WriteBox2f(std::string_view section, std::string_view key, const Box2f& v) {
  std::string s = Sub(section, key);
  WriteXYf(s, "Min", v.min);
  WriteXYf(s, "Max", v.max);
}

void TVrkXXInifile::WriteM33f(std::string_view section, std::string_view key, const M33f& v) {
  std::string s = Sub(section, key);
  // The index arithmetic must mirror ReadM33f; a change on one side would put stored elements in
  // the wrong place.
  for (int i = 0; i < 9; ++i) WriteFloat(s, MKey(i / 3 + 1, i % 3 + 1), v.m[i]);
}

void TVrkXXInifile::WriteM44f(std::string_view section, std::string_view key, const M44f& v) {
  std::string s = Sub(section, key);
  for (int i = 0; i < 16; ++i) WriteFloat(s, MKey(i / 4 + 1, i % 4 + 1), v.m[i]);
}

}  // namespace zyl
