#!/usr/bin/env bash
# Fault runs: the games' saved files survive a kill at any moment, a full disk and a
# read-only one.
#
#   faults.sh drizzlewick|quorrel ROUNDS [SEED]
#
# The files live on a tmpfs of the run's own (mount -t tmpfs: we run as root; a file-size
# limit would only model a full disk, not a read-only one, and a loop image needs a
# filesystem tool besides). Each round does one of:
#   kill-play   SIGKILL at a random moment while the game runs (the shooter: while playing)
#   kill-exit   SIGKILL at a random moment of the game's exit flow, which writes the files
#   kill-write  SIGKILL from strace exactly at the Nth fsync or rename of the exit flow: in
#               the middle of writing a file
#   full        the file system full to the last few pages, then the game's own exit
#   read-only   the file system remounted read-only while the game runs, then its exit
# After each round every file that was there is still there and reads back whole and in
# range (the old one or the new one); the next round's start must not trip over anything
# a killed one left, and a clean exit leaves no temporary file behind.

set -uo pipefail
game="${1:?game}"
rounds="${2:-20}"
seed="${3:-$(((RANDOM << 15) | RANDOM))}"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
RANDOM=$seed

logs="${SOAK_LOGS:-$repo_root/build/soak}/faults-$game-$seed"
rm -rf "$logs"
mkdir -p "$logs"
problems=0
problem() {
  ((++problems))
  printf 'faults %s: PROBLEM: %s\n' "$game" "$*" | tee -a "$logs/problems.txt" >&2
}

soak_home
soak_display || exit 1
mnt="$soak_work/mnt"
mkdir -p "$mnt"
if [[ $game == drizzlewick ]]; then
  mount -t tmpfs -o size=256m tmpfs "$mnt" || exit 1
  soak_shooter_folder "$mnt"
  program="$mnt/drizzlewick"
  data="$mnt"
else
  rmdir "$mnt"
  mnt="$XDG_CONFIG_HOME/Orbelin"
  mkdir -p "$mnt"
  mount -t tmpfs -o size=1m tmpfs "$mnt" || exit 1
  data="$mnt"
  program="$build/quorrel/quorrel"
fi
echo "faults $game: seed $seed, $rounds rounds, display $DISPLAY, logs in $logs" >&2

x() { xdotool "$@" >/dev/null 2>&1; }

pid=0
start_program() {
  if [[ $game == drizzlewick ]]; then
    (cd "$data" && exec "$program") >/dev/null 2>"$logs/run-$round.log" &
  else
    (cd "$soak_work" && exec "$program") >/dev/null 2>"$logs/run-$round.log" &
  fi
  pid=$!
}

# The program's visible window of that size; sets wx wy.
wx=0 wy=0
wait_window() {
  local width="$1" height="${2:-0}" tries id
  for ((tries = 0; tries < ${3:-150}; ++tries)); do
    kill -0 "$pid" 2>/dev/null || return 1
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      local X=0 Y=0 WIDTH=0 HEIGHT=0
      eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
      if [[ $width == any ]] || ((WIDTH == width && HEIGHT == height)); then
        wx=$X wy=$Y
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# Up to the shooter's play window (the intro clicked away), or Quorrel's window.
reach_play() {
  if [[ $game == drizzlewick ]]; then
    wait_window 256 333 || return 1
    x mousemove $((wx + 128)) $((wy + 160)) sleep 0.1 click 1
    wait_window 800 600
  else
    wait_window any
  fi
}

# Some play that changes what is saved: shots, the shooter's options; Quorrel's settings.
play_a_little() {
  local n
  for ((n = RANDOM % 6; n > 0; --n)); do
    if [[ $game == drizzlewick ]]; then
      x mousemove $((wx + 100 + RANDOM % 600)) $((wy + 100 + RANDOM % 400)) click 1 sleep 0.3
    else
      local keys=(ctrl+F1 ctrl+F2 ctrl+F3 shift+F1 shift+F2 shift+F3 shift+F4 shift+F5 ctrl+1 ctrl+5 ctrl+9 alt+m alt+s)
      x key "${keys[RANDOM % ${#keys[@]}]}" sleep 0.2
    fi
  done
}

# The game's own exit, as far as it asks.
begin_exit() {
  if [[ $game == drizzlewick ]]; then
    # A dialog the play opened (the result of a finished game) holds the play window; it
    # is answered first.
    local tries id
    for ((tries = 0; tries < 4; ++tries)); do
      local other=""
      for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        local WIDTH=0 HEIGHT=0
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
        ((WIDTH == 800 && HEIGHT == 600)) || other="$id"
      done
      [[ -n $other ]] || break
      if ((tries % 2 == 0)); then x windowactivate --sync "$other" key Escape; else x windowactivate --sync "$other" key Return; fi
      sleep 0.5
    done
    x mousemove $((wx + 777)) $((wy + 17)) sleep 0.1 click 1
    wait_window 339 413 60 || return 1
    x mousemove $((wx + 260)) $((wy + 225)) sleep 0.1 click 1
  else
    local id
    id="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)"
    [[ -n $id ]] && x windowactivate --sync "$id"
    x key alt+x
  fi
}

# Presses Return on every window of the program but the play window and its dialogs (the
# message boxes), noting their text in the log.
messages=0
answer_message_boxes() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    local WIDTH=0 HEIGHT=0
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
    if ((WIDTH == 800 && HEIGHT == 600)) || ((WIDTH == 339 && (HEIGHT == 413 || HEIGHT == 259))); then
      continue
    fi
    ((++messages))
    echo "round $round: a message box answered" >>"$logs/messages.txt"
    x windowactivate --sync "$id" key Return
  done
}

