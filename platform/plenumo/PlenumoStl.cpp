/*
 * Reads triangle models from STL files, writes them back and measures how far cloud points lie
 * from them. ReadStl tells the binary from the text form and fills a TStlModel, from which
 * TTriangleTree takes its own copy without repeats and builds a tree of boxes. A loaded TDiff3D
 * holds both: the tree answers surface distances, while the exhaustive and the vertex measure go
 * back to the model. The three measures share Measure3D, which prepares the matrix, gathers the
 * points and fills one cell per point. Distances stay squared, in double, until the last step.
 */
#include "platform/plenumo/PlenumoStl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/files/SafeFiles.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl::plenumo {

using namespace kravik;

namespace {

// Changes only A to Z, so the result does not depend on the locale and other bytes pass through as
// they are.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// The whole word must be a finite number: "1,5" gives 1.5, but "1,000.5" turns into "1.000.5",
// where parsing stops at the second point, and is refused. from_chars takes no leading "+", so it
// is stepped over. The value is tested again as a float, because 1e39 is finite only as a double.
bool ParseNumber(std::string s, float& out) {
  std::replace(s.begin(), s.end(), ',', '.');
  double v = 0;
  const char* b = s.data();
  if (!s.empty() && s[0] == '+') ++b;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
  out = static_cast<float>(v);
  return std::isfinite(out);
}

// Whitespace-separated words with the line each starts on.
class TWords {
 public:
  // Keeps a reference, so the text must outlive the reader.
  explicit TWords(const std::string& text) : s_(text) {}
  // At the end of the text w and line keep their last values, so a message about an early end
  // names the line of the last word read. SkipLine stops on the line break itself, which the next
  // call then counts.
  bool Next(std::string& w, int& line) {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) {
      if (s_[pos_] == '\n') ++line_;
      ++pos_;
    }
    if (pos_ >= s_.size()) return false;
    const size_t b = pos_;
    while (pos_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    w = s_.substr(b, pos_ - b);
    line = line_;
    return true;
  }
  // The rest of the current line (a solid's name).
  void SkipLine() {
    while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
  }
  int Line() const { return line_; }

 private:
  const std::string& s_;
  size_t pos_ = 0;
  int line_ = 1;
};

// Walks the grammar word by word and stops at the first word that does not fit. Triangles are
// appended as they are read, so a failure leaves those before it in the model; ReadStl clears
// them.
bool ReadText(const std::string& text, TStlModel& model, std::string& error) {
  TWords words(text);
  std::string w;
  int line = 1;
  auto fail = [&](const std::string& what) {
    error = "STL line " + std::to_string(line) + ": " + what;
    return false;
  };
  // The word read is lower-cased before the comparison, so `word` must be given in lower case; the
  // message shows the file's own spelling.
  auto expect = [&](const char* word) {
    if (!words.Next(w, line)) {
      return fail(std::string("file ends where \"") + word + "\" was expected");
    }
    if (Lower(w) != word) return fail(std::string("\"") + word + "\" expected, \"" + w + "\" found");
    return true;
  };
  auto number = [&](float& v) {
    if (!words.Next(w, line)) {
      return fail("file ends inside a facet");
    }
    if (!ParseNumber(w, v)) return fail("\"" + w + "\" is not a number");
    return true;
  };
  if (!expect("solid")) return false;
  // The name may hold spaces or words such as "facet", so the line is passed over without
  // splitting it.
  words.SkipLine();
  for (;;) {
    if (!words.Next(w, line)) {
      return fail("file ends without \"endsolid\"");
    }
    const std::string k = Lower(w);
    if (k == "endsolid") break;
    if (k != "facet") return fail("\"facet\" or \"endsolid\" expected, \"" + w + "\" found");
    if (!expect("normal")) return false;
    // The three values overwrite each other and are dropped, but each must still parse: a normal
    // of "nan" refuses the file.
    float n;
    for (int i = 0; i < 3; ++i)
      if (!number(n)) return false;
    if (!expect("outer") || !expect("loop")) return false;
    std::array<XYZf, 3> tri;
    for (XYZf& v : tri)
      if (!expect("vertex") || !number(v.x) || !number(v.y) || !number(v.z)) return false;
    if (!expect("endloop") || !expect("endfacet")) return false;
    model.Triangles.push_back(tri);
  }
  return true;
}

// Relies on ReadStl having found the size to be exactly 84 + 50·n; nothing is checked against the
// end of `bytes` here, and the count is good for reserve only because of that test.
bool ReadBinary(const std::string& bytes, TStlModel& model, std::string& error) {
  uint32_t n = 0;
  std::memcpy(&n, bytes.data() + 80, 4);
  model.Triangles.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    // Widened before the multiplication, since 50·i passes 32 bits for large counts. Records of 50
    // bytes leave their floats unaligned, hence the memcpy instead of a cast pointer.
    const char* rec = bytes.data() + 84 + 50 * static_cast<size_t>(i);
    float f[12];
    std::memcpy(f, rec, sizeof f);
    std::array<XYZf, 3> tri;
    // f[0] to f[2] are the facet normal and are skipped; corner 1, for instance, is f[6], f[7],
    // f[8]. The last two bytes of the record are not read.
    for (int k = 0; k < 3; ++k) tri[k] = {f[3 + 3 * k], f[4 + 3 * k], f[5 + 3 * k]};
    for (const XYZf& v : tri)
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        error = "STL triangle " + std::to_string(i + 1) + ": a vertex is not a number";
        return false;
      }
    model.Triangles.push_back(tri);
  }
  return true;
}

}  // namespace

