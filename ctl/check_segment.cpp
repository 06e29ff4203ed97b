// The checks of the segment: it exists, this account may use it, it has the size the tester maps.
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "ctl/check.h"
#include "exchange/full_object_name.h"
#include "exchange/object_names.h"
#include "exchange/published_document.h"
#include "exchange/shared_memory.h"
#include "platform/object_diagnostics.h"
#include "platform/shared_segment.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

std::string SegmentName() { return WideToUtf8(SegmentObjectName(kUserDataSegmentName, true)); }

// One raw copy of the whole mapped view.
std::string Copy(ESharedMemory& segment) {
  std::string bytes(segment.ReadView().size(), '\0');
  segment.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

}  // namespace

std::string_view SegmentLook::text() const {
  const std::string_view head = std::string_view(bytes).substr(0, kUserDataSegmentSize);
  return head.substr(0, head.find('\0'));
}

bool SegmentLook::has_nul() const {
  return std::string_view(bytes).substr(0, kUserDataSegmentSize).find('\0') != std::string_view::npos;
}

const SegmentLook& CheckContext::Segment() {
  if (segment) return *segment;
  SegmentLook& look = segment.emplace();
  // Opened, never created: a check makes no object that was not there. The largest size keeps the
  // segment's own.
  ESharedMemory mapped;
  if (!mapped.Open(kUserDataSegmentName, std::numeric_limits<std::uint32_t>::max(), true, &look.error)) {
    look.object =
        platform::DescribeNamedObject(platform::ObjectType::kSegment, SegmentObjectName(kUserDataSegmentName, true));
    return look;
  }
  look.size = mapped.ReadView().size();
  // The driver writes without a lock: a copy counts when the next one agrees, as the tester's reader takes it.
  std::string previous = Copy(mapped);
  for (int tries = 0; tries < kPublishedDataTries; ++tries) {
    std::string next = Copy(mapped);
    if (next == previous) {
      look.settled = true;
      break;
    }
    previous = std::move(next);
    std::this_thread::sleep_for(kPublishedDataPause);
  }
  look.bytes = std::move(previous);
  return look;
}

CheckResult CheckSegmentPresent(CheckContext& context) {
  const SegmentLook& look = context.Segment();
  if (look.error == platform::Error::kNotFound)
    return Fail("no segment \"" + SegmentName() + "\": no driver is loaded");
  return Pass("\"" + SegmentName() + "\" exists");
}

CheckResult CheckSegmentAccess(CheckContext& context) {
  const SegmentLook& look = context.Segment();
  if (look.error == platform::Error::kNone) return Pass("opened for reading by this account");
  std::string evidence = std::string("cannot be opened: ") + platform::ErrorName(look.error);
  if (!look.object.empty()) evidence += " (" + look.object + ")";
  if (look.error == platform::Error::kAccessDenied) {
    evidence += "; expected: this account's, open to no other account (the record holds a password)";
  }
  return Fail(evidence);
}

CheckResult CheckSegmentSize(CheckContext& context) {
  const SegmentLook& look = context.Segment();
  const std::string expected = ", expected " + std::to_string(kUserDataSegmentSize);
  if (look.size == kUserDataSegmentSize) return Pass(std::to_string(look.size) + " bytes");
  // Where the system keeps sizes in whole pages, a segment of 4000 bytes shows as the page multiple above.
  const std::size_t unit = platform::SharedSegment::SizeGranularity();
  const std::size_t kept = (kUserDataSegmentSize + unit - 1) / unit * unit;
  if (unit > 1 && look.size == kept) {
    return Pass(std::to_string(look.size) + " bytes as the system keeps it (whole pages of " + std::to_string(unit) +
                "), which holds " + std::to_string(kUserDataSegmentSize));
  }
  if (look.size < kUserDataSegmentSize) {
    return Fail(std::to_string(look.size) + " bytes" + expected + ": the tester maps and reads " +
                std::to_string(kUserDataSegmentSize));
  }
  return Fail(std::to_string(look.size) + " bytes" + expected);
}

}  // namespace vostrel
