#!/usr/bin/env bash
# Each manual page renders without a single warning from groff, with every warning turned on, and its
# footer names the project's version.
# Usage: man_pages_test.sh MAN_DIR VERSION
set -uo pipefail
version=${2:?usage: man_pages_test.sh MAN_DIR VERSION}
status=0
for page in "$1"/*.1; do
  out=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  if [[ $? != 0 || -n $out ]]; then
    echo "FAIL: $page:"; echo "$out"; status=1
  fi
  # The name line is what whatis and apropos read: "name \- summary".
  name=$(basename "$page" .1)
  grep -A1 '^\.SH NAME$' "$page" | tail -1 | grep -q "^${name//-/\\\\-} \\\\- " ||
    { echo "FAIL: $page: the NAME section does not read '$name \\- summary'"; status=1; }
  # .TH title section date source manual: the source is the package with its version.
  head -1 "$page" | grep -qF "\"vostrelntester $version\"" ||
    { echo "FAIL: $page: the footer does not say vostrelntester $version: $(head -1 "$page")"; status=1; }
done
[[ $status == 0 ]] && echo "every page renders without warnings"
exit $status
