#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, when
# they are missing.  Safe to run again: it does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang python3
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libxml2-dev libxml2-utils libcurl4-openssl-dev libssl-dev openssl
  libsnmp-dev snmpd snmp snmpsim braa onesixtyone
  xmlsec1 libjemalloc-dev libacl1-dev
  nginx-light tinyproxy
  xvfb xauth iproute2 procps
  locales
  gnumeric
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# The services come with their own start-up scripts; the tests start their own
# instances on free loopback ports, so keep the packaged ones from starting.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod 755 /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
