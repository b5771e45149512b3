#!/bin/sh
# Runs examples/run-door.sh with the real vxdorcnv and a stand-in door that prints the
# DORINFO1.DEF it finds: the door must see exactly the example's drop file, and must not be
# started at all when the conversion or the script's own checks fail.
# Usage: sh tests/cli/run_door_test.sh PATH/TO/vxdorcnv [EMULATOR [ARGUMENT...]]
# An emulator (qemu-user for a cross build) is what starts vxdorcnv: the script then gets a
# stand-in program that starts it so.

set -u

if [ "$#" -lt 1 ]; then
  echo "usage: $0 PATH/TO/vxdorcnv [EMULATOR [ARGUMENT...]]" >&2
  exit 2
fi
repo=$(cd "$(dirname "$0")/../.." && pwd) || exit 2
script=$repo/examples/run-door.sh
expected=$repo/examples/board/door1/DORINFO1.DEF
vxdorcnv=$1
shift
case $vxdorcnv in
  /*) ;;
  *) vxdorcnv=$(pwd)/$vxdorcnv ;;
esac
if [ ! -x "$vxdorcnv" ]; then
  echo "$0: $vxdorcnv is not an executable file" >&2
  exit 2
fi

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

# Each word in single quotes, for the stand-in program below.
quote() { printf "'%s' " "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
if [ "$#" -gt 0 ]; then
  {
    echo '#!/bin/sh'
    printf 'exec '
    for word in "$@" "$vxdorcnv"; do quote "$word"; done
    echo '"$@"'
  } >"$work/vxdorcnv"
  chmod +x "$work/vxdorcnv"
  vxdorcnv=$work/vxdorcnv
fi

# Whatever the caller's shell has set must not steer the script.
unset NODE_DIR BBS_NAME SYSOP_NAME DOOR_COMMAND DROP_DIR VXDORCNV
for letter in A B C D E F G H I J K L M N O P Q R S T U V W X Y Z; do
  unset "VXDORCNV_DRIVE_$letter"
done
HOME=$work/home
export HOME
mkdir "$HOME" "$work/bin"
ln -s "$vxdorcnv" "$work/bin/vxdorcnv"
cd "$work" || exit 2

failures=0
case_failed=no

fail() {
  echo "FAIL: $label: $*"
  case_failed=yes
  failures=$((failures + 1))
}

# A node directory holding the example's VXDOORS.DAT, or none with "empty".
new_node() {
  node=$work/$1
  mkdir -p "$node"
  if [ "${2:-}" != empty ]; then cp "$repo/examples/board/VXDOORS.DAT" "$node/"; fi
}

# The stand-in door: leaves a mark that it ran, then prints the drop file it was given.
door() { printf 'touch "%s/door-ran" && cat "%s"' "$node" "$1"; }

# Runs the script with the arguments given; the environment comes from the caller.
run_script() {
  case_failed=no
  sh "$script" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

expect_door_saw_example() {
  [ "$status" -eq 0 ] || fail "exit status $status, wanted 0; stderr: $(cat "$work/err")"
  [ -e "$node/door-ran" ] || fail "the door was not started"
  # Byte for byte: the caller's line must carry the door's output and nothing of vxdorcnv's.
  cmp -s "$work/out" "$expected" || fail "the door's output is not the expected DORINFO1.DEF"
  report
}

# $1: the wanted exit status; $2: what the script must say on stderr.
expect_door_not_started() {
  [ "$status" -eq "$1" ] || fail "exit status $status, wanted $1"
  [ ! -e "$node/door-ran" ] || fail "the door was started"
  [ ! -s "$work/out" ] || fail "unexpected standard output: $(cat "$work/out")"
  grep -q -- "$2" "$work/err" || fail "stderr lacks \"$2\": $(cat "$work/err")"
  report
}

report() { if [ "$case_failed" = no ]; then echo "ok: $label"; fi; }

label='arguments, VXDORCNV names the program, drop file in the node directory'
new_node node1
VXDORCNV=$vxdorcnv run_script "$node" 'Harbor Light BBS' 'Dana Reyes' "$(door DORINFO1.DEF)"
expect_door_saw_example

label='variables only, vxdorcnv found on PATH, lower-case drop directory'
new_node node2
mkdir "$node/door1"
PATH=$work/bin:$PATH NODE_DIR=$node BBS_NAME='Harbor Light BBS' SYSOP_NAME='Dana Reyes' \
  DROP_DIR=door1 DOOR_COMMAND=$(door door1/DORINFO1.DEF) run_script
expect_door_saw_example

label='DOS door: drive C: is a Linux directory, relative VXDORCNV path'
new_node node3
mkdir -p "$work/dos/doors/lord"
VXDORCNV=bin/vxdorcnv VXDORCNV_DRIVE_C=$work/dos DROP_DIR='C:\DOORS\LORD' \
  run_script "$node" 'Harbor Light BBS' 'Dana Reyes' "$(door "$work/dos/doors/lord/DORINFO1.DEF")"
expect_door_saw_example

label='no VXDOORS.DAT: vxdorcnv fails with 1, the script stops with 1'
new_node node4 empty
VXDORCNV=$vxdorcnv run_script "$node" 'Harbor Light BBS' 'Dana Reyes' "$(door DORINFO1.DEF)"
[ ! -e "$node/DORINFO1.DEF" ] || fail "a DORINFO1.DEF was written"
grep -qF "vxdorcnv: cannot open VXDOORS.DAT in $(cd "$node" && pwd -P): file not found (I/O code 2)" \
  "$work/err" ||
  fail "the log lacks vxdorcnv's reason: $(cat "$work/err")"
expect_door_not_started 1 'vxdorcnv failed .* exit status 1'

label='drive without its variable: vxdorcnv fails with 3, the script stops with 3'
new_node node5
VXDORCNV=$vxdorcnv DROP_DIR='C:\DOORS\LORD' \
  run_script "$node" 'Harbor Light BBS' 'Dana Reyes' "$(door DORINFO1.DEF)"
expect_door_not_started 3 'vxdorcnv failed .* exit status 3'

label='vxdorcnv missing'
new_node node6
VXDORCNV=$work/bin/no-such-program \
  run_script "$node" 'Harbor Light BBS' 'Dana Reyes' "$(door DORINFO1.DEF)"
expect_door_not_started 127 'no-such-program not found'

label='drop directory that vxdorcnv would take for a /P switch'
new_node node7
VXDORCNV=$vxdorcnv DROP_DIR=/path/to/door \
  run_script "$node" 'Harbor Light BBS' 'Dana Reyes' "$(door DORINFO1.DEF)"
expect_door_not_started 64 'read as a /P switch'

label='no sysop name'
new_node node8
VXDORCNV=$vxdorcnv run_script "$node" 'Harbor Light BBS'
expect_door_not_started 64 'SYSOP_NAME must be set'

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
