#!/usr/bin/env bash
# vexmol developer entry: setup | build | test | demo | bench
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build"
export VEXMOL_BUILD_DIR="$build"

packages=(g++-mingw-w64-i686-posix mingw-w64-i686-dev wine wine32:i386 xvfb xauth cmake
  googletest unixodbc libodbc2:i386 libodbcinst2:i386 libsqliteodbc libsqliteodbc:i386 sqlite3
  imagemagick postgresql odbc-postgresql:i386 mingw-w64-tools poppler-utils)

setup() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
    $sudo apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >/dev/null
  fi
}

configure() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
}

do_build() {
  configure
  cmake --build "$build" -j"$(nproc)" -- --no-print-directory "$@"
}

xvfb_pid=""
start_display() {
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      local i
      for i in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
      done
      if kill -0 "$xvfb_pid" 2>/dev/null; then return 0; fi
    fi
  done
  echo "no free X display" >&2
  return 1
}

start_wine() {
  export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=;mshtml="
  "$root/tools/wine-run" --init
  # A server already running for this prefix (another run on this tree) is used as it is.
  wineserver -p >/dev/null 2>&1 </dev/null || true
  # Start the prefix's services now, so they do not inherit the output pipe of a test.
  wineboot >/dev/null 2>&1 </dev/null
}

# The PostgreSQL server of the ODBC tests, on a free port; its tests read VEXMOL_PG_PORT.
pg_dir=""
start_pg() {
  pg_dir="$build/pgtest"
  local out
  if out="$("$root/tools/pg-test-server" start "$pg_dir")"; then
    export VEXMOL_PG_PORT="${out#port=}"
  else
    echo "the PostgreSQL test server did not start: its tests fail" >&2
    export VEXMOL_PG_PORT=0
  fi
}

stop_all() {
  if [ -n "$pg_dir" ]; then "$root/tools/pg-test-server" stop "$pg_dir" >/dev/null 2>&1 || true; fi
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}

# The private PDF printer of the tests (tools/cups-test-printer): its cupsd runs while the
# tests run and is stopped at the end, also on failure. Without it the printer tests skip.
start_printer() {
  "$root/tools/cups-test-printer" start "$build" || true
  if [ -f "$build/cups/printer.env" ]; then . "$build/cups/printer.env"; fi
}
stop_printer() { "$root/tools/cups-test-printer" stop "$build" >/dev/null 2>&1 || true; }

cmd="${1:-}"
shift || true
case "$cmd" in
  setup) setup ;;
  build) setup; do_build "$@" ;;
  test)
    setup; do_build
    trap 'stop_printer; stop_all' EXIT
    start_display; start_wine; start_pg
    start_printer
    cd "$build"
    set +e
    ctest -j"$(nproc)" --output-on-failure "$@" 2>&1 | tee "$build/ctest.log"
    status=${PIPESTATUS[0]}
    grep -E 'tests passed|tests failed' "$build/ctest.log" | tail -1
    # Under heavy load Wine itself now and then hangs or dies by a Unix signal while a program
    # ends (a probe without the library hangs so too). Only when every failed test printed its
    # passed line and then failed at exit are those tests run once more, and named here.
    if [ "$status" -ne 0 ] && exits="$("$root/tools/exit-failures" "$build/ctest.log")"; then
      echo "== failed only at process exit, run once more:"
      echo "$exits" | sed 's/^/   /'
      ctest --rerun-failed --output-on-failure 2>&1 | tee "$build/ctest-rerun.log"
      status=${PIPESTATUS[0]}
      grep -E 'tests passed|tests failed' "$build/ctest-rerun.log" | tail -1
    fi
    exit "$status"
    ;;
  demo)
    setup; do_build
    trap stop_all EXIT
    start_display; start_wine
    cd "$build"
    VEXMOL_DEMO_SHOT="$build/demo.png" "$root/tools/run-demo" "$build/bin/vexmol-demo.exe"
    ;;
  bench)
    setup; do_build
    trap stop_all EXIT
    start_display; start_wine
    status=0
    for b in "$build"/bin/bench-*.exe; do
      echo "== $(basename "$b")"
      "$root/tools/wine-run" "$b" || status=1
    done
    exit "$status"
    ;;
  *)
    echo "usage: ./dev.sh setup|build|test|demo|bench" >&2
    exit 2
    ;;
esac
