#!/usr/bin/env bash
# The bash completion of zarn, through bash's own complete and compgen.
#   test.sh COMPLETION_FILE ZARN_BINARY
set -euo pipefail
completion=$1
zarn=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "completion: $*" >&2; exit 1; }

# shellcheck source=/dev/null
source "$completion"
[[ $(complete -p zarn) == "complete -F _zarn zarn" ]] || fail "complete -p zarn says: $(complete -p zarn)"

# Completes the words after zarn in the current directory; prints the
# candidates one a line, in order.
candidates() {
    COMP_WORDS=("$zarn" "$@")
    COMP_CWORD=$#
    _zarn "$zarn" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local what=$1 got
    shift
    got=$(candidates "$@")
    [[ $got == "$what" ]] || fail "zarn $* gave [$got], not [$what]"
}

# A plain install, names in any case.
mkdir -p "$work/plain/scripts"
printf 'scriptdir "scripts/"\n' >"$work/plain/telix.cnf"
: >"$work/plain/scripts/LOGON.slc" >"$work/plain/scripts/LOGOFF.SLC" >"$work/plain/scripts/mail.slc" \
    >"$work/plain/scripts/notes.txt"
cd "$work/plain"
expect $'LOGOFF\nLOGON' LO
expect $'LOGOFF\nLOGON\nmail' ""
expect '--list-scripts' --li

# A DOS install: TELIX.CNF with a drive, through ZARN_DRIVE_C.
mkdir -p "$work/dos/TELIX/SCRIPTS"
printf 'SCRIPTDIR "C:\\TELIX\\SCRIPTS\\"\r\n' >"$work/dos/TELIX/TELIX.CNF"
: >"$work/dos/TELIX/SCRIPTS/LOGON.SLC"
cd "$work/dos/TELIX"
ZARN_DRIVE_C=$work/dos expect LOGON L

# The launch time: whole hours to come.
cd "$work/plain"
got=$(candidates LOGON "")
[[ $(wc -l <<<"$got") -eq 4 && $got =~ ^[0-9]+:00 ]] || fail "zarn LOGON gave [$got] for the time"
echo "completion: ok"
