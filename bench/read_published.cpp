/*
 * Publishes one fixed sample record as the driver would and times repeated ReadPublishedData calls
 * on it. The record is serialised to a document, written with its terminating zero into a segment
 * created under the user-data name, and read back by a separate ESharedMemory in each round.
 */
#include "read_published.h"

#include <cstring>
#include <string>

#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "exchange/shared_memory.h"
#include "loginparams/login_params.h"
#include "timing.h"

std::vector<std::int64_t> MeasureReads(int rounds, std::size_t& record_size) {
  VostrelLoginParams record;
  record.DataValid = true;
  record.ClientLoginOption = LoginOption::USEREXPLICIT;
  record.ClientLoginParamsSource = LoginParamsSource::VOSTRELN3;
  record.AuthenticationName = u"firstname.lastname@example.com";
  record.AuthenticationPassword = u"correct horse battery staple";
  record.ComputerName = u"WORKSTATION-0042";
  record.DomainName = u"EXAMPLE";
  record.DomainSID = u"S-1-5-21-3623811015-3361044348-30300820-1013";
  record.ServerName = u"communication-server.example.com";
  record.ServerPort = 7221;
  record.HostLocation = static_cast<std::int32_t>(HostLocationKind::dns);
  record.SSLMode = static_cast<std::int32_t>(FeatureMode::forced);
  record.LumacordMode = static_cast<std::int32_t>(FeatureMode::enabled);
  record.LumacordVennetID = u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
  record.LumacordController = u"controller.example.com";
  std::string document;
  record.ToXml(document, "");
  // Set before any check, so the caller gets the size even when the run returns no samples.
  record_size = document.size();

  // The driver's segment, held for the whole run.
  ESharedMemory driver;
  // The size check keeps room for the terminating zero written below. Any failure returns an empty
  // vector, which callers must treat as no measurement.
  if (document.empty() || document.size() >= kUserDataSegmentSize ||
      !driver.Create(kUserDataSegmentName, kUserDataSegmentSize, true) ||
      !driver.Write(document.c_str(), static_cast<std::uint32_t>(document.size() + 1))) {
    return {};
  }
  ESharedMemory reader;
  std::vector<std::int64_t> samples;
  samples.reserve(static_cast<std::size_t>(rounds));
  for (int i = 0; i < rounds; ++i) {
    const std::int64_t start = NowNs();
    const std::u16string text = ReadPublishedData(reader);
    samples.push_back(NowNs() - start);
    // Each read is checked after its time is taken. A read without this phrase discards every
    // sample.
    if (text.find(u"Data is valid") == std::u16string::npos) return {};
  }
  return samples;
}
