# Sourced by the other scripts: installs the Debian packages the suite needs
# when any is missing, and is quiet when all are present.
tavro_packages=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev clang-format lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev qt6-webengine-dev libgl-dev
  socat
  xvfb x11-apps imagemagick fonts-dejavu-core
  openbox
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

tavro_launcher_args() {
  if command -v ccache >/dev/null 2>&1; then
    echo "-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  fi
}
