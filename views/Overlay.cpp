#include "views/Overlay.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <typeinfo>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "foundation/LinesPlanes.h"
#include "foundation/SameBytes.h"
#include "foundation/VectorAlgebra.h"
#include "views/OverlayImage.h"

namespace zyl {

namespace {

std::atomic<int> gHitTolerance{3};

// Screen distance between image points.
double ScreenDist(XYf a, XYf b, XYf scale) {
  const double dx = (double(a.x) - b.x) * scale.x, dy = (double(a.y) - b.y) * scale.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Parameter of q's orthogonal projection on a + t·(b − a); 0 for a zero direction.
double ProjectParam(XYf q, XYf a, XYf d) {
  const double dd = double(d.x) * d.x + double(d.y) * d.y;
  if (dd == 0) return 0;
  return ((double(q.x) - a.x) * d.x + (double(q.y) - a.y) * d.y) / dd;
}

XYf PointAt(XYf a, XYf d, double t) {
  return {static_cast<float>(a.x + t * d.x), static_cast<float>(a.y + t * d.y)};
}

#if defined(__x86_64__) && defined(__GNUC__)
bool HaveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

// The last kept item of the list as it was left, or a new one.
template <class T>
std::unique_ptr<T> PopSpare(std::vector<std::unique_ptr<T>>& spares, TOverlay* owner) {
  if (spares.empty()) return std::make_unique<T>(owner);
  std::unique_ptr<T> item = std::move(spares.back());
  spares.pop_back();
  return item;
}

// `to` made equal to `from`, written only when it differs (its room kept).
inline void PutIfDifferent(std::string& to, const std::string& from) {
  if (to.size() != from.size() || !SameBytes(to.data(), from.data(), from.size())) to.assign(from);
}

// One point through m as TransformXYf maps it.
inline XYf MapPoint(const float* m, bool affine, XYf pt) {
  const double x = pt.x, y = pt.y, one = 1.0f;
  const float hx = static_cast<float>(x * m[0] + y * m[3] + one * m[6]);
  const float hy = static_cast<float>(x * m[1] + y * m[4] + one * m[7]);
  // an affine system gives every finite point the weight 1
  if (affine && std::isfinite(x) && std::isfinite(y)) return XYf{hx, hy};
  const float hz = static_cast<float>(x * m[2] + y * m[5] + one * m[8]);
  if (hz == 0) return XYf{hx, hy};
  const double r = static_cast<float>(1.0 / hz);
  return XYf{static_cast<float>(r * hx), static_cast<float>(r * hy)};
}

// MapPoint of the identity (bit for bit, positive zeros): ((x·1 + y·0) + 0) is x for x ≠ 0 and
// +0 for either zero, which is x + 0 in float, for every finite point.
inline XYf MapIdentityPoint(const float* m, XYf p) {
  return std::isfinite(p.x) && std::isfinite(p.y) ? XYf{p.x + 0.0f, p.y + 0.0f} : MapPoint(m, true, p);
}

#if defined(__x86_64__) && defined(__GNUC__)
// MapPoint of an affine m, four points at a time in the same double operations; a block with a
// point that is not finite goes point by point.
__attribute__((target("avx2"))) void MapAffineAvx2(const float* m, const XYf* src, int n, XYf* dst) {
  const __m256d m0 = _mm256_setr_pd(m[0], m[1], m[0], m[1]), m3 = _mm256_setr_pd(m[3], m[4], m[3], m[4]);
  const __m256d m6 = _mm256_setr_pd(m[6], m[7], m[6], m[7]);
  const __m256 zero = _mm256_setzero_ps();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256 xy = _mm256_loadu_ps(reinterpret_cast<const float*>(src + i));
    // x − x is 0 exactly for finite x
    if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_sub_ps(xy, xy), zero, _CMP_EQ_OQ)) != 0xFF) {
      for (int k = 0; k < 4; ++k) dst[i + k] = MapPoint(m, true, src[i + k]);
      continue;
    }
    const __m256d lo = _mm256_cvtps_pd(_mm256_castps256_ps128(xy)), hi = _mm256_cvtps_pd(_mm256_extractf128_ps(xy, 1));
    // (x·m0 + y·m3) + m6 and (x·m1 + y·m4) + m7 of two points each
    const __m256d hlo = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(_mm256_permute_pd(lo, 0x0), m0), _mm256_mul_pd(_mm256_permute_pd(lo, 0xF), m3)), m6);
    const __m256d hhi = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(_mm256_permute_pd(hi, 0x0), m0), _mm256_mul_pd(_mm256_permute_pd(hi, 0xF), m3)), m6);
    _mm_storeu_ps(reinterpret_cast<float*>(dst + i), _mm256_cvtpd_ps(hlo));
    _mm_storeu_ps(reinterpret_cast<float*>(dst + i + 2), _mm256_cvtpd_ps(hhi));
  }
  for (; i < n; ++i) dst[i] = MapPoint(m, true, src[i]);
}
#endif

