#!/bin/sh
# run-door.sh - give one BBS node a fresh DORINFO1.DEF, then start the door.
#
# A Linux board calls this for one node when a caller opens a door. The board has just
# written VXDOORS.DAT into the node's directory; vxdorcnv turns it into DORINFO1.DEF, and the
# door is started only if that worked, so it never runs on a missing or stale drop file.
#
# Usage:
#   run-door.sh [NODE_DIR [BBS_NAME [SYSOP_NAME [DOOR_COMMAND]]]]
#
# Each argument may also be given as the environment variable of the same name; an
# argument wins over the variable.
#   NODE_DIR      the node's directory, where the board wrote VXDOORS.DAT (default: .)
#   BBS_NAME      the board's name, e.g. "Harbor Light BBS"
#   SYSOP_NAME    the sysop's first and last name, e.g. "Dana Reyes"
#   DOOR_COMMAND  the shell command that starts the door; it runs in NODE_DIR and its exit
#                 status becomes this script's (default: the placeholder below)
# Further variables:
#   DROP_DIR      where DORINFO1.DEF goes, given to vxdorcnv /P: relative to NODE_DIR or
#                 DOS style, like C:\DOORS\LORD (default: NODE_DIR itself), at most 66
#                 characters. An absolute Linux path works unless it begins with /p,
#                 which vxdorcnv would read as a second /P switch.
#   VXDORCNV      the vxdorcnv program (default: vxdorcnv found on PATH)
#
# vxdorcnv splits its command line at blanks and a word beginning with "/" ends a name, so
# runs of blanks in BBS_NAME or SYSOP_NAME shrink to one and a word like "/2" cuts a name.
#
# Exit status: vxdorcnv's own status when it fails (see vxdorcnv(1): 1-4 a fatal error,
# 101 and up a failed console write, 255 interrupted); 64 for a bad call of this script;
# 127 when vxdorcnv cannot be found; otherwise the door's status.
#
# Example, one node of a board in /srv/bbs:
#   run-door.sh /srv/bbs/node1 "Harbor Light BBS" "Dana Reyes" "/srv/doors/bank/start"
#
# A DOS door under DOSBox or dosemu reads its drop file on the emulator's drive C:. Tell
# vxdorcnv which Linux directory is drive C: and name the door's directory the DOS way; the
# upper-cased name still finds lower-case directories such as $HOME/dos/doors/lord:
#   VXDORCNV_DRIVE_C=$HOME/dos; export VXDORCNV_DRIVE_C
#   DROP_DIR='C:\DOORS\LORD'; export DROP_DIR
#   DOOR_COMMAND='dosbox -c "mount c $HOME/dos" -c "c:" -c "cd \DOORS\LORD" -c "LORD.EXE" -c exit'
#   # or with dosemu2, which runs the DOS command given with -E:
#   # DOOR_COMMAND='dosemu -E "C:\DOORS\LORD\LORD.EXE"'
#   export DOOR_COMMAND
#   run-door.sh /srv/bbs/node1 "Harbor Light BBS" "Dana Reyes"

me=run-door.sh

if [ "$#" -gt 4 ]; then
  echo "$me: too many arguments; usage: $me [NODE_DIR [BBS_NAME [SYSOP_NAME [DOOR_COMMAND]]]]" >&2
  exit 64
fi
[ "$#" -ge 1 ] && NODE_DIR=$1
[ "$#" -ge 2 ] && BBS_NAME=$2
[ "$#" -ge 3 ] && SYSOP_NAME=$3
[ "$#" -ge 4 ] && DOOR_COMMAND=$4

NODE_DIR=${NODE_DIR:-.}
DROP_DIR=${DROP_DIR:-.}
VXDORCNV=${VXDORCNV:-vxdorcnv}

if [ -z "${DOOR_COMMAND:-}" ]; then
  # Placeholder: replace it with the command that starts your door, for example
  #   DOOR_COMMAND='exec /srv/doors/bank/start'
  # Until then it refuses loudly rather than send the caller back as if the door had run.
  DOOR_COMMAND='echo "run-door.sh: no door set up: set DOOR_COMMAND" >&2; exit 1'
fi

if [ -z "${BBS_NAME:-}" ] || [ -z "${SYSOP_NAME:-}" ]; then
  echo "$me: BBS_NAME and SYSOP_NAME must be set (as arguments or variables)" >&2
  exit 64
fi

# vxdorcnv reads every word as a possible switch, the one after /P included; /B and /S
# there are harmless because /B follows, but /P would take "/B" as the directory.
case $DROP_DIR in
  /[Pp]*)
    echo "$me: DROP_DIR $DROP_DIR would be read as a /P switch; make it relative to NODE_DIR or use a drive" >&2
    exit 64
    ;;
esac

# A relative program path names a file from here; the conversion runs in NODE_DIR.
case $VXDORCNV in
  /*) ;;
  */*) VXDORCNV=$(pwd)/$VXDORCNV ;;
esac
if ! command -v "$VXDORCNV" >/dev/null 2>&1; then
  echo "$me: $VXDORCNV not found; install vxdorcnv or set VXDORCNV" >&2
  exit 127
fi

if ! cd "$NODE_DIR"; then
  echo "$me: cannot enter the node directory $NODE_DIR" >&2
  exit 64
fi

# For many Linux boards this script's standard output is the caller's line: vxdorcnv's
# console lines (CR LF, and a BEL after "Halting!") belong in the sysop's log instead.
# Quoting the names changes nothing for vxdorcnv, which joins and re-splits its arguments;
# it only keeps the shell from expanding * and ? in them.
"$VXDORCNV" /P "$DROP_DIR" /B "$BBS_NAME" /S "$SYSOP_NAME" >&2
status=$?
if [ "$status" -ne 0 ]; then
  echo "$me: vxdorcnv failed in $NODE_DIR with exit status $status; the door was not started" >&2
  exit "$status"
fi

exec sh -c "$DOOR_COMMAND"
