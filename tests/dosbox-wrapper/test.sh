#!/usr/bin/env bash
# The example DOSBox wrapper: what it refuses, and the status it ends with,
# against a stand-in DOSBox and, where there is one, DOSBox itself.
#   test.sh WRAPPER [DOS_STAND_IN]
set -euo pipefail
wrapper=$(realpath "$1")
stand_in=${2-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "dosbox wrapper: $*" >&2; exit 1; }

# A stand-in DOSBox: logs that it ran, then acts as $FAKE_DOSBOX says: the
# marks to leave in the directory mounted as Y: and the status to end with.
mkdir -p "$work/bin"
cat >"$work/bin/dosbox" <<'FAKE'
#!/bin/sh
echo ran >>"$FAKE_LOG"
marks=
for a; do case $a in 'mount y "'*) marks=${a#mount y \"}; marks=${marks%\"} ;; esac; done
set -- $FAKE_DOSBOX
status=$1; shift
for mark; do echo yes >"$marks/$mark"; done
exit "$status"
FAKE
chmod +x "$work/bin/dosbox"
export FAKE_LOG=$work/log PATH=$work/bin:$PATH SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$work

# Runs the wrapper on the Telix directory $1 with argument $2; sets status
# and err (standard error).
run() {
    : >"$FAKE_LOG"
    status=0
    err=$(TELIX_DIR=$1 sh "$wrapper" "$2" 2>&1 >/dev/null) || status=$?
}

mkdir -p "$work/telix"
# Refused before DOSBox runs, as ZARN's own DOSBox command refuses them.
refusals=(
    "$work/telix" '/s%PATH%' 'refusing a script name'
    "$work/telix" $'/sLOG\nON' 'refusing a script name'
    "$work/telix" $'/sLOG\tON' 'refusing a script name'
    "$work/te%PATH%lix" /sLOGON "the Telix directory has a character DOSBox can't take"
    "$work/te"$'\n'"lix" /sLOGON "the Telix directory has a character DOSBox can't take"
    "$work/te"$'\x7f'"lix" /sLOGON "the Telix directory has a character DOSBox can't take"
    "$work/te\"lix" /sLOGON "the Telix directory has a character DOSBox can't take"
    "$work/te|lix" /sLOGON "the Telix directory has a character DOSBox can't take"
    "$work/nowhere" /sLOGON 'no Telix directory'
)
for ((i = 0; i < ${#refusals[@]}; i += 3)); do
    dir=${refusals[i]} arg=${refusals[i + 1]} says=${refusals[i + 2]}
    mkdir -p "$dir"
    [[ $dir == */nowhere ]] && rmdir "$dir"
    run "$dir" "$arg"
    [[ $status -eq 2 && $err == *"$says"* ]] || fail "[$dir] [$arg] ended $status with [$err]"
    [[ ! -s $FAKE_LOG ]] || fail "[$dir] [$arg] ran DOSBox"
done

# What DOSBox left behind decides the status; DOSBox's own status comes first.
statuses=(
    '0 MOUNTED RETURNED' 0 ''
    '0' 2 'could not mount'
    '0 MOUNTED' 1 'ended before TELIX.EXE returned'
    '0 MOUNTED FAILED RETURNED' 1 'error level of 1 or more'
    '3' 3 'DOSBox ended with status 3'
)
for ((i = 0; i < ${#statuses[@]}; i += 3)); do
    export FAKE_DOSBOX=${statuses[i]}
    run "$work/telix" /sLOGON
    [[ $status -eq ${statuses[i + 1]} && $err == *"${statuses[i + 2]}"* ]] ||
        fail "a DOSBox doing [$FAKE_DOSBOX] gave $status with [$err]"
    [[ -s $FAKE_LOG ]] || fail "DOSBox did not run"
done
[[ -z $(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'zarn-dosbox.*' -newer "$FAKE_LOG") ]] || fail "scratch directories left"

# DOSBox 0.74 itself, which ends with 0 whatever happened inside it.
if [[ -x /usr/bin/dosbox && -n $stand_in ]]; then
    PATH=${PATH#"$work/bin:"}
    cp "$stand_in" "$work/telix/TELIX.EXE"
    run "$work/telix" /sLOGON
    [[ $status -eq 0 && $(tr -d '\r' <"$work/telix/TAIL.TXT") == $'C:\\\n /sLOGON' ]] ||
        fail "DOSBox and the stand-in gave $status [$err]"
    printf '\270\005\114\315\041' >"$work/telix/TELIX.EXE"  # mov ax,4C05h; int 21h
    run "$work/telix" /sLOGON
    [[ $status -eq 1 && $err == *'error level'* ]] || fail "an error level of 5 gave $status [$err]"
    rm "$work/telix/TELIX.EXE"
    run "$work/telix" /sLOGON
    [[ $status -eq 2 && $err == *'holds no TELIX.EXE'* ]] || fail "no TELIX.EXE gave $status [$err]"
else
    echo "dosbox wrapper: no DOSBox or no DOS stand-in, DOSBox itself not tried"
fi
echo "dosbox wrapper: ok"
