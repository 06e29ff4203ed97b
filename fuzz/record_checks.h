#pragma once
// What the fuzz targets on the record check after every FromXml. A violated property traps, so the fuzzer
// keeps the input as a crash.

#include <string>
#include <string_view>

#include "loginparams/login_params.h"
#include "loginparams/login_params_fields.h"

namespace vostrel::fuzz {

inline void Require(bool condition) {
  if (!condition) __builtin_trap();
}

inline bool SameFields(const VostrelLoginParams& a, const VostrelLoginParams& b) {
  if (a.DataValid != b.DataValid) return false;
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (FieldValueText(a, field) != FieldValueText(b, field)) return false;
  }
  return true;
}

// Whether a text value reads back unchanged from the writer's document. Raw spaces are condensed by the
// parser (leading, trailing, runs); its white-space skipping before a value also drops U+FEFF, U+FFFE and
// U+FFFF; and the printer copies a "&#x" sequence unescaped up to the next ';'.
inline bool KeptByDocument(std::u16string_view text) {
  if (text.starts_with(u' ') || text.ends_with(u' ')) return false;
  if (!text.empty() && (text[0] == u'\uFEFF' || text[0] == u'\uFFFE' || text[0] == u'\uFFFF')) return false;
  return text.find(u"  ") == std::u16string_view::npos && text.find(u"&#x") == std::u16string_view::npos;
}

inline bool KeptByDocument(const VostrelLoginParams& record) {
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (field.kind == FieldKind::kText && !KeptByDocument(record.*field.text)) return false;
  }
  return true;
}

// `record` has just been read by FromXml with `passphrase`, which returned `read`.
inline void CheckRead(const VostrelLoginParams& record, bool read, const char* passphrase) {
  if (!read) {
    // A failed read leaves the record reset.
    const VostrelLoginParams fresh;
    Require(SameFields(record, fresh));
    return;
  }
  Require(record.DataValid);
  std::u16string report;
  record.AppendReport(report);
  Require(!report.empty());

  // What was read writes a document that reads back to the same record.
  std::string document;
  record.ToXml(document, passphrase);
  Require(!document.empty());
  if (!KeptByDocument(record)) return;
  VostrelLoginParams again;
  Require(again.FromXml(document.c_str(), passphrase));
  Require(SameFields(record, again));
}

}  // namespace vostrel::fuzz