// make(i) read as a forward iterator over i.
template <class F>
struct VertexMaker {
  using iterator_category = std::forward_iterator_tag;
  using value_type = TVertex;
  using difference_type = std::ptrdiff_t;
  using pointer = const TVertex*;
  using reference = TVertex;
  const F* make;
  int i;
  TVertex operator*() const { return (*make)(i); }
  VertexMaker& operator++() {
    ++i;
    return *this;
  }
  VertexMaker operator++(int) {
    VertexMaker old = *this;
    ++i;
    return old;
  }
  bool operator==(const VertexMaker& o) const { return i == o.i; }
};

// Appends make(0) … make(n − 1): vector::insert with a forward iterator constructs them in
// place, without a capacity check each.
template <class F>
void AppendVertices(TVertices& to, int n, const F& make) {
  to.insert(to.end(), VertexMaker<F>{&make, 0}, VertexMaker<F>{&make, n});
}

#if defined(__x86_64__) && defined(__GNUC__)
// MapIdentity four points at a time.
__attribute__((target("avx2"))) void MapIdentityAvx2(const float* m, const XYf* src, int n, XYf* dst) {
  const __m256 zero = _mm256_setzero_ps();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256 xy = _mm256_loadu_ps(reinterpret_cast<const float*>(src + i));
    if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_sub_ps(xy, xy), zero, _CMP_EQ_OQ)) != 0xFF) {
      for (int k = 0; k < 4; ++k) dst[i + k] = MapPoint(m, true, src[i + k]);
      continue;
    }
    _mm256_storeu_ps(reinterpret_cast<float*>(dst + i), _mm256_add_ps(xy, zero));
  }
  for (; i < n; ++i) dst[i] = MapIdentityPoint(m, src[i]);
}
#endif

// MapIdentityPoint of every point.
void MapIdentity(const float* m, const XYf* src, int n, XYf* dst) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HaveAvx2()) return MapIdentityAvx2(m, src, n, dst);
#endif
  for (int i = 0; i < n; ++i) dst[i] = MapIdentityPoint(m, src[i]);
}

// The n points through M as TransformXYf maps them, bit for bit.
void MapPoints(const M33f& M, const XYf* src, int n, XYf* dst) {
  const float* m = M.m;
  if (std::memcmp(m, IdentityM33f.m, sizeof M.m) == 0) return MapIdentity(m, src, n, dst);
  const bool affine = m[2] == 0 && m[5] == 0 && m[8] == 1;
#if defined(__x86_64__) && defined(__GNUC__)
  if (affine && HaveAvx2()) return MapAffineAvx2(m, src, n, dst);
#endif
  for (int i = 0; i < n; ++i) dst[i] = MapPoint(m, affine, src[i]);
}


// The vertices `t` with point i the mapping of src[i], every field written (the padding as
// t's): the first 32 bytes of t, its stop, then the point.
constexpr bool kVertexLayout = sizeof(TVertex) == 36 && offsetof(TVertex, point) == 12 &&
                               offsetof(TVertex, stop) == 32 && std::is_trivially_copyable_v<TVertex>;

