#pragma once
// What the platform helper needs of its own process beyond the platform layer.

#include <chrono>

// The processor time this process has used so far, user and system.
std::chrono::microseconds OwnProcessorTime();

// Standard output passes bytes as they are: no line-end translation (Windows' text mode).
void SetBinaryStandardOutput();