// On failure the model is left empty, whichever step failed, and `error` is set.
bool ReadStl(const std::string& path, TStlModel& model, std::string& error) {
  model.Triangles.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "STL file not found or not readable: " + path;
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string bytes = ss.str();
  bool ok;
  // The exact length is tried before the word "solid", because the free 80-byte header of a binary
  // file may itself begin with that word. With n = 2 the file must hold 184 bytes; the 64-bit
  // product keeps a wild count from wrapping round to a matching size.
  if (bytes.size() >= 84) {
    uint32_t n = 0;
    std::memcpy(&n, bytes.data() + 80, 4);
    if (n > 0 && bytes.size() == 84 + 50 * static_cast<uint64_t>(n)) {
      ok = ReadBinary(bytes, model, error);
      goto done;
    }
  }
  {
    size_t b = 0;
    while (b < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[b]))) ++b;
    // Only a choice of reader: "solidity" gets through here and is refused by ReadText, which
    // wants the whole word. For a file of blanks b equals the size, where substr still gives an
    // empty string.
    if (Lower(bytes.substr(b, 5)) == "solid") {
      ok = ReadText(bytes, model, error);
    } else if (bytes.size() >= 84) {
      uint32_t n = 0;
      std::memcpy(&n, bytes.data() + 80, 4);
      error = "binary STL of " + std::to_string(n) + " triangles needs " +
              std::to_string(84 + 50 * static_cast<uint64_t>(n)) + " bytes, the file holds " +
              std::to_string(bytes.size());
      ok = false;
    } else {
      error = "not an STL file (" + std::to_string(bytes.size()) + " bytes)";
      ok = false;
    }
  }
done:
  // Catches a text file that is well formed but goes straight from "solid" to "endsolid".
  if (ok && model.Triangles.empty()) {
    error = "STL file holds no triangle";
    ok = false;
  }
  if (!ok) model.Triangles.clear();
  return ok;
}