# Waits for the program to end; its exit code, or 124 when it had to be killed. (A process
# counts as ended once it is a zombie or gone: the shell may reap it at any moment.)
ended() {
  local state
  state="$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)"
  [[ -z $state || $state == Z ]]
}
finish() {
  local tries
  for ((tries = 0; tries < ${1:-200}; ++tries)); do
    ended && break
    # A save that failed (a full or read-only disk) is told in a message box, which
    # waits for the player: it is read into the log and answered.
    if [[ $game == drizzlewick ]] && ((tries % 10 == 9)); then
      answer_message_boxes
    fi
    sleep 0.1
  done
  if ! ended; then
    { echo "round $round:"; soak_process_report "$pid"; } >>"$logs/not-ended.txt" 2>&1
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 124
  fi
  local code=0
  wait "$pid" || code=$?
  return "$code"
}

check_files() {
  if [[ $game == drizzlewick ]]; then
    soak_check_shooter_files "$data"
  else
    soak_check_quorrel_settings
  fi
}

files_now() {
  (cd "$data" && find . -maxdepth 1 -type f \( -name '*.dat' -o -name '*.conf' \) -printf '%f\n' | sort)
}

# A first clean round makes the files every later round starts from.
round=0
start_program
if ! reach_play; then
  problem "the first start did not reach play (log $logs/run-0.log)"
  exit 1
fi
play_a_little
begin_exit
finish || problem "the first clean exit ended with code $?"
check_files >"$logs/check.txt" || problem "first clean exit: $(cat "$logs/check.txt")"

