// Drawn scenes for the edge tool library: anti-aliased straight edges and bands at known
// sub-pixel offsets, and parameter trees built the way the tools build them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/arrtools/ArrToolsTree.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

namespace arrtools::test {

using namespace kravik;

constexpr double kPi = 3.14159265358979323846;

inline double Phi(double x) { return 0.5 * (1 + std::erf(x / std::sqrt(2.0))); }

// A parameter tree: tagged children in the order added; a tag added again replaces the child.
class TParams {
 public:
  explicit TParams(ArrState s) : s_(s) {}
  TParams& Add(void* a, const char* tag) {
    if (tag) {
      _ownTagArr(s_, a, tag);
      for (void*& item : items_)
        if (arrTag(item) && std::strcmp(arrTag(item), tag) == 0) {
          item = a;
          return *this;
        }
    }
    items_.push_back(a);
    return *this;
  }
  TParams& F(const char* tag, float v) { return Add(Vec(t::Float, std::vector<float>{v}), tag); }
  TParams& U(const char* tag, uint32_t v) { return Add(Vec(t::UInt, std::vector<uint32_t>{v}), tag); }
  TParams& I(const char* tag, int32_t v) { return Add(Vec(t::Int, std::vector<int32_t>{v}), tag); }
  TParams& Fs(const char* tag, std::vector<float> v) { return Add(Vec(t::Float, v), tag); }
  TParams& Us(const char* tag, std::vector<uint32_t> v) { return Add(Vec(t::UInt, v), tag); }
  TParams& Pts(const char* tag, std::vector<XYf> v) { return Add(Vec(t::XYf, v), tag); }
  TParams& M(const char* tag, const M33f& m) { return Add(Vec(t::M33f, std::vector<M33f>{m}), tag); }
  TParams& L(const char* tag, const Lin2f& l) { return Add(Vec(t::Lin2f, std::vector<Lin2f>{l}), tag); }
  TParams& Text(const char* tag, const std::string& text) {
    void* v = _newVecAlign(s_, t::Char, static_cast<int>(text.size()) + 1, static_cast<int>(text.size()) + 1, 0);
    std::memcpy(v, text.c_str(), text.size() + 1);
    return Add(v, tag);
  }
  void* Build() {
    void* v = _newVecAlign(s_, t::arr, static_cast<int>(items_.size()), static_cast<int>(items_.size()), 0);
    std::copy(items_.begin(), items_.end(), vecData<void*>(v));
    return v;
  }
  template <class E>
  void* Vec(TypeDesc type, const std::vector<E>& v) {
    void* a = _newVecAlign(s_, type, static_cast<int>(v.size()), static_cast<int>(v.size()), 0);
    std::copy(v.begin(), v.end(), vecData<E>(a));
    return a;
  }

 private:
  ArrState s_;
  std::vector<void*> items_;
};

inline M33f Identity() { return M33f{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

class TEdgeScene : public kravik::test::TDrawFixture {
 protected:
  // The child at a dotted path ("measurements.lines"), null when absent.
  static const void* Child(const void* tree, const std::string& path) {
    const void* at = tree;
    size_t from = 0;
    while (at) {
      const size_t dot = path.find('.', from);
      const std::string part = path.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
      at = ParamChild(at, part.c_str());
      if (dot == std::string::npos) break;
      from = dot + 1;
    }
    return at;
  }
  template <class T>
  static std::vector<T> Values(const void* tree, const std::string& path) {
    const void* c = Child(tree, path);
    if (!c) return {};
    return std::vector<T>(vecData<T>(c), vecData<T>(c) + vecLen(c));
  }
  static float Float(const void* tree, const std::string& path, int i = 0) {
    const std::vector<float> v = Values<float>(tree, path);
    EXPECT_GT(static_cast<int>(v.size()), i) << path;
    return i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : NAN;
  }
  std::string Error() const { return s->errText ? s->errText : ""; }

  // An image whose grey value depends on the signed distance d = (q − origin)·(cos a, sin a)
  // (a in degrees): f(d) blurred by a Gaussian of sigma 1 (sampled at pixel centres).
  template <class F>
  void* Across(int rows, int cols, XYf origin, double a, F f, double noise = 0) {
    const double r = a * kPi / 180, mx = std::cos(r), my = std::sin(r);
    return draw(rows, cols, [=](int i, int j) { return f((i - origin.x) * mx + (j - origin.y) * my); }, noise);
  }
  // A dark band (lo) between the offsets c1 < c2 on a light ground (hi).
  static double Band(double d, double c1, double c2, double lo = 40, double hi = 200) {
    return hi - (hi - lo) * (Phi(d - c1) - Phi(d - c2));
  }
  // A rising step (lo to hi) at offset c.
  static double Rise(double d, double c, double lo = 40, double hi = 200) { return lo + (hi - lo) * Phi(d - c); }

  // A comb of the tools' kind: base line from p at angle a (degrees), length len, `count` trace
  // lines from start to stop, in pixels.
  TParams Comb(void* image, XYf p, double a, float len, int count, float start, float stop, int mode = 0,
               float threshold = 10) {
    const double r = a * kPi / 180;
    TParams q(s);
    q.Add(image, "image")
        .M("toObj", Identity())
        .L("baseLine", Lin2f{p, {static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))}})
        .F("combStart", 0)
        .F("combStop", len)
        .F("combStep", count > 1 ? len / static_cast<float>(count - 1) : 1)
        .F("start", start)
        .F("stop", stop)
        .F("step", 1)
        .U("width", 0)
        .U("smoothBase", 2)
        .U("smoothCount", 1)
        .U("differentiation", 1)
        .U("normalizeWidth", 0)
        .I("normalizeSelect", 0)
        .U("mode", static_cast<uint32_t>(mode))
        .F("threshold", threshold);
    return q;
  }
};

}  // namespace arrtools::test
