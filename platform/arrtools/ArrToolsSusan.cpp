/*
 * Finds one-pixel edges in a grey uint8 image and turns the set pixels of a binary image into
 * polylines. susan stores a response and an axis per pixel in a first pass, and a second pass
 * compares each positive response with its two neighbours on that axis, so it needs the first pass
 * complete. findChains counts the links of each set pixel through TPixelGraph, walks the open
 * lines first and takes the two-link pixels left over as rings. A map that susan answers without
 * 'b' has the form findChains reads.
 */
#include "platform/arrtools/ArrToolsSusan.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/arrtools/ArrToolsTree.h"
#include "platform/kravik/KravikTypes.h"

namespace arrtools {

using namespace kravik;

namespace {

bool IsU8Matrix(const void* a) { return isMatr(a) && arrType(a) == t::uint8; }

struct TOffset {
  int dr, dc;
};

// Unit steps along the four axes a normal is rounded to: rows, the rising diagonal, columns,
// the falling diagonal.
constexpr TOffset kAxis[4] = {{1, 0}, {1, 1}, {0, 1}, {1, -1}};

// The axis nearest to the direction (dr, dc), sign ignored.
int AxisOf(double dr, double dc) {
  double a = std::atan2(dc, dr);  // 0 along the rows, π/2 along the columns
  if (a < 0) a += M_PI;
  // atan2 gives exactly π for (−1, 0), which is the same axis as (1, 0), so the range has to stay
  // half open.
  if (a >= M_PI) a -= M_PI;
  // The result indexes kAxis. Example: (−1, 0.18) lies at about 170°; 170 / 45 + 0.5 floors to 4,
  // and the modulo brings it back to axis 0.
  return static_cast<int>(std::floor(a / (M_PI / 4) + 0.5)) % 4;
}

}  // namespace

void* susan(ArrState state, const void* image, const char* mode, int threshold, float distance) {
  const char* name = "susan";
  if (!IsU8Matrix(image)) return Fail(state, name, "image is no uint8 matrix");
  // A null mode is read as empty text and so fails the test for 'e'.
  const std::string m = mode ? mode : "";
  if (m.find('e') == std::string::npos) return Fail(state, name, "mode must ask for edges ('e')");
  if (threshold < 1) return Fail(state, name, "brightness threshold must be at least 1");
  // Written as a negated range so that a NaN distance is refused too.
  if (!(distance >= 1 && distance <= 10)) return Fail(state, name, "distance must lie in 1 ... 10");
  const bool black = m.find('b') != std::string::npos;
  const int R = arrRows(image), C = arrCols(image);

  // The offsets include (0, 0). A distance of 1 gives 5 of them, 1.5 gives 9 and 3.4 gives 37.
  std::vector<TOffset> mask;
  const int reach = static_cast<int>(std::floor(distance));
  for (int dr = -reach; dr <= reach; ++dr)
    for (int dc = -reach; dc <= reach; ++dc)
      if (dr * dr + dc * dc <= distance * distance) mask.push_back({dr, dc});
  // similarity of a difference d, d = −255 … 255
  double similar[511];
  // The table is shifted by 255 so that negative differences can index it. With threshold 20 a
  // difference of 10 weighs 0.98, one of 20 weighs 0.37 and one of 40 practically nothing.
  for (int d = -255; d <= 255; ++d) similar[d + 255] = std::exp(-std::pow(d / static_cast<double>(threshold), 6));
  const double g = 0.75 * static_cast<double>(mask.size());

  std::vector<double> response(static_cast<size_t>(R) * C, 0.0);
  std::vector<unsigned char> axis(static_cast<size_t>(R) * C, 0);
  // The frame of `reach` pixels keeps every mask read inside the image. With reach 3 an image of
  // six rows or fewer has no inner row, and all responses stay 0.
  for (int r = reach; r < R - reach; ++r)
    for (int c = reach; c < C - reach; ++c) {
      const int v0 = matrRow<uint8_t>(image, r)[c];
      double n = 0, mr = 0, mc = 0, srr = 0, scc = 0, src = 0;
      for (const TOffset& o : mask) {
        const double w = similar[matrRow<uint8_t>(image, r + o.dr)[c + o.dc] - v0 + 255];
        // n is at least 1, because the offset (0, 0) compares the pixel with itself at weight 1;
        // the divisions by n below rely on that.
        n += w, mr += w * o.dr, mc += w * o.dc;
        srr += w * o.dr * o.dr, scc += w * o.dc * o.dc, src += w * o.dr * o.dc;
      }
      // The response stays 0 here, and the thinning pass skips such pixels.
      if (n >= g) continue;
      const size_t at = static_cast<size_t>(r) * C + c;
      response[at] = g - n;
      const double cr = mr / n, cc = mc / n;
      if (cr * cr + cc * cc > 1.0) {
        // the area lies to one side: its centroid points across the edge
        axis[at] = static_cast<unsigned char>(AxisOf(cr, cc));
      } else {
        // a thin area along the edge: the normal is its short axis
        const double lead = 0.5 * std::atan2(2 * src, srr - scc);  // long axis from the rows
        // Turns the long axis by 90°. Example: a line along the columns has scc > srr and src = 0,
        // so lead is π/2 and the normal (−1, 0), which rounds to axis 0, the rows.
        axis[at] = static_cast<unsigned char>(AxisOf(-std::sin(lead), std::cos(lead)));
      }
    }

  void* out = _newMatrAlign(state, t::uint8, R, C, 0);
  if (!out) return nullptr;
  for (int r = 0; r < R; ++r) {
    uint8_t* d = matrRow<uint8_t>(out, r);
    if (black)
      std::memcpy(d, matrRow<uint8_t>(image, r), static_cast<size_t>(C));
    else
      std::memset(d, 0, static_cast<size_t>(C));
  }
  // one pixel across: the response must beat its neighbour before it and reach the one after
  for (int r = 1; r < R - 1; ++r)
    for (int c = 1; c < C - 1; ++c) {
      const size_t at = static_cast<size_t>(r) * C + c;
      const double v = response[at];
      if (v <= 0) continue;
      const TOffset a = kAxis[axis[at]];
      // Both neighbours exist, since the loops leave out the outermost rows and columns and an
      // axis step moves by at most one pixel each way.
      const double before = response[static_cast<size_t>(r - a.dr) * C + (c - a.dc)];
      const double after = response[static_cast<size_t>(r + a.dr) * C + (c + a.dc)];
      // The strict and the loose comparison together settle ties: of two equal responses side by
      // side on the axis, the first is kept and the second dropped, where two strict ones would
      // lose both.
      if (v > before && v >= after) matrRow<uint8_t>(out, r)[c] = black ? 0 : 255;
    }
  return out;
}

namespace {

// The linked neighbours of the set pixels of a binary image.
class TPixelGraph {
 public:
  explicit TPixelGraph(const void* image) : R_(arrRows(image)), C_(arrCols(image)) {
    set_.assign(static_cast<size_t>(R_) * C_, 0);
    for (int r = 0; r < R_; ++r) {
      const uint8_t* s = matrRow<uint8_t>(image, r);
      for (int c = 0; c < C_; ++c) set_[static_cast<size_t>(r) * C_ + c] = s[c] != 0;
    }
  }
  int Rows() const { return R_; }
  int Cols() const { return C_; }
  // Positions outside the image count as unset, so Links needs no border cases.
  bool Set(int r, int c) const { return r >= 0 && c >= 0 && r < R_ && c < C_ && set_[static_cast<size_t>(r) * C_ + c]; }
  // The linked neighbours of a set pixel, four-neighbours first.
  int Links(int r, int c, TOffset* out) const {
    static constexpr TOffset k4[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
    static constexpr TOffset k8[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    int n = 0;
    for (const TOffset& o : k4)
      if (Set(r + o.dr, c + o.dc)) out[n++] = o;
    // The rule gives the same answer from both ends of a diagonal, because both pixels share the
    // same two four-neighbours. Links are therefore mutual, which the walks in findChains depend
    // on. Example: with (0,0), (0,1) and (1,1) set, (0,0) links only to (0,1).
    for (const TOffset& o : k8)
      if (Set(r + o.dr, c + o.dc) && !Set(r + o.dr, c) && !Set(r, c + o.dc)) out[n++] = o;
    return n;
  }

 private:
  int R_, C_;
  std::vector<unsigned char> set_;
};

void* PointsVector(ArrState state, const std::vector<XYf>& pts) {
  void* v = _newVecAlign(state, t::XYf, static_cast<int>(pts.size()), static_cast<int>(pts.size()), 0);
  if (v && !pts.empty()) std::memcpy(v, pts.data(), pts.size() * sizeof(XYf));
  return v;
}

XYf Pixel(int r, int c) { return {static_cast<float>(r), static_cast<float>(c)}; }

}  // namespace

void* findChains(ArrState state, const void* image) {
  if (!IsU8Matrix(image)) return Fail(state, "findChains", "image is no uint8 matrix");
  const TPixelGraph g(image);
  const int R = g.Rows(), C = g.Cols();
  // walked is set only on pixels with two links; ends and junctions may belong to several chains
  // and are never marked.
  std::vector<unsigned char> degree(static_cast<size_t>(R) * C, 0), walked(static_cast<size_t>(R) * C, 0);
  TOffset links[8];
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c)
      if (g.Set(r, c)) degree[static_cast<size_t>(r) * C + c] = static_cast<unsigned char>(g.Links(r, c, links));
  auto deg = [&](int r, int c) { return degree[static_cast<size_t>(r) * C + c]; };
  auto index = [&](int r, int c) { return static_cast<size_t>(r) * C + c; };

