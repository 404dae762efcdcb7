#!/bin/sh
# Runs in an X server of its own (private_x.sh): starts the game in a real window, waits until it has
# drawn frame 30 and asks "close?", photographs the window through X, answers the question with real
# key presses, and prints what it saw as key=value lines for the test to judge. Every wait is for
# what an input causes, given again until it takes; the game's own time limit bounds them all.
#   real_window.sh GAME WORKDIR MODE ANSWER     (ANSWER: yes = Return on the box; no = Escape, then End)
game=$1 work=$2 mode=$3 answer=$4
cd "$work" || exit 3
# No sound card under Xvfb: keep SDL from probing for one. The game's notes say how it presents.
export SDL_AUDIODRIVER=dummy LANTERNWARD_DEBUG=1
# Frame 31 is drawn only when the game carried on after the question.
printf '30 screenshot %s/game.png\n30 close\n31 screenshot %s/after.png\n' "$work" "$work" > script.txt
timeout -s KILL 200 "$game" --lang ja --display-mode "$mode" --user-dir "$work/user" --script "$work/script.txt" \
    > game.log 2>&1 &
pid=$!

# A top-level window by its exact name, from the X tree (the message box has no class to search by).
window_named() { xwininfo -root -tree | awk -v name="\"$1\":" 'index($0, name) { print $1; exit }'; }
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'; }

# Waits for the question as long as the game runs (a loaded machine starts it slowly).
box=
while [ -z "$box" ] && kill -0 $pid 2>/dev/null; do
    box=$(window_named "確認")
    [ -n "$box" ] || sleep 0.1
done
win=$(window_named "Lanternward  Ver1.10a")
echo "box=$box"
echo "window=$win"
if [ -z "$box" ] || [ -z "$win" ]; then
    kill $pid 2>/dev/null
    wait $pid
    echo "exit=$?"
    exit 0
fi

set -- $(geometry "$win"); wx=$1 wy=$2 ww=$3 wh=$4
set -- $(geometry "$box"); bx=$1 by=$2 bw=$3 bh=$4
echo "width=$ww"
echo "height=$wh"

# The X picture of the window, and the game's own frame scaled to the window's size. Where the
# question box lies over the window, both are blacked out.
import -window "$win" x.png
convert game.png -filter Triangle -resize "${ww}x${wh}!" expected.png
x1=$((bx - wx)) y1=$((by - wy)) x2=$((bx - wx + bw - 1)) y2=$((by - wy + bh - 1))
if [ $x2 -ge 0 ] && [ $y2 -ge 0 ] && [ $x1 -lt "$ww" ] && [ $y1 -lt "$wh" ]; then
    for f in x.png expected.png; do
        convert "$f" -fill black -draw "rectangle $x1,$y1 $x2,$y2" "$f"
    done
fi
echo "differing=$(compare -metric AE -fuzz 8% x.png expected.png null: 2>&1)"
echo "frame=$(identify -format '%wx%h' game.png)"
grep -q "presenting through the window surface" game.log && echo "presented=surface" || echo "presented=renderer"
echo "meancolour=$(convert game.png -resize 1x1! -format '%[pixel:p{0,0}]' info:)"

# Real key presses: Return says Yes; Escape says No, and then holding End quits without asking.
# A key the box did not take (it had not the focus yet) is pressed again until the box has gone.
answer_box() {
    n=0
    while [ $n -lt 20 ] && [ -n "$(window_named "確認")" ]; do
        timeout 10 xdotool windowfocus --sync "$box" 2>/dev/null
        timeout 10 xdotool key "$1"
        w=0
        while [ $w -lt 50 ] && [ -n "$(window_named "確認")" ]; do sleep 0.1; w=$((w + 1)); done
        n=$((n + 1))
    done
}
if [ "$answer" = yes ]; then
    answer_box Return
else
    answer_box Escape
    # Held until the game has gone: a press shorter than a frame is not seen. A press the game did
    # not see (the focus had not come back yet) is let go and given again.
    n=0
    while [ $n -lt 10 ] && kill -0 $pid 2>/dev/null; do
        timeout 10 xdotool windowfocus --sync "$win"
        timeout 10 xdotool keydown End
        w=0
        while [ $w -lt 50 ] && kill -0 $pid 2>/dev/null; do sleep 0.1; w=$((w + 1)); done
        timeout 10 xdotool keyup End
        n=$((n + 1))
    done
fi
wait $pid
echo "exit=$?"
[ -f after.png ] && echo "continued=1" || echo "continued=0"
