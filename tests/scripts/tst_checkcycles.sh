#!/usr/bin/env bash
# The include-ring check on small trees of its own: a ring among the classes of a
# folder fails and is named, whatever the folder is called; a one-way tree and a
# ring across folders pass.
set -uo pipefail
check="$1/scripts/check-sources"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

tree() { # name: a fresh tree with the check and an empty src/models
    rm -rf "$work/$1"
    mkdir -p "$work/$1/scripts" "$work/$1/src/models" "$work/$1/src/shell"
    cp "$check" "$work/$1/scripts/"
}
expect() { # name, exit status wanted, text wanted in the output (or empty)
    local out status
    out=$("$work/$1/scripts/check-sources" cycles 2>&1); status=$?
    if [ "$status" != "$2" ] || { [ -n "$3" ] && ! grep -qF -- "$3" <<<"$out"; }; then
        echo "FAIL $1: exit $status, wanted $2 and '$3'; output:"; echo "$out"
        failed=1
    else
        echo "PASS $1"
    fi
}

tree oneway
printf '#include "models/b.h"\n' > "$work/oneway/src/models/a.h"
printf '#include "c.h"\n' > "$work/oneway/src/models/b.cpp"
: > "$work/oneway/src/models/b.h"; : > "$work/oneway/src/models/c.h"
expect oneway 0 ""

tree ring
printf '#include "models/b.h"\n' > "$work/ring/src/models/a.h"
: > "$work/ring/src/models/b.h"
printf '#include "b.h"\n#include "models/c.h"\n' > "$work/ring/src/models/b.cpp"
printf '#include "a.h"\n' > "$work/ring/src/models/c.cpp"
: > "$work/ring/src/models/c.h"
expect ring 1 "Include ring in src/models:"
out=$("$work/ring/scripts/check-sources" cycles 2>&1)
for class in a b c; do
    grep -qw "$class" <<<"$out" || { echo "FAIL ring: $class not named"; failed=1; }
done

# A folder is checked without being named anywhere: one added later is held too.
tree newfolder
mkdir -p "$work/newfolder/src/gadgets"
printf '#include "gadgets/b.h"\n' > "$work/newfolder/src/gadgets/a.cpp"
printf '#include "a.h"\n' > "$work/newfolder/src/gadgets/b.cpp"
: > "$work/newfolder/src/gadgets/a.h"; : > "$work/newfolder/src/gadgets/b.h"
expect newfolder 1 "Include ring in src/gadgets:"

# A header of another folder with the same name is not a class of this one.
tree otherfolder
printf '#include "shell/b.h"\n' > "$work/otherfolder/src/models/a.h"
printf '#include "models/a.h"\n' > "$work/otherfolder/src/models/b.h"
expect otherfolder 0 ""

exit $failed
