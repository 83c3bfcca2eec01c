#!/usr/bin/env bash
# Fault runs: the games' saved files survive a kill at any moment, a full disk and a
# read-only one.
#
#   faults.sh drizzlewick|quorrel ROUNDS [SEED]
#
# FAULT_SCENARIOS, a list of the scenarios below, limits the rounds to those.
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
#   race        (the shooter) two copies on the one folder each win a game, and their names
#               are confirmed at the same moment while every flush and rename of both takes
#               a while, as on a slow disk: both records must be in the table
#   logout      a game in play, then SIGTERM and SIGHUP 0 to 150 ms apart, as a session's
#               end sends them: the program ends normally with the settings written and the
#               game kept
#   display-lost
#               on an X server of the round's own, a game in play, then the server killed:
#               within 5 s the program has ended, nothing of it is left, and the settings
#               and the game are written
#   slow-race   (the shooter) four copies win at once and confirm at once while every flush
#               and rename takes 2 s, longer than a copy waits for the folder's lock: each
#               record must be in the table or in a pending file beside it, and in the
#               table after the next start; a record in neither is a loss
#   slow-race-clear  the same with three winners, while a fourth copy clears another
#               level's scores and the copies leave one by one, the others still slowed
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

# Starts the game; a second copy in the same round logs to a file of its own.
pid=0
start_program() {
  if [[ $game == drizzlewick ]]; then
    soak_start "$data" "$program" "$logs/run-$round${1:-}.log"
  else
    soak_start "$soak_work" "$program" "$logs/run-$round${1:-}.log"
  fi
}

# The program's visible window of that size; sets wx wy and its id wid.
wx=0 wy=0 wid=""
wait_window() {
  local width="$1" height="${2:-0}" tries id
  for ((tries = 0; tries < ${3:-150}; ++tries)); do
    kill -0 "$pid" 2>/dev/null || return 1
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      local X Y WIDTH HEIGHT
      soak_geometry "$id"
      if [[ $width == any ]] || ((WIDTH == width && HEIGHT == height)); then
        wx=$X wy=$Y wid=$id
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
        local X Y WIDTH HEIGHT
        soak_geometry "$id"
        ((WIDTH == 800 && HEIGHT == 600)) || other="$id"
      done
      [[ -n $other ]] || break
      if ((tries % 2 == 0)); then x windowactivate --sync "$other" key Escape; else x windowactivate --sync "$other" key Return; fi
      sleep 0.5
    done
    # Another copy's window may lie over this one.
    wait_window 800 600 10 && x windowactivate --sync "$wid"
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

# Presses Return on every message box the game shows, noting them in the log. The shooter's
# are its message windows, and the toolkit's boxes: windows of a size none of its own
# windows has, each of a process of its own, with a name xdotool does not find, so the window
# tree is read.
# Quorrel hides its window at once when it is closed, so while it ends, every window it shows
# is its word about settings it could not save.
messages=0
answer_message_boxes() {
  local id ids
  if [[ $game == drizzlewick ]]; then
    ids="$(xwininfo -root -tree 2>/dev/null |
      sed -nE 's/^ *(0x[0-9a-f]+) "(Drizzlewick|Drizzlewick message|ERROR)": \(.*\) +([0-9]+x[0-9]+)\+.*/\1 \2 \3/p' |
      awk '$3 == "message" || ($NF != "800x600" && $NF != "339x413" && $NF != "339x259" && $NF != "256x333") { print $1 }')"
  else
    ids="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)"
  fi
  for id in $ids; do
    ((++messages))
    echo "round $round: a message box answered" >>"$logs/messages.txt"
    x windowactivate --sync "$id" key Return
  done
}

# Waits for the program to end; its exit code, or 124 when it had to be killed.
finish() {
  local tries
  for ((tries = 0; tries < ${1:-200}; ++tries)); do
    soak_alive "$pid" || break
    # A save that failed (a full or read-only disk) is told in a message box, which
    # waits for the player: it is noted in the log and answered.
    if ((tries % 10 == 9)); then
      answer_message_boxes
    fi
    sleep 0.1
  done
  if soak_alive "$pid"; then
    { echo "round $round:"; soak_process_report "$pid"; } >>"$logs/not-ended.txt" 2>&1
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 124
  fi
  local code=0
  wait "$pid" || code=$?
  return "$code"
}

