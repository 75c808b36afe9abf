#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Spectrum windows of the real reader on a virtual X server, with openbox
# unless KLANO_WM=none:
#  - a batch of three tones opens three windows titled with their tone files,
#    cascading from the instrument window, every one wholly on screen;
#  - Alt+F4 on the middle one closes just that one (with a window manager);
#  - a batch that stops at a row without a tone file leaves the window opened
#    before the message titled and drawn to scale, while the message is up.
#   windows.sh <klano-reader> <examples folder>
# Exit 0: passed; 77: skipped (tools missing outside CI); else failed.
reader=$(realpath -- "${1:?usage: windows.sh <klano-reader> <examples folder>}")
examples=$(cd "${2:?usage: windows.sh <klano-reader> <examples folder>}" && pwd)
shot_prefix=windows_${KLANO_WM:-openbox}
source "$(dirname -- "${BASH_SOURCE[0]}")/harness.sh"

tools=(Xvfb xdotool import convert xprop xwininfo)
[[ "$wm" == openbox ]] && tools+=(openbox)
need_tools "${tools[@]}"

step=22

# The sample violin without the tone file of its second row (g#3).
db="$work/klano ƒ"
mkdir -p "$db"
cp -r "$examples/klano ƒ/Violine" "$db/Violine" || fail "cannot copy the sample violin"
rm -f "$db/Violine/Violine g#3.txt"

start_display
start_reader "$reader"
instr=$(open_instrument "$db/Violine") || exit 1
sleep 1

read -r ix iy iw ih < <(geometry "$instr")
bar=$((ih - 478)) # the menu bar above the content
echo "instrument window at $ix,$iy, ${iw}x$ih, menu bar $bar px"

# Clicks at a point of a window's content (below its menu bar).
click_content() {
    local x y w h
    read -r x y w h < <(geometry "$1")
    xdotool mousemove "$((x + $2))" "$((y + bar + $3))"
    sleep 0.1
    if [[ -n "${4:-}" ]]; then
        xdotool keydown "$4" click 1 keyup "$4"
    else
        xdotool click 1
    fi
    sleep 0.2
}

# The middle of row r of the list (from 0), in content pixels: the list sits
# at 20,14; its header and rows, in 12-pixel text, are 19 and 18 pixels high.
row_y() {
    echo $((14 + 19 + $1 * 18 + 9))
}

# Selects rows $1 to $2 of the list with a click and a shift-click, then
# presses "Zeigen".
show_rows() {
    click_content "$instr" 60 "$(row_y "$1")"
    click_content "$instr" 60 "$(row_y "$2")" shift
    sleep 0.3
    click_content "$instr" 75 462 # "Zeigen"
}

wait_for_windows() { # title... ; prints the ids in the order given
    local t id
    for t in "$@"; do
        id=$(wait_for_title "$t" 20) || fail "no window titled \"$t\""
        echo "$id"
    done
}

# The pixels of a content pixel row of a window's picture that have a
# colour, counted in a screenshot of the whole screen (a window covered in
# part by another still counts its uncovered part).
colour_in_row() { # colour shot id y
    local x y w h
    read -r x y w h < <(geometry "$3")
    convert "$2" -crop "${w}x1+$x+$((y + bar + $4))" txt:- | grep -ci "$1"
}
green_in_row() { colour_in_row '#00FF00' "$@"; } # the axes
blue_in_row() { colour_in_row '#007EFF' "$@"; }  # the harmonics' levels

# ------------------------------------------------ a batch of three tones
show_rows 2 4
mapfile -t batch < <(wait_for_windows "Violine a3.txt" "Violine a#3.txt" "Violine h3.txt")
sleep 1
screenshot "${shot_prefix}_batch.png"
read -r ifx ify < <(frame_origin "$instr")
px=$ifx
py=$ify
for id in "${batch[@]}"; do
    expect_on_screen "$id"
    read -r fx fy < <(frame_origin "$id")
    title=$(xdotool getwindowname "$id")
    ((fx == px + step && fy == py + step)) ||
        fail "\"$title\" at $fx,$fy, not $step px right of and below $px,$py"
    px=$fx
    py=$fy
done

