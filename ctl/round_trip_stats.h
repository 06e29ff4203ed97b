#pragma once
// The figures of many round trips: minimum, median, 90th percentile, maximum, and a histogram in text.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vostrel {

struct RoundTripStats {
  std::size_t count = 0;
  double min = 0;
  double median = 0;  // the middle one; of an even count, the mean of the middle two
  double p90 = 0;     // the smallest time that 90% of the round trips do not exceed (nearest rank)
  double max = 0;
  struct Bin {
    double from = 0;  // ms, this bin's lower end; the upper end is the next one's lower end, or max
    double to = 0;
    std::size_t count = 0;
  };
  std::vector<Bin> histogram;  // up to 10 bins of equal width from min to max; one when all are equal
};

// The figures of `ms`, which must not be empty.
RoundTripStats ComputeRoundTripStats(std::vector<double> ms);

// "Round trips: 20, min 0.210 ms, median 0.250 ms, p90 0.400 ms, max 0.950 ms", then one line per bin:
// "  0.210 - 0.284 ms  ########################  12".
std::vector<std::string> RoundTripStatsLines(const RoundTripStats& stats);

// {count, min, median, p90, max, histogram: [{from, to, count}]}, all times in milliseconds.
nlohmann::ordered_json RoundTripStatsJson(const RoundTripStats& stats);

}  // namespace vostrel
