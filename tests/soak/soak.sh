#!/usr/bin/env bash
# A long random player for one game under the sanitizers:
#
#   soak.sh drizzlewick|quorrel SECONDS [SEED]
#
# The sanitizer build of the game runs under its own Xvfb and openbox with a home of its own
# and is driven with seeded random input: pointer moves, clicks of every button (double
# clicks, presses held while keys open and close dialogs), drags, the game's keys, typed
# text with non-Latin letters, clipboard copy and paste, resizing, minimising, restoring and
# Alt+F4. Whenever the program ends it is started again.
#
# It fails when the program ends other than through its own exit with code 0, prints a
# sanitizer report, stops answering (a ping and a redraw after an Expose, each within a
# second; see soak-probe), or leaves a data file that does not read back whole and in range.
#
# The seed fixes the sequence of random choices; where each lands still depends on the
# program's own timing (how long a start or a dialog takes), so a run repeats closely, not
# exactly. The last line is a summary: seed, inputs, starts, problems.

set -uo pipefail
game="${1:?game}"
seconds="${2:-60}"
seed="${3:-$(((RANDOM << 15) | RANDOM))}"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

RANDOM=$seed
inputs=0
starts=0
ends=0
clean_ends=0
probes=0
problems=0
logs="${SOAK_LOGS:-$repo_root/build/soak}/$game-$seed"
rm -rf "$logs"
mkdir -p "$logs"

problem() {
  ((++problems))
  printf 'soak %s: PROBLEM: %s\n' "$game" "$*" | tee -a "$logs/problems.txt" >&2
}

soak_home
soak_display || exit 1
folder="$soak_work/drizzlewick"
case "$game" in
  drizzlewick)
    soak_shooter_folder "$folder"
    program="$folder/drizzlewick"
    ;;
  quorrel)
    program="$build/quorrel/quorrel"
    ;;
  *)
    echo "unknown game $game" >&2
    exit 1
    ;;
esac
echo "soak $game: seed $seed, $seconds s, display $DISPLAY, logs in $logs" >&2

# r: a random number below $1 (kept out of subshells, which would reseed).
r=0
rnd() { r=$((RANDOM % $1)); }
pick() {
  rnd $#
  shift "$r"
  picked="$1"
}

# The keys each game answers to, and what a player types.
if [[ $game == drizzlewick ]]; then
  keys=(F1 F2 F3 Return Escape Tab Left Right Up Down space BackSpace Delete Home End
    a b c n q s y z A Z 1 5 0 KP_Enter shift+Tab F11 alt+Return)
else
  keys=(ctrl+F1 ctrl+F2 ctrl+F3 ctrl+1 ctrl+2 ctrl+3 ctrl+4 ctrl+5 ctrl+6 ctrl+7 ctrl+8 ctrl+9
    shift+F1 shift+F2 shift+F3 shift+F4 shift+F5 alt+x alt+s alt+m F1 F2 Escape
    alt+g alt+o alt+h alt+f Return Escape Left Right Up Down Tab space)
fi
texts=("Ann" "Zoë Ørsted" "Привет, мир" "Ωμέγα" "漢字かな" "שלום" "ﾊﾝｶｸ" "🙂🎈" "a	b" "O'Brien & \"Co\" <x>"
  "$(printf 'x%.0s' {1..60})" "Ŀŀ ĳ ǅ")

pid=0
run_log=""
started_at=0

start_program() {
  ((++starts))
  run_log="$logs/run-$starts.log"
  if [[ $game == drizzlewick ]]; then
    soak_start "$folder" "$program" "$run_log"
  else
    soak_start "$soak_work" "$program" "$run_log"
  fi
  started_at=$SECONDS
}

check_files() {
  local out
  if [[ $game == drizzlewick ]]; then
    out="$(soak_check_shooter_files "$folder")" || problem "after run $starts: $out"
  else
    out="$(soak_check_quorrel_settings)" || problem "after run $starts: $out"
  fi
}

# Called once the program has ended: its exit code, its log, its files.
program_ended() {
  local code=0
  wait "$pid" || code=$?
  ((++ends))
  ((code == 0)) && ((++clean_ends))
  if ((code != 0)); then
    problem "run $starts ended with exit code $code (log $run_log)"
  fi
  if soak_sanitizer_report "$run_log"; then
    problem "run $starts printed a sanitizer report (log $run_log)"
  fi
  check_files
  local left
  left="$(soak_leftovers "$folder"; soak_leftovers "$XDG_CONFIG_HOME/Orbelin")"
  [[ -z $left ]] || problem "after run $starts temporary files are left: $left"
  pid=0
}

