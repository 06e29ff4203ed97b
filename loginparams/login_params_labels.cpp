/*
 * Maps the values of the record's value sets to the labels the report prints, with a catch-all
 * label for any value outside the declared set.
 */
#include "loginparams/login_params_labels.h"

namespace vostrel {

// Every value outside USEREXPLICIT to COMPUTERIMPLICIT prints UNKNOWN, including 0 and any
// out-of-range integer cast into the enum, so the label alone cannot tell 0 from 7.
std::u16string_view LoginOptionLabel(LoginOption value) {
  switch (value) {
    case LoginOption::USEREXPLICIT:
      return u"USEREXPLICIT";
    case LoginOption::USERIMPLICIT:
      return u"USERIMPLICIT";
    case LoginOption::COMPUTEREXPLICIT:
      return u"COMPUTEREXPLICIT";
    case LoginOption::COMPUTERIMPLICIT:
      return u"COMPUTERIMPLICIT";
    default:
      return u"UNKNOWN";
  }
}

std::u16string_view LoginParamsSourceLabel(LoginParamsSource value) {
  switch (value) {
    case LoginParamsSource::VOSTRELN3:
      return u"VOSTRELN3";
    case LoginParamsSource::TSPUICOMPONENT:
      return u"TSPUICOMPONENT";
    case LoginParamsSource::TSPQUERYPROCESSONDESKTOP:
      return u"TSPQUERYPROCESSONDESKTOP";
    case LoginParamsSource::PALVERON:
      return u"PALVERON";
    default:
      return u"UNKNOWN";
  }
}

// Takes the raw integer because HostLocation is stored as a plain int32; for example, 5 falls to
// the default and prints unknown.
std::u16string_view HostLocationLabel(std::int32_t value) {
  switch (static_cast<HostLocationKind>(value)) {
    case HostLocationKind::remote:
      return u"remote";
    case HostLocationKind::local:
      return u"local";
    case HostLocationKind::dns:
      return u"dns";
    default:
      return u"unknown";
  }
}

// Values other than 0, 1 and 2 print other. These fields are not label-only, so the report adds
// the number, and 9 reads as other (9).
std::u16string_view FeatureModeLabel(std::int32_t value) {
  switch (static_cast<FeatureMode>(value)) {
    case FeatureMode::off:
      return u"off";
    case FeatureMode::enabled:
      return u"enabled";
    case FeatureMode::forced:
      return u"forced";
    default:
      return u"other";
  }
}

}  // namespace vostrel
