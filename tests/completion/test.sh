#!/usr/bin/env bash
# The bash completion of zarn, through bash's own complete and the variables
# bash sets for a completion function.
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

# Completes at the end of the line "zarn LINE" as readline does, readline's
# own word being TEXT (the end of LINE after a quote or a COMP_WORDBREAKS
# character); sets REPLY to what readline would insert, one a line, sorted.
complete_line() {
    local line=$1 text=${2-}
    COMP_LINE="$zarn $line"
    COMP_POINT=$(LC_ALL=C; echo ${#COMP_LINE})
    read -ra COMP_WORDS <<<"$COMP_LINE" || true
    [[ $line == *' ' || -z $line ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _zarn "$zarn" "$text" "${COMP_WORDS[COMP_CWORD - 1]}"
    REPLY=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
}

# The words after the first as the shell reads the line: no word of a name
# may be expanded, so this runs in the install with decoys about.
shell_words() {
    local -a words
    eval "words=($1)" 2>/dev/null || words=("<not shell words: $1>")
    printf '%s\n' "${words[@]}"
}

expect() {
    local what=$1
    shift
    complete_line "$@"
    [[ $REPLY == "$what" ]] || fail "zarn $1 gave [$REPLY], not [$what]"
}

# A plain install, names in any case.
mkdir -p "$work/plain/scripts"
printf 'scriptdir "scripts/"\n' >"$work/plain/telix.cnf"
: >"$work/plain/scripts/LOGON.slc" >"$work/plain/scripts/LOGOFF.SLC" >"$work/plain/scripts/mail.slc" \
    >"$work/plain/scripts/notes.txt"
cd "$work/plain"
expect $'LOGOFF\nLOGON' LO LO
expect $'LOGOFF\nLOGON\nmail' ""
expect '--list-scripts' --li --li

# A DOS install: TELIX.CNF with a drive, through ZARN_DRIVE_C.
mkdir -p "$work/dos/TELIX/SCRIPTS"
printf 'SCRIPTDIR "C:\\TELIX\\SCRIPTS\\"\r\n' >"$work/dos/TELIX/TELIX.CNF"
: >"$work/dos/TELIX/SCRIPTS/LOGON.SLC"
cd "$work/dos/TELIX"
ZARN_DRIVE_C=$work/dos expect LOGON L L

# The launch time: whole hours to come, also after "H:" where readline's
# word begins after the colon.
cd "$work/plain"
complete_line "LOGON "
[[ $(wc -l <<<"$REPLY") -eq 4 && $REPLY =~ ^[0-9]+:00 ]] || fail "zarn LOGON gave [$REPLY] for the time"
hour=$(head -n 1 <<<"$REPLY")
expect 00 "LOGON ${hour%%:*}:" ""

# Hostile names: each offered as it is and quoted so that the shell reads
# back exactly that name, never expanding or running a part of it.
hostile=('$(touch PWNED)' '${HOME}x' '`touch TICK`' 'a b' "it's" 'st*r' 'q?' '[ab]' 'x"y' 'e!x' \
    'a:b' 'c=d' '~t' '#h' "o'" 'b\s' 'ó' '-dash')
mkdir -p "$work/hostile/scripts"
printf 'scriptdir "scripts/"\n' >"$work/hostile/telix.cnf"
for name in "${hostile[@]}"; do : >"$work/hostile/scripts/$name.slc"; done
cd "$work/hostile"
: >stXr >qX >a >b  # what a glob left unquoted would match
before=$(ls -AR)
listed=$(LC_ALL=C sort <<<"$("$zarn" --list-scripts)")
[[ $listed == "$(printf '%s\n' "${hostile[@]}" | LC_ALL=C sort)" ]] || fail "--list-scripts gave [$listed]"

# Every name from nothing typed: what the shell reads back is the listing.
complete_line ""
back=$(while IFS= read -r offered; do shell_words "$offered"; done <<<"$REPLY" | LC_ALL=C sort) ||
    fail "the names offered [$REPLY] do not read back"
[[ $back == "$listed" ]] || fail "the names offered read back as [$back]"

# Each name from a prefix typed plain, in single quotes and in double quotes.
# Columns: the name, what is typed, readline's word.
rows=(
    '$(touch PWNED)' '\$\(' '\$\('
    '$(touch PWNED)' "'\$(" '$('
    '$(touch PWNED)' '"$(' '$('
    '${HOME}x' '\${' '\${'
    '${HOME}x' '"\${' '\${'
    '`touch TICK`' '\`' '\`'
    '`touch TICK`' "'\`" '`'
    'a b' 'a\ ' 'a\ '
    'a b' '"a ' 'a '
    "it's" 'it' 'it'
    "it's" "'it" 'it'
    "it's" '"it' 'it'
    'st*r' 'st' 'st'
    'q?' 'q' 'q'
    '[ab]' '\[' '\['
    'x"y' 'x' 'x'
    'x"y' '"x' 'x'
    'e!x' 'e' 'e'
    'e!x' '"e' 'e'
    'a:b' 'a:' ''
    'c=d' "c=" ''
    '~t' '\~' '\~'
    '#h' '\#' '\#'
    "o'" "'o" 'o'
    "o'" '"o' 'o'
    'b\s' 'b\\' 'b\\'
    'b\s' "'b\\" 'b\'
    'ó' 'ó' 'ó'
)
for ((i = 0; i < ${#rows[@]}; i += 3)); do
    name=${rows[i]} typed=${rows[i + 1]} text=${rows[i + 2]}
    complete_line "$typed" "$text"
    [[ $REPLY != *$'\n'* && -n $REPLY ]] || fail "zarn $typed<Tab> offered [$REPLY], not one name"
    got=$(shell_words "${typed:0:${#typed}-${#text}}$REPLY") || fail "zarn $typed<Tab> gave [$REPLY]"
    [[ $got == "$name" ]] || fail "zarn $typed<Tab> gave [$REPLY], which the shell reads as [$got], not [$name]"
done
# A name may begin with a dash, like the options.
expect $'--help\n--list-scripts\n--version\n-dash' - -
# In double quotes a history mark stands outside them, where \ keeps it.
complete_line '"e' e
[[ $REPLY == 'e"\!"x"' ]] || fail "zarn \"e<Tab> gave [$REPLY]"
[[ $(ls -AR) == "$before" ]] || fail "completing made files: $(ls -AR)"
echo "completion: ok"
