#!/usr/bin/env bash
# Checks of the installed game, one step per CTest test:
#   check_install.sh STEP BUILD SOURCE WORK APP_ID
# stage        installs BUILD into WORK/root with the prefix /usr (the staging the others use)
# run          starts the staged program from an unrelated folder without --data: the title, stage 0
#              with one tower, the pause menu back to the title, and stage 0 again from the title
# missing_data the program alone, without its data: exit 1 and every place looked in named
# desktop      desktop-file-validate and appstreamcli validate --no-net on the staged files
# man          the manual page renders with man -l, without warnings, and lists the options --help lists
# uninstall    make uninstall's script removes every file an install wrote, and the game's folders
# package      the Debian package holds the program, data, entry, icons, metadata and manual page,
#              depends on the shared libraries, and lintian finds no error in it
set -euo pipefail
step=$1 build=$2 source=$3 work=$4 app_id=$5
root=$work/root
game=$root/usr/bin/lanternward

fail() { echo "FAIL: $*" >&2; exit 1; }

# Every file the package and an install must carry, relative to the prefix.
expected_files() {
    cat <<LIST
bin/lanternward
share/lanternward/data/stage/map_00_00.csv
share/lanternward/data/img/title
share/applications/lanternward.desktop
share/icons/hicolor/scalable/apps/lanternward.svg
share/icons/hicolor/16x16/apps/lanternward.png
share/icons/hicolor/32x32/apps/lanternward.png
share/icons/hicolor/48x48/apps/lanternward.png
share/icons/hicolor/64x64/apps/lanternward.png
share/icons/hicolor/128x128/apps/lanternward.png
share/icons/hicolor/256x256/apps/lanternward.png
share/metainfo/$app_id.metainfo.xml
share/man/man6/lanternward.6.gz
share/doc/lanternward/copyright
LIST
}

# The options in the first column of --help ("  --stage S --mode M  start ...") or of the
# rendered manual page's option list: option words and their upper-case values, up to the text.
option_column() {
    awk -v indent="$1" '
        substr($0, 1, indent) ~ /^ *$/ && substr($0, indent + 1, 2) == "--" {
            line = ""
            for (i = 1; i <= NF; i++) {
                if ($i ~ /^--[a-z-]+$/ || $i ~ /^[A-Z][A-Z:]*$/) line = line " " $i
                else break
            }
            print substr(line, 2)
        }'
}

case $step in
stage)
    rm -rf "$root"
    DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
    while read -r f; do
        [ -e "$root/usr/$f" ] || fail "the install lacks $f"
    done < <(expected_files)
    # Each PNG's header: width and height (big-endian at 16 and 20), 8 bits, colour type 6 (RGBA).
    for size in 16 32 48 64 128 256; do
        got=$(od -An -tu1 -j16 -N10 "$root/usr/share/icons/hicolor/${size}x${size}/apps/lanternward.png" | xargs)
        be="0 0 $((size >> 8)) $((size & 255))"
        [ "$got" = "$be $be 8 6" ] || fail "icon $size is not a ${size}x$size RGBA PNG: $got"
    done
    grep -q "<svg" "$root/usr/share/icons/hicolor/scalable/apps/lanternward.svg" || fail "the scalable icon is no SVG"
    echo "staged $(find "$root" -type f | wc -l) files under $root/usr"
    ;;

run)
    rm -rf "$work/run" && mkdir -p "$work/run/elsewhere" "$work/run/home"
    script=$work/run/play.txt
    # title.png shows where the run stood when it came back; a look at it helps when this fails.
    first=$work/run/first.json second=$work/run/second.json title=$work/run/title.png
    # Title -> stage carousel -> stage 0 -> normal mode; S skips the talk; a tower is built under
    # the centre marker (the shared fixture). Escape, "タイトル画面へ戻りますか？" answered yes: the
    # title opens on its stage carousel, and "決定" and the normal mode lead into stage 0 afresh,
    # where no tower stands.
    cp "$source/tests/fixtures/stage0_one_tower.txt" "$script"
    cat >> "$script" <<SCRIPT
800 dump $first
820 key Escape down
822 key Escape up
900 mouse 400 315
901 answer yes
902 down left
904 up left
1100 screenshot $title
1220 mouse 110 500
1221 down left
1223 up left
1300 mouse 110 500
1301 down left
1303 up left
1620 key S down
1622 key S up
1700 dump $second
1700 quit
SCRIPT
    cd "$work/run/elsewhere"
    env -u LANTERNWARD_DATA -u LANTERNWARD_HOME HOME="$work/run/home" XDG_DATA_HOME="$work/run/xdg" \
        "$game" --headless --display-mode 1 --seed 1 --script "$script" || fail "the installed game ended with $?"
    # A top-level number of a dump (the dump puts those at an indent of one blank).
    field() { sed -n "s/^ \"$2\": \([0-9-]*\),\?$/\1/p" "$1"; }
    [ "$(field "$first" towerCount)" = 1 ] || fail "stage 0 did not get its tower: '$(field "$first" towerCount)' towers in $first"
    [ "$(field "$second" towerCount)" = 0 ] || fail "stage 0 was not entered afresh from the title: '$(field "$second" towerCount)' towers"
    frames=$(field "$second" frameCount)
    [ -n "$frames" ] && [ "$frames" -lt 600 ] || fail "the second dump ($frames frames into the stage) is not of a stage entered after frame 1100"
    [ -z "$(ls -A "$work/run/elsewhere")" ] || fail "the game wrote into its working folder: $(ls -A "$work/run/elsewhere")"
    [ -z "$(ls -A "$work/run/home")" ] || fail "the game wrote into HOME: $(ls -A "$work/run/home")"
    echo "the staged game played stage 0, went back to the title and into stage 0 again"
    ;;

