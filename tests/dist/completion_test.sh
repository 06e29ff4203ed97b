#!/usr/bin/env bash
# Sources the bash completion of vostrelctl and calls it as bash would, for a table of command lines.
# Each case: the words of the line as bash splits them ('=' is a word break, so FIELD=VALUE arrives as three
# words), the cursor's word last, then '|' and the expected candidates, sorted, separated by spaces.
# Then, given the program, checks that the completion offers what the program itself names in its help and
# messages: the commands, each command's options, the companion's actions and the fields that wait compares.
# Usage: completion_test.sh COMPLETION_FILE [VOSTRELCTL]
set -uo pipefail
# shellcheck source=/dev/null
source "$1" || { echo "FAIL: cannot source $1"; exit 1; }

fields='AuthenticationName= ClientLoginOption= ClientLoginParamsSource= ComputerName= DomainName= DomainSID= HostLocation= LumacordController= LumacordMode= LumacordVennetID= SSLMode= ServerName= ServerPort='
cases=(
  "vostrelctl ''|auth-failed companion objects request show wait watch xml"
  "vostrelctl w|wait watch"
  "vostrelctl -|--help"
  "vostrelctl nonsense ''|"
  "vostrelctl show --|--help --json"
  "vostrelctl xml --|--help --show-password"
  "vostrelctl watch --c|--changes --count"
  "vostrelctl watch --timeout ''|"
  "vostrelctl watch --count ''|"
  "vostrelctl request -|--help --json --timeout"
  "vostrelctl auth-failed --|--help"
  "vostrelctl objects --j|--json"
  "vostrelctl companion ''|start status stop"
  "vostrelctl companion sta|start status"
  "vostrelctl companion status --|--help --json"
  "vostrelctl companion stop --|--help --timeout"
  "vostrelctl companion start --timeout ''|"
  "vostrelctl companion bogus --|"
  "vostrelctl wait ''|$fields"
  "vostrelctl wait Lumacord|LumacordController= LumacordMode= LumacordVennetID="
  "vostrelctl wait Auth|AuthenticationName="
  "vostrelctl wait AuthenticationP|"
  "vostrelctl wait --|--help --invalid --timeout --valid"
  "vostrelctl wait --timeout ''|"
  "vostrelctl wait AuthenticationName =|"
  "vostrelctl wait AuthenticationName = jd|"
  "vostrelctl wait AuthenticationName = jdoe Serv|ServerName= ServerPort="
  "vostrelctl wait AuthenticationName = jdoe --v|--valid"
)

failures=0
for case in "${cases[@]}"; do
  line=${case%%|*} expected=${case#*|}
  eval "COMP_WORDS=($line)"
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vostrelctl vostrelctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  sorted=()
  ((${#COMPREPLY[@]} > 0)) && mapfile -t sorted < <(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
  got=${sorted[*]}
  if [[ $got != "$expected" ]]; then
    echo "FAIL: [$line] completes to [$got], expected [$expected]"
    failures=$((failures + 1))
  fi
done
echo "${#cases[@]} command lines, $failures wrong"

# What the completion offers after the given words (the cursor on an empty word, or on '--').
offered() {
  eval "COMP_WORDS=($1)"
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vostrelctl vostrelctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | grep -v '^--help$' | LC_ALL=C sort -u | paste -sd' '
}
# The options that a help text names in its usage line and in its list of options.
options_in() { grep -E '^(usage:| +--)' | grep -o -- '--[a-z-]*' | words; }
# The distinct words of the input, sorted, on one line.
words() { tr ' ' '\n' | grep -v '^$' | LC_ALL=C sort -u | paste -sd' '; }
same() {
  [[ $2 == "$3" ]] || { echo "FAIL: $1: the program has [$2], the completion offers [$3]"; failures=$((failures + 1)); }
}

if [[ -n ${2-} ]]; then
  program=$2
  commands=$("$program" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z-]*\) .*/\1/p' | words)
  same "commands" "$commands" "$(offered "vostrelctl ''")"
  for command in $commands; do
    [[ $command == companion ]] && continue
    same "$command options" "$("$program" "$command" --help | options_in)" \
      "$(offered "vostrelctl $command --")"
  done
  companion_help=$("$program" companion --help)
  actions=$(sed -n 's/^ *\(usage: \)\?vostrelctl companion \([a-z]*\).*/\2/p' <<<"$companion_help" | words)
  same "companion actions" "$actions" "$(offered "vostrelctl companion ''")"
  for action in $actions; do
    same "companion $action options" \
      "$(grep -E "vostrelctl companion $action( |$)" <<<"$companion_help" | grep -o -- '--[a-z-]*' | words)" \
      "$(offered "vostrelctl companion $action --")"
  done
  # wait names the fields it compares when given one it does not know.
  fields=$("$program" wait NoSuchField=1 2>&1 | sed -n 's/.*(fields: \(.*\)).*/\1/p' | tr -d ',' | sed 's/\([^ ]*\)/\1=/g' | words)
  [[ -n $fields ]] || { echo "FAIL: vostrelctl wait names no fields"; failures=$((failures + 1)); }
  same "wait fields" "$fields" "$(offered "vostrelctl wait ''")"
fi
((failures == 0))