bool WriteStl(const std::string& path, const TStlModel& model, bool binary, std::string& error) {
  std::ostringstream out(std::ios::binary);
  // The cross product of two successive edges, so the normal follows the corner order by the
  // right-hand rule: (0,0,0), (1,0,0), (0,1,0) has edges (1,0,0) and (-1,1,0) and gives (0,0,1). A
  // triangle without area has length 0 and gets a zero normal instead of a division by zero.
  auto normal = [](const std::array<XYZf, 3>& t) {
    const double ux = t[1].x - t[0].x, uy = t[1].y - t[0].y, uz = t[1].z - t[0].z;
    const double vx = t[2].x - t[1].x, vy = t[2].y - t[1].y, vz = t[2].z - t[1].z;
    double n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    XYZf r{0, 0, 0};
    if (l > 0) r = {static_cast<float>(n[0] / l), static_cast<float>(n[1] / l), static_cast<float>(n[2] / l)};
    return r;
  };
  if (binary) {
    // Zeroed first, since all 80 bytes are written and the text fills only the start.
    char header[80] = {0};
    std::snprintf(header, sizeof header, "binary STL");
    out.write(header, 80);
    const uint32_t n = static_cast<uint32_t>(model.Triangles.size());
    out.write(reinterpret_cast<const char*>(&n), 4);
    for (const auto& t : model.Triangles) {
      const XYZf nn = normal(t);
      float f[12] = {nn.x, nn.y, nn.z};
      for (int k = 0; k < 3; ++k) {
        f[3 + 3 * k] = t[k].x;
        f[4 + 3 * k] = t[k].y;
        f[5 + 3 * k] = t[k].z;
      }
      // 48 bytes of floats and 2 of attribute are written separately; a struct of both could be
      // padded beyond the 50 bytes ReadStl counts on.
      out.write(reinterpret_cast<const char*>(f), sizeof f);
      const uint16_t attr = 0;
      out.write(reinterpret_cast<const char*>(&attr), 2);
    }
  } else {
    // Numbers with "." whatever the locale.
    auto num = [](float v) {
      char b[32];
      const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 9);
      return std::string(b, r.ptr);
    };
    out << "solid model\n";
    for (const auto& t : model.Triangles) {
      const XYZf nn = normal(t);
      out << "facet normal " << num(nn.x) << ' ' << num(nn.y) << ' ' << num(nn.z) << "\n  outer loop\n";
      for (const XYZf& v : t) out << "    vertex " << num(v.x) << ' ' << num(v.y) << ' ' << num(v.z) << '\n';
      out << "  endloop\nendfacet\n";
    }
    out << "endsolid model\n";
  }
  // A new file beside the target, never through a link, renamed over it.
  std::string why;
  // The whole file is built in memory first, so a failed stream never reaches the target. In that
  // case `why` stays empty and the message carries no reason.
  if (!out || !WriteFileAtomic(path, out.view(), &why)) {
    error = "cannot write " + path + (why.empty() ? "" : " (" + why + ")");
    return false;
  }
  return true;
}

// ---- distances ----------------------------------------------------------------------------------

namespace {

// Points in double: the products in SqrDistTri multiply coordinates up to four at a time, where
// float would lose too many digits.
struct D3 {
  double x, y, z;
};
D3 Sub(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 D(const XYZf& p) { return {p.x, p.y, p.z}; }

// Squared distance from p to the triangle (closest-point regions of the triangle).
double SqrDistTri(D3 p, D3 a, D3 b, D3 c) {
  // d1 to d6 are the offsets of p from a, b and c projected on ab and ac. They tell whether p is
  // nearest to a corner, an edge or the inside. The order matters: the final step assumes that the
  // corners and edges have been ruled out.
  const D3 ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  auto sq = [&](D3 q) {
    const D3 d = Sub(p, q);
    return Dot(d, d);
  };
  if (d1 <= 0 && d2 <= 0) return sq(a);
  const D3 bp = Sub(p, b);
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return sq(b);
  // vc, vb and va are the unnormalised weights of c, b and a at p's foot in the plane; one at or
  // below 0 puts p on the outer side of the opposite edge. With a = (0,0,0), b = (4,0,0), c =
  // (0,4,0) and p = (1,-1,0), vc = 4·(-4) - (-12)·(-4) = -64 and v = 4/16, so the nearest point is
  // (1,0,0).
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    const double v = d1 / (d1 - d3);
    return sq({a.x + v * ab.x, a.y + v * ab.y, a.z + v * ab.z});
  }
  const D3 cp = Sub(p, c);
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return sq(c);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    const double w = d2 / (d2 - d6);
    return sq({a.x + w * ac.x, a.y + w * ac.y, a.z + w * ac.z});
  }
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return sq({b.x + w * (c.x - b.x), b.y + w * (c.y - b.y), b.z + w * (c.z - b.z)});
  }
  const double den = va + vb + vc;
  if (!(std::fabs(den) > 0)) {
    // A degenerate triangle: its three edges.
    auto seg = [&](D3 s, D3 e) {
      const D3 d = Sub(e, s);
      const double l = Dot(d, d);
      const double t = l > 0 ? std::clamp(Dot(Sub(p, s), d) / l, 0.0, 1.0) : 0.0;
      return sq({s.x + t * d.x, s.y + t * d.y, s.z + t * d.z});
    };
    return std::min({seg(a, b), seg(b, c), seg(c, a)});
  }
  // Inside: for the same triangle and p = (1,1,5), va = 128 and vb = vc = 64, so v = w = 0.25, the
  // foot is (1,1,0) and the result 25.
  const double v = vb / den, w = vc / den;
  return sq({a.x + ab.x * v + ac.x * w, a.y + ab.y * v + ac.y * w, a.z + ab.z * v + ac.z * w});
}

