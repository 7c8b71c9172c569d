#!/usr/bin/env bash
# Runs the import readers' fuzz targets on a copy of their seed corpus.
#   run-import-fuzzers.sh <build dir of tests/fuzz/imports> <libFuzzer limit: -runs=1000000 or -max_total_time=3>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1; limit=$2
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
for target in csvimport vcardimport; do
    if [ ! -x "$bin/fuzz_$target" ]; then
        echo "fuzz_$target was not built (it needs clang with libFuzzer: packages clang, libclang-rt-14-dev)"
        exit 1
    fi
    mkdir -p "$work/$target"
    cp "$here/corpus/$target/"* "$work/$target/"
    echo "== fuzz_$target $limit"
    status=0
    "$bin/fuzz_$target" "$limit" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$work/" "$work/$target" >"$work/$target.log" 2>&1 || status=$?
    tail -n 3 "$work/$target.log"
    # A finding leaves its input behind and the target stops with an error.
    if [ "$status" != 0 ] || ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* >/dev/null 2>&1; then
        echo "fuzz_$target found a fault:"; tail -n 40 "$work/$target.log"; ls "$work"; exit 1
    fi
done