inline void WriteVertex(TVertex* dst, const TVertex& t, XYf p) {
  std::memcpy(static_cast<void*>(dst), &t, sizeof t);
  dst->point = p;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The vertices of MapPoints over an identity (kAffine false) or affine M, four at a time; points
// that are not finite go through MapPoints itself, for the same bits of any NaN.
template <bool kAffine, bool kStream>
__attribute__((target("avx2"))) inline void WriteVerticesAvx2(const M33f& M, const TVertex& t, const XYf* src, int n,
                                                              TVertex* dst) {
  const float* m = M.m;
  const __m256 zero = _mm256_setzero_ps();
  // four vertices are 144 bytes of t's four copies, each with its point in one of the first four
  // 32-byte blocks (floats 3-4, 12-13, 21-22, 30-31): four blends and five stores
  alignas(32) float block[36];
  for (int k = 0; k < 4; ++k) std::memcpy(block + 9 * k, &t, sizeof t);
  const __m256 b0 = _mm256_load_ps(block), b1 = _mm256_load_ps(block + 8);
  const __m256 b2 = _mm256_load_ps(block + 16), b3 = _mm256_load_ps(block + 24);
  const __m128 b4 = _mm_load_ps(block + 32);
  const __m256i at0 = _mm256_setr_epi32(0, 0, 0, 0, 1, 0, 0, 0), at1 = _mm256_setr_epi32(0, 0, 0, 0, 2, 3, 0, 0);
  const __m256i at2 = _mm256_setr_epi32(0, 0, 0, 0, 0, 4, 5, 0), at3 = _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 6, 7);
  const __m256d m0 = _mm256_setr_pd(m[0], m[1], m[0], m[1]), m3 = _mm256_setr_pd(m[3], m[4], m[3], m[4]);
  const __m256d m6 = _mm256_setr_pd(m[6], m[7], m[6], m[7]);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256 xy = _mm256_loadu_ps(reinterpret_cast<const float*>(src + i));
    __m256 r;
    if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_sub_ps(xy, xy), zero, _CMP_EQ_OQ)) != 0xFF) {
      alignas(32) XYf q[4];
      MapPoints(M, src + i, 4, q);
      r = _mm256_load_ps(reinterpret_cast<const float*>(q));
    } else if constexpr (!kAffine) {
      r = _mm256_add_ps(xy, zero);
    } else {
      const __m256d dlo = _mm256_cvtps_pd(_mm256_castps256_ps128(xy)), dhi = _mm256_cvtps_pd(_mm256_extractf128_ps(xy, 1));
      const __m128 lo = _mm256_cvtpd_ps(_mm256_add_pd(
          _mm256_add_pd(_mm256_mul_pd(_mm256_permute_pd(dlo, 0x0), m0), _mm256_mul_pd(_mm256_permute_pd(dlo, 0xF), m3)),
          m6));
      const __m128 hi = _mm256_cvtpd_ps(_mm256_add_pd(
          _mm256_add_pd(_mm256_mul_pd(_mm256_permute_pd(dhi, 0x0), m0), _mm256_mul_pd(_mm256_permute_pd(dhi, 0xF), m3)),
          m6));
      r = _mm256_set_m128(hi, lo);
    }
    float* v = reinterpret_cast<float*>(dst + i);
    const __m256 w0 = _mm256_blend_ps(b0, _mm256_permutevar8x32_ps(r, at0), 0x18);
    const __m256 w1 = _mm256_blend_ps(b1, _mm256_permutevar8x32_ps(r, at1), 0x30);
    const __m256 w2 = _mm256_blend_ps(b2, _mm256_permutevar8x32_ps(r, at2), 0x60);
    const __m256 w3 = _mm256_blend_ps(b3, _mm256_permutevar8x32_ps(r, at3), 0xC0);
    if constexpr (kStream) {
      // past the caches: written without reading the lines first (v lies on 16 bytes)
      _mm_stream_ps(v, _mm256_castps256_ps128(w0)), _mm_stream_ps(v + 4, _mm256_extractf128_ps(w0, 1));
      _mm_stream_ps(v + 8, _mm256_castps256_ps128(w1)), _mm_stream_ps(v + 12, _mm256_extractf128_ps(w1, 1));
      _mm_stream_ps(v + 16, _mm256_castps256_ps128(w2)), _mm_stream_ps(v + 20, _mm256_extractf128_ps(w2, 1));
      _mm_stream_ps(v + 24, _mm256_castps256_ps128(w3)), _mm_stream_ps(v + 28, _mm256_extractf128_ps(w3, 1));
      _mm_stream_ps(v + 32, b4);
    } else {
      _mm256_storeu_ps(v, w0);
      _mm256_storeu_ps(v + 8, w1);
      _mm256_storeu_ps(v + 16, w2);
      _mm256_storeu_ps(v + 24, w3);
      _mm_storeu_ps(v + 32, b4);
    }
  }
  if constexpr (kStream) _mm_sfence();
  if (i == n) return;
  bool finite = true;
  for (int k = i; k < n; ++k) finite = finite && std::isfinite(src[k].x) && std::isfinite(src[k].y);
  if (!finite) {
    XYf q[4];
    MapPoints(M, src + i, n - i, q);
    for (int k = 0; i + k < n; ++k) WriteVertex(dst + i + k, t, q[k]);
    return;
  }
  // a finite point's image has the same bits however it is computed
  for (; i < n; ++i)
    WriteVertex(dst + i, t, kAffine ? MapPoint(m, true, src[i]) : XYf{src[i].x + 0.0f, src[i].y + 0.0f});
}
#endif

// Writes the n vertices of t at the points src mapped by M as MapPoints maps them; `stream`:
// past the caches where the list lies on 16 bytes.
void WriteVertices(const M33f& M, const TVertex& t, const XYf* src, int n, TVertex* dst, bool stream) {
  const float* m = M.m;
  const bool identity = std::memcmp(m, IdentityM33f.m, sizeof M.m) == 0;
  const bool affine = m[2] == 0 && m[5] == 0 && m[8] == 1;
#if defined(__x86_64__) && defined(__GNUC__)
  if (kVertexLayout && affine && HaveAvx2()) {
    if (stream && (reinterpret_cast<uintptr_t>(dst) & 15) == 0)
      return identity ? WriteVerticesAvx2<false, true>(M, t, src, n, dst) : WriteVerticesAvx2<true, true>(M, t, src, n, dst);
    return identity ? WriteVerticesAvx2<false, false>(M, t, src, n, dst) : WriteVerticesAvx2<true, false>(M, t, src, n, dst);
  }
#endif
  constexpr int kBlock = 256;
  XYf mapped[kBlock];
  for (int i = 0; i < n; i += kBlock) {
    const int k = std::min(kBlock, n - i);
    MapPoints(M, src + i, k, mapped);
    for (int j = 0; j < k; ++j) WriteVertex(dst + i + j, t, mapped[j]);
  }
}

}  // namespace