struct Box {
  double lo[3], hi[3];
  // 0 inside the box, else the squared distance to its surface; for a box from 0 to 2 on each axis
  // and p = (3,-1,1) it is 1 + 1 + 0 = 2. Nothing in the box can be nearer, which is what lets
  // Nearest skip a node.
  double SqrDist(D3 p) const {
    const double q[3] = {p.x, p.y, p.z};
    double s = 0;
    for (int k = 0; k < 3; ++k) {
      const double d = q[k] < lo[k] ? lo[k] - q[k] : q[k] > hi[k] ? q[k] - hi[k] : 0;
      s += d * d;
    }
    return s;
  }
};

}  // namespace

double PointTriangleDistance(const XYZf& p, const std::array<XYZf, 3>& t) {
  return std::sqrt(SqrDistTri(D(p), D(t[0]), D(t[1]), D(t[2])));
}

// A flat tree: nodes refer to each other by index, and a leaf names a stretch of order[], which
// holds indices into tris. Building permutes order[] only, so tris and the centres keep matching
// indices.
struct TTriangleTree::Impl {
  struct Node {
    Box box;
    int left = -1, right = -1;  // children, or −1 for a leaf
    int first = 0, count = 0;   // leaf triangles in order[]
  };
  std::vector<std::array<D3, 3>> tris;
  std::vector<int> order;
  std::vector<Node> nodes;

  // Builds the node for order[first, first + count) and answers its index. The node is appended
  // before its children, so the root is node 0, where Nearest and Depth start. Boxes enclose whole
  // triangles, not just centres, so sibling boxes may overlap.
  int Build(int first, int count, std::vector<D3>& centres) {
    Node node;
    for (int k = 0; k < 3; ++k) {
      node.box.lo[k] = std::numeric_limits<double>::infinity();
      node.box.hi[k] = -std::numeric_limits<double>::infinity();
    }
    for (int i = first; i < first + count; ++i)
      for (const D3& v : tris[static_cast<size_t>(order[static_cast<size_t>(i)])]) {
        const double q[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
          node.box.lo[k] = std::min(node.box.lo[k], q[k]);
          node.box.hi[k] = std::max(node.box.hi[k], q[k]);
        }
      }
    const int id = static_cast<int>(nodes.size());
    nodes.push_back(node);
    if (count <= 4) {
      nodes[static_cast<size_t>(id)].first = first;
      nodes[static_cast<size_t>(id)].count = count;
      return id;
    }
    int axis = 0;
    // Below any extent, so an axis is chosen even when the box is a single point.
    double ext = -1;
    for (int k = 0; k < 3; ++k)
      if (node.box.hi[k] - node.box.lo[k] > ext) {
        ext = node.box.hi[k] - node.box.lo[k];
        axis = k;
      }
    // Splitting by count, not by position, keeps both halves non-empty even if all centres
    // coincide: 5 triangles become 2 and 3. The depth thus grows with the logarithm of the count.
    // nth_element suffices, as order within a half does not matter.
    const int mid = first + count / 2;
    auto key = [&](int t) {
      const D3& c = centres[static_cast<size_t>(t)];
      return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
    };
    std::nth_element(order.begin() + first, order.begin() + mid, order.begin() + first + count,
                     [&](int a, int b) { return key(a) < key(b); });
    // The recursion appends to `nodes` and may move it, so the node is reached again by index and
    // no reference to it is held across the calls.
    const int l = Build(first, mid - first, centres);
    const int r = Build(mid, first + count - mid, centres);
    nodes[static_cast<size_t>(id)].left = l;
    nodes[static_cast<size_t>(id)].right = r;
    return id;
  }

