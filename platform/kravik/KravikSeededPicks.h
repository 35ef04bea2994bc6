// Pick sequences of a seeded generator, cached for the robust fits: a fit over as many points
// draws the same picks of 0 … n − 1 every time, so the first draws are kept per thread for the
// last few n.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace kravik {

class TSeededPickCache {
 public:
  explicit TSeededPickCache(const std::mt19937& seeded) : seeded_(seeded) {}

  // The first `count` draws of uniform_int_distribution(0, n − 1) on the seeded generator.
  const int* Picks(int n, size_t count) {
    Entry* e = nullptr;
    for (Entry& c : cache_)
      if (c.n == n) e = &c;
    if (!e) {
      e = &cache_[0];
      for (Entry& c : cache_)
        if (c.used < e->used) e = &c;
      e->n = n, e->rng = seeded_, e->picks.clear();
    }
    e->used = ++clock_;
    std::uniform_int_distribution<int> pick(0, n - 1);
    while (e->picks.size() < count) e->picks.push_back(pick(e->rng));
    return e->picks.data();
  }

 private:
  struct Entry {
    int n = -1;
    std::mt19937 rng;
    std::vector<int> picks;
    unsigned used = 0;
  };
  std::mt19937 seeded_;
  Entry cache_[4];
  unsigned clock_ = 0;
};

}  // namespace kravik
