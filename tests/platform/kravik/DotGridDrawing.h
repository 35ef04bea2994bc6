// Synthetic dot-grid images with a known answer: plate points (row, column) in plate units
// mapped by a homography to undistorted pixels, then by radial distortion to the image.
// Each dot's pixels are supersampled, so its grey levels are the covered share of the pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace dotgrid {

struct Scene {
  int height = 480, width = 640;
  int rows = 6, cols = 8;
  double rowStep = 10, colStep = 10;  // plate units
  double radius = 2.5;                // dot radius, plate units
  // plate → undistorted pixels, row vectors: (x, y, 1)·H
  double h[9] = {5, 0, 0, 0, 5, 0, 100, 120, 1};
  double cr = 240, cc = 320, k1 = 0, k2 = 0, norm = 400;
  double background = 200, ink = 40, noise = 0;
  unsigned seed = 1;
  std::set<std::pair<int, int>> missing;     // grid points left out
  std::vector<std::pair<double, double>> extra;  // extra dots at plate points
  bool darkDots = true;

  void plateToUndist(double x, double y, double& u, double& v) const {
    double a = x * h[0] + y * h[3] + h[6], b = x * h[1] + y * h[4] + h[7], w = x * h[2] + y * h[5] + h[8];
    u = a / w, v = b / w;
  }
  void distort(double u, double v, double& px, double& py) const {
    double dx = u - cr, dy = v - cc, q = (dx * dx + dy * dy) / (norm * norm);
    double f = 1 + k1 * q + k2 * q * q;
    px = cr + dx * f, py = cc + dy * f;
  }
  void undistort(double px, double py, double& u, double& v) const {
    double dx = px - cr, dy = py - cc, s = std::hypot(dx, dy);
    if (s == 0) {
      u = px, v = py;
      return;
    }
    double r = s;
    for (int i = 0; i < 30; ++i) {
      double q = r * r / (norm * norm);
      double g = r * (1 + k1 * q + k2 * q * q) - s, dg = 1 + 3 * k1 * q + 5 * k2 * q * q;
      r -= g / dg;
      if (std::fabs(g) < 1e-9) break;
    }
    u = cr + dx * r / s, v = cc + dy * r / s;
  }
  // Pixels back to plate units.
  void pixToPlate(double px, double py, double& x, double& y) const {
    double u, v;
    undistort(px, py, u, v);
    // inverse homography
    const double* m = h;
    double c0 = m[4] * m[8] - m[5] * m[7], c1 = m[5] * m[6] - m[3] * m[8], c2 = m[3] * m[7] - m[4] * m[6];
    double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    double r[9] = {c0 / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
                   c1 / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
                   c2 / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
    double a = u * r[0] + v * r[3] + r[6], b = u * r[1] + v * r[4] + r[7], w = u * r[2] + v * r[5] + r[8];
    x = a / w, y = b / w;
  }
  // The true pixel of a plate point.
  void truth(double x, double y, double& px, double& py) const {
    double u, v;
    plateToUndist(x, y, u, v);
    distort(u, v, px, py);
  }
  std::vector<std::pair<double, double>> dotCentres() const {
    std::vector<std::pair<double, double>> c;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j)
        if (!missing.count({i, j})) c.emplace_back(i * rowStep, j * colStep);
    for (auto e : extra) c.push_back(e);
    return c;
  }
  // Row-major 8-bit image, stride = width.
  std::vector<uint8_t> draw() const {
    std::vector<double> img(static_cast<size_t>(height) * width, background);
    const int ss = 5;
    for (auto [x0, y0] : dotCentres()) {
      double r0 = 1e9, r1 = -1e9, c0 = 1e9, c1 = -1e9;
      for (int k = 0; k < 16; ++k) {
        double a = 2 * M_PI * k / 16, px, py;
        truth(x0 + radius * 1.2 * std::cos(a), y0 + radius * 1.2 * std::sin(a), px, py);
        r0 = std::min(r0, px), r1 = std::max(r1, px), c0 = std::min(c0, py), c1 = std::max(c1, py);
      }
      for (int r = std::max(0, int(std::floor(r0)) - 1); r <= std::min(height - 1, int(std::ceil(r1)) + 1); ++r)
        for (int c = std::max(0, int(std::floor(c0)) - 1); c <= std::min(width - 1, int(std::ceil(c1)) + 1); ++c) {
          int in = 0;
          for (int a = 0; a < ss; ++a)
            for (int b = 0; b < ss; ++b) {
              double px = r - 0.5 + (a + 0.5) / ss, py = c - 0.5 + (b + 0.5) / ss, x, y;
              pixToPlate(px, py, x, y);
              if ((x - x0) * (x - x0) + (y - y0) * (y - y0) <= radius * radius) ++in;
            }
          double cover = in / double(ss * ss);
          double& p = img[static_cast<size_t>(r) * width + c];
          p = p + cover * (ink - background);
        }
    }
    std::mt19937 rng(seed);
    std::normal_distribution<double> nd(0, noise > 0 ? noise : 1);
    std::vector<uint8_t> out(img.size());
    for (size_t i = 0; i < img.size(); ++i) {
      double v = img[i] + (noise > 0 ? nd(rng) : 0);
      if (!darkDots) v = 255 - v;
      out[i] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
    return out;
  }
};

}  // namespace dotgrid
