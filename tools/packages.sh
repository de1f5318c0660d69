# Sourced by the set-up commands: installs the Debian packages they need when some are
# missing (as root, non-interactive), or names the command to run when not root.
drev_need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # No service a package brings (openssh-server's sshd) is started by its installation: the
  # tests start their own server on a private port and stop it again.
  local policy=/usr/sbin/policy-rc.d made_policy=0
  if [[ ! -e $policy ]]; then
    printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod 755 "$policy" && made_policy=1
  fi
  local status=0
  apt-get install -y -q --no-install-recommends "${missing[@]}" || status=$?
  ((made_policy)) && rm -f "$policy"
  return $status
}
DREV_BUILD_PACKAGES=(build-essential cmake ninja-build)
# util-linux (unshare, nsenter), hostname, mount and strace: the nodes on two machines; fuse3,
# bindfs, sshfs and OpenSSH: the disks those machines share (each machine's own FUSE view, and
# sshfs over an OpenSSH server that the tests start on 127.0.0.1 themselves).
DREV_TEST_PACKAGES=(libgtest-dev libgmock-dev googletest python3 python3-pyte python3-pexpect faketime
  util-linux hostname mount strace fuse3 bindfs sshfs openssh-server openssh-client)
DREV_BENCH_PACKAGES=(libbenchmark-dev strace time valgrind python3)
DREV_FUZZ_PACKAGES=(clang libclang-rt-dev)
