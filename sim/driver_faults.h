#pragma once
// The ways the simulated driver can break what the tester relies on, on purpose, so that a conformance
// check can be shown to catch each of them: what it publishes, the objects it makes, how it answers.

#include <chrono>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace vostrel {

enum class DriverFault {
  kNoNul,
  kSegmentSize,
  kEncrypted,
  kInvalidUtf8,
  kNotWellFormed,
  kWrongRoot,
  kBadPort,
  kUnknownValue,
  kExtraElement,
  kEarlyNotice,
  kNoAnswer,
  kSlowAnswer,
  kAutoResetNotice,
  kNoNoticeEvent,
  kNoAuthFailedEvent,
};

struct DriverFaultInfo {
  std::string_view name;
  DriverFault fault;
  std::string_view help;
};

// Every fault with its name and one line of help, in the order the help lists them.
std::span<const DriverFaultInfo> DriverFaultTable();

struct DriverFaults {
  std::set<DriverFault> active;
  std::chrono::milliseconds answer_delay{2000};  // slow-answer
  bool Has(DriverFault fault) const { return active.contains(fault); }
};

// The size of the segment a driver with a wrong size makes.
inline constexpr std::size_t kFaultySegmentSize = 8192;
// How long after an early notice the document is written, unless the next request comes first.
inline constexpr std::chrono::milliseconds kEarlyNoticeLead{2000};

// Reads one --fault value: a name, or slow-answer=MS. False with a message otherwise.
bool ParseDriverFault(std::string_view text, DriverFaults& faults, std::string& error);

// The help's list of faults, one line each.
std::string DriverFaultHelp();

// The document as a driver with these faults publishes it into a segment of `segment_size` bytes. Empty,
// with a message, when the result no longer fits.
bool FaultedDocument(const DriverFaults& faults, std::size_t segment_size, std::string& document, std::string& error);

}  // namespace vostrel
