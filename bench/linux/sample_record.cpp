/*
 * Builds the sample login record with fixed values in every field except the computer name, which
 * carries the variant number, so two variants differ in that field alone. SampleComputerName is
 * used both here and by readers, so they look for exactly the name that SampleRecordDocument
 * wrote.
 */
#include "sample_record.h"

#include "loginparams/login_params.h"
#include "textutil/utf_convert.h"

namespace vostrel {

std::u16string SampleComputerName(std::uint64_t variant) {
  // Variant 42 gives u"WORKSTATION-42"; the number goes through UTF-8 to UTF-16 because to_string
  // yields narrow text.
  return u"WORKSTATION-" + Utf8ToWide(std::to_string(variant));
}

std::string SampleRecordDocument(std::uint64_t variant) {
  VostrelLoginParams record;
  record.DataValid = true;
  record.ClientLoginOption = LoginOption::USEREXPLICIT;
  record.ClientLoginParamsSource = LoginParamsSource::VOSTRELN3;
  record.AuthenticationName = u"firstname.lastname@example.com";
  record.AuthenticationPassword = u"correct horse battery staple";
  record.ComputerName = SampleComputerName(variant);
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
  return document;
}

}  // namespace vostrel
