// Sets the title of an installer package's summary (vostrel-msi-title PACKAGE TITLE): wixl always writes
// "Installation Database" there, which is what Explorer and msiexec's dialogs show for the file. Built for
// the target and run by the build under the cross build's emulator, through Windows Installer's own API.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#include <shellapi.h>
#include <wtypes.h>

#include <cstdio>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 3) {
    std::fputs("usage: vostrel-msi-title PACKAGE TITLE\n", stderr);
    return 64;
  }
  constexpr UINT kPidTitle = 2;
  // The summary of an open database is written with the database's commit.
  MSIHANDLE database = 0;
  UINT result = MsiOpenDatabaseW(argv[1], MSIDBOPEN_TRANSACT, &database);
  if (result == ERROR_SUCCESS) {
    MSIHANDLE summary = 0;
    result = MsiGetSummaryInformationW(database, nullptr, 1, &summary);
    if (result == ERROR_SUCCESS) {
      result = MsiSummaryInfoSetPropertyW(summary, kPidTitle, VT_LPSTR, 0, nullptr, argv[2]);
      if (result == ERROR_SUCCESS) result = MsiSummaryInfoPersist(summary);
      MsiCloseHandle(summary);
    }
    if (result == ERROR_SUCCESS) result = MsiDatabaseCommit(database);
    MsiCloseHandle(database);
  }
  LocalFree(argv);
  if (result != ERROR_SUCCESS) {
    std::fprintf(stderr, "vostrel-msi-title: cannot set the title (error %u)\n", result);
    return 1;
  }
  return 0;
}
