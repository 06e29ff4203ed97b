// The dump's lines against what xxd prints for the same bytes.
#include "ctl/hex_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vostrel {

namespace {

TEST(HexDumpTest, LinesReadAsXxdPrintsThem) {
  using namespace std::string_literals;
  const struct {
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"nothing", "", {}},
      {"a short last line is padded", "abc", {"00000000: 6162 63                                  abc"}},
      {"one full line", "abcdefghijklmnop", {"00000000: 6162 6364 6566 6768 696a 6b6c 6d6e 6f70  abcdefghijklmnop"}},
      {"control bytes, high bytes and NUL show as dots",
       "<?xml version=\"1.0\"?>\x01\xff\0 ab"s,
       {"00000000: 3c3f 786d 6c20 7665 7273 696f 6e3d 2231  <?xml version=\"1",
        "00000010: 2e30 223f 3e01 ff00 2061 62              .0\"?>... ab"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The empty input gives no lines at all, not one empty line.
    EXPECT_EQ(HexDumpLines(c.bytes), c.lines);
  }
}

TEST(HexDumpTest, OffsetsCountOnPastSixteenBitsOfLines) {
  const std::vector<std::string> lines = HexDumpLines(std::string(4000, 'x'));
  // 4000 bytes at 16 per line give 250 lines.
  ASSERT_EQ(lines.size(), 250u);
  // The last line starts at 249 × 16 = 3984 = 0xf90, and 0x78 is 'x'.
  EXPECT_TRUE(lines.back().starts_with("00000f90: 7878")) << lines.back();
}

}  // namespace

}  // namespace vostrel
