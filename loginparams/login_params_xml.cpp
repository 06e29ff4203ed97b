#include <tinyxml.h>

#include <cstring>

#include "loginparams/login_params.h"
#include "loginparams/login_params_fields.h"
#include "loginparams/passphrase_cipher.h"
#include "loginparams/xml_child_value.h"
#include "loginparams/xml_nesting.h"

namespace vostrel {

namespace {

constexpr const char* kRootElement = "VostrelLoginParams";
constexpr const char* kVersionAttribute = "Version";
constexpr const char* kVersion = "1.0";

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

void VostrelLoginParams::WriteToElement(TiXmlElement* element) const {
  if (element == nullptr) return;
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (field.kind == FieldKind::kText) {
      SetChildValue(element, field.name, this->*field.text, false);
    } else {
      SetChildValue(element, field.name, field.number(*this), false);
    }
  }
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
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (field.kind == FieldKind::kText) {
      GetChildValue(element, field.name, this->*field.text);
      continue;
    }
    // The two enumerations start from 0, so a missing element or one without text sets them to 0; the
    // plain integers keep their value in that case.
    std::int32_t value = field.missing_is_zero ? 0 : field.number(*this);
    GetChildValue(element, field.name, value);
    field.set_number(*this, value);
  }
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

}  // namespace vostrel
