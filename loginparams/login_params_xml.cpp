#include <tinyxml.h>

#include <cstring>

#include "loginparams/login_params.h"
#include "loginparams/passphrase_cipher.h"
#include "loginparams/xml_child_value.h"
#include "loginparams/xml_nesting.h"

namespace {

constexpr const char* kRootElement = "VostrelLoginParams";
constexpr const char* kVersionAttribute = "Version";
constexpr const char* kVersion = "1.0";

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

void VostrelLoginParams::WriteToElement(TiXmlElement* element) const {
  if (element == nullptr) return;
  // The element order is the document's, not the field order.
  SetChildValue(element, u"ClientLoginOption", static_cast<std::int32_t>(ClientLoginOption), false);
  SetChildValue(element, u"ClientLoginParamsSource", static_cast<std::int32_t>(ClientLoginParamsSource), false);
  SetChildValue(element, u"AuthenticationName", AuthenticationName, false);
  SetChildValue(element, u"AuthenticationPassword", AuthenticationPassword, false);
  SetChildValue(element, u"ComputerName", ComputerName, false);
  SetChildValue(element, u"DomainName", DomainName, false);
  SetChildValue(element, u"DomainSID", DomainSID, false);
  SetChildValue(element, u"HostLocation", HostLocation, false);
  SetChildValue(element, u"ServerName", ServerName, false);
  SetChildValue(element, u"ServerPort", ServerPort, false);
  SetChildValue(element, u"SSLMode", SSLMode, false);
  SetChildValue(element, u"LumacordMode", LumacordMode, false);
  SetChildValue(element, u"LumacordVennetID", LumacordVennetID, false);
  SetChildValue(element, u"LumacordController", LumacordController, false);
}

void VostrelLoginParams::ToXml(std::string& out, const char* passphrase) const {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
  auto* root = static_cast<TiXmlElement*>(document.LinkEndChild(new TiXmlElement(kRootElement)));
  if (root == nullptr) return;
  root->SetAttribute(kVersionAttribute, kVersion);
  WriteToElement(root);

  std::string printed;
  printed << document;  // stream form: no indentation, no line breaks
  if (IsEmpty(passphrase)) {
    out = std::move(printed);
  } else {
    out = EncryptString(printed.c_str(), passphrase, CipherFormat::Aes256WithMac);
  }
}

void VostrelLoginParams::ReadFromElement(const TiXmlElement* element) {
  if (element == nullptr) return;
  // The two enumerations start from 0, so a missing element or one without text sets them to 0; the plain
  // integers keep their value in that case.
  std::int32_t login_option = 0;
  GetChildValue(element, u"ClientLoginOption", login_option);
  ClientLoginOption = static_cast<LoginOption>(login_option);
  std::int32_t params_source = 0;
  GetChildValue(element, u"ClientLoginParamsSource", params_source);
  ClientLoginParamsSource = static_cast<LoginParamsSource>(params_source);
  GetChildValue(element, u"AuthenticationName", AuthenticationName);
  GetChildValue(element, u"AuthenticationPassword", AuthenticationPassword);
  GetChildValue(element, u"ComputerName", ComputerName);
  GetChildValue(element, u"DomainName", DomainName);
  GetChildValue(element, u"DomainSID", DomainSID);
  GetChildValue(element, u"HostLocation", HostLocation);
  GetChildValue(element, u"ServerName", ServerName);
  GetChildValue(element, u"ServerPort", ServerPort);
  GetChildValue(element, u"SSLMode", SSLMode);
  GetChildValue(element, u"LumacordMode", LumacordMode);
  GetChildValue(element, u"LumacordVennetID", LumacordVennetID);
  GetChildValue(element, u"LumacordController", LumacordController);
  DataValid = true;
}

bool VostrelLoginParams::FromXml(const char* text, const char* passphrase) {
  Reset();
  std::string document_text = text != nullptr ? std::string(text) : std::string();
  if (!IsEmpty(passphrase)) DecryptStringInPlace(document_text, passphrase);
  // The parser recurses once per nested element: a deep enough text would run it out of stack.
  if (XmlNestingDepth(document_text) > kMaxXmlNesting) return false;
  // The parser steps over the whole length that a UTF-8 lead byte announces, even when the text ends
  // inside the sequence; NUL bytes behind the text keep it inside the buffer.
  document_text.append(4, '\0');

  TiXmlDocument document;
  document.Parse(document_text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  if (document.Error()) return false;

  const TiXmlElement* root = document.FirstChildElement(kRootElement);
  if (root == nullptr) return false;
  const char* version = root->Attribute(kVersionAttribute);
  if (version == nullptr || std::strcmp(version, kVersion) != 0) return false;

  ReadFromElement(root);
  return true;
}
