// The standard streams' writes: what the stream takes at once is written by the caller, the rest by the
// stream's own thread once the reader makes room. Either way every byte arrives, once and in order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform_helper.h"
#include "tests/support/child_process.h"

namespace vostrel {

namespace {

std::string Expected(int count, std::size_t size) {
  std::string all;
  for (int i = 0; i < count; ++i) all += NumberedChunk(i, size);
  return all;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Far more than a pipe holds (64 KiB on Linux, less on Windows), in chunks that straddle its capacity.
constexpr int kChunks = 40;
constexpr std::size_t kChunkSize = 24 * 1024 + 7;

TEST(StandardStreamTest, EveryChunkArrivesInOrderAtAReaderThatStartsLate) {
  platform::ChildProcess writer;
  ASSERT_TRUE(writer.Start(PlatformHelper(),
                           {"write-chunks", "out", std::to_string(kChunks), std::to_string(kChunkSize)},
                           platform::kNoInput));
  // The pipe fills while nobody reads: the first chunk goes in part, the rest waits for the writer thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string read;
  ASSERT_TRUE(writer.ReadToEnd(read));
  EXPECT_EQ(writer.Wait(), 0);
  ASSERT_EQ(read.size(), kChunks * kChunkSize);
  EXPECT_TRUE(read == Expected(kChunks, kChunkSize)) << "the bytes arrived out of order";
}

TEST(StandardStreamTest, EveryChunkReachesAFile) {
  const std::string path = testing::TempDir() + "standard_stream_test.err";
  platform::ChildProcess writer;
  ASSERT_TRUE(writer.Start(PlatformHelper(),
                           {"write-chunks", "err", std::to_string(kChunks), std::to_string(kChunkSize)},
                           platform::ChildStreams{.pipe_input = false, .error_file = path.c_str()}));
  std::string output;
  EXPECT_TRUE(writer.ReadToEnd(output));
  EXPECT_EQ(writer.Wait(), 0);
  const std::string written = ReadWholeFile(path);
  std::remove(path.c_str());
  ASSERT_EQ(written.size(), kChunks * kChunkSize);
  EXPECT_TRUE(written == Expected(kChunks, kChunkSize)) << "the bytes reached the file out of order";
}

}  // namespace

}  // namespace vostrel
