// An array state of the test's own with drawn images and vectors made from C++ values.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"

namespace kravik::test {

class TDrawFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    s = newArrState(0, 0, 0);
    _newArrChain(s);
  }
  void TearDown() override {
    _deleteUnkept(s, 1);
    delArrState(s, nullptr);
  }
  // A "uint8" image whose grey value is f(row, col), rounded, plus Gaussian noise.
  template <class F>
  void* draw(int rows, int cols, F f, double noise = 0.0, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0.0, noise);
    void* m = _newMatrAlign(s, t::uint8, rows, cols, 0);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        double v = f(i, j) + (noise > 0 ? g(rng) : 0.0);
        matrRow<uint8_t>(m, i)[j] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
      }
    return m;
  }
  // A vector of the element type holding v.
  template <class E>
  void* vec(TypeDesc type, const std::vector<E>& v) {
    void* a = _newVecAlign(s, type, static_cast<int>(v.size()), static_cast<int>(v.size()), 0);
    std::copy(v.begin(), v.end(), vecData<E>(a));
    return a;
  }
  void* floats(const std::vector<float>& v) { return vec(t::Float, v); }
  void* points(const std::vector<XYf>& v) { return vec(t::XYf, v); }
  void* lines(const std::vector<Lin2f>& v) { return vec(t::Lin2f, v); }
  ArrState s = nullptr;
};

}  // namespace kravik::test
