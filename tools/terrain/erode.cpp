/*
 * Carves valleys into a wrapping grid by repeated passes. In each, fill floods inward from the
 * outlets and returns the visiting order, which the rest of the pass relies on: walked backward it
 * gathers drained area downstream, walked forward it lowers each cell against a receiver already
 * updated, and a last walk limits the slopes. Without an outlet the order is empty and the heights
 * stay as they were.
 */
#include "erode.h"

#include <cmath>
#include <queue>

namespace terrain {

namespace {

constexpr int kDi[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int kDj[8] = {0, 0, 1, -1, 1, -1, 1, -1};
constexpr double kDist[8] = {1, 1, 1, 1, 1.41421356, 1.41421356, 1.41421356, 1.41421356};

// Equal heights fall back to the cell index, so the visiting order does not depend on how the heap
// breaks ties.
struct Entry {
  float h;
  int32_t cell;
  bool operator>(const Entry& o) const { return h != o.h ? h > o.h : cell > o.cell; }
};

}  // namespace

std::vector<int32_t> fill(const Grid& h, const std::vector<uint8_t>& outlet, Grid& filled) {
  const int n = h.n;
  const size_t total = size_t(n) * n;
  filled = h;
  std::vector<uint8_t> seen(total, 0);
  std::vector<int32_t> order;
  order.reserve(total);
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  for (size_t c = 0; c < total; ++c)
    if (outlet[c]) {
      seen[c] = 1;
      open.push({filled.v[c], int32_t(c)});
    }
  while (!open.empty()) {
    const Entry e = open.top();
    open.pop();
    order.push_back(e.cell);
    const int i = e.cell % n, j = e.cell / n;
    for (int d = 0; d < 8; ++d) {
      // The mask wraps neighbours round the edge, -1 to 511 when n is 512, and needs n to be a
      // power of two.
      const int ni = (i + kDi[d]) & (n - 1), nj = (j + kDj[d]) & (n - 1);
      const int32_t c = nj * n + ni;
      if (seen[c]) continue;
      seen[c] = 1;
      // A small rise keeps every filled cell strictly above the cell it drains to.
      const float floor = e.h + 1e-3f;
      if (filled.v[c] < floor) filled.v[c] = floor;
      open.push({filled.v[c], c});
    }
  }
  return order;
}

void erode(Grid& h, const Grid& uplift, const std::vector<uint8_t>& outlet, const Erosion& e) {
  const int n = h.n;
  const size_t total = size_t(n) * n;
  Grid filled;
  std::vector<int32_t> receiver(total);
  std::vector<float> dist(total), area(total);
  const double cell = h.cell, cell_area = h.cell * h.cell / 1e6;
  for (int pass = 0; pass < e.passes; ++pass) {
    const std::vector<int32_t> order = fill(h, outlet, filled);
    for (int32_t c : order) {
      // Pointing at itself marks a cell with nowhere to drain; outlets keep this, which ends the
      // flow there.
      receiver[c] = c;
      if (outlet[c]) continue;
      const int i = c % n, j = c / n;
      double best = 0;
      for (int d = 0; d < 8; ++d) {
        const int32_t o = ((j + kDj[d]) & (n - 1)) * n + ((i + kDi[d]) & (n - 1));
        const double s = (filled.v[c] - filled.v[o]) / kDist[d];
        if (s > best) best = s, receiver[c] = o, dist[c] = float(kDist[d]);
      }
    }
    std::fill(area.begin(), area.end(), float(cell_area));
    // A receiver comes earlier in the order than the cells draining to it, so going backward
    // completes each area before it is passed on.
    for (size_t q = order.size(); q-- > 0;) {
      const int32_t c = order[q];
      if (receiver[c] != c) area[receiver[c]] += area[c];
    }
    for (int32_t c : order) {
      if (outlet[c]) continue;
      const int32_t r = receiver[c];
      const double base = filled.v[c] + e.dt * uplift.v[c];
      if (r == c) {
        h.v[c] = float(base);
        continue;
      }
      const double f = e.k * e.dt * std::pow(double(area[c]), e.m) / (dist[c] * cell);
      // With base 300, f = 1 and the receiver at 100 the cell goes to 200; a huge f brings it
      // close to 100 but not below.
      h.v[c] = float((base + f * h.v[r]) / (1 + f));
    }
    // Rock steeper than the talus slope falls away: lowest cells first, each held
    // within the talus slope of its neighbours below.
    for (int32_t c : order) {
      if (outlet[c]) continue;
      const int i = c % n, j = c / n;
      float lim = h.v[c];
      for (int d = 0; d < 8; ++d) {
        const int32_t o = ((j + kDj[d]) & (n - 1)) * n + ((i + kDi[d]) & (n - 1));
        const float cap = float(h.v[o] + e.talus * kDist[d] * cell);
        if (cap < lim) lim = cap;
      }
      h.v[c] = lim;
    }
  }
}

}  // namespace terrain