missing_data)
    rm -rf "$work/lonely" && mkdir -p "$work/lonely/bin" "$work/lonely/elsewhere"
    cp "$game" "$work/lonely/bin/"
    cd "$work/lonely/elsewhere"
    set +e
    message=$(env -u LANTERNWARD_DATA "$work/lonely/bin/lanternward" --headless --display-mode 1 --frames 2 \
              --user-dir "$work/lonely/user" 2>&1)
    code=$?
    set -e
    [ $code = 1 ] || fail "exit code $code without data, not 1: $message"
    for place in "$work/lonely/bin" "$work/lonely/share/lanternward"; do
        [[ $message == *"$place"* ]] || fail "the message does not name $place: $message"
    done
    [ "$(printf '%s\n' "$message" | grep -c '^lanternward:')" = 1 ] || fail "more than one message: $message"
    echo "$message"
    ;;

desktop)
    desktop-file-validate "$root/usr/share/applications/lanternward.desktop"
    appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app_id.metainfo.xml"
    # The screenshots named in the metadata are those scripts/make-screenshots.sh makes.
    for shot in $(grep -o '[a-z]*\.png' "$root/usr/share/metainfo/$app_id.metainfo.xml"); do
        [ -f "$source/docs/$shot" ] || fail "the metadata names $shot, which docs/ lacks"
    done
    ;;

man)
    page=$root/usr/share/man/man6/lanternward.6.gz
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l warns: $warnings"
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=100 man -E UTF-8 -l "$page" 2>/dev/null | col -b)
    [[ $rendered == *"LANTERNWARD(6)"* ]] || fail "the page renders without its heading"
    help=$("$game" --help)
    from_help=$(printf '%s\n' "$help" | option_column 2)
    from_man=$(printf '%s\n' "$rendered" | sed -n '/^OPTIONS/,/^[A-Z]/p' | option_column 7)
    [ -n "$from_help" ] || fail "--help lists no options"
    if [ "$from_help" != "$from_man" ]; then
        diff <(echo "$from_help") <(echo "$from_man") >&2 || true
        fail "--help and the manual page list different options (above: < --help, > man)"
    fi
    echo "--help and the manual page both list:"
    echo "$from_help"
    ;;

uninstall)
    target=$work/uninstall
    rm -rf "$target" && mkdir -p "$target/usr/share/applications"
    touch "$target/usr/share/applications/someone-else.desktop"
    DESTDIR=$target cmake --install "$build" --prefix /usr >/dev/null
    [ -x "$target/usr/bin/lanternward" ] || fail "nothing was installed to uninstall"
    DESTDIR=$target cmake -DBUILD="$build" -DPREFIX=/usr -P "$source/cmake/uninstall.cmake"
    left=$(cd "$target" && find . -type f ! -name someone-else.desktop)
    [ -z "$left" ] || fail "uninstall left files: $left"
    [ -f "$target/usr/share/applications/someone-else.desktop" ] || fail "uninstall removed a file that is not the game's"
    game_dirs=$(cd "$target" && find . -type d -name lanternward)
    [ -z "$game_dirs" ] || fail "uninstall left the game's folders: $game_dirs"
    ;;

package)
    out=$work/package
    rm -rf "$out" && mkdir -p "$out"
    (cd "$build" && cpack -G DEB -B "$out" >/dev/null)
    deb=$(ls "$out"/*.deb)
    listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||')
    # Debian keeps a game's program in /usr/games.
    while read -r f; do
        f=${f/#bin\//games/}
        grep -q "^usr/$f" <<< "$listing" || fail "the package lacks usr/$f"
    done < <(expected_files)
    if grep -q "^usr/bin/" <<< "$listing"; then fail "the package still has usr/bin"; fi
    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in libsdl2 libpng libvorbisfile libmpg123 libfreetype libfontconfig fonts-ipafont-gothic; do
        [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
    done
    dpkg-deb -I "$deb" postinst >/dev/null || fail "no postinst"
    dpkg-deb -I "$deb" postrm >/dev/null || fail "no postrm"
    lintian --fail-on error "$deb" || fail "lintian reports errors"
    echo "$deb: $(printf '%s\n' "$listing" | grep -c -v '/$') files; Depends: $depends"
    ;;

*) fail "unknown step $step" ;;
esac
