// The score-map kernels of the third-generation finder's correlation search for processors
// without byte dot products: every output position's cross sum with the template, window sum
// and sum of squares over the template's row spans, and the flag whether its score may reach
// the threshold.  The image is read as pair rows (each pixel with its right neighbour as two
// 16-bit halves), so that one multiply-add takes two template columns at eight (AVX2) or four
// (SSE2) positions; the plain form takes one position at a time.  Every form gives the same
// sums and flags to the last bit.
//
// A block of positions stops early when, after the template rows before a split (55 % of its
// pixels, then 70 % for blocks still in), a bound on the rest of its cross sum shows that its score
// cannot reach the threshold: the cross sum over the remaining rows is at most their window
// sum times the template's mean there plus the root of both sides' spreads there
// (Cauchy–Schwarz), for every position of the block.  Their flags are 0, as their full sums
// would give; every other position gets its full sums.  The vector forms test a few registers
// of positions at once and take those with a position still in on one register at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zyl::tf3 {

// Kernel forms, widest last.
enum TKernelLevel : int { klPlain = 0, klSse2 = 1, klAvx2 = 2 };

// The widest form the processor has (klPlain off x86).
int WidestPairLevel();

// A row length of at least n 32-bit values for tables read row below row: whole cache lines,
// an odd number of them.
size_t PaddedStride(size_t n);

// Per image row y: Row(y)[x] = v(y, x) | v(y, x + 1) << 16, the second half 0 at the row's end.
struct TPairRows {
  std::vector<uint32_t> Store;
  size_t Stride = 0;
  int R = 0, C = 0;
  void Build(const uint8_t* const* rows, int r, int c);
  // The same in two steps, so that rows can be filled on several threads.
  void Resize(int r, int c);
  void FillRow(int y, const uint8_t* src);
  const uint32_t* Row(int y) const { return Store.data() + static_cast<size_t>(y) * Stride; }
};

// A template as the kernels read it: per row the used span [a, b) and its columns in pairs
// t[a + 2q] | t[a + 2q + 1] << 16 (the last one of an odd span with a zero high half).
struct TPairTemplate {
  struct TRow {
    int a = 0, b = 0, off = 0, np = 0;
  };
  std::vector<TRow> Rows;
  std::vector<uint32_t> Pairs;
  // t holds h × w template bytes row by row (0 outside the spans); spans one per row.
  TPairTemplate(const uint8_t* t, int w, const std::vector<std::pair<int, int>>& spans);
};

// A position whose score may reach the threshold, with its sums.
struct TPairFlag {
  int i, j;
  uint32_t acc, sy, syy;
};

struct TPairJob {
  const TPairRows* pairs = nullptr;
  // per image row y the running sums of v and v² from column 0: ps + y·stride, pq + y·stride,
  // C + 1 entries each, the first 0
  const uint32_t* ps = nullptr;
  const uint32_t* pq = nullptr;
  size_t stride = 0;
  const TPairTemplate* templ = nullptr;
  int rows = 0, cols = 0;  // the score map
  double n = 0, sx = 0, vt = 0, lim = 0;
  uint8_t* map = nullptr;  // rows × cols: 1 where u > 0 and u²·255 ≥ lim·vt·vi, else 0
  // the window sums and sums of squares of every position (rows × cols): written when not
  // `known`, read instead of summed when `known`; neither when null
  uint32_t* sums = nullptr;
  uint32_t* sumSqs = nullptr;
  // the same over the template rows from the split on (PairSplitRow), beside them: written
  // when not `known`, read when `known`; without them a `known` job does not stop early
  uint32_t* restSums = nullptr;
  uint32_t* restSqs = nullptr;
  bool known = false;
  // off: every position gets its full sums (for comparison)
  bool stopEarly = true;
  // when given, receives the number of positions that stopped early
  int64_t* stopped = nullptr;
};

// The template row before which the first early-stop test is made: the first one by which
// the rows before it hold 55 % of the template's pixels (the row count for an empty template).
int PairSplitRow(const TPairTemplate& templ);

// An early-stop test after the template rows before `split`: with A the cross sum, Sd the
// window sum before it, Sr, Qr the window sum and sum of squares from it on and Sy, Syy the
// full ones, a position whose score cannot reach the threshold gives false (its flag is 0);
// `on` false: no test (every position goes on).
struct TStopBound {
  bool on = false;
  int split = 0;
  float n = 0, sx = 0, c1 = 0, nr = 0, c2 = 0, c3 = 0;
};
TStopBound MakeStopBound(const TPairTemplate& templ, double n, double sx, double vt, double lim, int split);

// The test of `count` positions (b.on): bit j % 8 of live[j / 8] is 0 where position j cannot
// reach the threshold, else 1 (the bits past `count` 0), from the cross sums over the rows
// before the split, the full window sums (sy, syy) and those from the split on (sr, qr).
void StopTestRow(const TStopBound& b, const uint32_t* acc, const uint32_t* sy, const uint32_t* syy, const uint32_t* sr,
                 const uint32_t* qr, uint8_t* live, int count);
// The same of one position: false where it cannot reach the threshold.
bool StopTestOne(const TStopBound& b, uint32_t acc, uint32_t sy, uint32_t syy, uint32_t sr, uint32_t qr);

// The template row before which the second test is made (for positions that passed the first):
// the first one by which the rows before it hold 70 % of the pixels.
int PairSecondSplitRow(const TPairTemplate& templ);

// Fills job.map and appends the flagged positions, row by row, in column order within a row
// for the plain form (the wider ones may order a row's flags by blocks: callers must not
// depend on the order).  The map needs cols ≥ 8 (AVX2) or 4 (SSE2); narrower maps take the
// plain form.
void PairMap(const TPairJob& job, int level, std::vector<TPairFlag>& flagged);

}  // namespace zyl::tf3
