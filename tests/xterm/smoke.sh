#!/bin/sh
# A smoke test in a real terminal: zarn runs in Debian's xterm, in its default
# set-up, under Xvfb, and gets its keys from xdotool as typed keys (XTEST).
# PgUp moves the launch an hour later, Alt-S asks for a script, Down brings
# the launch back to now, and the host must then start with the typed script.
#
# Usage: smoke.sh ZARN_BINARY FAKE_TELIX
# shellcheck disable=SC2317 # functions run by the trap and by wait_for
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 ZARN_BINARY FAKE_TELIX" >&2
    exit 2
fi
zarn=$1
fake_telix=$2

say() { echo "xterm smoke: $*" >&2; }

tmp=
run=
xvfb_pid=
xterm_pid=
zarn_pid=

show_file() {
    if [ -s "$1" ]; then
        say "--- $2:"
        sed 's/^/    /' "$1" >&2
    else
        say "--- $2: (missing or empty)"
    fi
}

fail() {
    say "FAIL: $*"
    if [ -n "$tmp" ]; then
        show_file "$tmp/run/host.log" "host.log"
        show_file "$tmp/run/zarn.status" "zarn exit status"
        show_file "$tmp/run/zarn.err" "zarn standard error"
        show_file "$tmp/xterm.log" "xterm output"
        show_file "$tmp/xvfb.log" "Xvfb output"
    fi
    exit 1
}

cleanup() {
    # zarn first, so that nothing it might start outlives the test.
    [ -n "$zarn_pid" ] && [ ! -e "$run/zarn.status" ] && kill "$zarn_pid" 2>/dev/null
    [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null && wait "$xterm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    [ -n "$tmp" ] && rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 141' PIPE

for tool in Xvfb xterm xdotool stty timeout ps; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed"
done
[ -x "$zarn" ] || fail "no zarn binary at $zarn"
[ -x "$fake_telix" ] || fail "no fake telix at $fake_telix"
case $zarn in /*) ;; *) zarn=$PWD/$zarn ;; esac

# Runs the command after $1 every 0.1 s until it succeeds, for at most $1 s.
wait_for() {
    tries=$(($1 * 10))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

xterm_mapped() { xdotool search --pid "$xterm_pid" >/dev/null 2>&1 || ! kill -0 "$xterm_pid" 2>/dev/null; }
zarn_ended() { [ -e "$run/zarn.status" ]; }
xvfb_ready() { grep -q '^[0-9][0-9]*$' "$tmp/display" || ! kill -0 "$xvfb_pid" 2>/dev/null; }
shell_started() { [ -s "$run/tty.name" ] || zarn_ended; }
# zarn is ready for keys once it has turned the terminal's line editing off.
keys_taken() { stty -a -F "$(cat "$run/tty.name")" 2>/dev/null | grep -q -- -icanon || zarn_ended; }
host_or_end() { [ -s "$run/host.log" ] || zarn_ended; }
host_logged() { grep -q '^started=' "$run/host.log"; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zarn-xterm.XXXXXX") || fail "cannot make a temporary directory"
run=$tmp/run
mkdir "$run" "$run/scripts" "$tmp/home" || fail "cannot fill $tmp"
cp "$fake_telix" "$run/telix.exe" || fail "cannot copy the fake telix"
printf 'scriptdir "scripts/"\n' >"$run/telix.cnf"
: >"$run/scripts/LOGON.slc"
: >"$run/scripts/MAIL.slc"

# The X server picks a free display itself and writes its number when ready.
unset DISPLAY XAUTHORITY
Xvfb -displayfd 3 -nolisten tcp </dev/null >"$tmp/xvfb.log" 2>&1 3>"$tmp/display" &
xvfb_pid=$!
wait_for 10 xvfb_ready || fail "Xvfb did not report a display within 10 s"
kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended at start"
DISPLAY=:$(cat "$tmp/display")
export DISPLAY
# The server has said its number; wait until it also takes a client.
display_open() { xdotool getdisplaygeometry >/dev/null 2>&1 || ! kill -0 "$xvfb_pid" 2>/dev/null; }
wait_for 10 display_open || fail "Xvfb took no client within 10 s"
kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended after it started"

# xterm's own defaults only: no resources from the user's files.
LANG=C.UTF-8
LC_ALL=C.UTF-8
HOME=$tmp/home
XENVIRONMENT=/dev/null
export LANG LC_ALL HOME XENVIRONMENT
unset XAPPLRESDIR XUSERFILESEARCHPATH XFILESEARCHPATH ZARN_TEST_MARKER FAKE_TELIX_STATUS

at=$(date -d '+2 min' +%H:%M) || fail "date cannot compute the launch time"
# shellcheck disable=SC2016 # expanded by the shell in xterm
xterm -geometry 80x25 -e sh -c \
    'cd "$1" && echo $$ >shell.pid && tty >tty.name && { "$2" LOGON "$3" 2>zarn.err; echo $? >zarn.status; }' \
    sh "$run" "$zarn" "$at" </dev/null >"$tmp/xterm.log" 2>&1 &
xterm_pid=$!

wait_for 10 xterm_mapped || fail "no xterm window appeared within 10 s"
kill -0 "$xterm_pid" 2>/dev/null || fail "xterm ended at start"
window=$(xdotool search --pid "$xterm_pid" | head -n 1)
timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the xterm window"

wait_for 10 shell_started || fail "the shell in xterm did not start"
wait_for 10 keys_taken || fail "zarn did not take the terminal within 10 s"
zarn_ended && fail "zarn ended before any key was pressed"
zarn_pid=$(ps -o pid= --ppid "$(cat "$run/shell.pid")" | tr -d ' ')

key() { xdotool key --delay 20 "$@" || fail "xdotool key $* failed"; }

say "launch at $at; PgUp, Alt-S, MAIL, Return, Down x3"
key Prior
key alt+s
sleep 0.3 # as a person would wait for the prompt
xdotool type --delay 20 MAIL || fail "xdotool type failed"
key Return
key --repeat 3 Down
sleep 1.5
[ -e "$run/host.log" ] && fail "the host started although PgUp had moved the launch an hour later"
zarn_ended && fail "zarn ended before the launch time"

# Back to now: 59 more minutes down puts the launch at or before the present.
say "Down until the launch"
key --repeat 59 Down
presses=0
until wait_for 3 host_or_end; do
    presses=$((presses + 1))
    [ "$presses" -le 3 ] || fail "the host did not start after 62 + 3 presses of Down"
    key Down
done
[ -e "$run/host.log" ] || fail "zarn ended without starting the host"
wait_for 3 host_logged || fail "host.log is incomplete"

grep -qx 'argv\[1\]=/sMAIL' "$run/host.log" || fail "the host did not get argv[1]=/sMAIL, the script typed at the prompt"
say "ok"
exit 0
