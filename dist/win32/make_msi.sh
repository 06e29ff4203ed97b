#!/usr/bin/env bash
# Builds the installer package from its description: wixl, then what wixl 0.101 cannot express, added
# through Windows Installer's tables and summary:
#   - the tools' folder on the machine's PATH, appended at install and taken out again at uninstall
#     (Environment table, name "=-*PATH": set, removed on uninstall, the system's variable; value "[~];dir":
#     after the existing value), with the two standard actions that apply it;
#   - the uninstall entry's InstallLocation, set before the product is registered (wixl sequences the
#     custom action last otherwise);
#   - the simulators asked for on a plain upgrade of an installation that has them, then the product added to
#     an ADDLOCAL list, both before the features' states are computed (CostFinalize);
#   - the installed version removed right after InstallValidate, where wixl puts it for MajorUpgrade until
#     the description has custom actions of its own;
#   - ARPSIZE, the uninstall entry's EstimatedSize in KiB, from the files' sizes (everything, simulators
#     included): Windows would compute it while costing, Wine writes 0;
#   - a summary title that names the product and its version instead of "Installation Database".
# Usage: make_msi.sh WIXL MSIBUILD VERSION WXS OUT RUN_TITLE...   (RUN_TITLE: the emulator, if any, and
# vostrel-msi-title)
set -euo pipefail
wixl=$1 msibuild=$2 version=$3 wxs=$4 out=$5
shift 5
tmp=$out.tmp
rm -f "$tmp"
"$wixl" --arch x64 -D "ProductVersion=$version" -o "$tmp" "$wxs"
"$msibuild" "$tmp" \
  -q "CREATE TABLE \`Environment\` (\`Environment\` CHAR(72) NOT NULL, \`Name\` CHAR(255) NOT NULL LOCALIZABLE, \`Value\` CHAR(255) LOCALIZABLE, \`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`Environment\`)" \
  -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('ToolsOnPath', '=-*PATH', '[~];[INSTALLDIR]', 'Ctl')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)" \
  -q "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 1001 WHERE \`Action\` = 'SetInstallLocation'" \
  -q "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 940 WHERE \`Action\` = 'KeepSimulators'" \
  -q "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 950 WHERE \`Action\` = 'AddProductToSimulators'" \
  -q "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 1401 WHERE \`Action\` = 'RemoveExistingProducts'"
# File rows: File, Component_, FileName, FileSize, ...
kib=$(msiinfo export "$tmp" File | tail -n +4 | awk -F'\t' '{ total += $4 } END { printf "%d", (total + 1023) / 1024 }')
"$msibuild" "$tmp" -q "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('ARPSIZE', '$kib')"
"$@" "$tmp" "vostrelntester $version"
mv -f "$tmp" "$out"
