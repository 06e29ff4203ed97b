#pragma once
// The helper program of the platform tests (platform_helper_main.cpp), which holds, sets and waits on
// objects in a process of its own.

#include <cstddef>
#include <string>

namespace vostrel {

// Its path, beside the test's own executable.
std::string PlatformHelper();

// What "write-chunks" writes as its chunk `index`: `size` bytes of lines that name the chunk and their
// place in it, so that a lost, doubled or misplaced piece shows where.
inline std::string NumberedChunk(int index, std::size_t size) {
  std::string chunk;
  for (int line = 0; chunk.size() < size; ++line) {
    chunk += "chunk " + std::to_string(index) + " line " + std::to_string(line) + "\n";
  }
  chunk.resize(size);
  return chunk;
}

}  // namespace vostrel
