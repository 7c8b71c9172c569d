#!/usr/bin/env bash
# Runs fuzz targets on a copy of their seed corpus: the ones named, or all.
#   run-fuzzers.sh <build dir of tests/fuzz> <libFuzzer limit, e.g. -runs=1000000 or -max_total_time=3> [target...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1; limit=$2; shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(syncdocument synclines storeddates durations repeatrules)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
    case $target in
        syncdocument) corpus=document ;;
        synclines) corpus=lines ;;
        *) corpus=$target ;;
    esac
    mkdir -p "$work/$target"
    cp "$here/corpus/$corpus/"* "$work/$target/"
    echo "== fuzz_$target $limit"
    "$bin/fuzz_$target" "$limit" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$work/" "$work/$target" 2>&1 | tail -n 3
    # A finding leaves its input behind and the target stops with an error.
    if [ "${PIPESTATUS[0]}" != 0 ] || ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* >/dev/null 2>&1; then
        echo "fuzz_$target found a fault"; ls "$work"; exit 1
    fi
done
