// Views of library matrices as OpenCV matrices, and back.
#pragma once

#include <opencv2/core.hpp>

#include "platform/kravik/Kravik.h"

namespace kravik {

// The OpenCV type of an element type (uint8 → CV_8UC1, RGB → CV_8UC4, XYf → CV_32FC2 …),
// -1 when there is none.
int cvTypeOf(TypeDesc type);

// A cv::Mat header over a matrix's rows, no copy; empty when the type has no OpenCV form.
cv::Mat matView(void* m);
cv::Mat matView(const void* m);

// A new matrix of `type` holding a copy of `src` (whose OpenCV type must match), null on failure.
void* matToArr(ArrState state, const cv::Mat& src, TypeDesc type);

}  // namespace kravik