// ---- TOverlay ------------------------------------------------------------------------------

TOverlay::TOverlay(std::string overlayName)
    : name(std::move(overlayName)), refSys(IdentityM33f), life_(std::make_shared<int>(0)) {}

TOverlay::~TOverlay() {
  life_.reset();
  std::vector<TOverlayImage*> imgs;
  imgs.swap(images_);
  for (TOverlayImage* img : imgs) img->ForgetOverlay(this);
  items_.clear();
}

void TOverlay::SetVisible(bool on) {
  visible_ = on;
  Refresh();
}

XYf TOverlay::ToImage(XYf p) const { return TransformXYf(p, refSys); }

Lin2f TOverlay::ToImage(const Lin2f& l) const {
  XYf a = TransformXYf(l.p, refSys);
  XYf b = TransformXYf(XYf{l.p.x + l.d.x, l.p.y + l.d.y}, refSys);
  return Lin2f{a, XYf{b.x - a.x, b.y - a.y}};
}

// A kept item with every field as a new one's (the strings and the vertex list keep their
// room), or a new item.
std::unique_ptr<TOverlayPolygon> TOverlay::TakePolygon(bool keepVertices) {
  Settle();
  std::unique_ptr<TOverlayPolygon> p = PopSpare(sparePolygons_, this);
  spareVertices_ -= p->vertices.capacity();
  static const TOverlayPolygon fresh(nullptr);
  p->name.clear();
  p->selectable = fresh.selectable;
  p->editMode = fresh.editMode;
  p->visible_ = fresh.visible_;
  p->closed = fresh.closed;
  p->penMode = fresh.penMode;
  p->edgeStyle = fresh.edgeStyle;
  p->edgeColor = fresh.edgeColor;
  p->edgeWidth = fresh.edgeWidth;
  if (!keepVertices) p->vertices.clear();
  return p;
}

// (AddText, its one caller, writes the anchor, the text, the font and the text style and
// colours itself)
std::unique_ptr<TOverlayText> TOverlay::TakeText() {
  Settle();
  std::unique_ptr<TOverlayText> t = PopSpare(spareTexts_, this);
  static const TOverlayText fresh(nullptr);
  t->name.clear();
  t->selectable = fresh.selectable;
  t->editMode = fresh.editMode;
  t->visible_ = fresh.visible_;
  return t;
}

TOverlayText* TOverlay::AddText(XYf point, const std::string& text) {
  std::unique_ptr<TOverlayText> t = TakeText();
  // ToImage; through the identity a finite point only loses a negative zero
  t->anchor = std::isfinite(point.x) && std::isfinite(point.y) && std::memcmp(refSys.m, IdentityM33f.m, sizeof refSys.m) == 0
                  ? XYf{point.x + 0.0f, point.y + 0.0f}
                  : ToImage(point);
  t->text = text;
  t->textStyle = textStyle;
  t->textColor = textColor;
  t->textBackColor = textColor;
  t->textSize = textSize;
  t->font = font;
  TOverlayText* raw = t.get();
  items_.push_back(std::move(t));
  return raw;
}

TOverlayPolygon* TOverlay::NewPolygon(int count) {
  TOverlayPolygon* p = NewEmptyPolygon(count);
  p->vertices.resize(static_cast<size_t>(std::max(0, count)));
  return p;
}

TOverlayPolygon* TOverlay::NewEmptyPolygon(int capacity) {
  return PushPolygon(TakePolygon(false), capacity);
}

TOverlayPolygon* TOverlay::PushPolygon(std::unique_ptr<TOverlayPolygon> p, int capacity) {
  p->closed = true;
  p->penMode = penMode;
  p->edgeStyle = edgeStyle;
  p->edgeColor = edgeColor;
  p->edgeWidth = edgeWidth;
  p->vertices.reserve(static_cast<size_t>(std::max(0, capacity)));
  TOverlayPolygon* raw = p.get();
  items_.push_back(std::move(p));
  return raw;
}

