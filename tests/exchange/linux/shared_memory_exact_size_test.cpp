// Linux keeps a segment at the exact size its creator made: a reader that asks for more stays inside it
// even within one page (Windows rounds sections up to whole pages, which the contract test allows for).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "exchange/object_names.h"
#include "exchange/shared_memory.h"
#include "tests/exchange/exchange_fixture.h"

namespace vostrel {

namespace {

using ESharedMemoryExactSizeTest = ExchangeTest;

TEST_F(ESharedMemoryExactSizeTest, AnExistingSegmentSmallerWithinAPageBoundsReadsAndWrites) {
  constexpr char kSentinel = '\x5A';
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver, 100));
  ASSERT_TRUE(Tell(driver, "fill 100 d"));
  ESharedMemory memory;
  ASSERT_TRUE(memory.Create(kUserDataSegmentName, 4000, true));
  std::array<char, 5000> buffer;
  buffer.fill(kSentinel);
  ASSERT_TRUE(memory.Read(buffer.data(), 4000));
  EXPECT_EQ(buffer[0], '<');
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'd'), 99);
  EXPECT_EQ(buffer[100], kSentinel);
  const std::string big(4000, 'w');
  EXPECT_TRUE(memory.Write(big.data(), 4000));
}

}  // namespace

}  // namespace vostrel
