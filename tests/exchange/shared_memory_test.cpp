/*
 * Tests ESharedMemory, which makes or opens a named segment, maps it, and copies bytes in and out
 * through Read and Write. Create attaches to an existing segment or makes a new zero-filled one,
 * Open maps one for reading only, and Exists probes a name without keeping the segment alive. Each
 * copy stays within the size the object remembers, which is the existing segment's own size when
 * that is smaller than the size asked for. Several tests start the fixture's driver child, which
 * makes the user-data segment, and sentinel bytes show where a copy stopped.
 */
#include "exchange/shared_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/object_names.h"
#include "exchange_fixture.h"

namespace vostrel {

namespace {

using ESharedMemoryTest = ExchangeTest;

// A byte that no test here writes, so one still left in a buffer marks a place that no copy
// reached.
constexpr char kSentinel = '\x5A';

// 5000 bytes, more than any size asked for with it, so a copy that ran past its bound would show.
std::array<char, 5000> Sentinels() {
  std::array<char, 5000> buffer;
  buffer.fill(kSentinel);
  return buffer;
}

TEST_F(ESharedMemoryTest, CreateMakesAZeroFilledSegmentThatReadsBackWrites) {
  ESharedMemory memory;
  EXPECT_FALSE(memory.IsOpen());
  ASSERT_TRUE(memory.Create(u"Seg", 4000, true));
  EXPECT_TRUE(memory.IsOpen());
  auto buffer = Sentinels();
  ASSERT_TRUE(memory.Read(buffer.data(), 4000));
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 4000, [](char c) { return c == 0; }));

  // Eight bytes so the NUL goes too, and EXPECT_STREQ on the second object's copy stops inside it.
  ASSERT_TRUE(memory.Write("<data/>", 8));
  ESharedMemory other;
  ASSERT_TRUE(other.Create(u"Seg", 4000, true));
  char copy[8] = {};
  ASSERT_TRUE(other.Read(copy, 8));
  EXPECT_STREQ(copy, "<data/>") << "an existing segment keeps its contents";
}

TEST_F(ESharedMemoryTest, ReadAndWriteCopyAtMostTheRememberedSize) {
  ESharedMemory memory;
  ASSERT_TRUE(memory.Create(u"Seg", 100, true));
  auto buffer = Sentinels();
  ASSERT_TRUE(memory.Read(buffer.data(), 4000));
  // Asked for 4000 bytes from a 100-byte segment, Read still succeeds but fills only the first
  // 100.
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 100);
  EXPECT_EQ(buffer[100], kSentinel);

  buffer = Sentinels();
  ASSERT_TRUE(memory.Read(buffer.data(), 10));
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 10);

  const std::string big(4000, 'w');
  ASSERT_TRUE(memory.Write(big.data(), 4000));
  buffer = Sentinels();
  ASSERT_TRUE(memory.Read(buffer.data(), 4000));
  // Write is bounded the same way: of 4000 'w' bytes only 100 land, so the 4000-byte read finds
  // 100.
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'w'), 100);
}

// The driver made the segment smaller than the reader asks for: the reader must stay inside it. A whole
// page, because Windows keeps sections in whole pages (tests/exchange/linux/ checks a size within one).
TEST_F(ESharedMemoryTest, AnExistingSmallerSegmentBoundsReadsAndWrites) {
  constexpr std::size_t kMade = 4096, kAsked = 8192;
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver, kMade));
  ASSERT_TRUE(Tell(driver, "fill " + std::to_string(kMade) + " d"));
  ESharedMemory memory;
  ASSERT_TRUE(memory.Create(kUserDataSegmentName, kAsked, true));
  std::vector<char> buffer(kAsked + 100, kSentinel);
  ASSERT_TRUE(memory.Read(buffer.data(), kAsked));
  EXPECT_EQ(buffer[0], '<');
  // The driver's fill leaves '<' first and 'd' in the other 4095 bytes, and the sentinel at index
  // 4096 shows that the 8192-byte read stopped at the driver's size.
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'd'), static_cast<std::ptrdiff_t>(kMade - 1));
  EXPECT_EQ(buffer[kMade], kSentinel);
  const std::string big(kAsked, 'w');
  // The write reports success even though it offers more bytes than the segment holds.
  EXPECT_TRUE(memory.Write(big.data(), kAsked));
}