if [[ "$wm" != none ]]; then
    # ------------------------------------------ Alt+F4 on the middle one
    xdotool windowactivate --sync "${batch[1]}" 2>/dev/null || fail "cannot activate the middle window"
    sleep 0.5
    xdotool key alt+F4
    sleep 1
    screenshot "${shot_prefix}_altf4.png"
    xdotool search --onlyvisible --name '^Violine a#3\.txt$' >/dev/null &&
        fail "Alt+F4 left the middle window open"
    for t in "Violine a3.txt" "Violine h3.txt"; do
        xdotool search --onlyvisible --name "^${t}\$" >/dev/null ||
            fail "Alt+F4 on the middle window closed \"$t\" too"
    done
    reader_alive || fail "the reader ended after Alt+F4"
    echo "Alt+F4 closed the middle window only"

    # -------------------- broad lines stay while the window is moved by its frame
    # openbox holds the keyboard while a window is dragged by its title bar;
    # getting the focus back then is no new activation, which would choose
    # fine lines again.
    win=${batch[2]}
    xdotool windowactivate --sync "$win" 2>/dev/null || fail "cannot activate \"Violine h3.txt\""
    sleep 0.5
    shot="$outdir/${shot_prefix}_fine.png"
    import -window root "$shot" || fail "no screenshot"
    fine=$(blue_in_row "$shot" "$win" 195)
    xdotool key ctrl+f
    sleep 1
    shot="$outdir/${shot_prefix}_broad.png"
    import -window root "$shot" || fail "no screenshot"
    broad=$(blue_in_row "$shot" "$win" 195)
    ((broad > 2 * fine && fine > 0)) || fail "Ctrl+F gave $broad blue pixels in row 195, fine lines $fine"
    read -r fx fy < <(frame_origin "$win")
    read -r l r t b < <(extents "$win")
    xdotool mousemove $((fx + 300)) $((fy + t / 2))
    sleep 0.2
    xdotool mousedown 1
    sleep 0.3
    for i in $(seq 1 10); do
        xdotool mousemove $((fx + 300 + 4 * i)) $((fy + t / 2 + 3 * i))
        sleep 0.05
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 1
    read -r mx my < <(frame_origin "$win")
    ((mx != fx || my != fy)) || fail "dragging the title bar did not move the window"
    shot="$outdir/${shot_prefix}_moved.png"
    import -window root "$shot" || fail "no screenshot"
    moved=$(blue_in_row "$shot" "$win" 195)
    echo "blue pixels in row 195: fine $fine, broad $broad, after moving by the frame $moved"
    ((moved == broad)) || fail "moving the window by its frame changed its lines ($broad blue pixels, now $moved)"
fi

# ---------------------------- a batch that stops at a row without a file
# Without a window manager nothing raises a clicked window: raise it here.
xdotool windowraise "$instr"
xdotool windowactivate --sync "$instr" 2>/dev/null || xdotool windowfocus "$instr"
sleep 0.5
show_rows 0 2
g3=$(wait_for_title "Violine g3.txt" 20) || fail "the window of the first row is not titled \"Violine g3.txt\""
box=$(wait_for_title "KLANO Reader" 20) || fail "no not-found message"
sleep 1
shot="$outdir/${shot_prefix}_notfound.png"
import -window root "$shot" || fail "no screenshot"
echo "screenshot: $shot"
[[ "$(xdotool getwindowname "$g3")" == "Violine g3.txt" ]] || fail "the first window lost its title"
# Drawn to scale, the frequency axis runs along content row 200; unscaled it
# would run along row 0, with every label piled in the top left corner.
axis=$(green_in_row "$shot" "$g3" 200)
top=$(green_in_row "$shot" "$g3" 0)
echo "green pixels: $axis in content row 200, $top in row 0"
((axis >= 100)) || fail "the window opened before the message shows no frequency axis at row 200"
((top < 20)) || fail "the window opened before the message is drawn unscaled"
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
xdotool key Return
sleep 1
xdotool search --onlyvisible --name '^Violine a#4\.txt$' >/dev/null &&
    fail "the batch went on after the not-found message"
reader_alive || fail "the reader ended"
echo "spectrum window test passed"
exit 0
