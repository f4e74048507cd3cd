#!/usr/bin/env bash
# Installs every Debian 12 package RAVLO needs to build, run, test and benchmark.
set -euo pipefail
PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-mysql libmariadb-dev libgl-dev libx11-dev
  libsqlite3-dev libsodium-dev libcurl4-openssl-dev libgsf-1-dev libxlsxwriter-dev libqrencode-dev
  fonts-dejavu-core
  mariadb-server mariadb-client galera-4 rsync
  python3 python3-xlrd libfreexl-dev python3-aiosmtpd openssl
  libbenchmark-dev python3-xlwt hyperfine ccache
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
