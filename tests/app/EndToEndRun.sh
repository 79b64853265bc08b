#!/usr/bin/env bash
# Usage: EndToEndRun.sh PROGRAM TEMPLATES ENGINE MODEL OUTPUT_DIR
#
# Lays out an install tree (bin/vantorel, bin/templates.json,
# bin/cuda/libstable-diffusion.so, Models/nano.ckpt), starts the program from
# bin/ on a private X server and uses it as a person would: types a prompt,
# presses "Create Icon", waits for the icon, ticks "Transparent background",
# saves it through "Save Icon" to an .ico file typed into the save dialog;
# then, from the keyboard only, makes a second icon and exports it for every
# platform (Ctrl+Return, Ctrl+E, Return: the export offers a folder named
# after the prompt in Pictures), opens the history and the preview, and quits
# with File > Exit. Checks the saved icon (every size, transparent corners,
# soft edges), the exported files and the exit status; keeps screenshots in
# OUTPUT_DIR (workbench.png is the README's screenshot).
# Exits 77 (skipped) when the model has not been built.
set -euo pipefail

program=$1 templates=$2 engine=$3 model=$4 output=$5
if [[ ! -f "$model" ]]; then
  echo "model $model not built (scripts/build-model); skipping"
  exit 77
fi
mkdir -p "$output"

tree=$(mktemp -d)
xserver="" app=""
cleanup() {
  [[ -n "$app" ]] && kill "$app" 2>/dev/null || true
  [[ -n "$xserver" ]] && kill "$xserver" 2>/dev/null || true
  rm -rf "$tree"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -n "${DISPLAY:-}" ]] && import -window root "$output/failure.png" 2>/dev/null || true
  [[ -f "$tree/program.log" ]] && sed 's/^/  program: /' "$tree/program.log" >&2
  exit 1
}

# Polls a command for up to $1 seconds.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

mkdir -p "$tree/bin/cuda" "$tree/Models" "$tree/saved" "$tree/home/Pictures"
cp "$program" "$tree/bin/vantorel"
cp "$templates" "$tree/bin/templates.json"
cp "$engine" "$tree/bin/cuda/libstable-diffusion.so"
ln -s "$(realpath "$model")" "$tree/Models/nano.ckpt"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$tree/display" 2>"$tree/xvfb.log" &
xserver=$!
wait_for 20 test -s "$tree/display" || fail "X server did not start"
export DISPLAY=":$(head -n1 "$tree/display")"
export QT_QPA_PLATFORM=xcb
# libxkbcommon-x11 calls strndup on keymap names that are not zero-terminated,
# which is allowed but trips AddressSanitizer's strict string checks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
# Keep the suppressions already in force and add those of the X11 libraries.
suppressions="$tree/lsan.supp"
cat "$(dirname "$0")/SystemLibraries.lsan.supp" >"$suppressions"
if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]+) && -f ${BASH_REMATCH[1]} ]]; then
  cat "${BASH_REMATCH[1]}" >>"$suppressions"
fi
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$suppressions"

# A home of its own: the export starts in its Pictures, the history lives in its data folder.
(cd "$tree/bin" && HOME="$tree/home" XDG_DATA_HOME="$tree/home/.local/share" XDG_CONFIG_HOME="$tree/home/.config" \
  exec ./vantorel) >"$tree/program.log" 2>&1 &
app=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vantorel$' | head -n1) ||
  fail "main window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"
menu=$((HEIGHT - 480)) # the client area is 908 x 480 below the menu bar
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
only_main_window_visible() { [[ $(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l) -le 1 ]]; }

click 200 $((menu + 60)) # prompt editor
xdotool type --delay 40 "calculator"
sleep 0.5
click 824 $((menu + 18)) # Create Icon
sleep 1
wait_for 300 only_main_window_visible || fail "the progress dialog did not close"
click 200 $((menu + 204)) # Transparent background, beside Save Icon
sleep 0.5
# The engine draws the transparent copy under the progress dialog.
wait_for 60 only_main_window_visible || fail "the progress dialog did not close after the box was ticked"

