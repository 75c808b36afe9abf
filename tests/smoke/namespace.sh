# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the runs whose compositor starts an X server of its own
# (XWayland): source it and call own_x_namespace before anything else is set
# up. It runs the calling script anew in mount and network namespaces of its
# own (as root directly, else through a user namespace), where the X
# servers' sockets live in a folder of that namespace only, so that the
# compositor's X server cannot take the host's display number; their lock
# files stay in /tmp, so that no number taken outside is taken again.
#   own_x_namespace MARKER WHO "$@"
# MARKER names the variable that tells the run inside ("1") from the one
# outside; where no namespace can be had it is "none" and WHO is named as
# taking the next free display number.
own_x_namespace() {
    local marker=$1 who=$2 how
    shift 2
    if [[ -z "${!marker:-}" ]]; then
        for how in "unshare --mount --net" "unshare --user --map-root-user --mount --net"; do
            if $how true 2>/dev/null; then
                export "$marker=1"
                exec $how bash "$0" "$@"
            fi
        done
        echo "no namespaces to be had here: $who takes the next free display number"
        declare -g "$marker=none"
    fi
    if [[ "${!marker}" == 1 ]]; then
        mount --make-rprivate / 2>/dev/null
        mkdir -p /tmp/.X11-unix
        mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix || {
            echo "cannot give the namespace its own /tmp/.X11-unix"
            exit 1
        }
    fi
}
