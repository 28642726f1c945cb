#pragma once
// A token bucket: `rate` tokens a second up to `burst`, taken one charge at a time.
#include <algorithm>
#include <chrono>

namespace skarvel::relay {

using Clock = std::chrono::steady_clock;

struct Rate {
  double per_second;
  double burst;
};

class Bucket {
 public:
  // A new bucket starts full.
  Bucket(const Rate& rate, Clock::time_point now) : tokens_(rate.burst), at_(now) {}

  bool take(const Rate& rate, Clock::time_point now, double cost) {
    refill(rate, now);
    if (tokens_ < cost) return false;
    tokens_ -= cost;
    return true;
  }
  // Full again: the bucket is no different from a new one and may be forgotten.
  bool full(const Rate& rate, Clock::time_point now) {
    refill(rate, now);
    return tokens_ >= rate.burst;
  }

 private:
  void refill(const Rate& rate, Clock::time_point now) {
    if (now <= at_) return;
    const double s = std::chrono::duration<double>(now - at_).count();
    tokens_ = std::min(rate.burst, tokens_ + s * rate.per_second);
    at_ = now;
  }
  double tokens_;
  Clock::time_point at_;
};

}  // namespace skarvel::relay
