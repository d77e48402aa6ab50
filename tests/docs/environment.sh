#!/bin/sh
# --help and the man page's ENVIRONMENT section name the same variables.
#   environment.sh ZARN_BINARY MAN_PAGE
set -eu
# ZARN_DRIVE_A to ZARN_DRIVE_Z count as one.
normal() { grep -oE '[A-Z][A-Z0-9_]+' | sed 's/^ZARN_DRIVE_[A-Z]$/ZARN_DRIVE_x/' | sort -u; }
from_help=$("$1" --help | sed -n '/^Environment:/,/^$/p' | grep -E '^  [A-Z]' | sed -E 's/^  //; s/  .*//' | normal)
from_man=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$2" | grep -A1 '^\.TP' | grep -E '^\.BR? ' | sed -E 's/^\.BR? //' | normal)
if [ "$from_help" != "$from_man" ]; then
    echo "--help names:"; echo "$from_help"
    echo "the man page names:"; echo "$from_man"
    exit 1
fi
echo "both name: $(echo $from_help)"
