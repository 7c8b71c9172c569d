# Shared by scripts/run and scripts/test: install what is missing, then build.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
JOBS=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

package_list() {
    grep -hv '^\s*#' "$@" | sed '/^\s*$/d'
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
    if ! $sudo apt-get update >>"$log" 2>&1; then
        echo "Packages: 'apt-get update' failed; see $log" >&2
        return 1
    fi
    echo "Packages: installing"
    if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}" \
            >>"$log" 2>&1; then
        echo "Packages: 'apt-get install' failed; see $log" >&2
        return 1
    fi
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
