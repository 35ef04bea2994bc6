/*
 * Converts numbers, points and nested arrays to tuple text and back, and rewrites bracket lists as
 * tuples and the reverse. The functions that write numbers go through InvariantWriter, which
 * switches the calling thread's locale while it formats and then puts the old one back. The StrTo
 * functions share WalkNested, which finds inner groups by parenthesis depth and hands each range
 * to NumbersIn or PointsIn. ListToTuple and TupleToList only exchange characters without parsing
 * numbers, so the order of their replacements matters.
 */
#include "foundation/TupleText.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "foundation/NumberFormat.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"

namespace zyl {

namespace {

// Appends numbers in the invariant format while it lives on the calling thread.
class InvariantWriter {
 public:
  // snprintf takes its decimal point from the current locale. uselocale returns the locale it
  // replaces, and old_ keeps that for the destructor, so writers that overlap on one thread must
  // be destroyed in reverse order of construction.
  InvariantWriter(std::string& out, int precision) : out_(out), precision_(precision), old_(uselocale(InvariantLocale())) {}
  ~InvariantWriter() { uselocale(old_); }
  // A copy would put the old locale back a second time, possibly in the middle of another writer's
  // work.
  InvariantWriter(const InvariantWriter&) = delete;
  InvariantWriter& operator=(const InvariantWriter&) = delete;

  void Num(double v) {
    char buf[400];
    // A negative precision is the general form with 15 significant digits.
    int n = precision_ < 0 ? std::snprintf(buf, sizeof buf, "%.15g", v)
                           : std::snprintf(buf, sizeof buf, "%.*f", precision_, v);
    if (n < 0) return;
    // snprintf returns the length it wanted to write, so n at or above the buffer size means the
    // text was cut. Only the fixed form with a large precision gets here (1.0 with 500 decimals
    // needs 502 characters), so the second pass needs no general form.
    if (static_cast<size_t>(n) < sizeof buf) {
      out_.append(buf, static_cast<size_t>(n));
    } else {
      std::string big(static_cast<size_t>(n) + 1, '\0');
      std::snprintf(big.data(), big.size(), "%.*f", precision_, v);
      out_.append(big.data(), static_cast<size_t>(n));
    }
  }
  // The trailing comma belongs to the point itself, so Points adds no separator, while Values and
  // the array-of-arrays functions add their own.
  void Point(const XYf& p) {
    out_ += '(';
    Num(p.x);
    out_ += ',';
    Num(p.y);
    out_ += "),";
  }
  void Point(const XYZf& p) {
    out_ += '(';
    Num(p.x);
    out_ += ',';
    Num(p.y);
    out_ += ',';
    Num(p.z);
    out_ += "),";
  }
  void Values(const floatArr& a) {
    out_ += '(';
    for (float v : a) {
      Num(v);
      out_ += ',';
    }
    out_ += ')';
  }
  template <class P>
  void Points(const std::vector<P>& a) {
    out_ += '(';
    for (const P& p : a) Point(p);
    out_ += ')';
  }

