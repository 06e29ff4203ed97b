#pragma once
// The login record that the telephony driver publishes about the logged-on user.

#include <cstdint>
#include <string>

class TiXmlElement;

namespace vostrel {
// How the user logs on (ClientLoginOption). The field keeps any 32-bit value, also outside this set.
enum class LoginOption : std::int32_t {
  UNKNOWN = 0,
  USEREXPLICIT = 1,
  USERIMPLICIT = 2,
  COMPUTEREXPLICIT = 3,
  COMPUTERIMPLICIT = 4,
};

// Which component supplied the login data (ClientLoginParamsSource).
enum class LoginParamsSource : std::int32_t {
  UNKNOWN = 0,
  VOSTRELN3 = 1,
  TSPUICOMPONENT = 2,
  TSPQUERYPROCESSONDESKTOP = 3,
  PALVERON = 4,
};

// Values of the plain integer field HostLocation.
enum class HostLocationKind : std::int32_t { remote = 0, local = 1, dns = 2 };

// Values of the plain integer fields SSLMode and LumacordMode.
enum class FeatureMode : std::int32_t { off = 0, enabled = 1, forced = 2 };

class VostrelLoginParams {
 public:
  static constexpr std::int32_t kDefaultServerPort = 7220;

  VostrelLoginParams() = default;
  VostrelLoginParams(const VostrelLoginParams&) = delete;
  VostrelLoginParams& operator=(const VostrelLoginParams&) = delete;
  virtual ~VostrelLoginParams() = default;

  // Sets every field to its default, exactly as construction does.
  virtual void Reset();

  // Appends the record's value elements to `element` (nothing when it is null).
  virtual void WriteToElement(TiXmlElement* element) const;
  // Replaces `out` with the record's XML document, encrypted when `passphrase` is not empty.
  virtual void ToXml(std::string& out, const char* passphrase) const;
  // Takes the values from the children of `element` and marks the record valid (nothing when it is null).
  virtual void ReadFromElement(const TiXmlElement* element);
  // Resets the record, then reads it from `text` (may be null), decrypting first when `passphrase` is not
  // empty. True when the text held a record document of version 1.0.
  virtual bool FromXml(const char* text, const char* passphrase);

  // Appends the human-readable report, one line per field, with bare line feeds. The password is never
  // part of it, only its length in UTF-16 code units.
  virtual void AppendReport(std::u16string& out) const;
  // The report for a person to read: each value with its line breaks, controls and invisible characters
  // written as their codes (ShowHiddenCharacters), so that no value can pass for a line of the report or
  // hide part of itself. The report's own lines are those of AppendReport.
  void AppendShownReport(std::u16string& out) const;

  bool DataValid = false;
  LoginOption ClientLoginOption = LoginOption::UNKNOWN;
  LoginParamsSource ClientLoginParamsSource = LoginParamsSource::UNKNOWN;
  std::u16string AuthenticationName;
  std::u16string AuthenticationPassword;
  std::u16string ComputerName;
  std::u16string DomainName;
  std::u16string DomainSID;
  std::u16string ServerName;
  std::int32_t ServerPort = kDefaultServerPort;
  std::int32_t HostLocation = static_cast<std::int32_t>(HostLocationKind::remote);
  std::int32_t SSLMode = static_cast<std::int32_t>(FeatureMode::off);
  std::int32_t LumacordMode = static_cast<std::int32_t>(FeatureMode::off);
  std::u16string LumacordVennetID;
  std::u16string LumacordController;
};

}  // namespace vostrel