running() { ((pid > 0)) && soak_alive "$pid"; }

# The program's visible windows, and the geometry of one of them.
windows=()
list_windows() {
  mapfile -t windows < <(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)
}
wx=0 wy=0 ww=0 wh=0 win=""
choose_window() {
  win=""
  list_windows
  ((${#windows[@]} > 0)) || return 1
  pick "${windows[@]}"
  win="$picked"
  local X Y WIDTH HEIGHT
  soak_geometry "$win"
  wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
  ((ww > 0 && wh > 0))
}

# A point inside the chosen window (now and then on its edge or just outside it).
px=0 py=0
point() {
  rnd 20
  if ((r == 0)); then
    rnd $((ww + 40)); px=$((wx - 20 + r))
    rnd $((wh + 40)); py=$((wy - 20 + r))
  else
    rnd "$ww"; px=$((wx + r))
    rnd "$wh"; py=$((wy + r))
  fi
  ((px < 0)) && px=0
  ((py < 0)) && py=0
}

# A program whose every window is minimised (Quorrel has a minimise button of its own) gets
# them back as a player would, from the task list.
restore_windows() {
  local id
  for id in $(xdotool search --pid "$pid" 2>/dev/null); do
    [[ "$(xprop -id "$id" WM_STATE 2>/dev/null)" == *Iconic* ]] || continue
    x windowactivate "$id"
    ((inputs += 1))
  done
}

one_action() {
  if ! choose_window; then
    ((SECONDS - started_at > 3)) && restore_windows
    sleep 0.1
    return
  fi
  point
  rnd 100
  local action=$r
  if ((action < 20)); then
    x mousemove "$px" "$py"
    ((inputs += 1))
  elif ((action < 42)); then
    # The other buttons only on the program: on the desktop they open the window
    # manager's menus, whose Exit would end it.
    local button=1
    rnd 8; ((r == 0)) && button=3
    ((r == 1)) && button=2
    ((px < wx || py < wy || px >= wx + ww || py >= wy + wh)) && button=1
    x mousemove "$px" "$py" click "$button"
    ((inputs += 2))
  elif ((action < 48)); then
    x mousemove "$px" "$py" click --repeat 2 --delay 40 1
    ((inputs += 3))
  elif ((action < 53)); then
    # A press held while a key opens or closes a dialog, let go elsewhere.
    pick "${keys[@]}"
    local key="$picked"
    x mousemove "$px" "$py" mousedown 1 sleep 0.2 key "$key" sleep 0.4
    point
    x mousemove "$px" "$py" mouseup 1
    ((inputs += 5))
  elif ((action < 58)); then
    # A drag in a few steps.
    x mousemove "$px" "$py" mousedown 1
    local step
    for step in 1 2 3 4; do
      point
      x mousemove "$px" "$py"
    done
    x mouseup 1
    ((inputs += 6))
  elif ((action < 60)); then
    # The heading row: menus for Quorrel, the top controls for the shooter; then a walk
    # through what opened.
    rnd 320; px=$((wx + 5 + r))
    py=$((wy + 10))
    x mousemove "$px" "$py" click 1
    local walk
    rnd 4
    for ((walk = 0; walk <= r; ++walk)); do
      pick Down Down Right Left Up Return Escape
      x key "$picked"
    done
    ((inputs += 3 + r))
  elif ((action < 80)); then
    pick "${keys[@]}"
    x key "$picked"
    ((inputs += 1))
  elif ((action < 85)); then
    pick "${texts[@]}"
    x type --delay 8 -- "$picked"
    ((inputs += ${#picked}))
  elif ((action < 89)); then
    # The clipboard: copy from the program and read it back, or offer text and paste it.
    rnd 2
    if ((r == 0)); then
      pick ctrl+c ctrl+Insert ctrl+a
      x key "$picked"
      timeout 2 xclip -o -selection clipboard >/dev/null 2>&1
    else
      pick "${texts[@]}"
      printf '%s' "$picked" | timeout 2 xclip -i -selection clipboard -loops 1 >/dev/null 2>&1 &
      sleep 0.05
      pick ctrl+v shift+Insert
      x key "$picked"
    fi
    ((inputs += 1))
  elif ((action < 92)); then
    local width height
    rnd 900; width=$((150 + r))
    rnd 700; height=$((120 + r))
    x windowsize "$win" "$width" "$height"
    ((inputs += 1))
  elif ((action < 94)); then
    wmctrl -i -r "$win" -b toggle,maximized_vert,maximized_horz >/dev/null 2>&1
    ((inputs += 1))
  elif ((action < 97)); then
    x windowminimize "$win"
    rnd 10
    sleep "0.$r"
    pick "${keys[@]}"
    x key "$picked"
    x windowactivate "$win"
    ((inputs += 3))
  elif ((action < 99)); then
    x windowactivate "$win" key alt+F4
    ((inputs += 1))
  else
    # Another pause, longer than the rest, for whatever was animating to finish.
    rnd 20
    sleep "$((r / 10)).$((r % 10))"
  fi
}

# What a hang looks like from outside, and what covers the program's windows.
hang_report() {
  soak_process_report "$pid"
  echo "stacking, bottom to top:"
  local frame
  for frame in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
    printf '%s %s\n' "$frame" "$(xwininfo -id "$frame" | grep -E 'Map State|geometry' | tr -s ' \n' ' ')"
  done
}

# Asks the program whether it answers; twice in a row without an answer is a hang (one miss
# is forgiven, since the machine is shared and a sanitizer build is slow).
misses=0
probe_program() {
  list_windows
  ((${#windows[@]} > 0)) || return 0
  ((++probes))
  local why
  if why="$(ASAN_OPTIONS=detect_leaks=0 "$probe" "${windows[@]}" 2>&1)"; then
    misses=0
    return 0
  fi
  running || return 0
  if ((++misses >= 2)); then
    problem "run $starts stopped answering: $why"
    import -window root "$logs/hung-$starts.png" >/dev/null 2>&1 || true
    hang_report >"$logs/hung-$starts.txt" 2>&1
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=0
    misses=0
  fi
}

# The game's own way out, for the end of the run: Alt+F4, Return or Escape on whatever
# asks, the shooter's close button and the Quit of its confirmation, Quorrel's Alt+X.
close_program() {
  local attempt
  for ((attempt = 0; attempt < 40 && pid > 0; ++attempt)); do
    running || break
    restore_windows
    if choose_window; then
      case $((attempt % 4)) in
        0) x windowactivate "$win" key alt+F4 ;;
        1) [[ $game == quorrel ]] && x windowactivate "$win" key alt+x || x key Escape ;;
        2)
          if [[ $game == drizzlewick ]] && ((ww == 800 && wh == 600)); then
            x mousemove $((wx + 777)) $((wy + 17)) click 1
          else
            x key Return
          fi
          ;;
        3)
          if [[ $game == drizzlewick ]] && ((ww == 339 && wh == 413)); then
            x mousemove $((wx + 260)) $((wy + 225)) click 1
          else
            x key Escape
          fi
          ;;
      esac
    fi
    sleep 0.5
  done
  if running; then
    problem "run $starts could not be closed through the game's own exit"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=0
  elif ((pid > 0)); then
    program_ended
  fi
}

wm_restarts=0
deadline=$((SECONDS + seconds))
last_probe=$SECONDS
actions=0
while ((SECONDS < deadline)); do
  soak_keep_wm || ((++wm_restarts))
  if ((pid == 0)); then
    start_program
  elif ! running; then
    program_ended
    start_program
  fi
  # A start under the sanitizers takes a while; the files are checked meanwhile too.
  if ((SECONDS - started_at < 1)); then
    sleep 0.2
    continue
  fi
  one_action
  ((++actions))
  if ((SECONDS != last_probe)); then
    last_probe=$SECONDS
    running && probe_program
  fi
  # Now and then the files are checked while the program runs: every write is whole.
  if ((actions % 50 == 0)); then check_files; fi
done
close_program

opened=0
[[ -f "$soak_work/opened.log" ]] && opened=$(wc -l <"$soak_work/opened.log")
if ((problems == 0)); then
  rm -f "$logs"/run-*.log
fi
printf 'soak %s: seed %s, %s s, %d inputs (%d actions), %d starts, %d ends (%d through the game exit with code 0), %d probes, %d links opened, %d window manager restarts, %d problems\n' \
  "$game" "$seed" "$seconds" "$inputs" "$actions" "$starts" "$ends" "$clean_ends" "$probes" "$opened" "$wm_restarts" "$problems"
((problems == 0))
