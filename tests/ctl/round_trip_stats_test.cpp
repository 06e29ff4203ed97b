// The round trips' figures: ranks as the definitions give them, and a histogram that holds every trip.
#include "ctl/round_trip_stats.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace vostrel {

namespace {

// p90 is the ceil(0.9·n)-th smallest trip. For n=4 that is the 4th (4), for n=10 the 9th (9), for
// n=11 the 10th (10), and for n=1 the only one. Inputs come in any order: descending, mixed or
// ascending.
TEST(RoundTripStatsTest, FiguresFollowTheirDefinitionsWhateverTheOrder) {
  const struct {
    const char* label;
    std::vector<double> ms;
    double min, median, p90, max;
  } cases[] = {
      {"one trip", {2.5}, 2.5, 2.5, 2.5, 2.5},
      {"an even count takes the mean of the middle two", {4, 1, 3, 2}, 1, 2.5, 4, 4},
      {"ten trips: p90 is the ninth", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 1, 5.5, 9, 10},
      {"eleven trips: p90 is the tenth", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100}, 1, 6, 10, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const RoundTripStats stats = ComputeRoundTripStats(c.ms);
    // count is the number of trips given, duplicates included.
    EXPECT_EQ(stats.count, c.ms.size());
    EXPECT_DOUBLE_EQ(stats.min, c.min);
    EXPECT_DOUBLE_EQ(stats.median, c.median);
    EXPECT_DOUBLE_EQ(stats.p90, c.p90);
    EXPECT_DOUBLE_EQ(stats.max, c.max);
    std::size_t binned = 0;
    for (const RoundTripStats::Bin& bin : stats.histogram) binned += bin.count;
    // Every trip falls in some bin, so the bin counts add up to the number of trips.
    EXPECT_EQ(binned, c.ms.size()) << "every trip in one bin, the maximum too";
  }
}

TEST(RoundTripStatsTest, HistogramSpansMinToMaxAndPrintsABarPerBin) {
  // With min 1 and max 11, the five bins are each 2 ms wide. The first holds 1, 1, 1 and 2, the
  // last holds 11, and the three between are empty. The median is the 3rd value, 1. p90 is the
  // ceil(4.5) = 5th value, 11.
  const RoundTripStats stats = ComputeRoundTripStats({1, 1, 1, 2, 11});
  ASSERT_EQ(stats.histogram.size(), 5u);
  EXPECT_DOUBLE_EQ(stats.histogram.front().from, 1);
  EXPECT_DOUBLE_EQ(stats.histogram.back().to, 11);
  EXPECT_EQ(stats.histogram.front().count, 4u);
  EXPECT_EQ(stats.histogram.back().count, 1u);

  const std::vector<std::string> lines = RoundTripStatsLines(stats);
  // One summary line, then one line per bin.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Round trips: 5, min 1.000 ms, median 1.000 ms, p90 11.000 ms, max 11.000 ms");
  // Bars scale to the fullest bin: its 4 trips get 40 '#'. A bin with 1 trip gets 10 '#', padded
  // with spaces to 40. Each line ends in the bin's count.
  EXPECT_EQ(lines[1], "   1.000 -  3.000 ms  " + std::string(40, '#') + "  4");
  EXPECT_EQ(lines[2], "   3.000 -  5.000 ms  " + std::string(40, ' ') + "  0");
  EXPECT_EQ(lines[5], "   9.000 - 11.000 ms  " + std::string(10, '#') + std::string(30, ' ') + "  1");

  const nlohmann::ordered_json json = RoundTripStatsJson(stats);
  EXPECT_EQ(json["count"], 5);
  EXPECT_EQ(json["histogram"].size(), 5u);
  // The JSON lists the same bins in order; index 4 is the last one, holding the trip of 11 ms.
  EXPECT_EQ(json["histogram"][4]["count"], 1);

  // All alike: one bin.
  EXPECT_EQ(ComputeRoundTripStats({3, 3, 3}).histogram.size(), 1u);
}

}  // namespace

}  // namespace vostrel
