#!/bin/sh
# The options and exit statuses that --help gives are the ones the README,
# the man page and the bash completion give.
#   options.sh ZARN_BINARY README MAN_PAGE COMPLETION
set -eu
zarn=$1 readme=$2 man=$3 completion=$4
failed=0
differ() {
    echo "$1 gives: $2"
    echo "--help gives: $3"
    failed=1
}
# The options of a usage line "zarn --a | -b | ...", one a line, in order.
options_of() { sed -E 's/^ *zarn //; s/ \| /\n/g'; }

help=$("$zarn" --help)
from_help=$(printf '%s\n' "$help" | sed -n 2p | options_of)
[ -n "$from_help" ] || { echo "no usage line of the options in --help"; exit 1; }

from_readme=$(grep -E '^zarn -' "$readme" | options_of)
[ "$from_readme" = "$from_help" ] || differ "the README's usage line" "$from_readme" "$from_help"

from_synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$man" | grep -E '^\.BR \\-' |
    sed -E 's/\\-/-/g; s/^\.BR //; s/" \| "/|/g; s/ //g; s/\|/\n/g')
[ "$from_synopsis" = "$from_help" ] || differ "the man page's synopsis" "$from_synopsis" "$from_help"

# Each option is described under OPTIONS in the man page, and named in the
# README's sentence of the only options.
described=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$man" | grep -E '^\.BR? \\-' |
    sed -E 's/\\-/-/g; s/^\.BR? //; s/"//g; s/,//g; s/ +/\n/g' | grep -E '^-')
[ "$(printf '%s\n' "$described" | sort)" = "$(printf '%s\n' "$from_help" | sort)" ] ||
    differ "the man page's OPTIONS" "$described" "$from_help"
only=$(grep -B1 -A1 'are the only options' "$readme" | tr -d '\n')
for option in $from_help; do
    case "$only" in *"\`$option\`"*) ;; *) differ "the README's sentence of the only options" "$only" "$option"; esac
done

# Completion offers the long options.
offered=$(grep -oE 'names\+=\(--[^)]*\)' "$completion" | sed -E 's/names\+=\(//; s/\)//; s/ /\n/g')
long=$(printf '%s\n' "$from_help" | grep -E '^--')
[ "$(printf '%s\n' "$offered" | sort)" = "$(printf '%s\n' "$long" | sort)" ] ||
    differ "the completion" "$offered" "$long"

# The same exit statuses: 0, 1, and 128 + N for signal N.
statuses() { grep -oE '128 \+ N|\b[01]\b' | sort -u | tr '\n' ' '; }
help_statuses=$(printf '%s\n' "$help" | sed -n '/^Exit status/,/^$/p' | statuses)
readme_statuses=$(sed -n '/^## Exit status/,/^## /p' "$readme" | grep -E '^\| [0-9]' | sed -E 's/^\| ([^|]*) \|.*/\1/' | statuses)
man_statuses=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' "$man" | grep -A1 '^\.TP' | grep -E '^\.(B|RI) ' |
    sed -E 's/^\.B //; s/^\.RI 128 " \+ N"/128 + N/' | statuses)
[ "$help_statuses" = "0 1 128 + N " ] || differ "--help's exit status" "$help_statuses" "0 1 128 + N"
[ "$readme_statuses" = "$help_statuses" ] || differ "the README's exit status" "$readme_statuses" "$help_statuses"
[ "$man_statuses" = "$help_statuses" ] || differ "the man page's EXIT STATUS" "$man_statuses" "$help_statuses"

[ $failed -eq 0 ] && echo "all give: $(echo $from_help); exit statuses $help_statuses"
exit $failed
