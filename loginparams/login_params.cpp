#include "loginparams/login_params.h"

void VostrelLoginParams::Reset() {
  DataValid = false;
  ClientLoginOption = LoginOption::UNKNOWN;
  ClientLoginParamsSource = LoginParamsSource::UNKNOWN;
  AuthenticationName.clear();
  AuthenticationPassword.clear();
  ComputerName.clear();
  DomainName.clear();
  DomainSID.clear();
  ServerName.clear();
  ServerPort = kDefaultServerPort;
  HostLocation = static_cast<std::int32_t>(HostLocationKind::remote);
  SSLMode = static_cast<std::int32_t>(FeatureMode::off);
  LumacordMode = static_cast<std::int32_t>(FeatureMode::off);
  LumacordVennetID.clear();
  LumacordController.clear();
}
