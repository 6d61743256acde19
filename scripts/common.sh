# Shared helpers for the project scripts. Sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Packages needed to build, run and test. Debian 12 names.
BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache dpkg-dev
  qt6-base-dev fonts-liberation2
  libsdl2-dev libsdl2-mixer-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev libflac-dev libmp3lame-dev libvorbis-dev libopus-dev libogg-dev
  sox libsox-fmt-mp3 opus-tools vorbis-tools flac mpg123
)

# Packages that build and check the Debian package (./scripts/package-check): lintian,
# the AppStream and desktop-entry validators, the MIME database and xdg-mime with the gio
# backend it uses to read it, and man to read the manual page.
PACKAGE_CHECK_PACKAGES=(
  dpkg-dev file lintian appstream desktop-file-utils
  shared-mime-info xdg-utils libglib2.0-bin man-db
)

# Packages the tests need beyond the build: the accessibility test runs the window under
# Xvfb with its own session bus and AT-SPI bus, reads the tree with pyatspi, and the
# window's class with xprop (x11-utils); the dark-theme test also reads the window under the
# Adwaita-Dark style; the loudness test checks our meter against ffmpeg's ebur128 filter;
# the stopped-save test kills saves at each of their system calls with strace.
TEST_PACKAGES=(
  xvfb dbus-daemon at-spi2-core python3-pyatspi qt6-qpa-plugins python3-mutagen x11-utils adwaita-qt6
  ffmpeg strace
)

# Installs the named Debian packages that are not installed yet, saying which first.
# Offline once everything is present: apt-get is not called then.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures one build tree: configure_tree DIR [cmake args...]. The top CMakeLists
# compiles through ccache with paths relative to the source tree, so any clone on this
# machine hits the cache that the others filled.
configure_tree() {
  local dir="$1"
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
}

# Configures and builds everything in one build tree: configure_and_build DIR [cmake args...]
configure_and_build() {
  configure_tree "$@"
  cmake --build "$1"
}

# The one normal build tree. The tests run in it, the package is made from it, the window
# started by ./scripts/run and the benchmarks come from it: all with Debian's hardening
# flags (fortified functions, stack protector, relro and immediate binding), so the tests
# check what ships. As in Debian's own package builds the build type is None, so the flags
# are exactly dpkg-buildflags' (-O2 -g among them). They are passed explicitly, so a
# changed flag reconfigures the tree.
MAIN_TREE="$ROOT/build/main"
configure_main_tree() {
  local cxxflags ldflags
  cxxflags="$(cd "$ROOT" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)"
  cxxflags+=" $(cd "$ROOT" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
  ldflags="$(cd "$ROOT" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
  configure_tree "$MAIN_TREE" -DCMAKE_BUILD_TYPE=None -DWOBBLE_WERROR=ON \
    "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
    "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags" "$@"
}
