/*
 * Expresses the element types of library matrices in OpenCV terms and builds views and copies on
 * that mapping. matView wraps the matrix's own rows, so writes through the view reach the matrix
 * and the view must not be used after the matrix is freed. matToArr goes the other way and copies,
 * once the types agree.
 */
#include "platform/kravik/KravikCv.h"

#include <cstring>

#include "platform/kravik/KravikInternal.h"

namespace kravik {

int cvTypeOf(TypeDesc type) {
  if (!type) return -1;
  int depth;
  switch (type->kind) {
    case ElemKind::Float:
      if (type->componentSize == 4) depth = CV_32F;
      else if (type->componentSize == 8) depth = CV_64F;
      else return -1;
      break;
    case ElemKind::Signed:
      if (type->componentSize == 1) depth = CV_8S;
      else if (type->componentSize == 2) depth = CV_16S;
      else if (type->componentSize == 4) depth = CV_32S;
      else return -1;
      break;
    case ElemKind::Unsigned:
    case ElemKind::Bits:
      // The stored value 4294967295 shows as −1 through a view.
      if (type->componentSize == 1) depth = CV_8U;
      else if (type->componentSize == 2) depth = CV_16U;
      else if (type->componentSize == 4) depth = CV_32S;  // same bits, read as signed
      else return -1;
      break;
    default:
      return -1;
  }
  if (type->components < 1) return -1;
  return CV_MAKETYPE(depth, type->components);
}

cv::Mat matView(void* m) {
  if (!isMatr(m)) return {};
  int t = cvTypeOf(arrType(m));
  if (t < 0 || arrRows(m) == 0 || arrCols(m) == 0) return {};
  return cv::Mat(arrRows(m), arrCols(m), t, matrRow<char>(m, 0), matrStep(m));
}

cv::Mat matView(const void* m) { return matView(const_cast<void*>(m)); }

void* matToArr(ArrState state, const cv::Mat& src, TypeDesc type) {
  if (src.dims != 2) return detail::fail(state, "matToArr: two-dimensional matrix expected");
  if (cvTypeOf(type) != src.type()) return detail::fail(state, "matToArr: OpenCV type does not match %s", type ? type->name : "?");
  void* m = _newMatrAlign(state, type, src.rows, src.cols, 0);
  if (!m) return nullptr;
  size_t bytes = static_cast<size_t>(src.cols) * src.elemSize();
  // Row by row, because the two matrices may have different strides; `bytes` covers the elements
  // and leaves out any row padding.
  for (int r = 0; r < src.rows; ++r) std::memcpy(matrRow<char>(m, r), src.ptr(r), bytes);
  return m;
}

}  // namespace kravik
