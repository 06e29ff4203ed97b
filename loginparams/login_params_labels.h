#pragma once
// The labels of the record's value sets, as the report prints them.

#include <cstdint>
#include <string_view>

#include "loginparams/login_params.h"

namespace vostrel {

std::u16string_view LoginOptionLabel(LoginOption value);
std::u16string_view LoginParamsSourceLabel(LoginParamsSource value);
std::u16string_view HostLocationLabel(std::int32_t value);
// SSLMode and LumacordMode.
std::u16string_view FeatureModeLabel(std::int32_t value);

}  // namespace vostrel