// A reader maps the driver's segment for reading only: it reads what the driver wrote, and a write through
// it is refused instead of faulting or changing the driver's record.
TEST_F(ESharedMemoryTest, OpenReadsTheDriversSegmentAndRefusesWrites) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver, 4096));
  ASSERT_TRUE(Tell(driver, "fill 4096 d"));
  ESharedMemory reader;
  ASSERT_TRUE(reader.Open(kUserDataSegmentName, 4096, true));
  std::vector<char> buffer(4096, kSentinel);
  ASSERT_TRUE(reader.Read(buffer.data(), 4096));
  EXPECT_EQ(buffer[0], '<');
  EXPECT_FALSE(reader.Write("x", 1));
  // A read-only mapping gives View() no bytes, so nothing can write through it.
  EXPECT_TRUE(reader.View().empty());
  ASSERT_TRUE(reader.Read(buffer.data(), 4096));
  EXPECT_EQ(buffer[0], '<') << "the refused write changed the record";
}

TEST_F(ESharedMemoryTest, ClosedObjectMovesNoBytes) {
  ESharedMemory memory;
  auto buffer = Sentinels();
  EXPECT_FALSE(memory.Read(buffer.data(), 4000));
  EXPECT_FALSE(memory.Write(buffer.data(), 4000));

  ASSERT_TRUE(memory.Create(u"Seg", 4000, true));
  memory.Close();
  EXPECT_FALSE(memory.IsOpen());
  EXPECT_FALSE(memory.Read(buffer.data(), 4000));
  memory.Close();

  // A failed Create after a good one leaves the object closed.
  ASSERT_TRUE(memory.Create(u"Seg", 4000, true));
  EXPECT_FALSE(memory.Create(std::u16string(253, u'n'), 4000, true));
  EXPECT_FALSE(memory.IsOpen());
  EXPECT_FALSE(memory.Read(buffer.data(), 4000));
  // The refused Read left every byte of the buffer as it was.
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == kSentinel; }));
  EXPECT_FALSE(memory.Create(u"Seg", 0, true));
}

TEST_F(ESharedMemoryTest, NameLimitCountsTheGlobalPrefix) {
  ESharedMemory memory;
  // The limit of 259 counts the seven characters of the prefix, so 252 fits with it and 259 fits
  // without it.
  EXPECT_TRUE(memory.Create(std::u16string(252, u'n'), 16, true));  // "Global\" + 252 = 259
  EXPECT_FALSE(memory.Create(std::u16string(253, u'n'), 16, true));
  EXPECT_TRUE(memory.Create(std::u16string(259, u'n'), 16, false));
  EXPECT_FALSE(memory.Create(std::u16string(260, u'n'), 16, false));
  EXPECT_FALSE(ESharedMemory::Exists(std::u16string(253, u'n'), true));
  // A name ends at its first NUL, as the name formatter reads it.
  ASSERT_TRUE(memory.Create(std::u16string(u"Seg\0ignored", 11), 16, true));
  EXPECT_TRUE(ESharedMemory::Exists(u"Seg", true));
}

TEST_F(ESharedMemoryTest, ExistsFindsTheDriversSegmentOnlyInItsNameSpace) {
  EXPECT_FALSE(ESharedMemory::Exists(kUserDataSegmentName, true));
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  EXPECT_TRUE(ESharedMemory::Exists(kUserDataSegmentName, true));
  EXPECT_FALSE(ESharedMemory::Exists(kUserDataSegmentName, false));
  driver.CloseInput();
  ASSERT_EQ(driver.Wait(), 0);
  // The probes hold nothing open: once the driver exits, no segment is left.
  EXPECT_FALSE(ESharedMemory::Exists(kUserDataSegmentName, true)) << "a probe kept the segment alive";
}

TEST_F(ESharedMemoryTest, MovedObjectKeepsTheView) {
  ESharedMemory first;
  ASSERT_TRUE(first.Create(u"Seg", 16, true));
  ASSERT_TRUE(first.Write("moved", 6));
  // The move hands the mapping over, leaving the source closed while the target reads what was
  // written.
  ESharedMemory second(std::move(first));
  // The moved-from owner's state is what is checked.
  EXPECT_FALSE(first.IsOpen());  // NOLINT(bugprone-use-after-move)
  char copy[6] = {};
  ASSERT_TRUE(second.Read(copy, 6));
  EXPECT_STREQ(copy, "moved");
}

}  // namespace

}  // namespace vostrel
