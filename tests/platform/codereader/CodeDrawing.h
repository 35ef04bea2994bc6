// Codes drawn for the reader tests: zxing-cpp's writer gives the modules, OpenCV scales,
// places, turns, blurs and spoils them.
#pragma once

#include <cmath>
#include <random>
#include <string>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <opencv2/imgproc.hpp>

namespace zyl::testcodes {

// The code's modules, `module` pixels each, bars `barHeight` rows high (linear codes), with a
// quiet zone of `quiet` modules; black on white.
inline cv::Mat DrawCode(ZXing::BarcodeFormat format, const std::string& text, int module, int barHeight = 60,
                        int quiet = 10) {
  ZXing::MultiFormatWriter writer(format);
  writer.setMargin(0);
  const ZXing::BitMatrix bits = writer.encode(text, 0, 0);
  const bool linear = bits.height() <= 1 || !(ZXing::BarcodeFormats(format) & ZXing::BarcodeFormat::LinearCodes).empty();
  const int rows = linear ? 1 : bits.height();
  cv::Mat m(rows, bits.width(), CV_8U);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < bits.width(); ++c) m.at<uint8_t>(r, c) = bits.get(c, r) ? 0 : 255;
  cv::Mat scaled;
  cv::resize(m, scaled, cv::Size(m.cols * module, linear ? barHeight : m.rows * module), 0, 0, cv::INTER_NEAREST);
  cv::Mat out;
  const int q = quiet * module;
  cv::copyMakeBorder(scaled, out, q, q, q, q, cv::BORDER_CONSTANT, cv::Scalar(255));
  return out;
}

// The code pasted with its centre at (row, col) of a white canvas, turned by `degrees`
// (counter-clockwise on screen).
inline cv::Mat Place(const cv::Mat& code, cv::Size canvas, cv::Point2f centre, double degrees = 0) {
  cv::Mat out(canvas, CV_8U, cv::Scalar(255));
  cv::Mat M = cv::getRotationMatrix2D(cv::Point2f(code.cols / 2, code.rows / 2), degrees, 1.0);
  // whole-pixel offsets keep one-pixel modules sharp
  M.at<double>(0, 2) += std::round(centre.x - code.cols / 2.0);
  M.at<double>(1, 2) += std::round(centre.y - code.rows / 2.0);
  cv::warpAffine(code, out, M, canvas, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
  return out;
}

inline cv::Mat Blur(const cv::Mat& m, double sigma) {
  cv::Mat out;
  cv::GaussianBlur(m, out, cv::Size(0, 0), sigma);
  return out;
}

inline cv::Mat Noise(const cv::Mat& m, double sigma, unsigned seed = 7) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> n(0, sigma);
  cv::Mat out = m.clone();
  for (int r = 0; r < out.rows; ++r)
    for (int c = 0; c < out.cols; ++c)
      out.at<uint8_t>(r, c) = cv::saturate_cast<uint8_t>(out.at<uint8_t>(r, c) + n(gen));
  return out;
}

}  // namespace zyl::testcodes
