// dump: the segment's bytes as they stand, for a driver that writes something other than a document.
#include <cstdint>
#include <string>
#include <string_view>

#include "cmdline/command_line.h"
#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "ctl/hex_dump.h"
#include "ctl/masked_document.h"
#include "exchange/object_names.h"
#include "exchange/published_document.h"
#include "exchange/shared_memory.h"

namespace vostrel {

namespace {

constexpr Option kDumpOptions[] = {
    {"--length", 'l', "N", "show the first N bytes, NULs and what follows them included"},
    {"--show-password", 0, "", "show a document's password as it stands"},
};
constexpr CommandHelp kDump = {
    "dump",
    "usage: vostrelctl dump [OPTIONS]\n"
    "Prints the segment's bytes as xxd does (offset, hexadecimal, printable text), up to the first NUL,\n"
    "whatever they hold. In bytes that start a document the password's content is masked as in 'xml'.\n",
    kDumpOptions,
    "The exit status is 0 when the bytes were shown; without a segment to read, that of the read.\n",
};

// The password masked in every part that may hold a document: what comes before the first NUL, and what
// follows it, an earlier record's rest among it.
std::string Masked(std::string_view bytes, bool& rewritten) {
  std::string shown;
  while (!bytes.empty()) {
    const std::size_t nul = bytes.find('\0');
    const std::string_view part = bytes.substr(0, nul);
    bool part_rewritten = false;
    shown += part.empty() ? std::string() : MaskPassword(part, &part_rewritten);
    rewritten = rewritten || part_rewritten;
    if (nul == std::string_view::npos) break;
    shown += '\0';
    bytes.remove_prefix(nul + 1);
  }
  return shown;
}

}  // namespace

ExitStatus RunDump(const Words& args) {
  Parsed options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kDump, options, status) || RefuseWords(options, kDump, status)) return status;
  unsigned long long length = 0;
  const auto length_text = options.Value("--length");
  if (length_text && !vostrel::cmdline::ParseCount(*length_text, length)) {
    return UsageError(vostrel::cmdline::CountError("--length", *length_text), kDump);
  }
  if (length > kUserDataSegmentSize) {
    return UsageError("--length goes up to the segment's " + std::to_string(kUserDataSegmentSize) + " bytes", kDump);
  }

  Output out(kProgramName);
  ESharedMemory segment;
  std::string bytes(kUserDataSegmentSize, '\0');
  if (!segment.Open(kUserDataSegmentName, kUserDataSegmentSize, true) ||
      !segment.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
    // The reader's own account of why, as every other command gives it.
    ESharedMemory probe;
    const PublishedDocument read = ReadPublishedDocument(probe);
    ReportReadFailure(out, read);
    return read.outcome == PublishedDocumentOutcome::kDocument ? ExitStatus::kBusy : StatusOfRead(read, false);
  }
  // The driver, not this command, keeps the segment alive.
  segment.Close();
  bytes.resize(length_text ? static_cast<std::size_t>(length) : bytes.find('\0'));
  bool rewritten = false;
  const std::string shown = options.Has("--show-password") ? bytes : Masked(bytes, rewritten);
  if (rewritten) out.Error("the document hides its password from a plain scan; its bytes are shown masked");
  for (const std::string& line : HexDumpLines(shown)) out.Line(line);
  if (shown.empty()) out.Error("the segment's first byte is NUL");
  return out.Finish(ExitStatus::kSuccess);
}

}  // namespace vostrel
