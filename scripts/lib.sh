# Shared by scripts/run and scripts/test: install what is missing, then build.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}

package_list() {
    grep -hv '^\s*#' "$@" | sed '/^\s*$/d'
}

ensure_packages() {
    local missing=()
    local pkg
    for pkg in $(package_list "$@"); do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" = 0 ] || sudo=sudo
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

build_project() {
    # A cache outside the clone and relative paths, so a fresh clone reuses earlier objects.
    export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/merivon-ccache}
    export CCACHE_BASEDIR=$ROOT
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
    if ! cmake --build "$BUILD" -j"$(nproc)"; then
        # An incremental build can miss the moc output of headers that a merge just
        # added; regenerate it once before calling the build broken.
        echo "Build failed; regenerating moc output and building once more." >&2
        rm -rf "$BUILD"/*_autogen "$BUILD"/tests/*_autogen "$BUILD"/bench/*_autogen
        cmake --build "$BUILD" -j"$(nproc)"
    fi
}
