#!/usr/bin/env bash
# The converter against real full and read-only file systems and real broken consoles.
#
#   tests/cli/real_disk_test.sh path/to/vxdorcnv [emulator [argument...]]
#
# The mounts need root; where mounting is refused those cases are skipped, and said so. An
# emulator (qemu-user for a cross build) is what starts the converter.
set -uo pipefail

binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
converter=("$@" "$binary")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
example=$root/examples/board
arguments=(/P door1 /B Harbor Light BBS /S Dana Reyes)
old=$'an older drop file\r\n'

scratch=$(mktemp -d)
mounted=()
cleanup() {
  for point in "${mounted[@]}"; do umount "$point" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1: $2"; }
skip() { echo "skip $1: $2"; }

# The one line on standard error in $1 is exactly $2.
reason_is() {
  [[ $(cat "$1") == "$2" ]] && [[ $(wc -l <"$1") -eq 1 ]]
}

# A board directory at $1 with VXDOORS.DAT and an old drop file in door1/.
board() {
  mkdir -p "$1/door1"
  cp "$example/VXDOORS.DAT" "$1/"
  printf '%s' "$old" >"$1/door1/DORINFO1.DEF"
}

# Only VXDOORS.DAT, door1 and the old drop file, untouched.
untouched() {
  local listing
  listing=$(cd "$1" && find . -mindepth 1 | sort | tr '\n' ' ')
  [[ $listing == "./VXDOORS.DAT ./door1 ./door1/DORINFO1.DEF " ]] &&
    printf '%s' "$old" | cmp -s - "$1/door1/DORINFO1.DEF"
}

can_mount() {
  mkdir -p "$1" && mount -t tmpfs -o "$2" vxdorcnv-test "$1" 2>/dev/null && mounted+=("$1")
}

# A file system that fills up while the drop file is written: it holds VXDOORS.DAT, the old drop
# file and a filler that leaves less room than the new file needs.
case_full_disk() {
  local name="a full disk refuses the new drop file"
  local disk=$scratch/full
  if ! can_mount "$disk" size=16k,nr_inodes=64; then
    skip "$name" "cannot mount a tmpfs (not root, or mount refused)"
    return
  fi
  board "$disk"
  # tmpfs counts whole pages: fill every page but none, so the temporary file gets no block.
  dd if=/dev/zero of="$disk/filler" bs=4096 count=16 2>/dev/null
  local output status
  output=$(cd "$disk" && "${converter[@]}" "${arguments[@]}" 2>"$scratch/stderr")
  status=$?
  rm -f "$disk/filler"
  if [[ $status -ne 3 ]]; then
    fail "$name" "exit $status, output: $output"
  elif [[ $output != *$'Unable to create DORINFO.DEF!\r\nHalting!\a\r' ]]; then
    fail "$name" "output: $output"
  elif ! reason_is "$scratch/stderr" \
    'vxdorcnv: cannot write DOOR1\DORINFO1.DEF (door1/DORINFO1.DEF): disk full (I/O code 101)'; then
    fail "$name" "stderr: $(cat "$scratch/stderr")"
  elif ! untouched "$disk"; then
    fail "$name" "directory now: $(cd "$disk" && find . -mindepth 1 | sort | tr '\n' ' ')"
  else
    pass "$name"
  fi
}

# A read-only file system: the temporary file cannot be created (EROFS).
case_read_only() {
  local name="a read-only file system refuses the new drop file"
  local disk=$scratch/ro
  if ! can_mount "$disk" size=1m; then
    skip "$name" "cannot mount a tmpfs (not root, or mount refused)"
    return
  fi
  board "$disk"
  if ! mount -o remount,ro "$disk" 2>/dev/null; then
    skip "$name" "cannot remount read-only"
    return
  fi
  local output status
  output=$(cd "$disk" && "${converter[@]}" "${arguments[@]}" 2>"$scratch/stderr")
  status=$?
  if [[ $status -ne 3 ]]; then
    fail "$name" "exit $status, output: $output"
  elif [[ $output != *$'Unable to create DORINFO.DEF!\r\nHalting!\a\r' ]]; then
    fail "$name" "output: $output"
  elif ! reason_is "$scratch/stderr" \
    'vxdorcnv: cannot create DOOR1\DORINFO1.DEF (door1/DORINFO1.DEF): write-protected (I/O code 150)'; then
    fail "$name" "stderr: $(cat "$scratch/stderr")"
  elif ! untouched "$disk"; then
    fail "$name" "directory changed"
  else
    pass "$name"
  fi
}

# Standard output on a full device: the first line fails, with the report's number 101. The
# report goes to the same full device, so strace shows what was written.
case_dev_full() {
  local name="standard output on /dev/full ends with run-time error 101"
  local dir=$scratch/devfull
  board "$dir"
  local status tracer=()
  if command -v strace >/dev/null; then
    tracer=(strace -qq -s 64 -e trace=write -o "$scratch/writes")
  else
    skip "the report's bytes on /dev/full" "no strace to see them: install the Debian package strace"
  fi
  (cd "$dir" && "${tracer[@]}" "${converter[@]}" "${arguments[@]}" >/dev/full 2>"$scratch/stderr")
  status=$?
  if [[ $status -ne 101 ]]; then
    fail "$name" "exit $status"
  elif ! reason_is "$scratch/stderr" \
    'vxdorcnv: cannot write standard output: disk full (I/O code 101)'; then
    fail "$name" "stderr: $(cat "$scratch/stderr")"
  elif ! untouched "$dir"; then
    fail "$name" "directory changed: the run went on past the first line"
  elif [[ ${#tracer[@]} -gt 0 ]] &&
       ! grep -q 'write(1, "Runtime error 101 at 0001:0020.\\r\\n", 33)' "$scratch/writes"; then
    fail "$name" "no report written: $(cat "$scratch/writes")"
  else
    pass "$name"
  fi
}

# Standard output a pipe whose reader is gone: EPIPE, run-time error 160, no SIGPIPE death.
case_closed_pipe() {
  local name="standard output a closed pipe ends with run-time error 160"
  local dir=$scratch/pipe
  board "$dir"
  local status
  # The reader exits at once; the converter starts writing only after it is gone.
  status=$(cd "$dir" && { { sleep 0.3; "${converter[@]}" "${arguments[@]}"; echo $? >"$scratch/status"; } |
                          true; } 2>"$scratch/stderr"; cat "$scratch/status")
  if [[ $status -ne 160 ]]; then
    fail "$name" "exit $status"
  elif ! reason_is "$scratch/stderr" \
    'vxdorcnv: cannot write standard output: write fault (I/O code 160)'; then
    fail "$name" "stderr: $(cat "$scratch/stderr")"
  elif ! untouched "$dir"; then
    fail "$name" "directory changed: the run went on past the first line"
  else
    pass "$name"
  fi
}

# Files over 2 GiB, sparse so that they take no room: VXDOORS.DAT with the example's lines at its
# start, and an old drop file to replace. A 32-bit build must not take them for missing.
case_large_files() {
  local which name dir output status
  for which in VXDOORS.DAT door1/DORINFO1.DEF; do
    name="a $which over 2 GiB is read or replaced like any other"
    dir=$scratch/large
    board "$dir"
    if ! truncate -s 3G "$dir/$which" 2>/dev/null; then
      skip "$name" "cannot make a 3 GiB sparse file here"
      rm -rf "$dir"
      continue
    fi
    output=$(cd "$dir" && "${converter[@]}" "${arguments[@]}" 2>"$scratch/stderr")
    status=$?
    if [[ $status -ne 0 ]]; then
      fail "$name" "exit $status, output: $output, stderr: $(cat "$scratch/stderr")"
    elif [[ -s $scratch/stderr ]]; then
      fail "$name" "stderr: $(cat "$scratch/stderr")"
    elif ! cmp -s "$dir/door1/DORINFO1.DEF" "$example/door1/DORINFO1.DEF"; then
      fail "$name" "DORINFO1.DEF is not the example's"
    elif [[ $(cd "$dir" && find . -mindepth 1 | sort | tr '\n' ' ') != \
            "./VXDOORS.DAT ./door1 ./door1/DORINFO1.DEF " ]]; then
      fail "$name" "directory now: $(cd "$dir" && find . -mindepth 1 | sort | tr '\n' ' ')"
    else
      pass "$name"
    fi
    rm -rf "$dir"
  done
}

case_full_disk
case_read_only
case_large_files
case_dev_full
case_closed_pipe

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