 private:
  std::string& out_;
  int precision_;
  locale_t old_;
};

// Blanks are spaces and tabs only; line breaks stay in the text.
std::string RemoveBlanks(std::string_view t) {
  std::string r;
  r.reserve(t.size());
  for (char c : t)
    if (c != ' ' && c != '\t') r += c;
  return r;
}


bool IsTupleNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e'; }

// The numbers of t[b, e): each maximal run of tuple number characters, read as its longest
// valid decimal beginning.
std::vector<double> NumbersIn(std::string_view t, size_t b, size_t e) {
  std::vector<double> r;
  size_t i = b;
  while (i < e) {
    if (!IsTupleNumberChar(t[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < e && IsTupleNumberChar(t[j])) ++j;
    std::string_view run = t.substr(i, j - i);
    // ScanFloat treats "," as "."; runs hold no ",".
    int stop = 0;
    r.push_back(ScanFloat(run, stop));
    i = j;
  }
  return r;
}

// Reads the innermost parenthesised groups, because a later "(" replaces the remembered one.
// Missing coordinates stay 0 and surplus ones are dropped: for XYf, "(7)" gives (7,0) and
// "(1,2,3)" gives (1,2). P must consist of nothing but floats, since its size sets kDims and
// memcpy fills it.
template <class P>
std::vector<P> PointsIn(std::string_view t, size_t b, size_t e) {
  constexpr int kDims = sizeof(P) / sizeof(float);
  std::vector<P> r;
  size_t open = std::string_view::npos;
  for (size_t i = b; i < e; ++i) {
    if (t[i] == '(') {
      open = i;
    } else if (t[i] == ')' && open != std::string_view::npos) {
      std::vector<double> v = NumbersIn(t, open + 1, i);
      float c[kDims] = {};
      for (int k = 0; k < kDims && k < static_cast<int>(v.size()); ++k) c[k] = static_cast<float>(v[static_cast<size_t>(k)]);
      P p{};
      std::memcpy(&p, c, sizeof p);
      r.push_back(p);
      open = std::string_view::npos;
    }
  }
  return r;
}

// Walks nested parentheses up to `limit` deep; every ")" that comes back to depth 1 after
// the walk reached `limit` gives one inner range to `take`.
template <class Take>
bool WalkNested(std::string_view t, int limit, Take take) {
  int depth = 0, deepest = 0;
  size_t openAt[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '(') {
      // The depth check below returns before depth can pass limit, so the index written here is at
      // most limit, which must not exceed 3 for this array.
      openAt[depth] = i;
      ++depth;
      if (depth > limit) return false;
      if (depth > deepest) deepest = depth;
    } else if (t[i] == ')') {
      --depth;
      if (depth < 0) return false;
      // With limit 2, "((1,2),(3))" hands over the ranges "1,2" and "3". deepest is never reset,
      // so a shallower group is skipped before the first full-depth one but is handed over after
      // it.
      if (depth == 1 && deepest == limit) take(openAt[1] + 1, i);
    }
  }
  return true;
}

}  // namespace

std::string XYfToTuple(const XYf& p, int precision) {
  std::string r;
  // The temporary writer dies at the end of this statement, so the caller's locale is back before
  // the return.
  InvariantWriter(r, precision).Point(p);
  return r;
}

std::string FloatArrToTuple(const floatArr& a, int precision) {
  std::string r;
  r.reserve(a.size() * 8 + 2);
  InvariantWriter(r, precision).Values(a);
  return r;
}

std::string XYfArrToTuple(const XYfArr& a, int precision) {
  std::string r;
  r.reserve(std::max<size_t>(a.size() * 16, 2));
  InvariantWriter(r, precision).Points(a);
  return r;
}

std::string XYZfArrToTuple(const XYZfArr& a, int precision) {
  std::string r;
  r.reserve(std::max<size_t>(a.size() * 24, 2));
  InvariantWriter(r, precision).Points(a);
  return r;
}

std::string FloatArrArrToTuple(const floatArrArr& a, int precision) {
  std::string r = "(";
  // w appends to the same r that the loop extends directly, so the pieces interleave in call
  // order. An input of {{1,2},{3}} gives "((1,2,),(3,),)".
  InvariantWriter w(r, precision);
  for (const floatArr& inner : a) {
    w.Values(inner);
    r += ',';
  }
  r += ')';
  return r;
}

std::string XYfArrArrToTuple(const XYfArrArr& a, int precision) {
  std::string r = "(";
  InvariantWriter w(r, precision);
  for (const XYfArr& inner : a) {
    w.Points(inner);
    r += ',';
  }
  r += ')';
  return r;
}

std::string XYZfArrArrToTuple(const XYZfArrArr& a, int precision) {
  std::string r = "(";
  InvariantWriter w(r, precision);
  for (const XYZfArr& inner : a) {
    w.Points(inner);
    r += ',';
  }
  r += ')';
  return r;
}

bool IsTupleText(std::string_view t) {
  if (t.size() <= 2) return false;
  int open = 0, close = 0;
  // Only the counts are compared here, not the order or the depth of the parentheses.
  for (char c : t) {
    if (c == ';' || c == '[' || c == ']' || c == '{' || c == '}') return false;
    if (c == '(') ++open;
    if (c == ')') ++close;
  }
  return open > 0 && open == close;
}

bool IsFlatTuple(std::string_view text) {
  std::string t = RemoveBlanks(text);
  if (t.size() < 2 || t.front() != '(' || t.back() != ')') return false;
  return t.compare(0, 2, "((") != 0 && t.compare(t.size() - 2, 2, "))") != 0;
}

std::string ListToTuple(std::string_view list) {
  std::string s = RemoveBlanks(list);
  // A list may come from a machine with either decimal separator; "," is never a
  // coordinate separator in a bracket list.
  const std::string dp(1, LocaleDecimalPoint());
  if (dp != "." && dp != ",") s = ReplaceAll(s, dp, ".");
  // Decimal commas must become points before any separator is written as ",". So "{(1,5;2)(3;4)}"
  // first turns into "((1.5;2)(3;4))", then gains a comma between the groups, and last has its ";"
  // changed, giving "((1.5,2),(3,4))".
  for (char& c : s) {
    if (c == ',') c = '.';
    else if (c == '{' || c == '[') c = '(';
    else if (c == '}' || c == ']') c = ')';
  }
  s = ReplaceAll(s, ")(", "),(");
  for (char& c : s)
    if (c == ';') c = ',';
  return s;
}

std::string TupleToList(std::string_view tuple, int kind) {
  std::string s(tuple);
  if (s.compare(0, 3, "(((") == 0) {
    // In "(((1,2),(3,4),),((5,6),),)" the match starts at the ")" after 4, and the cut leaves
    // "((1,2),(3,4),)".
    size_t k = s.find("),),");
    if (k != std::string::npos) s = s.substr(1, k + 2);  // unwrap, keep the first element
  }
  s = RemoveBlanks(s);
  if (IsFlatTuple(s)) {
    // Each number of a flat tuple becomes a group of its own: "(1,2,)" with kind 0 gives
    // "{(1)(2)}". The final comma goes first, or it would add an empty group.
    std::string inner = s.substr(1, s.size() - 2);
    if (!inner.empty() && inner.back() == ',') inner.pop_back();
    std::string body = "(" + ReplaceAll(inner, ",", ")(") + ")";
    if (kind == 0) return "{" + body + "}";
    if (kind == 1) return "[" + body + "]";
    return "(" + body + ")";
  }
  // Commas between groups must vanish before the remaining ones become ";". For kind 0,
  // "((1,2),(3,4),)" passes through "((1;2)(3;4);)" and ends as "{(1;2)(3;4)}", the ");)" step
  // removing what the trailing comma left.
  s = ReplaceAll(s, "),(", ")(");
  s = ReplaceAll(s, ",", ";");
  if (kind == 0) {
    s = ReplaceAll(s, "((", "{(");
    s = ReplaceAll(s, "))", ")}");
    s = ReplaceAll(s, ");)", ")}");
  } else if (kind == 1) {
    s = ReplaceAll(s, "((", "[(");
    s = ReplaceAll(s, "))", ")]");
    s = ReplaceAll(s, ");)", ")]");
  } else if (kind == 2) {
    s = ReplaceAll(s, ");)", "))");
  }
  return s;
}

floatArrArr StrToFloatArrArr(std::string_view text) {
  floatArrArr r;
  bool ok = WalkNested(text, 2, [&](size_t b, size_t e) {
    std::vector<double> v = NumbersIn(text, b, e);
    r.emplace_back(v.begin(), v.end());
  });
  // Groups read before the nesting error are dropped too, so a caller never gets a partial result.
  // A flat "(1,2)" is no error but also gives an empty result, as it never reaches depth 2.
  if (!ok) r.clear();
  return r;
}

XYfArrArr StrToXYfArrArr(std::string_view text) {
  XYfArrArr r;
  // Depth 1 is the whole, depth 2 an inner array and depth 3 a point, so "(((1,2),(3,4),),)" gives
  // one array of two points.
  bool ok = WalkNested(text, 3, [&](size_t b, size_t e) { r.push_back(PointsIn<XYf>(text, b, e)); });
  if (!ok) r.clear();
  return r;
}

XYZfArrArr StrToXYZfArrArr(std::string_view text) {
  XYZfArrArr r;
  bool ok = WalkNested(text, 3, [&](size_t b, size_t e) { r.push_back(PointsIn<XYZf>(text, b, e)); });
  if (!ok) r.clear();
  return r;
}

}  // namespace zyl