TOverlayPolygon* TOverlay::AddPolygon(const XYf* points, int count) {
  if (IsLineMarkerStyle(vertexStyle)) vertexStyle = 3;
  const size_t n = static_cast<size_t>(std::max(0, count));
  // A kept polygon's vertices are written over where it has them (every field), the rest
  // appended.
  std::unique_ptr<TOverlayPolygon> kept = TakePolygon(kVertexLayout);
  TVertices& vs = kept->vertices;
  if (vs.capacity() < n) vs.clear();
  // appended from a multiple of four, where MapPoints over the whole list starts a block
  if (vs.size() > n) vs.resize(n);
  if (vs.size() < n) vs.resize(vs.size() & ~size_t(3));
  const int reuse = static_cast<int>(vs.size());
  TOverlayPolygon* p = PushPolygon(std::move(kept), count);
  if (reuse > 0) {
    TVertex t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    t.style = vertexStyle;
    t.color = vertexColor;
    t.size = vertexSize;
    // a short list is not worth a store fence
    WriteVertices(refSys, t, points, reuse, vs.data(), streamVertices_ && reuse >= 256);
  }
  TVertex v;
  v.style = vertexStyle;
  v.color = vertexColor;
  v.size = vertexSize;
  // mapped in blocks on the stack
  constexpr int kBlock = 256;
  XYf mapped[kBlock];
  for (int i = reuse; i < count; i += kBlock) {
    const int k = std::min(kBlock, count - i);
    MapPoints(refSys, points + i, k, mapped);
    AppendVertices(p->vertices, k, [&](int j) {
      TVertex w = v;
      w.point = mapped[j];
      return w;
    });
  }
  return p;
}

TOverlayPolygon* TOverlay::AddBox(const Box2f& b) {
  const XYf pts[4] = {{b.min.x, b.min.y}, {b.min.x, b.max.y}, {b.max.x, b.max.y}, {b.max.x, b.min.y}};
  return AddPolygon(pts, 4);
}

