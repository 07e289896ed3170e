#!/usr/bin/env bash
# Reproduces the table "How the windows stack under a window manager" in
# docs/notes/measurements.md: runs the stacking probe (stacking_probe, built
# beside the tests as build/tests/stacking/stacking_probe) under each window
# manager asked for, on a virtual display of its own, once per row of the
# table (the owners its tool windows and modal boxes name), through the same
# steps. After each step it prints the probe's shown windows as the window
# manager stacks them (_NET_CLIENT_LIST_STACKING, bottom first), the active
# window (_NET_ACTIVE_WINDOW) and the minimised ones (WM_STATE Iconic); then
# what the row's cells are read from.
#
#   tests/stacking/stacking-table.sh PROBE [openbox|metacity ...]
#   ROW="group group" tests/stacking/stacking-table.sh PROBE openbox
#   MODALITY=window tests/stacking/stacking-table.sh PROBE
#
# Both window managers when none is named (metacity: apt-get install
# metacity). Not a test of the suite: the window manager's answers are read
# once they have stood still for a moment (SETTLE_S), and a row takes some
# seconds.
set -euo pipefail

probe=$(readlink -f "$1")
shift
managers=("$@")
[ ${#managers[@]} -gt 0 ] || managers=(openbox metacity)

# tool windows transient for / modal boxes transient for (the probe's
# options), the table's rows in order.
rows=(
  "main owner"
  "group-after owner"
  "group-after leader"
  "leader owner"
  "group group"
)
# ROW="TOOLS BOXES": that row only.
[ -z "${ROW:-}" ] || rows=("$ROW")
# MODALITY=window: window-modal boxes (QDialog::open()) instead of the
# program's application-modal ones.
MODALITY=${MODALITY:-application}
# How long the stacking, the activation and the minimised windows must stay
# the same to count as the window manager's answer to a step, and how long
# a step may take to get there.
SETTLE_S=0.3
SETTLE_MOST=60
# The grid a free spot to click is looked for on, in pixels.
GRID=20

work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- the probe's windows -----------------------------------------------------

# The X window of the probe's window titled $1 (its last showing), or empty.
id_of() { sed -n "s/^shown $1 \(0x[0-9a-f]*\)$/\1/p" "$work/out" | tail -n 1; }
# The title of the probe's window $1, or empty for another program's.
name_of() { sed -n "s/^shown \(.*\) $1$/\1/p" "$work/out" | tail -n 1; }

stacking() {
  xprop -root -notype _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*#//; s/,/ /g'
}
active() { xprop -root -notype _NET_ACTIVE_WINDOW | sed 's/^[^#]*# *//; s/,.*//'; }
iconic() { xprop -id "$1" -notype WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# "stack: main tool 1 box | active: box | minimised: tool 2": the probe's
# windows the window manager lists, bottom first.
snapshot() {
  local w n shown=() minimised=() a
  for w in $(stacking); do
    n=$(name_of "$w")
    [ -n "$n" ] || continue
    if iconic "$w"; then
      minimised+=("$n")
    elif viewable "$w"; then
      shown+=("$n")
    fi
  done
  a=$(name_of "$(active)")
  local IFS=,
  echo "stack: ${shown[*]:--} | active: ${a:--} | minimised: ${minimised[*]:--}"
}

# Waits until the window manager has answered the last step.
settle() {
  local last="" now i
  for ((i = 0; i < SETTLE_MOST; i++)); do
    now=$(snapshot)
    [ "$now" = "$last" ] && break
    last=$now
    sleep "$SETTLE_S"
  done
  state=$now
}

top() { sed 's/^stack: \([^|]*\) |.*/\1/; s/.*,//' <<<"$state"; }
focused() { sed 's/.*| active: \(.*\) |.*/\1/' <<<"$state"; }
minimised() { sed 's/.*| minimised: //' <<<"$state"; }

step() {
  settle
  printf '  %-34s %s\n' "$1" "$state"
}

# Sends a command to the probe; waits for the window it shows when one is
# named (a new showing of it).
probe_does() {
  local before i
  before=$(grep -c "^shown ${2:-} 0x" "$work/out" || true)
  [ -z "$1" ] || echo "$1" >&4
  if [ -n "${2:-}" ]; then
    for ((i = 0; i < SETTLE_MOST; i++)); do
      [ "$(grep -c "^shown $2 0x" "$work/out" || true)" -gt "$before" ] && break
      sleep "$SETTLE_S"
    done
  fi
}

# "x y w h" of window $1's inside on the screen.
inside() {
  xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
    /Width/ { w = $2 } /Height/ { h = $2 }
    END { print x + 0, y + 0, w + 0, h + 0 }'
}
# "x y w h" of the frame round window $1: its inside grown by the frame
# extents.
frame() {
  local x y w h l r t b
  read -r x y w h <<<"$(inside "$1")"
  read -r l r t b <<<"$(xprop -id "$1" -notype _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')"
  echo $((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))
}

# Clicks window $1 where no window stacked above it covers it: inside it,
# or on its title bar when $2 is "title". Says so when there is no such
# spot.
click() {
  local target x y w h l r t b above=() seen="" w2 fx fy fw fh px py covered
  target=$(id_of "$1")
  for w2 in $(stacking); do
    if [ "$w2" = "$target" ]; then
      seen=1
    elif [ -n "$seen" ] && viewable "$w2"; then
      above+=("$(frame "$w2")")
    fi
  done
  read -r x y w h <<<"$(inside "$target")"
  if [ "${2:-}" = title ]; then
    read -r l r t b <<<"$(xprop -id "$target" -notype _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')"
    y=$((y - t)) h=$t
  fi
  for ((py = y + h / 2; py < y + h; py += GRID)); do
    for ((px = x + GRID / 2; px < x + w; px += GRID)); do
      covered=""
      for f in "${above[@]}"; do
        read -r fx fy fw fh <<<"$f"
        if ((px >= fx && px < fx + fw && py >= fy && py < fy + fh)); then covered=1; fi
      done
      if [ -z "$covered" ]; then
        xdotool mousemove "$px" "$py" click 1
        return 0
      fi
    done
  done
  echo "  (no free spot on $1 to click)"
  return 1
}

# --- one row -----------------------------------------------------------------

row() {
  local manager=$1 tools=$2 boxes=$3 display clicks=0 ontop=0 focus=0 n
  : >"$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>/dev/null &
  pids+=($!)
  for ((n = 0; n < SETTLE_MOST; n++)); do
    [ -s "$work/display" ] && break
    sleep "$SETTLE_S"
  done
  display=$(cat "$work/display")
  export DISPLAY=":$display"
  case $manager in
    openbox) XDG_CACHE_HOME="$work/cache" openbox --sm-disable >/dev/null 2>&1 & ;;
    metacity) metacity --no-composite >/dev/null 2>&1 & ;;
  esac
  pids+=($!)
  for ((n = 0; n < SETTLE_MOST; n++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '#' && break
    sleep "$SETTLE_S"
  done
  rm -f "$work/in" && mkfifo "$work/in"
  : >"$work/out"
  "$probe" --tools "$tools" --boxes "$boxes" --modality "$MODALITY" <"$work/in" >"$work/out" 2>"$work/err" &
  pids+=($!)
  exec 4>"$work/in"

  echo "$manager: tool windows transient for $tools, $MODALITY-modal boxes for $boxes"
  for ((n = 0; n < SETTLE_MOST; n++)); do
    [ -n "$(id_of "probe main")" ] && break
    sleep "$SETTLE_S"
  done
  step "main window"
  probe_does "tool 1" "tool 1"
  probe_does "tool 2" "tool 2"
  step "tool 1, tool 2"
  click "probe main"
  step "click the main window"
  local buries=no
  [ "$(top)" = "probe main" ] && buries=yes

  # A modal box, then the clicks and Alt+Tab it must stay on top through.
  probe_does "box" "box"
  step "box"
  local opens=no
  [ "$(top)" = box ] && [ "$(focused)" = box ] && opens=yes
  local target
  for target in "probe main" "tool 1" "tool 1 title" "tool 2" "tool 2 title" alt+Tab; do
    if [ "$target" = alt+Tab ]; then
      xdotool key alt+Tab
    else
      click "${target% title}" "$([ "${target% title}" != "$target" ] && echo title)" || continue
    fi
    step "$target"
    clicks=$((clicks + 1))
    [ "$(top)" = box ] && ontop=$((ontop + 1))
    [ "$(focused)" = box ] && focus=$((focus + 1))
  done
  probe_does close
  step "close the box"

  probe_does "tool 3" "tool 3"
  step "tool 3"
  local newontop=no
  [ "$(top)" = "tool 3" ] && newontop=yes
  probe_does "tool 1"
  step "tool 1 brought back"
  local backontop=no
  [ "$(top)" = "tool 1" ] && backontop=yes
  xdotool windowminimize "$(id_of "tool 2")"
  step "minimise tool 2"
  local tominimise
  tominimise=$(minimised)
  probe_does "tool 2"
  step "tool 2 brought back"

  # A box owned by a tool window and a file dialog, clicked round the same.
  local kind boxontop ontop_toolbox ontop_file
  for kind in "toolbox 1" file; do
    local title=box
    [ "$kind" = file ] && title="file"
    probe_does "$kind" "$title"
    step "$kind"
    boxontop=0
    n=0
    for target in "probe main" "tool 1" "tool 3"; do
      click "$target" || continue
      step "$target"
      n=$((n + 1))
      [ "$(top)" = "$title" ] && [ "$(focused)" = "$title" ] && boxontop=$((boxontop + 1))
    done
    if [ "$kind" = file ]; then
      ontop_file="$boxontop of $n"
    else
      ontop_toolbox="$boxontop of $n"
    fi
    probe_does close
    step "close it"
  done

  # Last, as it may take the whole program with it: the box minimised.
  probe_does box box
  step "box"
  xdotool windowminimize "$(id_of box)"
  step "minimise the box"
  local minimised_box
  minimised_box=$(minimised)

  echo "  -- a click on the main window puts it above the tool windows: $buries"
  echo "  -- the box opens on top with the focus: $opens"
  echo "  -- after $clicks steps (the clicks, Alt+Tab): box on top $ontop, with the focus $focus"
  echo "  -- a new tool window on top: $newontop; an older one brought back on top: $backontop"
  echo "  -- minimising tool 2 minimises: $tominimise"
  echo "  -- a tool window's box on top with the focus after clicks: $ontop_toolbox"
  echo "  -- the file dialog on top with the focus after clicks: $ontop_file"
  echo "  -- minimising the box minimises: $minimised_box"

  probe_does quit
  exec 4>&-
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}

for manager in "${managers[@]}"; do
  for r in "${rows[@]}"; do
    # shellcheck disable=SC2086
    row "$manager" $r
  done
done