# The race's start: a saved game one shot from a win (two drops of the first colour in the
# top row, that colour in the launcher) and a table with one record to keep.
race_files() {
  local cell text="100"$'\t'"6"$'\t'"6"$'\t'"6"$'\t'"0"$'\t'"1"$'\t'"2"$'\t'"3"$'\t'"4"$'\t'"5"$'\t'
  for ((cell = 0; cell < 255; ++cell)); do
    if ((cell == 7 || cell == 8)); then text+="0"$'\t'; else text+="-1"$'\t'; fi
  done
  text+="0"$'\t'"2"$'\t'
  printf '%s' "$text" | "$drizzlewick_data" seal "$data/state.dat" &&
    printf '2026-1-1\tKeeper\t1\t50\n' | "$drizzlewick_data" seal "$data/table.dat"
}

# Every name in the table, of every level.
table_names() {
  local level
  for level in 1 2 3; do
    "$drizzlewick_data" scores "$data/table.dat" "$level" 2>/dev/null | cut -f1
  done
}

# The second copy joins the first (pid, already playing); each wins with one shot and
# types a name of its own; both names are confirmed at the same moment under a slow disk;
# then the second copy leaves through its exit, and the first is left to the caller's exit.
race_round() {
  local first=$pid second names=("Ann$round" "Bob$round") results=() n tracer
  start_program -second
  second=$pid
  if ! reach_play; then
    problem "round $round (race): the second copy did not reach play (log $logs/run-$round-second.log)"
    finish 1
    pid=$first
    return
  fi
  # Every flush and rename of both copies waits 50 to 400 ms before it happens.
  local delay=$((50000 + RANDOM % 350000))
  strace -f -q -o /dev/null -p "$first" -p "$second" \
    -e trace=fsync,fdatasync,rename,renameat,renameat2 \
    -e inject=fsync,fdatasync,rename,renameat,renameat2:delay_enter="$delay" &
  tracer=$!
  sleep 0.5
  for n in 0 1; do
    pid=$((n == 0 ? first : second))
    wait_window 800 600 10 || { problem "round $round (race): copy $n lost its play window"; break; }
    x windowactivate --sync "$wid" mousemove $((wx + 400)) $((wy + 300)) sleep 0.2 click 1
  done
  for n in 0 1; do
    pid=$((n == 0 ? first : second))
    if ! wait_window 339 259 100; then
      problem "round $round (race): copy $n shows no result after its winning shot"
      continue
    fi
    results[n]=$wid
    # The name field has the focus, its proposal selected: typing replaces it.
    x windowactivate --sync "$wid" type --delay 40 "${names[n]}"
  done
  if [[ -n ${results[0]:-} && -n ${results[1]:-} ]]; then
    # Both confirmed at once, in either order.
    local a=$((RANDOM % 2))
    x windowactivate --sync "${results[a]}" key Return windowactivate --sync "${results[1 - a]}" key Return
    local tries
    for ((tries = 0; tries < 100; ++tries)); do
      local open=0 id
      for id in "${results[@]}"; do
        xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' && ((++open))
      done
      ((open == 0)) && break
      sleep 0.1
    done
    ((tries < 100)) || problem "round $round (race): a result window stayed open after Return"
    local got
    got="$(table_names | sort | tr '\n' ' ')"
    local name
    for name in Keeper "${names[@]}"; do
      [[ " $got" == *" $name "* ]] || problem "round $round (race): $name is not in the table: $got"
    done
  fi
  # The leak check at the exits cannot run under a tracer.
  kill "$tracer" 2>/dev/null
  wait "$tracer" 2>/dev/null
  pid=$second
  begin_exit
  finish 300
  local code=$?
  ((code == 0)) || problem "round $round (race): the second copy ended with code $code (log $logs/run-$round-second.log)"
  soak_sanitizer_report "$logs/run-$round-second.log" &&
    problem "round $round (race): sanitizer report (log $logs/run-$round-second.log)"
  pid=$first
  wait_window 800 600 10
  begin_exit
}

