/*
 * Summarises round-trip times in milliseconds. ComputeRoundTripStats sorts its own copy of the
 * times and takes the minimum, median, nearest-rank 90th percentile and maximum. It then counts
 * the values into at most ten equal-width bins. RoundTripStatsLines renders that struct as a
 * report with bars, and RoundTripStatsJson renders it as JSON. Empty input returns the stats as
 * default-constructed.
 */
#include "ctl/round_trip_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace vostrel {

namespace {

constexpr std::size_t kMaxBins = 10;
constexpr std::size_t kBarWidth = 40;

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

}  // namespace

// The vector is taken by value, so sorting leaves the caller's times untouched.
RoundTripStats ComputeRoundTripStats(std::vector<double> ms) {
  RoundTripStats stats;
  if (ms.empty()) return stats;
  std::ranges::sort(ms);
  const std::size_t n = ms.size();
  stats.count = n;
  stats.min = ms.front();
  stats.max = ms.back();
  // With an even count, the two middle values are averaged, e.g. 1, 2, 3, 4 gives (2 + 3) / 2 =
  // 2.5.
  stats.median = n % 2 == 1 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
  // The rank is one-based: n = 10 gives ceil(9) = 9, which is ms[8], and n = 1 gives ceil(0.9) =
  // 1, which is ms[0].
  const auto rank = static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(n)));
  stats.p90 = ms[std::max<std::size_t>(rank, 1) - 1];

  // When every value is equal, one bin of zero width holds them all.
  const std::size_t bins = stats.max > stats.min ? std::min(kMaxBins, n) : 1;
  const double width = (stats.max - stats.min) / static_cast<double>(bins);
  for (std::size_t i = 0; i < bins; ++i) {
    const double from = stats.min + width * static_cast<double>(i);
    // The last bin ends exactly at the maximum rather than at from + width, which rounding could
    // leave short.
    stats.histogram.push_back({from, i + 1 == bins ? stats.max : from + width, 0});
  }
  for (const double value : ms) {
    // E.g. min 10, max 20 and ten bins give width 1: the value 15.5 goes to bin 5, and 20 gives
    // 10, which is then clamped.
    std::size_t bin = width > 0 ? static_cast<std::size_t>((value - stats.min) / width) : 0;
    // The maximum belongs to the last bin, which is closed at its upper end.
    bin = std::min(bin, bins - 1);
    ++stats.histogram[bin].count;
  }
  return stats;
}

std::vector<std::string> RoundTripStatsLines(const RoundTripStats& stats) {
  std::vector<std::string> lines = {"Round trips: " + std::to_string(stats.count) + ", min " + Ms(stats.min) +
                                    " ms, median " + Ms(stats.median) + " ms, p90 " + Ms(stats.p90) + " ms, max " +
                                    Ms(stats.max) + " ms"};
  // Starting at 1 keeps the bar division from dividing by zero.
  std::size_t most = 1;
  for (const RoundTripStats::Bin& bin : stats.histogram) most = std::max(most, bin.count);
  // The bins' ends right-aligned, so that the bars start in one column.
  std::size_t number_width = 0;
  for (const RoundTripStats::Bin& bin : stats.histogram) {
    number_width = std::max({number_width, Ms(bin.from).size(), Ms(bin.to).size()});
  }
  const auto aligned = [number_width](double ms) {
    const std::string text = Ms(ms);
    return std::string(number_width - text.size(), ' ') + text;
  };
  for (std::size_t i = 0; i < stats.histogram.size(); ++i) {
    const std::size_t count = stats.histogram[i].count;
    // A bin with any round trip shows at least one mark.
    const std::size_t bar = count == 0 ? 0 : std::max<std::size_t>(1, count * kBarWidth / most);
    std::string line = "  " + aligned(stats.histogram[i].from) + " - " + aligned(stats.histogram[i].to) + " ms  ";
    const std::size_t bar_column = line.size();
    line += std::string(bar, '#');
    // Padding to a fixed width lines up the counts after the bars.
    line.resize(bar_column + kBarWidth, ' ');
    lines.push_back(line + "  " + std::to_string(count));
  }
  return lines;
}

// Values here are the raw doubles, not the three-decimal text of the report.
nlohmann::ordered_json RoundTripStatsJson(const RoundTripStats& stats) {
  nlohmann::ordered_json histogram = nlohmann::ordered_json::array();
  for (const RoundTripStats::Bin& bin : stats.histogram) {
    histogram.push_back({{"from", bin.from}, {"to", bin.to}, {"count", bin.count}});
  }
  nlohmann::ordered_json json;
  json["count"] = stats.count;
  json["min"] = stats.min;
  json["median"] = stats.median;
  json["p90"] = stats.p90;
  json["max"] = stats.max;
  json["histogram"] = std::move(histogram);
  return json;
}

}  // namespace vostrel
