#pragma once
// The document that the driver publishes for a typical user, as test and seed data. Header only, so that
// programs outside the test suite (the fuzzers' seed writer) can use it too.

#include <string_view>

namespace vostrel {

inline constexpr std::string_view kExampleRecordDocument =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><VostrelLoginParams Version=\"1.0\">"
    "<ClientLoginOption>1</ClientLoginOption><ClientLoginParamsSource>1</ClientLoginParamsSource>"
    "<AuthenticationName>jdoe</AuthenticationName><AuthenticationPassword></AuthenticationPassword>"
    "<ComputerName>PC042</ComputerName><DomainName>EXAMPLE</DomainName><DomainSID>S-1-5-21-1-2-3</DomainSID>"
    "<HostLocation>0</HostLocation><ServerName>srv01</ServerName><ServerPort>7220</ServerPort>"
    "<SSLMode>1</SSLMode><LumacordMode>0</LumacordMode><LumacordVennetID></LumacordVennetID>"
    "<LumacordController></LumacordController></VostrelLoginParams>";

}  // namespace vostrel
