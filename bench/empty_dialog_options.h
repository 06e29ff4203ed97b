/*
 * Reads the empty dialog's command line: the shared parser handles the options, help and usage
 * errors, then the two words are checked and copied into EmptyDialogOptions. Callers should use
 * the options only when the returned outcome is kRun.
 */
#pragma once
// The command line of the empty dialog, the same for every dialog backend:
//   vostrel-empty-dialog WIDTH HEIGHT [--first-paint] [--controls]

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "cmdline/command_line.h"

namespace vostrel {

// These zero and false defaults stay in place whenever the read does not reach the end.
struct EmptyDialogOptions {
  int width = 0;
  int height = 0;
  bool first_paint = false;
  bool controls = false;
};

inline constexpr vostrel::cmdline::Option kEmptyDialogOptions[] = {
    {"--first-paint", 0, "", "end at the first paint"},
    {"--controls", 0, "", "the tester's controls, empty"},
};

// max_words caps the words at two; too few words are reported below as missing.
inline constexpr vostrel::cmdline::Syntax kEmptyDialogSyntax{
    .program = "vostrel-empty-dialog",
    .usage =
        "usage: vostrel-empty-dialog WIDTH HEIGHT [OPTIONS]\n"
        "An empty dialog whose client area is WIDTH by HEIGHT pixels, the baseline of the tester's start.\n",
    .options = kEmptyDialogOptions,
    .max_words = 2};

// Reads the whole command line; a usage error too unless WIDTH and HEIGHT are both given, from 1 to 100000.
inline vostrel::cmdline::CommandLine ReadEmptyDialogCommandLine(std::span<const std::string> args,
                                                                EmptyDialogOptions& options) {
  vostrel::cmdline::CommandLine line = vostrel::cmdline::ReadCommandLine(args, kEmptyDialogSyntax);
  // Help, version and the parser's own usage errors come back unchanged, and the options are not
  // touched.
  if (line.outcome != vostrel::cmdline::CommandLine::Outcome::kRun) return line;
  const std::vector<std::string>& words = line.parsed.words;
  unsigned long long size[2] = {0, 0};
  for (std::size_t i = 0; i < 2; ++i) {
    const char* const name = i == 0 ? "WIDTH" : "HEIGHT";
    if (i >= words.size()) {
      line.error = std::string(name) + " is missing";
    } else if (!vostrel::cmdline::ParseCount(words[i], size[i]) || size[i] > 100000) {
      line.error = std::string(name) + " needs a whole number from 1 to 100000, got '" + words[i] + "'";
    }
    // The first bad word ends the read, so when both are wrong only WIDTH is reported.
    if (!line.error.empty()) {
      line.outcome = vostrel::cmdline::CommandLine::Outcome::kUsageError;
      return line;
    }
  }
  // Both values are at most 100000, so they fit in an int.
  options.width = static_cast<int>(size[0]);
  options.height = static_cast<int>(size[1]);
  options.first_paint = line.parsed.Has("--first-paint");
  options.controls = line.parsed.Has("--controls");
  return line;
}

}  // namespace vostrel
