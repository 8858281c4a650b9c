#!/usr/bin/env bash
# Builds the engine for Windows with mingw-w64, from Linux:
#   32-bit: Zelvans.dll (and ZelvanerGL.dll when the renderer is present),
#           compiled and linked (this kernel runs no 32-bit programs), with
#           their C entry points checked to be exported under plain names;
#           and the test suites compiled (not run);
#   64-bit: the engine, the renderer plug-in and every test suite, run under
#           wine64 with an X server of its own (Xvfb) for the renderer's WGL
#           context; then the engine is installed and examples/minimal_host
#           is built against that package and run: it loads ZelvanerGL.dll,
#           draws a frame and writes it as a BMP, which must not be empty.
# Installs the Debian packages it needs, cross-builds GoogleTest and lib3ds
# for each target, and prints how long each leg took. Safe to run again.
#
# Usage: scripts/windows-build.sh [--no-install] [--only 32|64] [--jobs N]
#                                  [--build-dir DIR]
#   --no-install   do not call apt-get for packages (they must be there)
#   --only 32|64   build just one of the two targets
#   --jobs N       parallel compile jobs (default: 2)
#   --build-dir    where everything goes (default: build/windows)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build/windows"
jobs=2
install=1
only=""

while [ $# -gt 0 ]; do
  case "$1" in
    --no-install) install=0 ;;
    --only) only=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    --build-dir) out=$2; shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

wine=/usr/lib/wine/wine64
timings=()
leg_start=0
leg() { leg_name=$1; leg_start=$(date +%s); echo "=== $leg_name"; }
leg_done() { timings+=("$(printf '%-34s %4d s' "$leg_name" $(( $(date +%s) - leg_start )))"); }
total_start=$(date +%s)

run_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# --- packages ---------------------------------------------------------------
packages=(
  cmake ninja-build pkg-config googletest libstb-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  wine64 xvfb
)
leg "install packages"
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ $install -eq 0 ]; then
    echo "missing packages: ${missing[*]} (run without --no-install)" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  run_as_root apt-get update -q
  run_as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
leg_done

# --- dependencies built for each target -------------------------------------
deps="$out/deps"
mkdir -p "$deps"

# lib3ds has no Windows package: build Debian's source of it. The source is
# fetched from the machine's own Debian mirror with a private package list, so
# the system's apt setup is untouched.
debian_mirror() {
  local uri=""
  if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
    uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list)
  fi
  echo "$uri"
}

fetch_lib3ds_source() {
  local dir="$deps/src"
  if compgen -G "$dir/lib3ds_*.orig.tar.gz" >/dev/null; then return; fi
  local mirror suite
  mirror=$(debian_mirror)
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  if [ -z "$mirror" ]; then
    echo "no Debian mirror found in the apt sources" >&2
    exit 1
  fi
  local apt="$deps/apt"
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial" "$dir"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
    "$mirror" "$suite" /usr/share/keyrings/debian-archive-keyring.gpg >"$apt/parts/debian-src.sources"
  local opts=(-q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
              -o "APT::Sandbox::User=$(id -un)")
  apt-get "${opts[@]}" update >/dev/null
  (cd "$dir" && apt-get "${opts[@]}" source --download-only --tar-only lib3ds)
}

