#!/usr/bin/env bash
# Checks for the Debian packages that the build and the tests need and
# installs the missing ones when run as root with apt-get; otherwise prints
# the apt-get line to run and fails. Called by `make build` (and so by every
# other target) and by .ci/run.
set -euo pipefail

packages=(
  # the compiler, the build and the test frameworks
  g++ cmake make ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  # NetCDF export: the library, its tools and the readers the tests use
  libnetcdf-dev libhdf5-dev zlib1g-dev netcdf-bin python3-xarray python3-netcdf4 cdo
  # maps: projections, drawing and a font
  libproj-dev proj-data libcairo2-dev libfontconfig-dev fonts-dejavu-core
  # charts, rasters and masks in the formats the ice services issue, and the
  # GDAL tools the tests compare against
  libgdal-dev gdal-bin
  # the fast deflate encoders of the NetCDF chunks (zlib stays the fallback)
  libisal-dev libdeflate-dev
)
# Sanitizer and fuzzer builds need clang and its runtimes.
if [[ "${1:-}" == "--with-clang" ]]; then
  packages+=(clang llvm libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ "$(id -u)" == 0 ]] && command -v apt-get >/dev/null; then
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  exit 0
fi

echo "icecomp needs these Debian packages; install them with:" >&2
echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
exit 1
