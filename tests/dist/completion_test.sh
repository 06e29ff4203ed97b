#!/usr/bin/env bash
# Sources the bash completion of vostrelctl and calls it as bash would, for a table of command lines.
# Each case: the words of the line as bash splits them ('=' is a word break, so FIELD=VALUE arrives as three
# words), the cursor's word last, then '|' and the expected candidates, sorted, separated by spaces.
# Then, given the program, checks that the completion offers what the program itself names in its help and
# messages: the commands, each command's options, the companion's actions, the fields that wait compares and
# the labels of each value set; and that the zsh and fish completions name the same.
# The completion files are the ones the build fills in from the record's field table; the fields are those
# that vostrelctl names, never a list of our own.
# Usage: completion_test.sh COMPLETION_FILE VOSTRELCTL [ZSH_COMPLETION FISH_COMPLETION]
set -uo pipefail
# shellcheck source=/dev/null
source "$1" || { echo "FAIL: cannot source $1"; exit 1; }
program=${2:?usage: completion_test.sh COMPLETION_FILE VOSTRELCTL [ZSH_COMPLETION FISH_COMPLETION]}

# The distinct words of the input, sorted, on one line.
words() { tr ' ' '\n' | grep -v '^$' | LC_ALL=C sort -u | paste -sd' '; }

# wait names the fields it compares when given one it does not know.
fields=$("$program" wait NoSuchField=1 2>&1 | sed -n 's/.*(fields: \(.*\)).*/\1/p' | tr -d ',' | sed 's/\([^ ]*\)/\1=/g' | words)
[[ -n $fields ]] || { echo "FAIL: vostrelctl wait names no fields"; exit 1; }

# The program's answers, asked once each: the checks below compare them with each completion file, and a
# sanitizer's build of the program takes a good part of a second to start.
declare -A help_of labels_of
help_of[-]=$("$program" --help)
commands=$(sed -n '/^Commands:/,/^$/s/^  \([a-z-]*\) .*/\1/p' <<<"${help_of[-]}" | words)
for command in $commands; do
  help_of[$command]=$("$program" "$command" --help)
