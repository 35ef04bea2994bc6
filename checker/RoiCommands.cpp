/*
 * Turns a region or centre command into numbers for a tool, and a tool's numbers into the answer
 * text. The SET readers first check verb and object, then take the VALUE text, then parse it as a
 * point list or as comma-separated numbers. The reply routines run the other way: they check the
 * command, compute corner or end points from centre, size and angle, and write them as a list.
 * Nothing is kept between calls. Geometry is computed in double and narrowed to float at the end,
 * and angles are degrees outside, radians inside.
 */
#include "checker/RoiCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "checker/DynVar.h"
#include "foundation/NumberFormat.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/ZylCmd.h"

namespace zyl {

namespace {

// Turns the exception of a failed conversion into false and leaves `out` as it was, so the parsers
// below can chain several conversions in one condition.
bool ToFloat(const std::string& text, float& out) {
  try {
    out = static_cast<float>(StrToFloatAnySeparator(text));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Strips blanks and tabs, not line ends. A text of blanks alone gives npos for both positions,
// hence the separate empty answer.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// OBJECT is itself counted as a field, so a count of 1 means that nothing follows it. A GET with
// further fields is left for other handlers.
bool IsExactGetRoi(const TZylCmd& cmd) { return IsGetRoiCmd(cmd) && cmd.GetCount() == 1; }

// `kind` goes in as lkParen and comes back as the bracket kind found in the text, so callers need
// not set it beforehand. A text that is no bracket list leaves both outputs alone.
bool ListPoints(const std::string& value, XYfArr& points, int& kind) {
  if (!IsBracketList(value)) return false;
  kind = lkParen;
  points = StrToXYfArrWithKind(value, 0, kind);
  return true;
}

double Deg(double rad) { return rad * 180.0 / M_PI; }

// Blank- and comma-separated items with double quotes grouping.
std::vector<std::string> CommaItems(const std::string& text) {
  std::vector<std::string> items;
  size_t i = 0, n = text.size();
  auto skipBlanks = [&] {
    while (i < n && text[i] == ' ') ++i;
  };
  skipBlanks();
  while (i < n) {
    std::string item;
    // Blanks and commas inside quotes belong to the item and the quotes are dropped. A quote that
    // is never closed takes the rest of the text.
    if (text[i] == '"') {
      ++i;
      while (i < n && text[i] != '"') item += text[i++];
      if (i < n) ++i;
    } else {
      while (i < n && text[i] != ',' && text[i] != ' ') item += text[i++];
    }
    items.push_back(item);
    skipBlanks();
    if (i < n && text[i] == ',') {
      ++i;
      skipBlanks();
      // A comma at the very end still announces an item, so "a," gives "a" and an empty one.
      if (i == n) items.emplace_back();
    }
  }
  return items;
}

// Cuts a centre into its three component texts without converting them, so that a component may be
// a name instead of a number. "((10,20),45)" splits at the commas into "((10", "20)" and "45)",
// and trimming the brackets leaves "10", "20" and "45".
bool DynCenterItems(const TZylCmd& cmd, std::string& x, std::string& y, std::string& a) {
  std::string value;
  if (!IsSetCenterCmd(cmd) || !GetCmdValue(cmd, value)) return false;
  std::vector<std::string> items = CommaItems(value);
  if (items.size() != 3) return false;
  for (std::string& s : items) s = Trim(s);
  if (items[0].rfind("((", 0) != 0) return false;
  // Both later items must end in ")" and hold at least one character before it; a lone ")" is
  // refused.
  for (int k = 1; k < 3; ++k)
    if (items[k].size() < 2 || items[k].back() != ')') return false;
  x = Trim(items[0].substr(2));
  y = Trim(items[1].substr(0, items[1].size() - 1));
  a = Trim(items[2].substr(0, items[2].size() - 1));
  return true;
}

}  // namespace

// ---- command checks ----

bool IsGetCmd(const TZylCmd& cmd, const std::string& object) {
  // At least one field is required, but more are allowed; routines that want the bare command use
  // IsExactGetRoi.
  return cmd.IsCommand("GET") && cmd.GetCount() >= 1 && cmd.ValueEquals("OBJECT", object);
}
bool IsSetCmd(const TZylCmd& cmd, const std::string& object) {
  // Two fields are the minimum, OBJECT and VALUE. The value's content is not looked at here, so an
  // empty one passes and is left to the parser.
  return cmd.IsCommand("SET") && cmd.GetCount() >= 2 && cmd.ValueEquals("OBJECT", object) &&
         cmd.HasKey("VALUE");
}
// Tells a missing VALUE (false) from an empty one (true with an empty text).
bool GetCmdValue(const TZylCmd& cmd, std::string& value) {
  if (!cmd.HasKey("VALUE")) return false;
  value = cmd.GetValue("VALUE");
  return true;
}
bool IsGetRoiCmd(const TZylCmd& cmd) { return IsGetCmd(cmd, "ROI"); }
bool IsSetRoiCmd(const TZylCmd& cmd) { return IsSetCmd(cmd, "ROI"); }
bool IsGetCenterCmd(const TZylCmd& cmd) { return IsGetCmd(cmd, "CENTER"); }
bool IsSetCenterCmd(const TZylCmd& cmd) { return IsSetCmd(cmd, "CENTER"); }
bool GetSetRoiValue(const TZylCmd& cmd, std::string& value) {
  return IsSetRoiCmd(cmd) && GetCmdValue(cmd, value);
}

// ---- text forms ----

std::string FormatCmdFloat(double value) {
  // Zero, negative zero included, is written "0". Infinities and NaN have no exponent to read from
  // the "%.4e" text, so they must leave before that step.
  if (value == 0.0 || !std::isfinite(value)) return value == 0.0 ? "0" : FormatInvariant("%g", value);
  // Five significant digits; the exponent after rounding decides the notation.
  std::string s = FormatNumber("%.4e", value);
  // The exponent is read from the rounded text because rounding can raise it: 99999.6 becomes
  // 1.0000e+05, so it is written as "1E+005" and not as a six-digit number.
  size_t e = s.find('e');
  int exp = std::atoi(s.c_str() + e + 1);
  auto strip = [](std::string t) {
    // Zeros are removed only behind a decimal point; without this test 12000 would shrink to "12".
    if (t.find('.') != std::string::npos) {
      while (!t.empty() && t.back() == '0') t.pop_back();
      if (!t.empty() && t.back() == '.') t.pop_back();
    }
    return t;
  };
  if (exp < 5 && std::fabs(value) >= 0.00001) {
    // Five significant digits leave 4 − exp decimals: 12.3456 has exponent 1, so 3 decimals and
    // "12.346".
    int decimals = std::max(0, 4 - exp);
    return strip(FormatInvariant("%.*f", decimals, value));
  }
  // The mantissa is taken from the already rounded text, so 123456 gives 1.2346 and then
  // "1.2346E+005", with at least three exponent digits.
  std::string mant = strip(FormatInvariant("%.4f", NumberOrDefault(s.substr(0, e), 0.0)));
  return mant + FormatInvariant("E%c%03d", exp < 0 ? '-' : '+', std::abs(exp));
}

std::string FormatPointText(double x, double y) {
  return "(" + FormatCmdFloat(x) + "," + FormatCmdFloat(y) + ")";
}

std::string FormatCenterText(double x, double y, double angle) {
  return "(" + FormatPointText(x, y) + "," + FormatCmdFloat(angle) + ")";
}

// Accepts a bracket list of exactly one point or a bare pair such as "10,20". A list with another
// number of points falls through to the pair test. x and y are written only after both numbers are
// known.
bool ParsePointText(const std::string& text, float& x, float& y) {
  if (IsBracketList(text)) {
    int kind = lkParen;
    XYfArr p = StrToXYfArrWithKind(text, 0, kind);
    if (p.size() == 1) {
      x = p[0].x;
      y = p[0].y;
      return true;
    }
  }
  if (TokenCount(text, ',') != 2) return false;
  float a, b;
  if (!ToFloat(GetToken(text, 1, ','), a) || !ToFloat(GetToken(text, 2, ','), b)) return false;
  x = a;
  y = b;
  return true;
}

bool ParseCenterText(const std::string& text, float& x, float& y, float& angle) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;
  // Nine characters is the shortest possible centre, "((1,2),3)".
  if (s.size() < 9 || s.compare(0, 2, "((") != 0 || s.back() != ')') return false;
  // Exactly two commas must remain as separators, so a comma used as decimal sign raises the count
  // and the text is refused.
  if (std::count(s.begin(), s.end(), ',') != 2) return false;
  // Drops the two opening brackets and the last closing one; the inner ")" goes next.
  // "((10,20),45)" becomes "10,20),45" and then "10,20,45", three plain tokens.
  s = s.substr(2, s.size() - 3);
  size_t close = s.find(')');
  if (close != std::string::npos) s.erase(close, 1);
  float a, b, c;
  if (!ToFloat(GetToken(s, 1, ','), a) || !ToFloat(GetToken(s, 2, ','), b) ||
      !ToFloat(GetToken(s, 3, ','), c))
    return false;
  x = a;
  y = b;
  angle = c;
  return true;
}

// ---- ROI commands ----

bool GetSetRoiPoints(const TZylCmd& cmd, XYfArr& points, bool& closed) {
  // `points` and `closed` change only on success. The bracket kind carries the shape's closure:
  // square brackets mean a closed polygon, other kinds an open path.
  std::string value;
  int kind = lkParen;
  XYfArr p;
  if (!GetSetRoiValue(cmd, value) || !ListPoints(value, p, kind)) return false;
  points = std::move(p);
  closed = kind == lkBracket;
  return true;
}

bool GetSetRoiPoint(const TZylCmd& cmd, float& x, float& y) {
  std::string value;
  return GetSetRoiValue(cmd, value) && ParsePointText(value, x, y);
}

namespace {
// Shared by both line readers; a list with more or fewer than two points is no line.
bool TwoPoints(const TZylCmd& cmd, XYf& p0, XYf& p1) {
  std::string value;
  XYfArr p;
  int kind;
  if (!GetSetRoiValue(cmd, value) || !ListPoints(value, p, kind) || p.size() != 2) return false;
  p0 = p[0];
  p1 = p[1];
  return true;
}
}  // namespace

// Start point, length and direction of the line from the first to the second point. (0;0) and
// (3;4) give length 5 and about 53.13 degrees; the angle lies between -180 and 180. Two equal
// points pass, with length 0 and angle 0.
bool GetSetRoiLine(const TZylCmd& cmd, float& x, float& y, float& length, float& angle) {
  XYf p0, p1;
  if (!TwoPoints(cmd, p0, p1)) return false;
  double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
  x = p0.x;
  y = p0.y;
  length = static_cast<float>(std::hypot(dx, dy));
  angle = static_cast<float>(Deg(std::atan2(dy, dx)));
  return true;
}

// Same length and angle as GetSetRoiLine, but x and y are the midpoint: (0;0) and (10;0) give (5,
// 0), length 10 and angle 0.
bool GetSetRoiCenteredLine(const TZylCmd& cmd, float& x, float& y, float& length, float& angle) {
  XYf p0, p1;
  if (!TwoPoints(cmd, p0, p1)) return false;
  double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
  x = static_cast<float>((double(p0.x) + p1.x) / 2);
  y = static_cast<float>((double(p0.y) + p1.y) / 2);
  length = static_cast<float>(std::hypot(dx, dy));
  angle = static_cast<float>(Deg(std::atan2(dy, dx)));
  return true;
}

bool GetSetRoiCenter(const TZylCmd& cmd, float& x, float& y, float& angle) {
  std::string value;
  return GetSetRoiValue(cmd, value) && ParseCenterText(value, x, y, angle);
}

// Tries a list of four or more points first and takes its bounding box, so corner order does not
// matter: corners (0;0), (10;0), (10;4), (0;4) give centre (5, 2) and size 10 by 4. Otherwise the
// value must be four numbers, centre then size.
bool GetSetRoiBox(const TZylCmd& cmd, float& cx, float& cy, float& ex, float& ey) {
  std::string value;
  if (!GetSetRoiValue(cmd, value)) return false;
  XYfArr p;
  int kind;
  if (ListPoints(value, p, kind) && p.size() >= 4) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const XYf& q : p) {
      x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
      y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    // A list without extent in x or y is not accepted as a box and goes on to the four-number
    // test.
    if (x1 > x0 && y1 > y0) {
      cx = (x0 + x1) / 2;
      cy = (y0 + y1) / 2;
      ex = x1 - x0;
      ey = y1 - y0;
      return true;
    }
  }
  if (TokenCount(value, ',') != 4) return false;
  return ToFloat(GetToken(value, 1, ','), cx) && ToFloat(GetToken(value, 2, ','), cy) &&
         ToFloat(GetToken(value, 3, ','), ex) && ToFloat(GetToken(value, 4, ','), ey);
}

// Fits a turned box to the first four points, which must run round the outline; further points are
// ignored. The edge from point 0 to point 1 gives the angle and thereby decides which side is ex.
bool GetSetRoiRotatedBox(const TZylCmd& cmd, float& cx, float& cy, float& ex, float& ey, float& angle) {
  std::string value;
  XYfArr p;
  int kind;
  if (!GetSetRoiValue(cmd, value) || !ListPoints(value, p, kind) || p.size() < 4) return false;
  const double a = std::atan2(double(p[1].y) - p[0].y, double(p[1].x) - p[0].x);
  const double d13 = std::hypot(double(p[3].x) - p[1].x, double(p[3].y) - p[1].y);
  const double d02 = std::hypot(double(p[2].x) - p[0].x, double(p[2].y) - p[0].y);
  // Points 0 and 2 and points 1 and 3 are opposite corners. The midpoint of the longer diagonal
  // becomes the centre; equal lengths, as in a true rectangle, use 1 and 3.
  const XYf& u = d13 >= d02 ? p[1] : p[0];
  const XYf& v = d13 >= d02 ? p[3] : p[2];
  const double mx = (double(u.x) + v.x) / 2, my = (double(u.y) + v.y) / 2;
  double hx = 0, hy = 0;
  const double c = std::cos(a), s = std::sin(a);
  for (int i = 0; i < 4; ++i) {
    // Rotation by −a of the corner moved by −centre (row vectors: q·R(−a)).
    const double dx = p[i].x - mx, dy = p[i].y - my;
    // Keeping the largest distance on each axis makes the box cover all four corners even when
    // they do not form an exact rectangle.
    hx = std::max(hx, std::fabs(dx * c + dy * s));
    hy = std::max(hy, std::fabs(-dx * s + dy * c));
  }
  const float fx = static_cast<float>(2 * hx), fy = static_cast<float>(2 * hy);
  // Tested after narrowing to float and before any output is written, so a flat box leaves the
  // caller's values alone.
  if (fx == 0 || fy == 0) return false;
  cx = static_cast<float>(mx);
  cy = static_cast<float>(my);
  ex = fx;
  ey = fy;
  angle = static_cast<float>(Deg(a));
  return true;
}

namespace {
std::string List(const XYfArr& p, int kind) { return XYfArrToStr(p, kind, 5); }

// Corners go round the outline starting with the edge along x. That order is what lets
// GetSetRoiRotatedBox recover the angle from the first two points of a reply.
XYfArr BoxCorners(double cx, double cy, double ex, double ey) {
  return {XYf{float(cx - ex / 2), float(cy - ey / 2)}, XYf{float(cx + ex / 2), float(cy - ey / 2)},
          XYf{float(cx + ex / 2), float(cy + ey / 2)}, XYf{float(cx - ex / 2), float(cy + ey / 2)}};
}
}  // namespace

// Points and lines are answered in braces and boxes in square brackets, the kind GetSetRoiPoints
// reads as closed.
bool ReplyRoiPoint(const TZylCmd& cmd, float x, float y, std::string& answer) {
  if (!IsExactGetRoi(cmd)) return false;
  answer = List({XYf{x, y}}, lkBrace);
  return true;
}

// Inverse of GetSetRoiLine: the second point lies `length` away from (x, y) in the direction of
// `angle`.
bool ReplyRoiLine(const TZylCmd& cmd, float x, float y, float length, float angle, std::string& answer) {
  if (!IsExactGetRoi(cmd)) return false;
  const double a = angle * M_PI / 180.0;
  answer = List({XYf{x, y}, XYf{float(x + length * std::cos(a)), float(y + length * std::sin(a))}}, lkBrace);
  return true;
}

// Steps half the length to either side of the centre, the inverse of GetSetRoiCenteredLine.
bool ReplyRoiCenteredLine(const TZylCmd& cmd, float x, float y, float length, float angle,
                          std::string& answer) {
  if (!IsExactGetRoi(cmd)) return false;
  const double a = angle * M_PI / 180.0;
  const double dx = length * std::cos(a) / 2, dy = length * std::sin(a) / 2;
  answer = List({XYf{float(x - dx), float(y - dy)}, XYf{float(x + dx), float(y + dy)}}, lkBrace);
  return true;
}

bool ReplyRoiBox(const TZylCmd& cmd, float cx, float cy, float ex, float ey, std::string& answer) {
  if (!IsExactGetRoi(cmd)) return false;
  answer = List(BoxCorners(cx, cy, ex, ey), lkBracket);
  return true;
}

bool ReplyRoiRotatedBox(const TZylCmd& cmd, float cx, float cy, float ex, float ey, float angle,
                        std::string& answer) {
  if (!IsExactGetRoi(cmd)) return false;
  XYfArr p = BoxCorners(cx, cy, ex, ey);
  if (angle != 0) {
    const double a = angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    for (XYf& q : p) {
      const double dx = double(q.x) - cx, dy = double(q.y) - cy;
      // Turns the corner about the box centre, x towards y for a positive angle. With centre (0,
      // 0), size 10 by 4 and 90 degrees, corner (-5, -2) goes to (2, -5).
      q = XYf{float(dx * c - dy * s + cx), float(dx * s + dy * c + cy)};
    }
  }
  answer = List(p, lkBracket);
  return true;
}

bool ReplyRoiCenter(const TZylCmd& cmd, float x, float y, float angle, std::string& answer) {
  if (!IsGetRoiCmd(cmd)) return false;
  answer = FormatCenterText(x, y, angle);
  return true;
}

// ---- centre commands ----

bool ReplyCenter(const TZylCmd& cmd, float x, float y, float angle, std::string& answer) {
  if (!IsGetCenterCmd(cmd)) return false;
  answer = FormatCenterText(x, y, angle);
  return true;
}

// A point has no direction, yet the answer keeps the centre form with angle 0, so readers of the
// reply need just one format.
bool ReplyCenterPoint(const TZylCmd& cmd, float x, float y, std::string& answer) {
  return ReplyCenter(cmd, x, y, 0, answer);
}

bool GetSetCenter(const TZylCmd& cmd, float& x, float& y, float& angle) {
  std::string value;
  return IsSetCenterCmd(cmd) && GetCmdValue(cmd, value) && ParseCenterText(value, x, y, angle);
}

bool GetSetCenterPoint(const TZylCmd& cmd, float& x, float& y) {
  std::string value;
  return IsSetCenterCmd(cmd) && GetCmdValue(cmd, value) && ParsePointText(value, x, y);
}

// Components are written through DynVarToText instead of FormatCmdFloat, so a linked one is not
// flattened to its present number.
bool ReplyDynCenter(const TZylCmd& cmd, const TDynVar& x, const TDynVar& y, const TDynVar& angle,
                    std::string& answer) {
  if (!IsGetCenterCmd(cmd)) return false;
  answer = "((" + DynVarToText(x) + "," + DynVarToText(y) + ")," + DynVarToText(angle) + ")";
  return true;
}

bool ReplyDynCenterPoint(const TZylCmd& cmd, const TDynVar& x, const TDynVar& y, std::string& answer) {
  if (!IsGetCenterCmd(cmd)) return false;
  answer = "((" + DynVarToText(x) + "," + DynVarToText(y) + "),0)";
  return true;
}

// The whole value is split before the first variable is assigned, so a malformed text changes none
// of them. With a null `angle` the third item must still be present, but is dropped.
bool SetDynCenter(const TZylCmd& cmd, TDynVar& x, TDynVar& y, TDynVar* angle) {
  std::string tx, ty, ta;
  if (!DynCenterItems(cmd, tx, ty, ta)) return false;
  TextToDynVar(x, tx);
  TextToDynVar(y, ty);
  if (angle) TextToDynVar(*angle, ta);
  return true;
}

bool SetDynCenterPoint(const TZylCmd& cmd, TDynVar& x, TDynVar& y) { return SetDynCenter(cmd, x, y, nullptr); }

}  // namespace zyl
