#!/bin/sh
# Takes one full-size frame of every stage (normal mode, where the map opens, the talk skipped) with
# the game's own drawing on the headless backend, for reviewing the maps' look at a glance.
#   scripts/make-stage-frames.sh [BUILD_DIR] [OUT_DIR]   (defaults: build/release build/release/content-sheets/stages)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
out=${2:-$build/content-sheets/stages}
game=$build/lanternward
if [ ! -x "$game" ]; then
    echo "make-stage-frames: $game is missing; run 'make build' first" >&2
    exit 1
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=0
while [ $stage -le 21 ]; do
    name=$(printf 'stage_%02d.png' $stage)
    cat > "$work/s.txt" <<SCRIPT
20 key S down
22 key S up
90 screenshot $out/$name
90 quit
SCRIPT
    "$game" --headless --display-mode 1 --seed 1 --user-dir "$work/user" --data "$build" \
        --stage $stage --mode 0 --script "$work/s.txt" >/dev/null
    stage=$((stage + 1))
done
echo "stage frames: 22 frames written to $out"
