#include "exchange/published_data.h"

#include <array>
#include <thread>

#include "exchange/object_names.h"
#include "loginparams/login_params.h"
#include "textutil/replace_all.h"

std::u16string ReadPublishedData(ESharedMemory& segment) {
  std::u16string result;
  if (!ESharedMemory::Exists(kUserDataSegmentName, true)) return std::u16string(kSegmentMissingText);

  segment.Create(kUserDataSegmentName, kUserDataSegmentSize, true);
  // One byte more than the segment, always NUL: a copy without a NUL of its own ends there.
  std::array<char, kUserDataSegmentSize + 1> buffer{};
  for (int attempt = 0; attempt < kPublishedDataTries; ++attempt) {
    segment.Read(buffer.data(), kUserDataSegmentSize);
    if (buffer[0] == '<') {
      VostrelLoginParams record;
      record.FromXml(buffer.data(), "");
      record.AppendReport(result);
      ReplaceAll(result, u"\n", u"\r\n");
      break;
    }
    std::this_thread::sleep_for(kPublishedDataPause);
  }
  // The driver, not the reader, keeps the segment alive: a dead driver's last record must not outlive it.
  segment.Close();

  if (result.empty()) result = kNothingPublishedText;
  return result;
}
