#!/bin/sh
# Runs in an X server of its own (private_x.sh): starts the game in a real window that stands still after frame 30, resizes
# the window through X, photographs it at every size, then clicks a frame point and waits for what the
# click causes. Prints what it saw as key=value lines for the test to judge.
#   resize_window.sh GAME WORKDIR SCALING 'START OPTIONS' STEP... CLICK
#   STEP:  WxH=X,Y,W,H   resize the window to W x H and expect the frame in that rectangle
#   CLICK: FX,FY         a left click on that frame pixel; it must end the game (the title's exit button)
game=$1 work=$2 scaling=$3 start=$4
shift 4
cd "$work" || exit 3
export SDL_AUDIODRIVER=dummy
mkdir -p user
printf '[Window]\r\nScaling=%s\r\n' "$scaling" > user/config.ini
# Frame 30 is photographed; from frame 31 on the game waits for the focus, so the window keeps
# showing frame 30 at whatever size it is given.
printf '30 screenshot %s/game.png\n31 active 0\n' "$work" > script.txt
timeout -s KILL 240 "$game" $start --user-dir "$work/user" --script "$work/script.txt" > game.log 2>&1 &
pid=$!

window_named() { xwininfo -root -tree | awk -v name="\"$1\":" 'index($0, name) { print $1; exit }'; }
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'; }

# Until the frame is written whole and the window is there (bounded by the game's own timeout).
win=
while kill -0 $pid 2>/dev/null; do
    win=$(window_named "Lanternward  Ver1.10a")
    [ -n "$win" ] && identify game.png >/dev/null 2>&1 && break
    sleep 0.1
done
echo "window=$win"
[ -n "$win" ] || { wait $pid; echo "exit=$?"; exit 0; }
echo "start=$(geometry "$win" | awk '{print $3 "x" $4}')"
# A place where every size tried stays on the screen (a photograph shows only what is on it); moved
# again until X reports it there.
tries=0
while [ $tries -lt 10 ]; do
    timeout 10 xdotool windowmove --sync "$win" 40 30
    [ "$(geometry "$win" | awk '{print $1 "," $2}')" = 40,30 ] && break
    tries=$((tries + 1))
done

step=0
while [ $# -gt 1 ]; do
    step=$((step + 1))
    size=${1%%=*} rect=${1#*=}
    shift
    w=${size%x*} h=${size#*x}
    IFS=, read rx ry rw rh <<EOF_RECT
$rect
EOF_RECT
    tries=0
    while [ $tries -lt 10 ]; do
        timeout 10 xdotool windowsize --sync "$win" "$w" "$h"
        [ "$(geometry "$win" | awk '{print $3 "x" $4}')" = "${w}x$h" ] && break
        tries=$((tries + 1))
    done
    read gx gy gw gh <<EOF_GEOMETRY
$(geometry "$win")
EOF_GEOMETRY
    echo "size$step=${gw}x$gh"
    filter=Triangle
    [ "$scaling" = sharp ] && filter=Point
    convert -size "${w}x${h}" xc:black \( game.png -filter $filter -resize "${rw}x${rh}!" \) \
        -geometry "+$rx+$ry" -composite expected$step.png
    # The game draws the frame again when it sees the new size: photograph until it has.
    tries=0 differing=
    while [ $tries -lt 50 ]; do
        import -window "$win" x$step.png
        differing=$(compare -metric AE -fuzz 8% x$step.png expected$step.png null: 2>&1)
        [ "$differing" = 0 ] && break
        tries=$((tries + 1))
        sleep 0.2
    done
    echo "differing$step=$differing"
done

# The click: the window point that shows the frame pixel, from the last rectangle.
fx=${1%,*} fy=${1#*,}
wx=$(awk -v r="$rx" -v s="$rw" -v f="$fx" 'BEGIN { print r + int((f + 0.5) * s / 800) }')
wy=$(awk -v r="$ry" -v s="$rh" -v f="$fy" 'BEGIN { print r + int((f + 0.5) * s / 600) }')
echo "click=$wx,$wy"
echo "place=$gx,$gy"
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
# Focus brings the game back; the press is held until the game has ended or a bound has passed, and
# then tried again with the focus taken away and given back.
tries=0
while kill -0 $pid 2>/dev/null && [ $tries -lt 8 ]; do
    tries=$((tries + 1))
    timeout 5 xdotool windowfocus --sync "$root"
    timeout 5 xdotool windowfocus --sync "$win"
    # SDL drops a press it reads within 10 ms of the focus arriving (the click that only focuses a
    # window), and a game that waits for the focus reads both at once: the focus is given time to be
    # read on its own first, longer on each try for a loaded machine.
    xdotool mousemove --window "$win" "$wx" "$wy"
    sleep "$(awk -v t=$tries 'BEGIN { print 0.3 * t }')"
    xdotool mousedown 1
    waited=0
    while kill -0 $pid 2>/dev/null && [ $waited -lt 50 ]; do sleep 0.1; waited=$((waited + 1)); done
    xdotool mouseup 1
done
echo "clicks=$tries"
wait $pid
echo "exit=$?"
echo "remembered=$(tr -d '\r' < user/config.ini | grep -E '^(Width|Height|X|Y|Scaling)=' | tr '\n' ' ')"