declare -A tally=()
declare -A killed_in=()
declare -A kills=()
leftovers_seen=0
for ((round = 1; round <= rounds; ++round)); do
  scenarios=(kill-play kill-exit kill-write kill-write full read-only)
  scenario="${scenarios[RANDOM % ${#scenarios[@]}]}"
  tally[$scenario]=$((${tally[$scenario]:-0} + 1))
  before="$(files_now)"
  left_before="$(soak_leftovers "$data")"
  start_program
  if ! reach_play; then
    problem "round $round ($scenario): the start did not reach play; left before it: ${left_before:-none} (log $logs/run-$round.log)"
    finish 1
    continue
  fi
  # A clean start removes what an earlier killed save left behind.
  [[ -n $left_before ]] && ((++leftovers_seen))
  expect_exit=0
  case "$scenario" in
    kill-play)
      play_a_little
      sleep "0.$((RANDOM % 10))"
      kill -9 "$pid"
      expect_exit=137
      ;;
    kill-exit)
      play_a_little
      begin_exit
      sleep "0.$((RANDOM % 5))$((RANDOM % 10))"
      kill -9 "$pid" 2>/dev/null
      expect_exit=any
      ;;
    kill-write)
      play_a_little
      # The shooter saves two or three files at its exit; Quorrel's settings go through two
      # renames (the toolkit's into the sibling, ours over the old file).
      saves=2
      [[ $game == drizzlewick ]] && saves=3
      call=$((1 + RANDOM % saves))
      # The shooter flushes each new file before its rename; the toolkit under Quorrel
      # links an unnamed file into the folder, then renames it.
      if ((RANDOM % 2 == 0)); then
        syscall=rename,renameat,renameat2
      elif [[ $game == drizzlewick ]]; then
        syscall=fsync
      else
        syscall=linkat
      fi
      strace -f -q -o /dev/null -p "$pid" -e trace=fsync,fdatasync,linkat,rename,renameat,renameat2 \
        -e inject="$syscall":signal=KILL:when="$call" &
      tracer=$!
      sleep 0.5
      begin_exit
      killed_in["$syscall#$call"]=1
      expect_exit=any
      ;;
    full)
      play_a_little
      # Only ever the run's own small tmpfs, and never more than it holds.
      if [[ "$(stat -f -c %T "$mnt")" != tmpfs ]] || ! mountpoint -q "$mnt"; then
        problem "round $round: $mnt is not the run's tmpfs; not filling it"
        exit 1
      fi
      dd if=/dev/zero of="$mnt/filler" bs=64k count=$(($(stat -f -c '%b*%S' "$mnt") / 65536 + 1)) \
        status=none 2>/dev/null
      truncate -s "-$(((RANDOM % 3) * 4096))" "$mnt/filler" 2>/dev/null
      begin_exit
      ;;
    read-only)
      play_a_little
      mount -o remount,ro "$data" || problem "round $round: cannot remount read-only"
      begin_exit
      ;;
  esac
  finish 300
  code=$?
  if [[ $scenario == kill-write ]]; then
    kill "$tracer" 2>/dev/null
    wait "$tracer" 2>/dev/null
  fi
  ((code == 137)) && kills[$scenario]=$((${kills[$scenario]:-0} + 1))
  if [[ $expect_exit != any ]] && ((code != expect_exit)); then
    problem "round $round ($scenario): exit code $code, not $expect_exit (log $logs/run-$round.log)"
  fi
  if soak_sanitizer_report "$logs/run-$round.log"; then
    problem "round $round ($scenario): sanitizer report (log $logs/run-$round.log)"
  fi
  [[ $scenario == read-only ]] && mount -o remount,rw "$data"
  rm -f "$mnt/filler"
  after="$(files_now)"
  missing="$(comm -23 <(echo "$before") <(echo "$after"))"
  [[ -z $missing ]] || problem "round $round ($scenario): files gone: $missing"
  check_files >"$logs/check.txt" || problem "round $round ($scenario): $(cat "$logs/check.txt")"
  # A clean exit clears what killed saves left, except on a read-only disk, where it
  # must not add any.
  left="$(soak_leftovers "$data")"
  [[ $scenario == read-only ]] && left="$(comm -13 <(echo "$left_before") <(echo "$left"))"
  if [[ $expect_exit == 0 && -n $left ]]; then
    problem "round $round ($scenario): a clean exit left temporary files: $(echo "$left" | tr '\n' ' ')"
  fi
done

# The last start after it all, left through the game's exit: nothing is left behind.
round=$((rounds + 1))
start_program
reach_play || problem "the last start did not reach play"
begin_exit
finish || problem "the last clean exit ended with code $?"
check_files >"$logs/check.txt" || problem "after the last exit: $(cat "$logs/check.txt")"
[[ -z "$(soak_leftovers "$data")" ]] || problem "temporary files left after all: $(soak_leftovers "$data" | tr '\n' ' ')"

summary=""
for scenario in kill-play kill-exit kill-write full read-only; do
  summary+=" $scenario ${tally[$scenario]:-0} (${kills[$scenario]:-0} killed),"
done
((problems == 0)) && rm -f "$logs"/run-*.log
printf 'faults %s: seed %s, %d rounds:%s %d starts after leftovers of a killed save, %d message boxes answered, %d problems\n' \
  "$game" "$seed" "$rounds" "${summary%,}" "$leftovers_seen" "$messages" "$problems"
((problems == 0))