# The rounds that end the game from outside while a game is open (logout, display-lost):
# a game begun, then what the round checks. Quorrel begins a game of one move (a new game, the
# keyboard's cursor in the middle, Return); the shooter's play has already changed its game.
losses=0
round_begin_game() {
  if [[ $game == quorrel ]]; then
    x windowfocus --sync "$wid" key F2 sleep 0.3 key Up sleep 0.3 key Return sleep 0.5
  fi
  kept_before="$(kept_files)"
}
# The files' inode numbers: each save makes a new file. The shooter's game in play is kept
# unless the player's clicks turned AutoSave off.
kept_files() {
  if [[ $game == quorrel ]]; then
    echo "$(stat -c %i "$data/Quorrel.conf" 2>/dev/null) $(stat -c %i "$data/Quorrel-game.conf" 2>/dev/null)"
  else
    echo "$(stat -c %i "$data/state0.dat" 2>/dev/null) $(stat -c %i "$data/state.dat" 2>/dev/null)"
  fi
}
# What the round has lost since kept_before: the settings not written, or the game not kept.
round_check_kept() {
  local lost="" was now
  read -ra was <<<"$kept_before"
  read -ra now <<<"$(kept_files)"
  [[ ${now[0]:-} != "${was[0]:-}" ]] || lost+=" the settings were not written;"
  if [[ $game == quorrel ]]; then
    [[ ${now[1]:-} != "${was[1]:-}" ]] && grep -qx 'Moves=1' "$data/Quorrel-game.conf" 2>/dev/null ||
      lost+=" the game was not kept;"
  elif [[ "$("$drizzlewick_data" unseal "$data/state0.dat" /dev/stdout 2>/dev/null | cut -f3)" != 0 ]]; then
    [[ ${now[1]:-} != "${was[1]:-}" ]] || lost+=" the game in play was not kept;"
  fi
  if [[ -n $lost ]]; then
    ((++losses))
    problem "round $round ($scenario):$lost (log $logs/run-$round.log)"
  fi
}
# An X server of the round's own, without a window manager, for the program to lose; sets
# DISPLAY to it, round_server to its process and round_number to its number, keeping the run's
# display in run_display.
run_display="$DISPLAY" round_server=0 round_number=0
round_display() {
  local number first=150 last=249
  if [[ ${E2E_DISPLAYS:-} =~ ^([0-9]+)-([0-9]+)$ ]]; then
    first=${BASH_REMATCH[1]} last=${BASH_REMATCH[2]}
  fi
  for ((number = first; number <= last; ++number)); do
    [[ -e "/tmp/.X$number-lock" || -e "/tmp/.X11-unix/X$number" ]] && continue
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    round_server=$!
    soak_pids+=("$round_server")
    local tries
    for ((tries = 0; tries < 50; ++tries)); do
      if DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$number"
        round_number=$number
        return 0
      fi
      kill -0 "$round_server" 2>/dev/null || break
      sleep 0.1
    done
    kill "$round_server" 2>/dev/null
    wait "$round_server" 2>/dev/null
  done
  return 1
}

# The slowed-sync races: every copy's flushes and renames take 2 s, under a tracer of
# its own, so that each copy can be let go (its leak check cannot run traced) while the
# others stay slow.
pending_records=0
slow_tracers=()
slow_trace() {
  strace -f -q -o /dev/null -p "$1" \
    -e trace=fsync,fdatasync,rename,renameat,renameat2 \
    -e inject=fsync,fdatasync,rename,renameat,renameat2:delay_enter=2000000 &
  slow_tracers[$1]=$!
}
slow_untrace() {
  [[ -n ${slow_tracers[$1]:-} ]] || return 0
  kill "${slow_tracers[$1]}" 2>/dev/null
  wait "${slow_tracers[$1]}" 2>/dev/null
  unset "slow_tracers[$1]"
}

# The race's files, the settings at the first level, and a record of the second level,
# which the clearing copy removes.
slow_race_files() {
  race_files &&
    printf '0\t1\t1\t' | "$drizzlewick_data" seal "$data/state0.dat" &&
    printf '2026-1-1\tKeeper\t1\t50\n2026-1-2\tCleared\t2\t40\n' | "$drizzlewick_data" seal "$data/table.dat"
}

# The names of the level in the table and in every pending file beside it.
slow_names() {
  local file
  for file in "$data/table.dat" "$data"/table.dat.pending "$data"/table.dat.pending.[0-9]*; do
    [[ -f $file && $file != *.tmp ]] || continue
    "$drizzlewick_data" scores "$file" "$1" 2>/dev/null | cut -f1
  done
}

# Lets a copy go and leaves through its exit; problems when it ends badly.
slow_leave() {
  local copy="$1" label="$2" log="$3"
  pid=$copy
  slow_untrace "$copy"
  begin_exit
  finish 300
  local code=$?
  ((code == 0)) || problem "round $round ($scenario): $label ended with code $code (log $log)"
  soak_sanitizer_report "$log" && problem "round $round ($scenario): sanitizer report (log $log)"
  # What the copy told its player, kept when the logs go.
  grep '^drizzlewick: ' "$log" | sed "s/^/round $round $label: /" >>"$logs/slow-race.txt"
}