  // Answers the squared distance, or infinity for an empty tree. Each time a leaf lowers `best`,
  // more boxes drop out.
  double Nearest(D3 p, int* visited) const {
    double best = std::numeric_limits<double>::infinity();
    if (visited) *visited = 0;
    if (nodes.empty()) return best;
    // Taking one node off and putting at most two on adds at most one entry per level, and halving
    // an int count gives little more than 30 levels, so 128 entries suffice.
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& n = nodes[static_cast<size_t>(stack[--top])];
      if (visited) ++*visited;
      // Tested again although the push was tested too: `best` may have fallen while the node
      // waited. Such a node still counts as visited.
      if (n.box.SqrDist(p) >= best) continue;
      if (n.left < 0) {
        for (int i = n.first; i < n.first + n.count; ++i) {
          const auto& t = tris[static_cast<size_t>(order[static_cast<size_t>(i)])];
          best = std::min(best, SqrDistTri(p, t[0], t[1], t[2]));
        }
        continue;
      }
      const double dl = nodes[static_cast<size_t>(n.left)].box.SqrDist(p);
      const double dr = nodes[static_cast<size_t>(n.right)].box.SqrDist(p);
      // The nearer child is taken first (pushed last).
      if (dl < dr) {
        if (dr < best) stack[top++] = n.right;
        if (dl < best) stack[top++] = n.left;
      } else {
        if (dl < best) stack[top++] = n.left;
        if (dr < best) stack[top++] = n.right;
      }
    }
    return best;
  }
};

namespace {

// The model's triangles with every repeated one left out: the same three corners in any order,
// each corner taken on a grid of a millionth of the model's size (or a few float steps of its
// largest coordinate, where that is coarser).  Copies, exact or shifted by rounding, change no
// distance by more than that grid, but boxes that cannot be told apart make every query visit
// them all.
std::vector<std::array<XYZf, 3>> DistinctTriangles(const TStlModel& model) {
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, largest = 0;
  for (const auto& t : model.Triangles)
    for (const XYZf& v : t) {
      const double q[3] = {v.x, v.y, v.z};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], q[k]);
        hi[k] = std::max(hi[k], q[k]);
        largest = std::max(largest, std::fabs(q[k]));
      }
    }
  double diag = 0;
  if (!model.Triangles.empty())
    for (int k = 0; k < 3; ++k) diag += (hi[k] - lo[k]) * (hi[k] - lo[k]);
  // The second term is 4 to 8 float steps at the largest coordinate. A model of diagonal 100 near
  // the origin gets a cell of 0.0001; the same one at coordinate 1000 gets 1000 / 2^21, about
  // 0.00048. It also bounds x / cell by 2^21, well within int64. The cell is 0 only when every
  // coordinate is 0.
  const double cell = std::max(1e-6 * std::sqrt(diag), std::ldexp(largest, -21));
  auto grid = [cell](float x) { return cell > 0 ? static_cast<int64_t>(std::llround(x / cell)) : static_cast<int64_t>(0); };
  using Corner = std::array<int64_t, 3>;
  using Key = std::array<Corner, 3>;
  std::vector<Key> keys;
  keys.reserve(model.Triangles.size());
  for (const auto& t : model.Triangles) {
    Key v;
    for (int i = 0; i < 3; ++i) v[static_cast<size_t>(i)] = {grid(t[static_cast<size_t>(i)].x), grid(t[static_cast<size_t>(i)].y), grid(t[static_cast<size_t>(i)].z)};
    // Sorting the corners makes the key independent of the starting corner and the winding.
    std::sort(v.begin(), v.end());
    keys.push_back(v);
  }
  std::vector<size_t> idx(keys.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  // Stable, so among equal keys the first in the model comes first and is the one kept. Keys A, B,
  // A sort to indices 0, 2, 1, and keep becomes 1, 1, 0.
  std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<char> keep(keys.size(), 0);
  for (size_t k = 0; k < idx.size(); ++k) keep[idx[k]] = k == 0 || keys[idx[k]] != keys[idx[k - 1]];
  std::vector<std::array<XYZf, 3>> out;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keep[i]) out.push_back(model.Triangles[i]);
  return out;
}

}  // namespace

