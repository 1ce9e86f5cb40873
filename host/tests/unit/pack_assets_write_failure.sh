#!/bin/sh
# A packer run that cannot write its table (the disk is full) fails and
# leaves no table in place for the build to compile.
set -u
packer="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dist" "$work/out"
printf '<!doctype html><title>t</title>\n' > "$work/dist/index.html"
ln -s /dev/full "$work/out/embedded_assets.cpp.tmp"
if "$packer" "$work/dist" "$work/out" 2> "$work/errors"; then
    echo "the packer reported success although the table could not be written" >&2
    exit 1
fi
grep -q "could not write the asset table" "$work/errors" || { cat "$work/errors" >&2; exit 1; }
for table in embedded_assets.h embedded_assets.cpp; do
    if [ -e "$work/out/$table" ]; then
        echo "$table was left in place" >&2
        exit 1
    fi
done