TOverlayPolygon* TOverlay::AddPixelBox(const Box2i& b) {
  const float x0 = b.min.x - 0.5f, y0 = b.min.y - 0.5f, x1 = b.max.x - 0.5f, y1 = b.max.y - 0.5f;
  const XYf pts[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  return AddPolygon(pts, 4);
}

TOverlayPolygon* TOverlay::AddMarker(XYf point, int style, TOverlayColor color, int size) {
  TOverlayPolygon* p = NewPolygon(1);
  p->closed = false;
  p->edgeStyle = 5;
  TVertex& v = p->vertices[0];
  v.style = static_cast<uint8_t>(style);
  v.color = color;
  v.size = size;
  v.point = ToImage(point);
  return p;
}

TOverlayPolygon* TOverlay::AddLineMarker(const Lin2f& line, int style, float start, float stop, TOverlayColor color,
                                         int size) {
  TOverlayPolygon* p = NewPolygon(1);
  p->closed = false;
  p->edgeStyle = 5;
  TVertex& v = p->vertices[0];
  v.style = static_cast<uint8_t>(style);
  v.color = color;
  v.size = size;
  v.start = start;
  v.stop = stop;
  const Lin2f l = ToImage(line);
  v.point = l.p;
  v.direction = l.d;
  return p;
}

TOverlayPolygon* TOverlay::AddLineMarkers(const Lin2f* lines, int count, float start, float stop) {
  TOverlayPolygon* p = NewEmptyPolygon(count);
  TVertex v;
  v.style = IsLineMarkerStyle(vertexStyle) ? vertexStyle : 15;
  v.color = vertexColor;
  v.size = vertexSize;
  v.start = start;
  v.stop = stop;
  if (count == 1) {
    // one line (an axis): its two ends mapped without the blocks below
    const Lin2f& l = lines[0];
    const XYf in[2] = {l.p, XYf{l.p.x + l.d.x, l.p.y + l.d.y}};
    XYf ends[2];
    MapPoints(refSys, in, 2, ends);
    v.point = ends[0];
    v.direction = XYf{ends[1].x - ends[0].x, ends[1].y - ends[0].y};
    p->vertices.push_back(v);
    return p;
  }
  // ToImage of each line in blocks: both end points mapped, the direction their difference
  constexpr int kBlock = 128;
  XYf ends[2 * kBlock], mapped[2 * kBlock];
  for (int i = 0; i < count; i += kBlock) {
    const int k = std::min(kBlock, count - i);
    for (int j = 0; j < k; ++j) {
      const Lin2f& l = lines[i + j];
      ends[2 * j] = l.p;
      ends[2 * j + 1] = XYf{l.p.x + l.d.x, l.p.y + l.d.y};
    }
    MapPoints(refSys, ends, 2 * k, mapped);
    AppendVertices(p->vertices, k, [&](int j) {
      TVertex w = v;
      const XYf a = mapped[2 * j], b = mapped[2 * j + 1];
      w.point = a;
      w.direction = XYf{b.x - a.x, b.y - a.y};
      return w;
    });
  }
  return p;
}

TOverlayItem* TOverlay::AddItem(std::unique_ptr<TOverlayItem> item) {
  if (!item) return nullptr;
  Settle();
  item->overlay_ = this;
  TOverlayItem* raw = item.get();
  items_.push_back(std::move(item));
  return raw;
}

THitInfo TOverlay::HitTest(XYf point, XYf scale) const {
  THitInfo r;
  if (!visible_) return r;
  Settle();
  const double T = HitTolerance();
  for (auto it = items_.rbegin(); it != items_.rend() && !r.item; ++it) {
    TOverlayItem* item = it->get();
    if (auto* poly = dynamic_cast<TOverlayPolygon*>(item)) {
      if (!poly->selectable || !poly->GetVisible()) continue;
      for (int i = static_cast<int>(poly->vertices.size()) - 1; i >= 0; --i) {
        const TVertex& v = poly->vertices[static_cast<size_t>(i)];
        if (ScreenDist(point, v.point, scale) <= std::max<double>(T, v.size)) {
          r = {true, item, i, 1};
          break;
        }
        if (!IsLineMarkerStyle(v.style)) continue;
        const double t = ProjectParam(point, v.point, v.direction);
        if (v.start < t && t < v.stop && ScreenDist(point, PointAt(v.point, v.direction, t), scale) <= T) {
          const XYf end = PointAt(v.point, v.direction, 1);
          r = {true, item, i, ScreenDist(point, end, scale) <= std::max<double>(T, v.size) ? 3 : 2};
          break;
        }
      }
    } else if (auto* text = dynamic_cast<TOverlayText*>(item)) {
      if (ScreenDist(point, text->anchor, scale) <= T) r = {true, item, -1, 0};
    }
  }
  if (r.item) return r;
  for (auto it = items_.rbegin(); it != items_.rend() && !r.item; ++it) {
    auto* poly = dynamic_cast<TOverlayPolygon*>(it->get());
    if (!poly || !poly->selectable || !poly->GetVisible() || poly->edgeStyle == 5 || poly->vertices.empty()) continue;
    const TVertices& vs = poly->vertices;
    XYf prev = poly->closed ? vs.front().point : vs.back().point;
    for (int i = static_cast<int>(vs.size()) - 1; i >= 0; --i) {
      const XYf cur = vs[static_cast<size_t>(i)].point;
      const XYf d{cur.x - prev.x, cur.y - prev.y};
      const double t = ProjectParam(point, prev, d);
      if (0 < t && t < 1 && ScreenDist(point, PointAt(prev, d, t), scale) <= T) {
        r = {true, poly, -1, 0};
        break;
      }
      prev = cur;
    }
  }
  return r;
}

void TOverlay::SetPendingLook(int penStyle, int penWidth, int vertexKind, int vertexSize, const std::string& font,
                              int textSize, uint8_t textStyle) {
  const uint8_t kind = static_cast<uint8_t>(vertexKind);
  TPendingLook& look = pendingLook_;
  look.penMode = penMode;
  look.edgeStyle = static_cast<uint8_t>(penStyle);
  look.markerStyle = IsLineMarkerStyle(kind) ? kind : uint8_t(15);
  look.labelStyle = textStyle;
  look.penWidth = penWidth;
  look.vertexSize = vertexSize;
  look.labelSize = textSize;
  PutIfDifferent(look.font, font);
}

void TOverlay::PutPendingLooks(const TLabelledLine* lines, int count) {
  // (the list's length is the last call's count; pending_ says whether it is to be made)
  if (pendingLines_.size() != static_cast<size_t>(count)) pendingLines_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const TLabelledLine& a = lines[i];
    TPendingLine& q = pendingLines_[static_cast<size_t>(i)];
    q.label = a.label;
    q.name = a.name;
    q.color = a.color;
    q.visible = a.visible;
  }
}

template <class At>
void TOverlay::PutPendingPlaces(int count, const M33f& sys, At placeOf) {
  const float* m = sys.m;
  const bool identity = std::memcmp(m, IdentityM33f.m, sizeof sys.m) == 0;
  const bool affine = m[2] == 0 && m[5] == 0 && m[8] == 1;
  const auto map = [&](XYf p) { return identity ? MapIdentityPoint(m, p) : MapPoint(m, affine, p); };
  for (int i = 0; i < count; ++i) {
    const auto [line, at] = placeOf(i);
    TPendingLine& q = pendingLines_[static_cast<size_t>(i)];
    const XYf start = map(line.p), end = map(XYf{line.p.x + line.d.x, line.p.y + line.d.y});
    q.start = start;
    q.direction = XYf{end.x - start.x, end.y - start.y};
    q.anchor = identity && std::isfinite(at.x) && std::isfinite(at.y) ? XYf{at.x + 0.0f, at.y + 0.0f}
                                                                      : TransformXYf(at, sys);
  }
}

