#!/bin/sh
# An answer on standard output that cannot be written (a full device) ends
# zarn with 1 and a reason on standard error, as GNU tools do.
#   write_errors.sh ZARN_BINARY DEMO_DIR
set -u
zarn=$1
cd "$2"
failed=0
for option in --help --version --list-scripts; do
    err=$("$zarn" "$option" 2>&1 >/dev/full)
    status=$?
    case "$err" in
    "zarn: write error: No space left on device") ;;
    *) echo "$option: standard error: $err"; failed=1 ;;
    esac
    [ "$status" -eq 1 ] || { echo "$option: status $status"; failed=1; }
    "$zarn" "$option" >/dev/null || { echo "$option: fails on a good output"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "every answer tells a write error"
exit "$failed"
