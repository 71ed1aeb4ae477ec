#!/usr/bin/env bash
# Starts the Standalone build in a real X server (Xvfb), waits for its window, keeps a screenshot
# of it and checks that the window holds the editor at its size, with the knob panel and the
# equaliser graph drawn: the dark ground, the cyan title and the graph's 0 dB curve at known points.
#
# Usage: standalone-window.sh STANDALONE SCREENSHOT.png EDITOR_WIDTH EDITOR_HEIGHT
set -euo pipefail

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s '-screen 0 1280x1200x24' "$0" "$@"
fi

app=$1 shot=$2 width=$3 height=$4
scratch=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$scratch"; }
trap cleanup EXIT

# Its own home and shared folder: no settings, window size or shared files of the user's.
mkdir -p "$scratch/home" "$scratch/tmp"
HOME="$scratch/home" TMPDIR="$scratch/tmp" "$app" >"$scratch/app.log" 2>&1 &
pid=$!

fail() { echo "FAIL: $*"; exit 1; }

# The framework draws the window's frame itself: a one-pixel border round the content, the title
# bar and, without an audio device, a bar saying the input is muted, all above the editor.
geometry=""
for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || fail "the Standalone ended: $(cat "$scratch/app.log")"
    id=$(xwininfo -root -tree 2>/dev/null | awk '/"Deepline": \("Deepline"/ { print $1; exit }')
    if [ -n "$id" ]; then
        geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                                           /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
        read -r wx wy ww wh <<<"$geometry"
        [ "$ww" -eq $((width + 2)) ] && [ "$wh" -gt "$height" ] && break
    fi
    sleep 0.1
done
[ -n "$geometry" ] || fail "no Deepline window appeared"
read -r wx wy ww wh <<<"$geometry"
echo "window ${ww}x${wh} at +${wx}+${wy}"
[ "$ww" -eq $((width + 2)) ] || fail "window is $ww wide, expected the editor's $width plus its border"
above=$((wh - height - 2))
[ "$above" -ge 20 ] && [ "$above" -le 70 ] || fail "window is $wh high: $above px above a $height px editor"

# Editor coordinates within the screenshot.
ex=1
ey=$((wh - 1 - height))
pixel() { convert "$shot" -format "%[fx:int(255*p{$(($1 + ex)),$(($2 + ey))}.r)] %[fx:int(255*p{$(($1 + ex)),$(($2 + ey))}.g)] %[fx:int(255*p{$(($1 + ex)),$(($2 + ey))}.b)]" info:; }
near() { # r g b expected-r expected-g expected-b
    local d=$(( ($1 - $4) * ($1 - $4) + ($2 - $5) * ($2 - $5) + ($3 - $6) * ($3 - $6) ))
    [ "$d" -le 48 ]
}
count() { # colour fuzz w h x y: pixels of about that colour in a box of the editor
    convert "$shot" -crop "$3x$4+$(($5 + ex))+$(($6 + ey))" +repage -fuzz "$2" -fill white -opaque "$1" \
        -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:
}

# Takes a screenshot and sets `problem` to what it lacks, or to nothing.
look() {
    xwd -root -silent | convert xwd:- -crop "${ww}x${wh}+${wx}+${wy}" +repage "$shot"
    problem=""
    read -r r g b <<<"$(pixel 100 60)"
    near "$r" "$g" "$b" 16 19 28 || { problem="no dark ground at (100, 60): $r $g $b"; return; }
    title=$(count '#19f0d8' 12% 70 40 196 26)
    [ "$title" -ge 40 ] || { problem="no cyan title at the top of the panel ($title cyan pixels)"; return; }
    # The graph sits under the 670 px panel and the 26 px size bar; its 0 dB line is 109 px down.
    curve=$(count '#f7ecd2' 15% 600 5 150 $((26 + 670 + 107)))
    [ "$curve" -ge 400 ] || problem="no flat response curve on the graph's 0 dB line ($curve cream pixels)"
}

# A loaded machine may take a while to paint every widget for the first time.
for _ in $(seq 1 50); do
    look
    [ -z "$problem" ] && break
    sleep 0.2
done
[ -z "$problem" ] || fail "$problem"

echo "PASS: the editor fills the window, panel and graph drawn ($title title pixels, $curve curve pixels)"
