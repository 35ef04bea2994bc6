// Scenes the benches draw: smoothed noise, the same for the same seed.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace zylbench {

// Uniform noise blurred by a Gaussian of `sigma` pixels, stretched to 0 … 255.
inline cv::Mat Texture(int rows, int cols, int seed, double sigma) {
  cv::Mat m(rows, cols, CV_8U);
  cv::RNG rng(seed);
  rng.fill(m, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(m, m, {0, 0}, sigma);
  cv::normalize(m, m, 0, 255, cv::NORM_MINMAX);
  return m;
}

}  // namespace zylbench