done
# wait names a field's value set when given a label it lacks.
for field in ${fields//=/} VostrelLoginOption; do
  labels_of[$field]=$("$program" wait "$field=no-such-label" --timeout 0 2>&1 |
                      sed -n 's/.*(values: \(.*\), or a number).*/\1/p' | tr -d ',')
done
help_text() { printf '%s\n' "${help_of[$1]}"; }
labels_text() { printf '%s\n' "${labels_of[$1]}"; }

cases=(
  "vostrelctl ''|auth-failed check companion dump help objects record request show wait watch xml"
  "vostrelctl w|wait watch"
  "vostrelctl -|--help --version"
  "vostrelctl nonsense ''|"
  "vostrelctl help ''|auth-failed check companion dump objects record request show wait watch xml"
  "vostrelctl help sh|show"
  "vostrelctl help show ''|"
  "vostrelctl show --|--crlf --field --help --json"
  "vostrelctl show --field Auth|AuthenticationName"
  "vostrelctl show --field ''|${fields//=/}"
  "vostrelctl show -- -|"
  "vostrelctl xml --|--help --show-password"
  "vostrelctl watch --c|--changes --count --crlf"
  "vostrelctl watch --timeout ''|"
  "vostrelctl watch -t ''|"
  "vostrelctl watch --count ''|"
  "vostrelctl watch -n ''|"
  "vostrelctl request -|--count --crlf --help --json --quiet --timeout"
  "vostrelctl dump --|--help --length --show-password"
  "vostrelctl dump --length ''|"
  "vostrelctl auth-failed --|--help"
  "vostrelctl objects --|--help --holders --json --no-legend"
  "vostrelctl record --|--help --output --timeout --with-password"
  "vostrelctl record --timeout ''|"
  "vostrelctl companion ''|start status stop"
  "vostrelctl companion sta|start status"
  "vostrelctl companion status --|--help --json"
  "vostrelctl companion stop --|--help --timeout"
  "vostrelctl companion start --timeout ''|"
  "vostrelctl companion bogus --|"
  "vostrelctl check --|--expect --help --json --junit --rounds --shutdown --timeout"
  "vostrelctl check ''|"
  "vostrelctl check --rounds ''|"
  "vostrelctl check --expect Auth|AuthenticationName="
  "vostrelctl check --json --expect SSLMode = e|enabled"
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
  "vostrelctl wait SSLMode =|enabled forced off other"
  "vostrelctl wait SSLMode = e|enabled"
  "vostrelctl wait sslmode = F|"
  "vostrelctl wait HostLocation = ''|dns local remote unknown"
  "vostrelctl wait VostrelLoginOption = USER|USEREXPLICIT USERIMPLICIT"
  "vostrelctl wait ServerPort =|"
  "vostrelctl wait LumacordMode=|LumacordMode=enabled LumacordMode=forced LumacordMode=off LumacordMode=other"
  "vostrelctl wait ClientLoginParamsSource=TSP|ClientLoginParamsSource=TSPQUERYPROCESSONDESKTOP ClientLoginParamsSource=TSPUICOMPONENT"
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
# The long options that a help text names in its usage line and in its table of options.
options_in() { grep -E '^(usage:| +(-[a-zA-Z], )?--)' | grep -o -- '--[a-z-]*' | grep -vx -- '--help' | words; }
same() {
  [[ $2 == "$3" ]] || { echo "FAIL: $1: the program has [$2], the completion offers [$3]"; failures=$((failures + 1)); }
}

same "commands" "$(words <<<"$commands help")" "$(offered "vostrelctl ''")"
for command in $commands; do
  [[ $command == companion ]] && continue
  same "$command options" "$(help_text "$command" | options_in)" \
    "$(offered "vostrelctl $command --")"
done
companion_help=$(help_text companion)
actions=$(sed -n 's/^ *\(usage: \)\?vostrelctl companion \([a-z]*\).*/\2/p' <<<"$companion_help" | words)
same "companion actions" "$actions" "$(offered "vostrelctl companion ''")"
# Each action is offered the options that say they go with it; together, all of them.
all_offered=
for action in $actions; do
  same "companion $action options" \
    "$(grep -E "^ +(-[a-zA-Z], )?--[a-z-]+( [A-Z]+)? +with [a-z ]*\<$action\>" <<<"$companion_help" |
      sed -E 's/^ +(-[a-zA-Z], )?(--[a-z-]+).*/\2/' | words)" \
    "$(offered "vostrelctl companion $action --")"
  all_offered+=" $(offered "vostrelctl companion $action --")"
done
same "companion options" "$(options_in <<<"$companion_help")" \
  "$(words <<<"$all_offered")"
# wait names a value set's labels when given one it lacks; the report's label of a field counts too.
for field in ${fields//=/} VostrelLoginOption; do
  labels=$(labels_text "$field" | words)
  same "$field labels" "$labels" "$(offered "vostrelctl wait $field =")"
done

# The zsh and fish completions name every command, option, field and label that bash offers.
for other in ${3-} ${4-}; do
  [[ -r $other ]] || { echo "FAIL: cannot read $other"; failures=$((failures + 1)); continue; }
  names="$commands $(help_text - | options_in)"
  for command in $commands; do names+=" $(help_text "$command" | options_in)"; done
  names+=" ${fields//=/} $actions"
  for field in ${fields//=/}; do
    names+=" $(labels_text "$field")"
  done
  for name in $(words <<<"$names"); do
    # fish names a long option without its dashes: "-l json".
    [[ $other == *.fish && $name == --* ]] && name="-l ${name#--}"
    grep -qF -- "$name" "$other" || { echo "FAIL: $other does not name $name"; failures=$((failures + 1)); }
  done
done
if command -v zsh >/dev/null && [[ -n ${3-} ]]; then zsh -n "$3" || { echo "FAIL: zsh cannot read $3"; failures=$((failures + 1)); }; fi
if command -v fish >/dev/null && [[ -n ${4-} ]]; then fish -n "$4" || { echo "FAIL: fish cannot read $4"; failures=$((failures + 1)); }; fi
((failures == 0))
