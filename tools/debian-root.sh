#!/usr/bin/env bash
# Sourced by the scripts that need programs of Debian 13 ("trixie") on a
# Debian 12 machine: a root with the packages a caller names, made once with
# debootstrap and kept in the cache, and commands run inside it.
#
#   root=$(ensure_debian_root NAME PACKAGE...)    # made when missing
#   run_in_debian_root "$root" FOLDER... -- COMMAND ARG...
#
# A root's folder is named by NAME and a hash of the suite and the packages,
# so a changed list makes a new root; each caller keeps its own list. It is
# made in a temporary folder and renamed when whole, so a run that is killed
# halfway leaves nothing that a later run takes for a root (it removes what
# such a run left). Commands run in a mount namespace of their own, where
# /proc, /sys, /dev, the X server's socket folder and the caller's folders
# are bound into the root at their own paths: those mounts go with the last
# process of that namespace, however it ends, and nothing of them is seen
# outside it. Making a root and running in one need root (debootstrap, mounts,
# chroot). The keyring of Debian 12 verifies Debian 13's archive.

DEBIAN_ROOT_SUITE=trixie
# Where the scripts keep what they make once: the roots, the Windows Qt.
PELTA_CACHE="${PELTA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/pelta-devkit}"

# debian_root_dir NAME PACKAGE...: the folder of that root, made or not.
debian_root_dir() {
    local name=$1 hash
    shift
    hash=$(printf '%s\n' "$DEBIAN_ROOT_SUITE" "$@" | sha256sum | cut -c1-12)
    echo "$PELTA_CACHE/debian13-$name-$hash"
}

# ensure_debian_root NAME PACKAGE...: prints the folder of the root, making it
# first when it is not there. Two scripts that ask at once make it once.
ensure_debian_root() {
    local dir lock status=0
    dir=$(debian_root_dir "$@")
    [ -f "$dir/.complete" ] && { echo "$dir"; return 0; }
    mkdir -p "$PELTA_CACHE"
    exec {lock}> "$dir.lock"
    flock "$lock"
    [ -f "$dir/.complete" ] || make_debian_root "$dir" "${@:2}" >&2 || status=$?
    exec {lock}>&-
    [ "$status" -eq 0 ] && echo "$dir"
    return "$status"
}

# make_debian_root DIR PACKAGE...: debootstrap, then the packages with apt,
# in a temporary folder beside DIR renamed to DIR at the end. The caller holds
# DIR's lock, so any temporary folder of DIR there is a killed run's.
make_debian_root() {
    local dir=$1 work start
    shift
    [ "$(id -u)" -eq 0 ] || { echo "Making a Debian $DEBIAN_ROOT_SUITE root needs root." >&2; return 1; }
    command -v debootstrap > /dev/null || {
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap > /dev/null ||
            return 1; }
    rm -rf "$dir".making.*
    work=$(mktemp -d "$dir.making.XXXXXX")
    start=$SECONDS
    echo "Making a Debian $DEBIAN_ROOT_SUITE root with $* in $dir"
    # debootstrap and dpkg mount /proc and /sys inside the root: in a
    # namespace of their own, those mounts cannot outlive them.
    if ! unshare --mount --propagation private bash -euc '
        work=$1
        shift
        debootstrap --variant=minbase "'"$DEBIAN_ROOT_SUITE"'" "$work" ${PELTA_DEBIAN_MIRROR:-} \
            > "$work.log" 2>&1
        mount --rbind /proc "$work/proc"
        mount --rbind /sys "$work/sys"
        mount --rbind /dev "$work/dev"
        chroot "$work" /usr/bin/env DEBIAN_FRONTEND=noninteractive bash -euc "
            apt-get update -q
            apt-get install -y -q --no-install-recommends \$*
            apt-get clean
            rm -rf /var/lib/apt/lists/*" sh "$@" >> "$work.log" 2>&1
    ' sh "$work" "$@"; then
        tail -n 30 "$work.log" >&2
        rm -rf "$work" "$work.log"
        echo "Making the Debian $DEBIAN_ROOT_SUITE root failed." >&2
        return 1
    fi
    rm -f "$work.log"
    touch "$work/.complete"
    mv "$work" "$dir"
    echo "Debian $DEBIAN_ROOT_SUITE root made in $((SECONDS - start)) s ($(du -sh "$dir" | cut -f1)): $dir"
}

# run_in_debian_root ROOT FOLDER... -- COMMAND ARG...: runs COMMAND inside
# ROOT with the caller's environment, in the caller's folder when the root
# sees it, and with the FOLDERs bound at their own paths. The command takes
# the place of this call's process (exec all the way), so its process id is
# the one the caller started, and signals reach the command itself.
run_in_debian_root() {
    exec unshare --mount --propagation private bash -euc '
        root=$1
        shift
        for system in /proc /sys /dev; do
            mount --rbind "$system" "$root$system"
        done
        folders=()
        [ ! -d /tmp/.X11-unix ] || folders+=(/tmp/.X11-unix)
        while [ "$1" != -- ]; do
            folders+=("$1")
            shift
        done
        shift
        for folder in "${folders[@]}"; do
            mkdir -p "$root$folder"
            mount --bind "$folder" "$root$folder"
        done
        exec chroot "$root" /bin/sh -c "cd \"\$0\" 2>/dev/null || cd /; exec \"\$@\"" "$PWD" "$@"
    ' sh "$@"
}