  std::vector<void*> chains, loops;
  // walks on from (r, c), entered from (pr, pc), through pixels of two links until a pixel of
  // another count (or the start of a ring) is reached
  auto walk = [&](int pr, int pc, int r, int c, std::vector<XYf>& pts, int stopR, int stopC) {
    // Chains pass −1, −1 as the stop, which matches no pixel, so only the link count ends them.
    while (deg(r, c) == 2 && !(r == stopR && c == stopC)) {
      walked[index(r, c)] = 1;
      const int n = g.Links(r, c, links);
      int nr = r, nc = c;
      for (int k = 0; k < n; ++k) {
        const int qr = r + links[k].dr, qc = c + links[k].dc;
        // One of the two links leads back to where the walk came from; the other one is the way
        // on.
        if (qr != pr || qc != pc) {
          nr = qr, nc = qc;
          break;
        }
      }
      pr = r, pc = c, r = nr, c = nc;
      pts.push_back(Pixel(r, c));
    }
  };
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) {
      if (!g.Set(r, c) || deg(r, c) == 2 || deg(r, c) == 0) continue;
      // Kept apart from `links`, which walk overwrites while this loop is still running.
      TOffset own[8];
      const int n = g.Links(r, c, own);
      for (int k = 0; k < n; ++k) {
        const int qr = r + own[k].dr, qc = c + own[k].dc;
        // Keeps a chain from being listed from both ends. A two-link neighbour is already walked
        // if the chain was followed from its other end, or came back to this same junction. Two
        // directly linked ends or junctions have no pixel between them to mark, so the one earlier
        // in raster order lists the pair.
        if (deg(qr, qc) == 2 ? walked[index(qr, qc)] != 0 : index(qr, qc) < index(r, c)) continue;
        std::vector<XYf> pts{Pixel(r, c), Pixel(qr, qc)};
        walk(r, c, qr, qc, pts, -1, -1);
        void* v = PointsVector(state, pts);
        if (!v) return nullptr;
        chains.push_back(v);
      }
    }
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) {
      // The first pass has walked all two-link pixels that lead to an end or a junction, so those
      // left lie on closed rings. A 2 × 2 block of set pixels, for example, gives one loop of four
      // points.
      if (!g.Set(r, c) || deg(r, c) != 2 || walked[index(r, c)]) continue;
      // Marked here because walk stops on reaching this pixel again, without marking it.
      walked[index(r, c)] = 1;
      g.Links(r, c, links);
      std::vector<XYf> pts{Pixel(r, c), Pixel(r + links[0].dr, c + links[0].dc)};
      walk(r, c, r + links[0].dr, c + links[0].dc, pts, r, c);
      pts.pop_back();  // the walk ends on the first pixel again
      void* v = PointsVector(state, pts);
      if (!v) return nullptr;
      loops.push_back(v);
    }
  TTreeBuilder tree(state);
  if (!tree.Add(NewTaggedVector(state, t::arr, chains.data(), static_cast<int>(chains.size()), "chains"))) return nullptr;
  if (!tree.Add(NewTaggedVector(state, t::arr, loops.data(), static_cast<int>(loops.size()), "loops"))) return nullptr;
  return tree.Build(nullptr);
}

}  // namespace arrtools