build_lib3ds() {
  local triple=$1 prefix=$2
  [ -f "$prefix/lib/lib3ds.a" ] && return
  local src
  src=$(ls -d "$deps/src/lib3ds-"*/ 2>/dev/null | head -n1 || true)
  if [ -z "$src" ]; then
    tar -xzf "$(ls "$deps/src/"lib3ds_*.orig.tar.gz | head -n1)" -C "$deps/src"
    src=$(ls -d "$deps/src/lib3ds-"*/ | head -n1)
  fi
  local obj="$deps/obj-lib3ds-$triple"
  rm -rf "$obj" && mkdir -p "$obj" "$prefix/lib" "$prefix/include/lib3ds"
  for c in "$src"lib3ds/*.c; do
    "$triple-gcc-posix" -O2 -w -I"$src" -c "$c" -o "$obj/$(basename "${c%.c}").o"
  done
  "$triple-gcc-ar-posix" rcs "$prefix/lib/lib3ds.a" "$obj"/*.o
  cp "$src"lib3ds/*.h "$prefix/include/lib3ds/"
}

# stb is header only: the renderer compiles its image reader from Debian's
# copy. A pkg-config file of the target's own keeps host folders such as
# /usr/include out of the cross build.
stage_stb() {
  local prefix=$1
  [ -f "$prefix/lib/pkgconfig/stb.pc" ] && return
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
  rm -rf "$prefix/include/stb" && cp -r /usr/include/stb "$prefix/include/stb"
  cat >"$prefix/lib/pkgconfig/stb.pc" <<EOF
prefix=$prefix
includedir=\${prefix}/include

Name: stb
Description: single-file public domain libraries (headers only)
Version: 0.0
Cflags: -I\${includedir}/stb
EOF
}

build_googletest() {
  local toolchain=$1 prefix=$2
  [ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ] && return
  local bdir="$deps/build-googletest-$(basename "$prefix")"
  cmake -S /usr/src/googletest -B "$bdir" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null
  cmake --build "$bdir" -j "$jobs" >/dev/null
  cmake --install "$bdir" >/dev/null
}

tc32="$root/cmake/toolchains/mingw-w64-i686.cmake"
tc64="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
prefix32="$deps/i686"
prefix64="$deps/x86_64"

leg "dependencies (lib3ds, GoogleTest)"
fetch_lib3ds_source
build_lib3ds i686-w64-mingw32 "$prefix32"
build_lib3ds x86_64-w64-mingw32 "$prefix64"
stage_stb "$prefix32"
stage_stb "$prefix64"
build_googletest "$tc32" "$prefix32"
build_googletest "$tc64" "$prefix64"
leg_done

# Options shared by both targets: the engine and the renderer only; the
# editor, tools and benchmarks are Linux-side programs here.
common=(-G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DZELVANS_WERROR=ON
        -DZELVANS_BUILD_EDITOR=OFF -DZELVANS_BUILD_TOOLS=OFF
        -DZELVANS_BUILD_BENCHMARKS=OFF -DZELVANS_BUILD_FUZZERS=OFF)
# Repeated runs recompile only what changed when ccache is there.
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  common+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

status=0

# --- 32-bit: the DLLs, linked and checked ------------------------------------
if [ "$only" != 64 ]; then
leg "32-bit build (i686) with tests"
b32="$out/i686"
PKG_CONFIG_LIBDIR="$prefix32/lib/pkgconfig" PKG_CONFIG_PATH= \
cmake -S "$root" -B "$b32" "${common[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$tc32" -DZELVANS_WINDOWS_PREFIX="$prefix32" \
  -DZELVANS_BUILD_TESTS=ON -DZELVANS_BUILD_RENDERER=ON >/dev/null
cmake --build "$b32" -j "$jobs"
leg_done

leg "32-bit export check"
# Prints the export table's names of a DLL, without ordinals and addresses.
exported_names() {
  i686-w64-mingw32-objdump -p "$1" |
    awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && NF==0 {on=0} on {print $NF}'
}
check_exports() {
  local dll=$1; shift
  local names missing=0
  names=$(exported_names "$dll")
  echo "$(basename "$dll"): $(echo "$names" | wc -l) exported names"
  # Each entry point under its plain name and its stdcall-decorated one.
  for n in "$@"; do
    local decorated
    decorated=$(echo "$names" | grep -E "^$n@[0-9]+\$" | head -n1 || true)
    if echo "$names" | grep -qx "$n" && [ -n "$decorated" ]; then
      echo "  $n  (also as $decorated)"
    else
      echo "  MISSING: $n${decorated:+ (only $decorated)}"; missing=1
    fi
  done
  return $missing
}
zelvans_dll=$(find "$b32" -name Zelvans.dll | head -n1)
[ -n "$zelvans_dll" ] || { echo "Zelvans.dll was not built" >&2; exit 1; }
check_exports "$zelvans_dll" ZelvansStartup ZelvansShutdown || status=1
renderer_dll=$(find "$b32" -name ZelvanerGL.dll | head -n1)
if [ -n "$renderer_dll" ]; then
  check_exports "$renderer_dll" ZelvanerStartup ZelvanerShutdown ZelvanerRenderInit \
    ZelvanerRenderUninit ZelvanerResize ZelvanerRender ZelvanerSet ZelvanerCreate \
    ZelvanerDestroy ZelvanerPrint || status=1
elif [ -d "$root/renderer_gl" ]; then
  echo "ZelvanerGL.dll was not built" >&2; status=1
else
  echo "(no renderer_gl/ yet: ZelvanerGL.dll not expected)"
fi
leg_done
fi

# --- 64-bit: the engine and its tests under Wine -----------------------------
if [ "$only" != 32 ]; then

# A Wine prefix of its own for every run, made up front: suites that list
# their tests at build time already run under Wine, and parallel tests must
# not race to create it.
leg "fresh wine prefix, X server"
export WINEPREFIX="$out/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
# Wine's OpenGL needs an X display, and the prefix keeps the display driver
# its first program found: the server runs before the prefix is made. Xvfb
# picks a free display number and reports it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/xvfb.display" 2>"$out/xvfb.log" &
xvfb_pid=$!
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$out/xvfb.display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$out/xvfb.display" ]; then
  echo "Xvfb did not start:" >&2; cat "$out/xvfb.log" >&2; exit 1
fi
export DISPLAY=":$(head -n1 "$out/xvfb.display")"
echo "X server on $DISPLAY"
# One server for the whole run: each test program would otherwise start and
# set up a new one, seconds apiece. The prefix's background services start
# here, away from ctest's output pipes, which they would otherwise hold open.
/usr/lib/wine/wineserver -p
"$wine" wineboot --init </dev/null >/dev/null 2>&1 || true
leg_done

leg "64-bit build (x86-64) with tests"
b64="$out/x86_64"
PKG_CONFIG_LIBDIR="$prefix64/lib/pkgconfig" PKG_CONFIG_PATH= \
cmake -S "$root" -B "$b64" "${common[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$tc64" -DZELVANS_WINDOWS_PREFIX="$prefix64" \
  -DZELVANS_BUILD_TESTS=ON -DZELVANS_BUILD_RENDERER=ON \
  -DZELVANS_REAL_TESTDATA="${ZELVANS_REAL_TESTDATA:-$root/../shared/testdata/real}" >/dev/null
cmake --build "$b64" -j "$jobs"
leg_done

leg "64-bit tests under wine64"
# One program at a time: the cursor is shared by every program on the Wine
# desktop, and each program that starts moves it, under a test that set it.
ctest --test-dir "$b64" --output-on-failure -j 1 || status=1
leg_done

leg "64-bit minimal host under wine64"
# The example is built from a copy against the installed package alone, as a
# host project would build it.
pkg="$out/x86_64-package"
host="$out/x86_64-minimal-host"
rm -rf "$pkg" "$host"
cmake --install "$b64" --prefix "$pkg/prefix" >/dev/null
cp -r "$root/examples/minimal_host" "$pkg/src"
cmake -S "$pkg/src" -B "$host" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$tc64" -DZELVANS_WINDOWS_PREFIX="$pkg/prefix" >/dev/null
cmake --build "$host"
frame="$host/frame.bmp"
if (cd "$host" && "$wine" minimal_host.exe --image frame.bmp </dev/null) &&
   [ "$(stat -c %s "$frame" 2>/dev/null || echo 0)" -gt 54 ]; then
  echo "frame written: $frame"
else
  echo "the Windows minimal host failed or wrote no frame" >&2; status=1
fi
leg_done
fi

echo "=== times"
printf '%s\n' "${timings[@]}"
printf '%-34s %4d s\n' "total" $(( $(date +%s) - total_start ))
exit $status
