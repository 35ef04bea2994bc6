/*
 * Turns the raw match records of a search into a numbered output list. Records are never moved:
 * the ranking by score and the output order are index lists, and the filters only clear Accepted
 * in place. Centre limits run first, then the minimum distance, then the cut to the strongest, so
 * a record dropped early neither suppresses a neighbour nor takes a place in the count.
 */
#include "tools/template/TemplateFinder2Filter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "checker/CheckerUtils.h"

namespace zyl {

namespace {

// Indices ascending by key, equal keys in their order.
std::vector<int> IndexSort(const std::vector<float>& keys) {
  std::vector<int> idx(keys.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
  return idx;
}

}  // namespace

std::vector<TTF2Emitted> FilterAndOrder(std::vector<TTF2MatchRecord>& records, const TTF2FilterSettings& s,
                                        const std::function<XYf(XYf)>& toPixels) {
  const size_t n = records.size();
  std::vector<float> negScores(n);
  // Negated so that the ascending stable sort puts the strongest first; of two equal scores the
  // earlier record ranks higher and survives a distance conflict.
  for (size_t i = 0; i < n; ++i) negScores[i] = -records[i].Score;
  const std::vector<int> byScore = IndexSort(negScores);

  for (TTF2MatchRecord& r : records) {
    if (!r.Accepted) continue;
    if ((s.MinCenterXActive && r.Center.x < s.MinCenterX) || (s.MaxCenterXActive && r.Center.x > s.MaxCenterX) ||
        (s.MinCenterYActive && r.Center.y < s.MinCenterY) || (s.MaxCenterYActive && r.Center.y > s.MaxCenterY))
      r.Accepted = false;
  }

  // The automatic distance is in pixels, so without MinDistActive the centres are mapped to pixels
  // whatever MinDistPix says.
  const bool pixels = !s.MinDistActive || s.MinDistPix;
  const float d = s.MinDistActive ? s.MinDist : s.AutoMinDist;
  std::vector<XYf> where(n);
  for (size_t i = 0; i < n; ++i) where[i] = pixels && toPixels ? toPixels(records[i].Center) : records[i].Center;
  // A removed record suppresses nothing itself: with centres at 0, 6 and 12, falling scores and d
  // = 10, the first removes the second and the third stays.
  for (size_t a = 0; a + 1 < n; ++a) {
    const size_t i = static_cast<size_t>(byScore[a]);
    if (!records[i].Accepted) continue;
    for (size_t b = n - 1; b > a; --b) {
      const size_t j = static_cast<size_t>(byScore[b]);
      if (!records[j].Accepted) continue;
      const float dx = where[i].x - where[j].x, dy = where[i].y - where[j].y;
      if (std::sqrt(dx * dx + dy * dy) < d) records[j].Accepted = false;
    }
  }

  if (s.KeepStrongest && s.MaxCountActive) {
    int accepted = static_cast<int>(std::count_if(records.begin(), records.end(), [](const auto& r) { return r.Accepted; }));
    // Walks from the weakest up; low matches below Threshold count here too, and a negative
    // MaxCount acts as 0.
    for (size_t a = n; a-- > 0 && accepted > std::max(0, s.MaxCount);) {
      TTF2MatchRecord& r = records[static_cast<size_t>(byScore[a])];
      if (r.Accepted) r.Accepted = false, --accepted;
    }
  }

  std::vector<int> order;
  auto key = [](float v, bool ascending) { return ascending ? v : -v; };
  if (s.SortOrder == 3 || s.SortOrder == 4) {
    std::vector<XYf> pts(n);
    for (size_t i = 0; i < n; ++i) {
      const float kx = key(records[i].Center.x, s.AscendingX), ky = key(records[i].Center.y, s.AscendingY);
      pts[i] = s.SortOrder == 3 ? XYf{kx, ky} : XYf{ky, kx};
    }
    order = SortPointIndicesXY(pts, s.SortOrder == 3 ? s.DistThreshold : s.DistThresholdY);
  } else {
    std::vector<float> keys(n);
    for (size_t i = 0; i < n; ++i)
      keys[i] = s.SortOrder == 1   ? key(records[i].Center.x, s.AscendingX)
                : s.SortOrder == 2 ? key(records[i].Center.y, s.AscendingY)
                                   : key(records[i].Score, s.AscendingScore);
    order = IndexSort(keys);
  }

  std::vector<TTF2Emitted> out;
  int counted = 0;
  for (int i : order) {
    const TTF2MatchRecord& r = records[static_cast<size_t>(i)];
    if (!r.Accepted) continue;
    // Low matches get number 0 and do not use up MaxCount: 120, 90, 110 with Threshold 100 are
    // numbered 1, 0, 2.
    if (r.Score < s.Threshold) {
      out.push_back({i, 0});
      continue;
    }
    out.push_back({i, ++counted});
    if (s.MaxCountActive && counted == s.MaxCount) break;
  }
  return out;
}

}  // namespace zyl
