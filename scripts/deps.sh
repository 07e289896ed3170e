# Sourced by the other scripts: installs the Debian packages the suite needs
# when any is missing, and is quiet when all are present.
tavro_packages=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev clang-format lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev qt6-webengine-dev libgl-dev libxcb1-dev
  socat
  xvfb x11-apps x11-utils xdotool imagemagick fonts-dejavu-core
  openbox metacity xfwm4 dbus wmctrl
)

tavro_install_deps() {
  local missing=()
  local p
  for p in "${tavro_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq || return 1
  $sudo apt-get install -y -qq "${missing[@]}" >/dev/null || return 1
}

# How many jobs builds and test runs use: TAVRO_JOBS, else the cores.
tavro_jobs() {
  if [ -n "${TAVRO_JOBS:-}" ]; then
    echo "$TAVRO_JOBS"
  else
    nproc 2>/dev/null || echo 2
  fi
}

# The compiler of the sanitizer build: clang where it is installed (it
# compiles this code in well under half of GCC's time, most of a file's
# compile being the same Qt and standard headers), else CMake's default.
# CC and CXX, when set, choose it instead (CC=gcc CXX=g++ scripts/test.sh);
# they are passed on explicitly, so they also switch an existing build
# folder (see tavro_forget_other_compiler).
tavro_compiler_args() {
  local cc=${CC:-} cxx=${CXX:-}
  if [ -z "$cc$cxx" ] && command -v clang >/dev/null 2>&1 && command -v clang++ >/dev/null 2>&1; then
    cc=clang
    cxx=clang++
  fi
  if [ -n "$cc" ]; then echo -n "-DCMAKE_C_COMPILER=$cc "; fi
  if [ -n "$cxx" ]; then echo -n "-DCMAKE_CXX_COMPILER=$cxx"; fi
  echo
}

# When a build folder's compiler changes, CMake configures it afresh but
# forgets the other settings of that command line (the sanitizers would be
# off). So a folder configured for another C++ compiler than
# tavro_compiler_args names loses its cache first. $1: the build folder.
tavro_forget_other_compiler() {
  local cache=$1/CMakeCache.txt want have
  want=$(tavro_compiler_args | sed -n 's/.*-DCMAKE_CXX_COMPILER=\([^ ]*\).*/\1/p')
  if [ ! -f "$cache" ] || [ -z "$want" ]; then return 0; fi
  want=$(command -v "$want" || echo "$want")
  have=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
  if [ "$(readlink -f "$have")" != "$(readlink -f "$want")" ]; then
    echo "$1 was configured for $have: configuring it afresh for $want"
    rm -rf "$cache" "$1/CMakeFiles"
  fi
}

# The environment the programs run in when started by hand (scripts/run.sh,
# scripts/launch.sh): Stelvane's page view (Chromium) refuses to start as root
# with its sandbox, so only then is the sandbox turned off.
tavro_program_env() {
  if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
  fi
}

tavro_launcher_args() {
  if command -v ccache >/dev/null 2>&1; then
    echo "-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  fi
}

# The environment the tests run in, as CI runs them: no display, the browser
# without its sandbox, and the sanitizers set so that leaks in our code fail
# the run (what Qt and the system libraries keep for the life of the process
# is suppressed by name in scripts/lsan.supp). $1: the checkout's root.
tavro_test_env() {
  export QT_QPA_PLATFORM=offscreen
  export QTWEBENGINE_DISABLE_SANDBOX=1
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS="suppressions=$1/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}
