#!/usr/bin/env bash
# The bash completion of the package against the built program: the options, and after
# --profile the profiles `vhidkey --list-profiles` lists, without the active one's mark and
# quoted for the shell where a name holds blanks or the shell's own characters.
#   completion_test.sh <build/bin folder> <completion script>
set -uo pipefail
bin=$(cd "$1" && pwd)
completion=$2
work=$(mktemp -d /tmp/vhk-completion.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
for name in "Game 2" "Games" "Work" "it's \$HOME"; do
    mkdir -p "$XDG_CONFIG_HOME/vhidkey/profiles/$name"
done
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck source=/dev/null
. "$completion"
# complete WORD...: COMPREPLY for the command line WORD... with the cursor in its last word.
complete_line() {
    COMP_WORDS=("$bin/vhidkey" "$@")
    COMP_CWORD=$#
    _vhidkey
}
# expect WHAT EXPECTED...: COMPREPLY holds exactly EXPECTED, in order.
expect() {
    local what=$1
    shift
    local got expected
    got=$(printf '[%s]' "${COMPREPLY[@]}")
    expected=$(printf '[%s]' "$@")
    [ "$got" = "$expected" ] || fail "$what: got $got, expected $expected"
}

"$bin/vhidkey" --profile Work > /dev/null || fail "--profile Work did not switch"
listed=$("$bin/vhidkey" --list-profiles)
grep -qx '\* Work' <<< "$listed" || fail "Work is not listed active: $listed"

complete_line --profile Ga
expect "names beginning with Ga" 'Game\ 2' 'Games'
complete_line --profile W
expect "the active profile, without its mark" 'Work'
complete_line --profile "it"
expect "a name with the shell's characters, quoted" "it\\'s\\ \\\$HOME"
complete_line --profile 'Game\ '
expect "a quoted blank typed" 'Game\ 2'
complete_line --profile ""
[ ${#COMPREPLY[@]} -eq "$(wc -l <<< "$listed")" ] ||
    fail "every listed profile offered: ${COMPREPLY[*]} for $listed"
complete_line --li
expect "an option" '--list-profiles'
complete_line -
expect "every option" -hid --autostart --profile --list-profiles --help --version
# What the words offered are: the shell reads each back as the profile's name.
complete_line --profile "it"
eval "set -- ${COMPREPLY[0]}"
[ "$1" = "it's \$HOME" ] || fail "the quoted name reads back as $1"

# The options the completion offers are the ones --help lists.
for option in -hid --autostart --profile --list-profiles --help --version; do
    "$bin/vhidkey" --help | grep -q -- "^  $option " || fail "--help does not list $option"
done

((failures == 0)) && echo "completion: all passed"
exit $((failures > 0))
