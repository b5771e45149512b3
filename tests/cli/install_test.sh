#!/bin/sh
# `cmake --install` of a build into a temporary prefix: exactly the program, the manual page, the
# documentation and the examples, each with its mode, the board script executable, and nothing
# that only the Debian package carries (its copyright, changelog and lintian overrides).
# Usage: sh tests/cli/install_test.sh BUILD_DIR

set -u

if [ "$#" -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT

if ! cmake --install "$1" --prefix "$work/prefix" >"$work/log" 2>&1; then
  cat "$work/log"
  echo "FAIL cmake --install into a temporary prefix"
  exit 1
fi

cat >"$work/want" <<'LIST'
644 share/doc/vxdorcnv/LICENSE
644 share/doc/vxdorcnv/README.md
644 share/doc/vxdorcnv/examples/board/VXDOORS.DAT
644 share/doc/vxdorcnv/examples/board/door1/DORINFO1.DEF
644 share/man/man1/vxdorcnv.1.gz
755 bin/vxdorcnv
755 share/doc/vxdorcnv/examples/run-door.sh
LIST
(cd "$work/prefix" && find . -type f -printf '%m %P\n' | LC_ALL=C sort) >"$work/got"
if ! cmp -s "$work/want" "$work/got"; then
  echo "FAIL the installed files and modes differ (- wanted, + installed):"
  diff "$work/want" "$work/got"
  exit 1
fi
echo "ok   the install tree holds what it should, with its modes"
