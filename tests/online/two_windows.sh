#!/bin/sh
# Two windows of tarn on one machine play online with nothing else running: the first one to go
# online finds no server on 127.0.0.1:7350 and starts one inside itself, the second finds that
# one. Both windows are driven with the pointer and keyboard of the X server (run under Xvfb),
# and the lobby and the two moments (both in the waiting room, then in the match) are kept as
# screenshots.
# Usage: two_windows.sh TARN SHOTS_DIR
set -eu
tarn=$1
shots=$2
work=$(mktemp -d)
p1=""
p2=""
cleanup() {
  for p in $p1 $p2; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
unset TARN_SERVER
export SDL_AUDIODRIVER=dummy

fail() {
  echo "two_windows: $*" >&2
  mkdir -p "$shots"
  import -window root -crop 910x800+0+0 +repage "$shots/two_windows_failure.png" || true
  for log in "$work"/*.log; do echo "== $log" >&2; cat "$log" >&2; done
  exit 1
}

if ss -ltn 'sport = :7350' | grep -q 7350; then fail "something already listens on 7350"; fi

# The window shows the 720 x 1280 canvas at 450 x 800: canvas (x, y), origin at the centre and y
# up, is window pixel (225 + 0.625 x, 400 - 0.625 y).
click() { # window-x-offset canvas-x canvas-y
  px=$(awk -v o="$1" -v x="$2" 'BEGIN { printf "%d", o + 225 + 0.625 * x }')
  py=$(awk -v y="$3" 'BEGIN { printf "%d", 400 - 0.625 * y }')
  xdotool mousemove "$px" "$py" click 1
  sleep 0.4
}

# The colour at a canvas point of the screenshot, as "r g b" (0-255).
colour() { # image window-x-offset canvas-x canvas-y
  px=$(awk -v o="$2" -v x="$3" 'BEGIN { printf "%d", o + 225 + 0.625 * x }')
  py=$(awk -v y="$4" 'BEGIN { printf "%d", 400 - 0.625 * y }')
  convert "$1" -format "%[fx:int(255*p{$px,$py}.r)] %[fx:int(255*p{$px,$py}.g)] %[fx:int(255*p{$px,$py}.b)]" info:
}

open_window() { # name x-offset -> sets window
  "$tarn" --scene MainMenu --seed 1 --data-dir "$work/$1" >"$work/$1.log" 2>&1 &
  pid=$!
  window=$(xdotool search --sync --all --onlyvisible --pid "$pid" --name Tarn | head -n 1)
  xdotool windowmove --sync "$window" "$2" 0
  sleep 1.5
}

# First start of each window: the privacy notice, a name, then the online lobby and Play now.
to_world_room() { # name x-offset window
  click "$2" 0 -128                  # the privacy notice's OK
  click "$2" 0 290                   # the name field of the first-run screen
  xdotool windowfocus --sync "$3"
  xdotool type --delay 50 "$1"
  sleep 0.3
  click "$2" 0 -372                  # Let's play
  click "$2" 0 -270                  # Play Online
  sleep 1.5                          # the lobby connects the chat
  if [ "$2" -eq 0 ]; then
    mkdir -p "$shots"
    import -window root -crop 450x800+0+0 +repage "$shots/OnlineLobby.png"
  fi
  click "$2" 0 130                   # Play now
  sleep 2
}

open_window anna 0
p1=$pid
w1=$window
open_window ben 460
p2=$pid
w2=$window
to_world_room anna 0 "$w1"
ss -ltnp 'sport = :7350' | grep -q "pid=$p1," || fail "the first window serves no room on 7350"
to_world_room ben 460 "$w2"
ss -ltnp 'sport = :7350' | grep -q "pid=$p2," && fail "the second window started a server too"

mkdir -p "$shots"
import -window root -crop 910x800+0+0 +repage "$work/room.png"
cp "$work/room.png" "$shots/OnlineTwoWindowsWaitingRoom.png"
# The host (the first window) has Go, on green; both still show the waiting room's dark backdrop.
set -- $(colour "$work/room.png" 0 -120 -340)
[ "$2" -gt "$1" ] && [ "$2" -gt "$3" ] || fail "no Go button on the host's window ($*)"

click 0 0 -340                       # Go
sleep 3
import -window root -crop 910x800+0+0 +repage "$work/match.png"
cp "$work/match.png" "$shots/OnlineTwoWindowsMatch.png"
for offset in 0 460; do
  kill -0 "$p1" && kill -0 "$p2" || fail "a window has closed"
  # The board's wood between the waiting room's badges is visible once the match has begun.
  set -- $(colour "$work/match.png" "$offset" 0 -60)
  [ "$1" -gt "$3" ] || fail "no board in the window at $offset ($*)"
  set -- $(colour "$work/room.png" "$offset" 0 -60)
  [ "$1" -lt 90 ] || fail "the waiting room did not cover the board at $offset ($*)"
done
echo "two_windows: both windows met through the first one's server and began the match"
