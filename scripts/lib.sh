# Shared by scripts/run and scripts/test: install what is missing, then build.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
JOBS=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

package_list() {
    grep -hv '^\s*#' "$@" | sed '/^\s*$/d'
}

# How long apt waits for another package manager (an unattended upgrade, a
# software centre) to let go of its lock before it gives up.
APT_LOCK_WAIT=900

# apt_lock_holder <lock file...>: the process holding one of them, as "name (pid N)";
# empty when none is held. Read from /proc/locks, which names each locked file by
# device and inode.
apt_lock_holder() {
    local file dev key pid
    for file in "$@"; do
        [ -e "$file" ] || continue
        dev=$(stat -c %d "$file")
        key=$(printf '%02x:%02x:%s' $(( (dev >> 8) & 0xfff )) $(( (dev & 0xff) | ((dev >> 12) & 0xfff00) )) \
              "$(stat -c %i "$file")")
        pid=$(awk -v key="$key" '{ for (i = 1; i < NF; i++) if ($(i + 1) == key) { print $i; exit } }' /proc/locks)
        if [ -n "$pid" ] && [ "$pid" != -1 ]; then
            echo "$(cat "/proc/$pid/comm" 2>/dev/null || echo unknown) (pid $pid)"
            return
        elif [ -n "$pid" ]; then
            echo "another program"
            return
        fi
    done
}

# apt_step <what> <lock files> <apt-get arguments...>: one apt-get run ($sudo, output
# in $log). While another package manager holds one of the step's locks (files
# separated by spaces), apt waits for it, one line says so, and the step fails only
# after APT_LOCK_WAIT seconds, with apt's reason.
apt_step() {
    local what=$1 locks=$2 holder reason
    shift 2
    # shellcheck disable=SC2086
    holder=$(apt_lock_holder $locks)
    if [ -n "$holder" ]; then
        echo "Packages: $holder holds the package lock; waiting for it (up to $((APT_LOCK_WAIT / 60)) minutes)"
        # apt-get waits for dpkg's lock itself (DPkg::Lock::Timeout), but 'apt-get update'
        # gives up at once on the lock of the package lists: wait here for every lock.
        local waited=0
        # shellcheck disable=SC2086
        while [ -n "$(apt_lock_holder $locks)" ] && [ "$waited" -lt "$APT_LOCK_WAIT" ]; do
            sleep 2
            waited=$((waited + 2))
        done
    fi
    if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=$APT_LOCK_WAIT "$@" >>"$log" 2>&1; then
        reason=$(grep '^E: ' "$log" | tail -1)
        echo "Packages: '$what' failed${reason:+: ${reason#E: }}; see $log" >&2
        return 1
    fi
}

# One line per step; apt's own output goes to a log file that is named when a step fails.
ensure_packages() {
    local missing=() pkg
    for pkg in $(package_list "$@"); do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    local sudo="" log
    [ "$(id -u)" = 0 ] || sudo=sudo
    log=$(mktemp "${TMPDIR:-/tmp}/merivon-apt.XXXXXX.log")
    echo "Packages: ${#missing[@]} missing (${missing[*]}); log in $log"
    echo "Packages: updating the package lists"
    apt_step "apt-get update" /var/lib/apt/lists/lock update || return 1
    echo "Packages: installing"
    apt_step "apt-get install" "/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/cache/apt/archives/lock" \
        install -y --no-install-recommends "${missing[@]}" || return 1
    echo "Packages: installed"
}

# build_project [target...]: configure (extra cache options in MERIVON_CMAKE_ARGS)
# and build the given targets, or everything.
build_project() {
    # A cache outside the clone and relative paths, so a fresh clone reuses earlier objects.
    export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/merivon-ccache}
    export CCACHE_BASEDIR=$ROOT
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
    local targets=() target
    for target in "$@"; do targets+=(--target "$target"); done
    # shellcheck disable=SC2086
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
        ${MERIVON_CMAKE_ARGS:-} >/dev/null
    cmake --build "$BUILD" -j"$JOBS" "${targets[@]}"
}
