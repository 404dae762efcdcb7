#!/bin/sh
# Makes the README's pictures with the headless backend, in Japanese and in English (the _en files):
# the title's top screen, and stage 0 in play (one golem tower built, the first waves fast-forwarded);
# and the English talk of stage 0. The frames are the game's own, drawn exactly as the window shows
# them.
#   scripts/make-screenshots.sh [BUILD_DIR] [OUT_DIR]     (defaults: build/release docs)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
out=${2:-$root/docs}
game=$build/lanternward
if [ ! -x "$game" ]; then
    echo "make-screenshots: $game is missing; run 'make build' first" >&2
    exit 1
fi
mkdir -p "$out"
work=$(mktemp -d)
# When the stage picture is taken (main-loop passes).
STAGE_F_UP=${STAGE_F_UP:-3000}
STAGE_SHOT=${STAGE_SHOT:-3060}
trap 'rm -rf "$work"' EXIT

for lang in ja en; do
suffix=""
[ "$lang" = ja ] || suffix="_$lang"
rm -rf "$work/user" "$work/user2"

# The title, once its fade-in has ended.
cat > "$work/title.txt" <<SCRIPT
100 screenshot $out/title$suffix.png
100 quit
SCRIPT
"$game" --headless --display-mode 1 --seed 1 --lang $lang --user-dir "$work/user" --script "$work/title.txt"

# Stage 0 as a player reaches it (the shared fixture: the title's start, the first stage and normal
# mode, S through the talk, one tower of the first kind built under the centre marker); then F is
# held through the first waves, and a few frames run at normal speed so that every frame is drawn
# again.
cp "$root/tests/fixtures/stage0_one_tower.txt" "$work/stage.txt"
cat >> "$work/stage.txt" <<SCRIPT
770 key F down
$STAGE_F_UP key F up
$STAGE_SHOT screenshot $out/stage$suffix.png
$STAGE_SHOT quit
SCRIPT
"$game" --headless --display-mode 1 --seed 1 --lang $lang --user-dir "$work/user2" --script "$work/stage.txt"
done

# The English talk before stage 0: one click moves on to the second step, shown whole.
cat > "$work/talk.txt" <<SCRIPT
100 down left
102 up left
220 screenshot $out/talk_en.png
220 quit
SCRIPT
"$game" --headless --display-mode 1 --seed 1 --lang en --user-dir "$work/user3" --stage 0 --mode 0 --script "$work/talk.txt"
echo "make-screenshots: wrote title, stage (Japanese), title_en, stage_en and talk_en in $out"
