#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs ./test as a newcomer on a fresh machine would: in a minimal Debian root
# that debootstrap makes from the release's package lists, with a clean clone
# of this checkout's commit, as root. What ./test installs there is all the
# build and the tests get, so a package missing from tools/deps.sh shows here
# and not on a developer's machine that happens to have it.
#   tools/ci_debian.sh [release] [-- ./test options]
#   tools/ci_debian.sh trixie               Debian 13 (the default)
#   tools/ci_debian.sh bookworm -- --sanitize
# Needs root. KLANO_DEBIAN_ROOT=<folder> makes the root there (it must not
# exist yet) and keeps it afterwards; otherwise a temporary one is removed.
# Exit: that of ./test in the root, or 1 if the root could not be made.
set -euo pipefail
export LC_ALL=C.UTF-8

release=trixie
if (($# > 0)) && [[ "$1" != -- ]]; then
    release=$1
    shift
fi
if (($# > 0)); then
    [[ "$1" == -- ]] || {
        echo "usage: tools/ci_debian.sh [release] [-- ./test options]" >&2
        exit 2
    }
    shift
fi
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [[ $EUID -ne 0 ]]; then
    echo "ci_debian.sh: needs root (debootstrap, mount, chroot)" >&2
    exit 1
fi

if [[ -z "${KLANO_DEBIAN_INSIDE:-}" ]]; then
    source "$top/tools/deps.sh"
    klano_ensure_packages "${KLANO_CI_PACKAGES[@]}"
    # A mount namespace of its own keeps the root's mounts off the host even
    # where / propagates mounts (a bind of /dev would otherwise carry the
    # root's /dev/shm onto the host's), and a PID namespace ends whatever the
    # tests leave running in the root when the run ends, so that nothing keeps
    # its mounts busy. It runs as a job of its own (set -m), so that neither
    # it nor the tests start with SIGINT ignored, as a background command
    # would.
    set -m
    KLANO_DEBIAN_INSIDE=1 unshare --mount --propagation private --pid --fork --kill-child \
        bash "${BASH_SOURCE[0]}" "$release" -- "$@" &
    ns=$!
    # unshare holds SIGINT and SIGTERM back while its child runs: they go on
    # to the script inside, which stops the run and cleans up.
    forward() {
        local inner
        inner=$(cat "/proc/$ns/task/$ns/children" 2>/dev/null) || return 0
        [[ -n "$inner" ]] && kill -TERM $inner 2>/dev/null
        return 0
    }
    trap forward INT TERM
    while :; do
        status=0
        wait "$ns" || status=$?
        kill -0 "$ns" 2>/dev/null || exit $status
    done
fi

keep=0
if [[ -n "${KLANO_DEBIAN_ROOT:-}" ]]; then
    root=$KLANO_DEBIAN_ROOT
    keep=1
    [[ ! -e "$root" ]] || {
        echo "ci_debian.sh: $root exists already" >&2
        exit 1
    }
    mkdir -p "$root"
    root=$(cd "$root" && pwd)
else
    root=$(mktemp -d "${TMPDIR:-/var/tmp}/klano-$release.XXXXXX")
fi

mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
    if ((keep)); then
        echo "The root stays in $root"
    elif ! findmnt -rn -o TARGET | grep -q "^$root/"; then
        rm -rf --one-file-system "$root"
    else
        echo "ci_debian.sh: $root still has mounts; not removed" >&2
    fi
}
trap cleanup EXIT
# This script is the first process of its PID namespace: kill -1 reaches
# every other process in it, the run's and whatever that left behind.
stop() {
    trap - INT TERM
    echo "ci_debian.sh: stopped; ending the run in the root" >&2
    kill -TERM -1 2>/dev/null
    sleep 2
    kill -KILL -1 2>/dev/null
    exit 130
}
trap stop INT TERM

mount_in() { # type-or-bind source target
    mkdir -p "$root/$3"
    if [[ "$1" == bind ]]; then
        mount --bind "$2" "$root/$3"
    else
        mount -t "$1" "$2" "$root/$3"
    fi
    mounted+=("$root/$3")
}

began=$SECONDS
echo "Making a minimal Debian $release in $root"
if ! debootstrap --variant=minbase "$release" "$root" >"$root.debootstrap.log" 2>&1; then
    tail -n 30 "$root.debootstrap.log"
    rm -f "$root.debootstrap.log"
    echo "ci_debian.sh: debootstrap $release failed" >&2
    exit 1
fi
rm -f "$root.debootstrap.log"
echo "debootstrap took $((SECONDS - began)) s"

mount_in proc proc proc
mount_in sysfs sys sys
mount_in bind /dev dev
mount_in bind /dev/pts dev/pts
mount_in tmpfs shm dev/shm
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Packages installed in a root start no services (dbus, for one).
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

# The commit, not the working tree: what a clone would give a newcomer.
git clone --quiet --no-hardlinks "$top" "$root/src/klano-reader"
echo "Cloned $(git -C "$top" rev-parse --short HEAD) into the root"

# In the background, so that a signal is handled at once, not after the run;
# as a job of its own (set -m), so that it does not start with SIGINT ignored
# as a background command would.
set -m
chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd /src/klano-reader && exec ./test "$@"' test "$@" </dev/null &
status=0
wait $! || status=$?
echo "./test${*:+ $*} in Debian $release ended with status $status"
exit $status
