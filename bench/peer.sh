#!/bin/sh
# DORINFO1.DEF from VXDOORS.DAT the way a sysop would write it without vxdorcnv: a shell loop
# for the switches and one awk for the file. It is here to be measured, so it skips what the
# example does not need: no DOS-style names, no case-insensitive lookup, no atomic replacement.
# Usage: peer.sh /P DIR /B BOARD NAME... /S FIRST LAST...

dir=.
board="VORTALUX Bulletin Board System"
sysop_first=
sysop_last=
want=
for word in "$@"; do
  case $word in
    /[Pp]*) want=dir; continue ;;
    /[Bb]*) want=board; board=; continue ;;
    /[Ss]*) want=sysop; continue ;;
    /*) want=; continue ;;
  esac
  case $want in
    dir) dir=$word; want= ;;
    board) board=${board:+$board }$word ;;
    sysop)
      if [ -z "$sysop_first" ]; then
        sysop_first=$word
      else
        sysop_last=${sysop_last:+$sysop_last }$word
      fi ;;
  esac
done

# Through the environment, not awk -v, so that backslashes in names reach awk unchanged.
BOARD=$board SYSOP_FIRST=$sysop_first SYSOP_LAST=$sysop_last OUT=$dir/DORINFO1.DEF \
awk '
  { sub(/\r$/, ""); line[NR] = $0 }
  END {
    full = line[2]
    blank = index(full, " ")
    user_last = blank ? toupper(substr(full, blank)) : ""
    out = ENVIRON["OUT"]
    printf "%s\r\n%s\r\n%s\r\n", ENVIRON["BOARD"], ENVIRON["SYSOP_FIRST"], ENVIRON["SYSOP_LAST"] > out
    printf "COM%s\r\n%s BAUD,N,8,1\r\n 0\r\n", line[6], line[5] > out
    printf "%s\r\n%s\r\n\r\n 1\r\n", line[4], user_last > out
    printf "%d\r\n%3s\r\n", line[11], line[7] > out
  }' VXDOORS.DAT
