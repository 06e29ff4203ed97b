// Writes a completion file from its template with the record's field names filled in, so that the
// completions offer exactly the fields that vostrelctl compares: vostrel-fill-field-lists TEMPLATE OUTPUT.
// "@VOSTREL_FIELDS@" in the template becomes the names, separated by spaces, in document order.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "loginparams/login_params_fields.h"
#include "textutil/utf_convert.h"

namespace {

constexpr std::string_view kPlaceholder = "@VOSTREL_FIELDS@";

// The fields that wait, check --expect and show --field take: every one but the password.
std::string ComparedFieldNames() {
  using namespace vostrel;
  std::string names;
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (field.secret) continue;
    if (!names.empty()) names += ' ';
    names += WideToUtf8(field.name);
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vostrel-fill-field-lists TEMPLATE OUTPUT\n");
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    std::fprintf(stderr, "vostrel-fill-field-lists: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string filled = text.str();
  const std::string names = ComparedFieldNames();
  std::size_t replaced = 0;
  for (std::size_t at = filled.find(kPlaceholder); at != std::string::npos;
       at = filled.find(kPlaceholder, at + names.size())) {
    filled.replace(at, kPlaceholder.size(), names);
    ++replaced;
  }
  // A template without the placeholder would leave a hand-written list that nothing keeps in step.
  if (replaced == 0) {
    std::fprintf(stderr, "vostrel-fill-field-lists: %s has no %s\n", argv[1], kPlaceholder.data());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!(out << filled) || !out.flush()) {
    std::fprintf(stderr, "vostrel-fill-field-lists: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