// Copies what it needs, so the model may change or go away afterwards without the tree noticing.
TTriangleTree::TTriangleTree(const TStlModel& model) : impl_(std::make_unique<Impl>()) {
  const std::vector<std::array<XYZf, 3>> distinct = DistinctTriangles(model);
  const size_t n = distinct.size();
  impl_->tris.reserve(n);
  std::vector<D3> centres;
  centres.reserve(n);
  for (const auto& t : distinct) {
    impl_->tris.push_back({D(t[0]), D(t[1]), D(t[2])});
    centres.push_back({(t[0].x + t[1].x + t[2].x) / 3.0, (t[0].y + t[1].y + t[2].y) / 3.0,
                       (t[0].z + t[1].z + t[2].z) / 3.0});
  }
  impl_->order.resize(n);
  for (size_t i = 0; i < n; ++i) impl_->order[i] = static_cast<int>(i);
  if (n > 0) impl_->Build(0, static_cast<int>(n), centres);
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
TTriangleTree::~TTriangleTree() = default;

double TTriangleTree::Distance(const XYZf& p, int* visited) const { return std::sqrt(impl_->Nearest(D(p), visited)); }

int TTriangleTree::TriangleCount() const { return static_cast<int>(impl_->tris.size()); }

// Levels are counted from 1 at the root, 0 for an empty tree: up to 4 triangles give 1, 5 give 2.
// Inner nodes have both children, so testing `left` is enough.
int TTriangleTree::Depth() const {
  int deepest = 0;
  std::vector<std::pair<int, int>> todo;
  if (!impl_->nodes.empty()) todo.push_back({0, 1});
  while (!todo.empty()) {
    const auto [id, depth] = todo.back();
    todo.pop_back();
    deepest = std::max(deepest, depth);
    const Impl::Node& n = impl_->nodes[static_cast<size_t>(id)];
    if (n.left >= 0) todo.push_back({n.left, depth + 1}), todo.push_back({n.right, depth + 1});
  }
  return deepest;
}

// ---- entry points -------------------------------------------------------------------------------

namespace {

// The distance matrix to fill: the given one (of the cloud's shape) or a new one, all −1.
const char* DistanceMatrix(ArrState state, const void* cloud, void** distances, int& rows, int& cols) {
  if (!distances) return "missing argument";
  if (!CloudShape(cloud, rows, cols)) return "cloud is no XYZWVf or XYZf array";
  void* m = *distances;
  if (m) {
    if (!isMatr(m) || arrType(m) != t::Float || arrRows(m) != rows || arrCols(m) != cols)
      return "distance matrix is no float matrix of the cloud's shape";
  } else {
    m = _newMatrAlign(state, t::Float, rows, cols, 0);
    if (!m) return "distance matrix not allocated";
    _keepArr(state, m);
    *distances = m;
  }
  // A matrix given by the caller is wiped too, so no value of an earlier measurement survives
  // where this one has no point.
  for (int r = 0; r < rows; ++r) std::fill_n(matrRow<float>(m, r), cols, -1.0f);
  return nullptr;
}

// The frame of the three measures; `measure` turns one point into a distance. DistanceMatrix has
// refused a null `distances` before it is dereferenced further down.
template <class Measure>
const char* Measure3D(ArrState state, TDiff3D* instance, const void* cloud, const void* subset, void** distances,
                      Measure measure) {
  if (!instance) return "no model instance";
  int rows = 0, cols = 0;
  // Remembered so that a failure deletes only a matrix made by this call; a caller's own stays,
  // filled with -1.
  void* given = distances ? *distances : nullptr;
  if (const char* e = DistanceMatrix(state, cloud, distances, rows, cols)) return e;
  std::vector<TCloudPoint> pts;
  if (const char* e = GatherPoints(cloud, subset, pts)) {
    if (!given && *distances) {
      _delArr(state, *distances);
      *distances = nullptr;
    }
    return e;
  }
  void* m = *distances;
  // Each range writes straight to the cells of its points, so ranges can run side by side as long
  // as `measure` changes nothing shared.
  ParallelFor(static_cast<int>(pts.size()), 512, [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      const TCloudPoint& q = pts[static_cast<size_t>(i)];
      matrRow<float>(m, q.row)[q.col] = static_cast<float>(measure(q.p));
    }
  });
  return nullptr;
}

}  // namespace