void TOverlay::AddLabelledLines(const TLabelledLine* lines, int count, int penStyle, int penWidth, int vertexKind,
                                int vertexSize, const std::string& labelFont, int labelSize, uint8_t labelStyle) {
  if (count <= 0) return;
  Settle();
  // Kept as the items will have them: the points through the system as it is now, the pen
  // mode as it is now.
  SetPendingLook(penStyle, penWidth, vertexKind, vertexSize, labelFont, labelSize, labelStyle);
  PutPendingLooks(lines, count);
  PutPendingPlaces(count, refSys, [lines](int i) { return std::pair{lines[i].line, lines[i].labelAt}; });
  pending_.store(true, std::memory_order_release);
  const TOverlayColor last = lines[count - 1].color;
  SetPen(penStyle, last, penWidth);
  SetVertexStyle(vertexKind, last, vertexSize);
}

void TOverlay::PlaceLabelledLines(const TLabelledLine* lines, int count, TPlaceLines place, int penStyle,
                                  int penWidth, int vertexKind, int vertexSize, const std::string& labelFont,
                                  int labelSize, uint8_t labelStyle) {
  SetPendingLook(penStyle, penWidth, vertexKind, vertexSize, labelFont, labelSize, labelStyle);
  PutPendingLooks(lines, count);
  placing_.place = place;
  placing_.sys = refSys;
  pending_.store(true, std::memory_order_release);
  const TOverlayColor last = lines[count - 1].color;
  SetPen(penStyle, last, penWidth);
  SetVertexStyle(vertexKind, last, vertexSize);
}

void TOverlay::MakePending() {
  std::lock_guard<std::mutex> lock(pendingLock_);
  if (!pending_.load(std::memory_order_relaxed)) return;
  if (TPlacing& pl = placing_; pl.place) {
    const int count = static_cast<int>(pendingLines_.size());
    pl.lines.resize(pendingLines_.size());
    pl.labelsAt.resize(pendingLines_.size());
    pl.place(pl.input, pl.lines.data(), pl.labelsAt.data(), count);
    pl.place = nullptr;
    PutPendingPlaces(count, pl.sys, [&pl](int i) { return std::pair{pl.lines[size_t(i)], pl.labelsAt[size_t(i)]}; });
  }
  // Kept items taken with the fields a new one has.
  static const TOverlayPolygon freshPolygon(nullptr);
  static const TOverlayText freshText(nullptr);
  const TPendingLook& look = pendingLook_;
  items_.reserve(items_.size() + 2 * pendingLines_.size());
  for (const TPendingLine& a : pendingLines_) {
    std::unique_ptr<TOverlayPolygon> p = PopSpare(sparePolygons_, this);
    spareVertices_ -= p->vertices.capacity();
    p->vertices.clear();
    p->selectable = freshPolygon.selectable;
    p->editMode = freshPolygon.editMode;
    p->visible_ = a.visible;
    p->closed = false;
    p->penMode = look.penMode;
    p->edgeStyle = look.edgeStyle;
    p->edgeColor = a.color;
    p->edgeWidth = look.penWidth;
    // written where it stays (a vertex put together aside is read back before its last
    // stores have landed)
    TVertex& v = p->vertices.emplace_back();
    v.style = look.markerStyle;
    v.color = a.color;
    v.size = look.vertexSize;
    v.point = a.start;
    v.direction = a.direction;
    v.start = 0;
    v.stop = 1;
    PutIfDifferent(p->name, *a.name);
    items_.push_back(std::move(p));

    std::unique_ptr<TOverlayText> t = PopSpare(spareTexts_, this);
    t->selectable = freshText.selectable;
    t->editMode = freshText.editMode;
    t->visible_ = a.visible;
    t->anchor = a.anchor;
    PutIfDifferent(t->text, *a.label);
    t->textStyle = look.labelStyle;
    t->textColor = a.color;
    t->textBackColor = a.color;
    t->textSize = look.labelSize;
    PutIfDifferent(t->font, look.font);
    PutIfDifferent(t->name, *a.name);
    items_.push_back(std::move(t));
  }
  pending_.store(false, std::memory_order_release);
}

void TOverlay::SetPen(int style, TOverlayColor color, int width) {
  edgeStyle = static_cast<uint8_t>(style);
  edgeColor = color;
  edgeWidth = width;
}

void TOverlay::SetPenStyle(int style) { edgeStyle = static_cast<uint8_t>(style); }

void TOverlay::SetVertexStyle(int style, TOverlayColor color, int size) {
  vertexStyle = static_cast<uint8_t>(style);
  vertexColor = color;
  vertexSize = size;
}

