#!/usr/bin/env bash
# Each manual page renders without a single warning from groff, with every warning turned on.
# Usage: man_pages_test.sh MAN_DIR
set -uo pipefail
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
done
[[ $status == 0 ]] && echo "every page renders without warnings"
exit $status
