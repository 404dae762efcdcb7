#!/bin/sh
# Runs a command in an X server of its own and stops the server after it:
#   private_x.sh SCREEN COMMAND...        (SCREEN as Xvfb takes it: 2400x1600x24)
# Xvfb picks a free display itself (-displayfd), so runs side by side never race for a number, and
# the command starts once the server takes clients. -noreset: by default the server resets whenever
# its last client leaves and refuses whoever connects meanwhile; the scripts' look-ups come and go
# while the game connects, and SDL, refused, would quietly show the game nowhere.
screen=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/lw_x.XXXXXX") || exit 3
mkfifo "$dir/display" || exit 3
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
# The server writes its number once it accepts clients; end of file when it failed to start.
read -r number < "$dir/display"
if [ -z "$number" ]; then
    echo "private_x: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    rm -rf "$dir"
    exit 3
fi
DISPLAY=:$number "$@"
code=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $code
