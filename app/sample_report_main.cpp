// Prints the report of a sample login record, as the dialog will show it.
#include <cstdio>

#include "loginparams/login_params.h"
#include "textutil/utf_convert.h"

int main() {
  VostrelLoginParams record;
  record.DataValid = true;
  record.ClientLoginOption = LoginOption::USEREXPLICIT;
  record.ClientLoginParamsSource = LoginParamsSource::VOSTRELN3;
  record.AuthenticationName = u"jdoe";
  record.AuthenticationPassword = u"not shown";
  record.ComputerName = u"PC042";
  record.DomainName = u"EXAMPLE";
  record.DomainSID = u"S-1-5-21-1-2-3";
  record.ServerName = u"srv01";
  record.SSLMode = 1;
  std::u16string report;
  record.AppendReport(report);
  std::fputs(WideToUtf8(report).c_str(), stdout);
  return 0;
}