void TOverlay::Clear() {
  // Kept: plain items (no derived kind, whose freeing may do more), at most kSpare texts and
  // kSparePolygons polygons, these while their vertex room stays within kSpareVertices.
  constexpr size_t kSpare = 64, kSparePolygons = 1024, kSpareVertices = size_t(1) << 18;
  // labelled lines not made yet are dropped unmade
  pending_.store(false, std::memory_order_relaxed);
  placing_.place = nullptr;
  const size_t firstPolygon = sparePolygons_.size();
  for (std::unique_ptr<TOverlayItem>& item : items_) {
    TOverlayItem* raw = item.get();
    // the classes by their type objects' addresses first, which usually settle it
    const std::type_info& type = typeid(*raw);
    bool polygon = &type == &typeid(TOverlayPolygon), text = !polygon && &type == &typeid(TOverlayText);
    if (!polygon && !text) {
      polygon = type == typeid(TOverlayPolygon);
      text = !polygon && type == typeid(TOverlayText);
    }
    if (polygon) {
      auto* p = static_cast<TOverlayPolygon*>(raw);
      if (sparePolygons_.size() < kSparePolygons && spareVertices_ + p->vertices.capacity() <= kSpareVertices) {
        item.release();
        sparePolygons_.emplace_back(p);
        spareVertices_ += p->vertices.capacity();
      }
    } else if (text) {
      if (spareTexts_.size() < kSpare) {
        item.release();
        spareTexts_.emplace_back(static_cast<TOverlayText*>(raw));
      }
    }
  }
  // taken last first: the first polygon drawn next takes the first one drawn now
  std::reverse(sparePolygons_.begin() + static_cast<std::ptrdiff_t>(firstPolygon), sparePolygons_.end());
  items_.clear();
  // vertices of more than a few megabytes a run go to memory whatever the stores: written
  // past the caches, their lines are not read first
  streamVertices_ = spareVertices_ * sizeof(TVertex) >= (size_t(4) << 20);
}

void TOverlay::Refresh() {
  for (TOverlayImage* img : images_) img->Invalidate();
}

bool TOverlay::DeleteItem(const std::string& itemName) {
  Settle();
  bool any = false;
  for (size_t i = items_.size(); i-- > 0;) {
    const std::string& n = items_[i]->name;
    if (n == itemName || (n.size() > itemName.size() && n.compare(0, itemName.size(), itemName) == 0 &&
                          n[itemName.size()] == '.')) {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      any = true;
    }
  }
  return any;
}

int TOverlay::IndexOfItem(const std::string& itemName) const {
  Settle();
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->name == itemName) return static_cast<int>(i);
  return -1;
}

TOverlayItem* TOverlay::FindItem(const std::string& itemName) const {
  const int i = IndexOfItem(itemName);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

void TOverlay::AttachImage(TOverlayImage* image) {
  if (image && std::find(images_.begin(), images_.end(), image) == images_.end()) images_.push_back(image);
}

void TOverlay::DetachImage(TOverlayImage* image) { std::erase(images_, image); }

// ---- TOverlayList ------------------------------------------------------------------------

int TOverlayList::IndexOf(const std::string& n) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->name == n) return static_cast<int>(i);
  return -1;
}

TOverlay* TOverlayList::Find(const std::string& n) const {
  const int i = IndexOf(n);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)];
}

int TOverlayList::IndexOfOverlay(const TOverlay* o) const {
  auto it = std::find(items_.begin(), items_.end(), o);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TOverlayList::Remove(const TOverlay* o) { std::erase(items_, o); }

// ---- validators, tolerance, path text --------------------------------------------------------

static bool TryRange(int value, int hi, uint8_t& out) {
  if (value < 0 || value > hi) return false;
  out = static_cast<uint8_t>(value);
  return true;
}
bool TryIntToPenMode(int value, uint8_t& out) { return TryRange(value, 15, out); }
bool TryIntToEdgeStyle(int value, uint8_t& out) { return TryRange(value, 8, out); }
bool TryIntToVertexStyle(int value, uint8_t& out) { return TryRange(value, 24, out); }

void SetHitTolerance(int value) { gHitTolerance = std::clamp(value, 3, 10); }
int HitTolerance() { return gHitTolerance; }

std::string ItemPathText(const TOverlay& overlay, int overlayIndex, const THitInfo& hit) {
  std::string s = overlay.name.empty() ? "[Overlay" + std::to_string(overlayIndex) + "]" : overlay.name;
  s += '.';
  if (hit.item) {
    if (!hit.item->name.empty()) {
      s += hit.item->name;
    } else {
      int idx = -1;
      for (int i = 0; i < overlay.GetCount(); ++i)
        if (overlay.GetItem(i) == hit.item) idx = i;
      s += "[Item" + std::to_string(idx) + "]";
    }
  }
  if (hit.vertex >= 0) {
    s += ".Vertex" + std::to_string(hit.vertex);
    if (hit.kind == 2) s += ".edge";
    if (hit.kind == 3) s += ".end";
  }
  return s;
}

}  // namespace zyl