click 76 $((menu + 204)) # Save Icon
dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^Save As$' | head -n1) ||
  fail "save dialog did not appear"
xdotool mousemove --window "$dialog" 20 20 # keys go to the window under the pointer
xdotool type --delay 20 "$tree/saved/calculator"
xdotool key Return
wait_for 30 test -s "$tree/saved/calculator.ico" || fail "no icon saved"
sleep 0.5
import -window root "$output/screen.png"
import -window "$window" "$output/window.png"

# Three presses from a typed prompt to an exported icon.
click 200 $((menu + 60)) # prompt editor
xdotool key ctrl+a
xdotool type --delay 40 "podcast player"
xdotool key ctrl+Return
sleep 1
wait_for 300 only_main_window_visible || fail "the progress dialog did not close after the second icon"
# Without a window manager the keyboard focus leaves with the closed dialog;
# a click on the viewer brings it back, as a window manager would.
click 600 $((menu + 340))
xdotool key ctrl+e
timeout 30 xdotool search --sync --onlyvisible --name '^Export App Icons$' >/dev/null ||
  fail "export dialog did not appear"
sleep 0.5
xdotool key Return
exported="$tree/home/Pictures/podcast-player"
wait_for 120 test -s "$exported/icon.icns" || fail "no icons exported into $exported"
wait_for 60 only_main_window_visible || fail "the progress dialog did not close after the export"
click 600 $((menu + 340))
for file in icon.ico icon.icns favicon.ico hicolor/48x48/apps/podcast-player.png; do
  [[ -s "$exported/$file" ]] || fail "export lacks $file"
done
xdotool key ctrl+h ctrl+p
xdotool windowmove "$window" 0 0 windowsize "$window" 1280 800
sleep 3 # the preview draws every size
import -window "$window" "$output/workbench.png"

click 20 $((menu / 2)) # File
sleep 0.5
xdotool key Up Return # Exit, the File menu's last item
status=0
timeout 60 tail --pid="$app" -f /dev/null || fail "the program did not end"
wait "$app" || status=$?
app=""
[[ $status -eq 0 ]] || fail "exit status $status"

python3 - "$tree/saved/calculator.ico" <<'PY' || fail "the saved icon is not a valid multi-size ICO with a transparent background"
import struct, sys, zlib

def alphas(png):
    """The alpha values of an 8-bit RGBA PNG, row by row."""
    width, height = struct.unpack_from(">II", png, 16)
    at, idat = 8, b""
    while at < len(png):
        length, kind = struct.unpack_from(">I4s", png, at)
        if kind == b"IDAT":
            idat += png[at + 8:at + 8 + length]
        at += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), 4 * width, [], bytearray(4 * width)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line[3::4])
        previous = line
    return rows

data = open(sys.argv[1], "rb").read()
reserved, kind, count = struct.unpack_from("<HHH", data, 0)
assert (reserved, kind, count) == (0, 1, 6), (reserved, kind, count)
sizes = []
for i in range(count):
    w, h, colours, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
    png = data[offset:offset + length]
    assert png[:8] == b"\x89PNG\r\n\x1a\n", i
    pw, ph, depth, colour_type = struct.unpack_from(">IIBB", png, 16)
    assert (pw, ph) == (w, h) and colour_type == 6 and bits == 32, (i, pw, ph, colour_type, bits)
    sizes.append(w)
assert sizes == [16, 24, 32, 48, 64, 128], sizes
rows = alphas(png)
corners = [rows[0][0], rows[0][-1], rows[-1][0], rows[-1][-1]]
soft = sum(1 for row in rows for alpha in row if 0 < alpha < 255)
assert corners == [0, 0, 0, 0] and soft > 0, (corners, soft)
print("saved icon:", len(data), "bytes, sizes", sizes, "; soft edge pixels", soft)
PY
echo "end-to-end run passed; screenshots in $output"
