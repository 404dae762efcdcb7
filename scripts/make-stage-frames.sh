#!/bin/sh
# Takes one full-size frame of every stage (normal mode, where the map opens, the talk skipped) and the
# whole map of every stage and mode (every plane and the lamps, as the game draws them) with the game's
# own drawing on the headless backend, for reviewing the maps' look at a glance.
#   scripts/make-stage-frames.sh [BUILD_DIR] [OUT_DIR]   (defaults: build/release build/release/content-sheets/stages)
# Writes stage_SS.png (the opening frame) and map_SS_MM.png (the whole map) for SS 00-21, MM 00-01.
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
    for mode in 0 1; do
        frame=$(printf 'stage_%02d.png' $stage)
        map=$(printf 'map_%02d_%02d.png' $stage $mode)
        if [ $mode -eq 0 ]; then shot="90 screenshot $out/$frame"; else shot=""; fi
        cat > "$work/s.txt" <<SCRIPT
20 key S down
22 key S up
$shot
90 mappicture $out/$map
90 quit
SCRIPT
        "$game" --headless --display-mode 1 --seed 1 --user-dir "$work/user" --data "$build" \
            --stage $stage --mode $mode --script "$work/s.txt" >/dev/null
    done
    echo "stage frames: stage $stage"
    stage=$((stage + 1))
done
echo "stage frames: 22 frames and 44 whole maps written to $out"