# The first copy (pid) is playing. With "clear", the second copy plays the second level and
# clears it while the others confirm; every other copy wins and confirms its name.
slow_race_round() {
  local clear="${1:-}" first=$pid copies=("$pid") logs_of=("$logs/run-$round.log") n
  local winners=4 clearer=""
  [[ -n $clear ]] && winners=3
  if [[ -n $clear ]]; then
    printf '1\t1\t1\t' | "$drizzlewick_data" seal "$data/state0.dat"
    start_program -clearer
    clearer=$pid
    reach_play || problem "round $round ($scenario): the clearing copy did not reach play"
    printf '0\t1\t1\t' | "$drizzlewick_data" seal "$data/state0.dat"
  fi
  for ((n = 1; n < winners; ++n)); do
    start_program "-$n"
    copies+=("$pid")
    logs_of+=("$logs/run-$round-$n.log")
    reach_play || problem "round $round ($scenario): copy $n did not reach play (log $logs/run-$round-$n.log)"
  done
  for pid in "${copies[@]}" $clearer; do
    slow_trace "$pid"
  done
  sleep 1
  local names=() results=()
  for ((n = 0; n < winners; ++n)); do
    pid=${copies[n]}
    names[n]="Slow$round-$n"
    wait_window 800 600 10 || { problem "round $round ($scenario): copy $n lost its play window"; continue; }
    x windowactivate --sync "$wid" mousemove $((wx + 400)) $((wy + 300)) sleep 0.2 click 1
  done
  for ((n = 0; n < winners; ++n)); do
    pid=${copies[n]}
    if ! wait_window 339 259 100; then
      problem "round $round ($scenario): copy $n shows no result after its winning shot"
      continue
    fi
    results[n]=$wid
    x windowactivate --sync "$wid" type --delay 40 "${names[n]}"
  done
  if [[ -n $clearer ]]; then
    pid=$clearer
    wait_window 800 600 10 && x windowactivate --sync "$wid" key F2
    if wait_window 339 413 50; then
      x mousemove $((wx + 260)) $((wy + 355)) sleep 0.1 click 1
    else
      problem "round $round ($scenario): the clearing copy shows no scores"
    fi
  fi
  # All at once: the names, and the clearing copy's yes to its question.
  local keys=()
  for id in "${results[@]}"; do
    keys+=(windowactivate --sync "$id" key Return)
  done
  local asked=no
  if [[ -n $clearer ]]; then
    pid=$clearer
    wait_window 339 259 30 && asked=yes && keys+=(windowactivate --sync "$wid" key Return)
    [[ $asked == yes ]] || problem "round $round ($scenario): the clearing copy did not ask to clear"
  fi
  x "${keys[@]}"
  # A score kept pending is told in a box, which holds its result window until answered.
  local tries open id
  for ((tries = 0; tries < 120; ++tries)); do
    open=0
    for id in "${results[@]}"; do
      xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' && ((++open))
    done
    ((open == 0)) && break
    ((tries % 5 == 4)) && answer_message_boxes
    sleep 0.5
  done
  ((open == 0)) || problem "round $round ($scenario): $open result windows stayed open"
  local kept in_table
  kept=" $(slow_names 1 | sort | tr '\n' ' ')"
  in_table=" $(table_names | sort | tr '\n' ' ')"
  for name in Keeper "${names[@]}"; do
    [[ $kept == *" $name "* ]] || problem "round $round ($scenario): $name is neither in the table nor pending: $kept"
    [[ $kept == *" $name "* && $in_table != *" $name "* ]] && ((++pending_records))
  done
  local cleared=no
  [[ -n $clearer && $in_table != *" Cleared "* && " $(slow_names 2 | tr '\n' ' ')" != *" Cleared "* ]] && cleared=yes
  echo "round $round ($scenario): table: $in_table; table and pending: $kept; clearing asked: $asked, level 2 cleared: $cleared" >>"$logs/slow-race.txt"
  # The copies leave one by one, the others still slowed; the clearing copy's change may
  # still be on its way.
  [[ -n $clearer ]] && slow_leave "$clearer" "the clearing copy" "$logs/run-$round-clearer.log"
  for ((n = winners - 1; n >= 0; --n)); do
    slow_leave "${copies[n]}" "copy $n" "${logs_of[n]}"
  done
  # The next start takes the pending records into the table.
  start_program -next
  reach_play || problem "round $round ($scenario): the next start did not reach play (log $logs/run-$round-next.log)"
  kept=" $(table_names | sort | tr '\n' ' ')"
  for name in Keeper "${names[@]}"; do
    if [[ $kept != *" $name "* ]]; then
      ((++losses))
      problem "round $round ($scenario): $name is lost: the table after the next start holds $kept"
    fi
  done
  local left
  left="$(cd "$data" && ls table.dat.pending* 2>/dev/null | tr '\n' ' ')"
  [[ -z $left ]] || problem "round $round ($scenario): pending files after the next start: $left"
  soak_sanitizer_report "$logs/run-$round-next.log" &&
    problem "round $round ($scenario): sanitizer report (log $logs/run-$round-next.log)"
  wait_window 800 600 10
  begin_exit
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
declare -A kills=()
leftovers_seen=0
scenarios=(kill-play kill-exit kill-write kill-write full read-only)
[[ $game == drizzlewick ]] && scenarios+=(race)
scenarios+=(logout display-lost)
[[ $game == drizzlewick ]] && scenarios+=(slow-race slow-race-clear)
if [[ -n ${FAULT_SCENARIOS:-} ]]; then
  read -ra scenarios <<<"$FAULT_SCENARIOS"
fi
for ((round = 1; round <= rounds; ++round)); do
  scenario="${scenarios[RANDOM % ${#scenarios[@]}]}"
  tally[$scenario]=$((${tally[$scenario]:-0} + 1))
  [[ $scenario == race ]] && race_files
  [[ $scenario == slow-race* ]] && slow_race_files
  before="$(files_now)"
  left_before="$(soak_leftovers "$data")"
  if [[ $scenario == display-lost ]] && ! round_display; then
    problem "round $round: no X server of its own could be started"
    continue
  fi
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
    race)
      race_round
      ;;
    logout)
      play_a_little
      round_begin_game
      gaps=(0 0.05 0.15)
      kill -TERM "$pid"
      sleep "${gaps[RANDOM % 3]}"
      kill -HUP "$pid" 2>/dev/null
      ;;
    display-lost)
      play_a_little
      round_begin_game
      kill -9 "$round_server"
      wait "$round_server" 2>/dev/null
      # A killed server leaves its lock and socket, which would keep its number from the
      # next round.
      rm -f "/tmp/.X$round_number-lock" "/tmp/.X11-unix/X$round_number"
      # The shooter says that its display has gone with code 1.
      expect_exit=any
      [[ $game == drizzlewick ]] && expect_exit=1
      ;;
    slow-race)
      slow_race_round
      ;;
    slow-race-clear)
      slow_race_round clear
      ;;
  esac
  if [[ $scenario == logout || $scenario == display-lost ]]; then
    # Ended within 5 s, as a session's end leaves a program before it kills it.
    finish 50
    code=$?
    ((code == 124)) && problem "round $round ($scenario): the program had not ended 5 s after the $scenario"
    [[ $scenario == display-lost ]] && export DISPLAY="$run_display"
    round_check_kept
  else
    finish 300
    code=$?
  fi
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
  # The game these rounds keep has been checked. Quorrel rightly forgets a kept game once the
  # player has started another (play_a_little changes the level and the size), which the other
  # rounds would take for a file lost.
  [[ $game == quorrel && ($scenario == logout || $scenario == display-lost) ]] && rm -f "$data/Quorrel-game.conf"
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
for scenario in kill-play kill-exit kill-write full read-only race logout display-lost; do
  [[ $game == quorrel && $scenario == race ]] && continue
  summary+=" $scenario ${tally[$scenario]:-0} (${kills[$scenario]:-0} killed),"
done
if [[ $game == drizzlewick ]]; then
  summary+=" slow-race ${tally[slow-race]:-0} and slow-race-clear ${tally[slow-race-clear]:-0} ($pending_records records kept pending),"
fi
summary+=" $losses losses,"
((problems == 0)) && rm -f "$logs"/run-*.log
printf 'faults %s: seed %s, %d rounds:%s %d starts after leftovers of a killed save, %d message boxes answered, %d problems\n' \
  "$game" "$seed" "$rounds" "${summary%,}" "$leftovers_seen" "$messages" "$problems"
((problems == 0))