// The caller owns the instance and gives it back through Diff3D_DeleteInstance. It is handed over
// only once the tree is built; after a failed read the pointer is null and the half-made model is
// freed.
const char* Diff3D_LoadFromSTL(ArrState, const char* fileName, TDiff3D** instance) {
  if (!instance || !fileName) return "missing argument";
  *instance = nullptr;
  auto d = std::make_unique<TDiff3D>();
  std::string error;
  if (!ReadStl(fileName, d->Model, error)) return ErrorText(error);
  d->Tree = std::make_unique<TTriangleTree>(d->Model);
  *instance = d.release();
  return nullptr;
}

const char* Diff3D_DeleteInstance(ArrState, TDiff3D* instance) {
  // Deleting null does nothing, so an instance that failed to load may be passed.
  delete instance;
  return nullptr;
}

const char* Diff3D_GetVtkPolyData(ArrState state, TDiff3D* instance, void** vertices) {
  if (!instance || !vertices) return "missing argument";
  // Taken from the model, not the tree, so repeated triangles are included and n may exceed
  // 3·TriangleCount(). Three successive vertices form one triangle, and shared corners are
  // repeated.
  const int n = static_cast<int>(instance->Model.Triangles.size()) * 3;
  void* v = _newVecAlign(state, t::XYZf, n, n, 0);
  if (!v) return "vertex vector not allocated";
  XYZf* d = vecData<XYZf>(v);
  for (const auto& t : instance->Model.Triangles)
    for (const XYZf& p : t) *d++ = p;
  *vertices = _keepArr(state, v);
  return nullptr;
}

const char* Diff3D_CalculateDifferenceTriangles(ArrState state, TDiff3D* instance, const void* cloud,
                                                const void* subset, void** distances) {
  // The lambda only stores the pointer; Measure3D refuses a null instance before calling it.
  return Measure3D(state, instance, cloud, subset, distances,
                   [instance](const XYZf& p) { return instance->Tree->Distance(p); });
}

const char* Diff3D_CalculateDifferenceTrianglesExhaustive(ArrState state, TDiff3D* instance, const void* cloud,
                                                          const void* subset, void** distances) {
  return Measure3D(state, instance, cloud, subset, distances, [instance](const XYZf& p) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& t : instance->Model.Triangles) best = std::min(best, PointTriangleDistance(p, t));
    return best;
  });
}

const char* Diff3D_CalculateDifferencePoints(ArrState state, TDiff3D* instance, const void* cloud,
                                             const void* subset, void** distances) {
  // Checked here as well, since the vertices are read before Measure3D gets to its own test.
  if (!instance) return "no model instance";
  std::vector<XYZf> verts;
  for (const auto& t : instance->Model.Triangles)
    for (const XYZf& p : t) verts.push_back(p);
  // a vertex shared by many triangles once
  auto key = [](const XYZf& p) { return std::array<float, 3>{p.x, p.y, p.z}; };
  // unique drops only neighbours, so equal vertices must be brought together first. Equality is
  // exact here, without the grid of DistinctTriangles.
  std::sort(verts.begin(), verts.end(), [&](const XYZf& a, const XYZf& b) { return key(a) < key(b); });
  verts.erase(std::unique(verts.begin(), verts.end(), [&](const XYZf& a, const XYZf& b) { return key(a) == key(b); }),
              verts.end());
  // Built anew on each call and referred to by the lambda, so it must live until Measure3D
  // returns. The answer is never below the true surface distance, as the vertices are points of
  // the surface.
  const TKdTree tree(std::move(verts));
  return Measure3D(state, instance, cloud, subset, distances, [&tree](const XYZf& p) {
    float d2 = 0;
    tree.Nearest(p, d2);
    return std::sqrt(static_cast<double>(d2));
  });
}

}  // namespace zyl::plenumo
