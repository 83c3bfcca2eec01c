# Shared by the soak and the fault runs (sourced, not run): a virtual display with a window
# manager, a home of the run's own, the sanitizer settings, and the checks of the files the
# games leave behind.

soak_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$soak_dir/../.." && pwd)"
build="${SOAK_BUILD:-$repo_root/build/asan}"
drizzlewick_data="$build/tools/drizzlewick-data"
settings_check="$build/tests/soak/quorrel-settings-check"
probe="$build/tests/soak/soak-probe"

# The sanitizers as ./x test runs them, except that a report ends the program with an exit
# code of its own instead of an abort, so that it cannot pass for a crash of the game.
export ASAN_OPTIONS="detect_leaks=1:exitcode=23:handle_abort=1:allow_user_segv_handler=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=23"
export LSAN_OPTIONS="suppressions=$soak_dir/lsan-soak.supp:print_suppressions=0:exitcode=23"
export SDL_AUDIODRIVER=dummy

# A fresh folder of the run's own, removed when the shell ends.
soak_work="$(mktemp -d /tmp/soak.XXXXXX)"
soak_pids=()
soak_cleanup() {
  local pid
  for pid in "${soak_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${soak_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  local mounted
  for mounted in $(awk -v under="$soak_work/" 'index($2, under) == 1 { print $2 }' /proc/mounts); do
    umount -l "$mounted" || true
  done
  rm -rf "$soak_work"
}
trap soak_cleanup EXIT

# HOME and the XDG folders inside the run's folder; xdg-open (the help, the web pages, the
# mail link) only notes what it was asked to open, so nothing real starts.
soak_home() {
  export HOME="$soak_work/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" \
    XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state" \
    XDG_RUNTIME_DIR="$soak_work/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$soak_work/bin"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  local fake
  for fake in xdg-open x-www-browser sensible-browser www-browser gio; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/opened.log"\nexit 0\n' "$fake" "$soak_work" >"$soak_work/bin/$fake"
    chmod +x "$soak_work/bin/$fake"
  done
  export PATH="$soak_work/bin:$PATH"
  unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
}

# Starts the program in folder, its standard error into log; sets pid.
soak_start() {
  local folder="$1" program="$2" log="$3"
  (cd "$folder" && exec "$program") >/dev/null 2>"$log" &
  pid=$!
}

# Whether the process runs: neither gone nor a zombie the shell has yet to collect (the shell
# may collect it at any moment).
soak_alive() {
  local state
  state="$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)"
  [[ -n $state && $state != Z ]]
}

# The window's place and size into X, Y, WIDTH and HEIGHT (declared local by the caller); 0
# when it is gone.
soak_geometry() {
  X=0 Y=0 WIDTH=0 HEIGHT=0
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
}

# xdotool, quietly.
x() {
  xdotool "$@" >/dev/null 2>&1
}

# openbox for the display; soak_wm is its process.
soak_wm=0
soak_start_wm() {
  openbox --sm-disable >>"$soak_work/openbox.log" 2>&1 &
  soak_wm=$!
  soak_pids+=("$soak_wm")
}

# Starts openbox again when it has ended (its own menus can end it); false when it had to.
soak_keep_wm() {
  kill -0 "$soak_wm" 2>/dev/null && return 0
  wait "$soak_wm" 2>/dev/null
  soak_start_wm
  sleep 0.5
  return 1
}

# Xvfb on the first free display from 150 up (the end-to-end tests keep below 140), or of the
# range E2E_DISPLAYS names (170-179) as for the tests and the start-up probes, with openbox;
# sets DISPLAY.
soak_display() {
  local number first=$((150 + RANDOM % 40)) last=249
  if [[ ${E2E_DISPLAYS:-} =~ ^([0-9]+)-([0-9]+)$ ]] && ((BASH_REMATCH[1] <= BASH_REMATCH[2])); then
    first=${BASH_REMATCH[1]} last=${BASH_REMATCH[2]}
  fi
  for ((number = first; number <= last; ++number)); do
    [[ -e "/tmp/.X$number-lock" || -e "/tmp/.X11-unix/X$number" ]] && continue
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$soak_work/xvfb.log" 2>&1 &
    local server=$!
    local tries
    for ((tries = 0; tries < 50; ++tries)); do
      if [[ -e "/tmp/.X11-unix/X$number" ]] && DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
        soak_pids+=("$server")
        export DISPLAY=":$number"
        soak_start_wm
        sleep 0.5
        return 0
      fi
      kill -0 "$server" 2>/dev/null || break
      sleep 0.1
    done
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
  echo "no virtual display could be started" >&2
  return 1
}

# A copy of the shooter's program folder: the program itself (it keeps the player's files
# beside itself) and its resources and text module linked in.
soak_shooter_folder() {
  local folder="$1"
  mkdir -p "$folder"
  cp "$build/drizzlewick/drizzlewick" "$folder/"
  local resource
  for resource in DAT CLP WAV boards drizzlewick-text.so; do
    ln -sfn "$build/drizzlewick/$resource" "$folder/$resource"
  done
}

# What a program that stopped answering or would not end looks like from outside: its
# state, where each of its threads is, and each of its windows with its place and state.
soak_process_report() {
  local pid="$1" id
  grep -E '^(State|Threads)' "/proc/$pid/status"
  timeout 60 gdb -p "$pid" -batch -ex "thread apply all bt 40" 2>/dev/null | grep -E '^(Thread|#)'
  for id in $(xdotool search --pid "$pid" 2>/dev/null); do
    xwininfo -id "$id" | grep -E 'Window id|geometry|Map State'
    xprop -id "$id" WM_STATE _NET_WM_STATE WM_TRANSIENT_FOR WM_HINTS | grep -vE 'icon window'
  done
}

# Whether a log holds a sanitizer report.
soak_sanitizer_report() {
  grep -qE 'ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|SUMMARY: (Address|Leak|Undefined)Sanitizer' "$1"
}

# Checks the shooter's files in folder: each one there reads back intact and holds values
# the game can have written. Prints what is wrong; false when anything is.
soak_check_shooter_files() {
  local folder="$1" ok=0 name text
  local plain="$soak_work/plain.txt"
  for name in state0.dat state.dat table.dat; do
    [[ -e "$folder/$name" ]] || continue
    if [[ ! -s "$folder/$name" ]]; then
      echo "$name is empty"
      ok=1
      continue
    fi
    if ! "$drizzlewick_data" unseal "$folder/$name" "$plain" 2>"$soak_work/unseal.err"; then
      echo "$name does not read back: $(tr '\n' ' ' <"$soak_work/unseal.err")"
      ok=1
      continue
    fi
    text="$(tr '\t' ' ' <"$plain")"
    case "$name" in
      state0.dat)
        [[ "$text" =~ ^[0-2]\ [01]\ [01]\ $ ]] || { echo "state0.dat holds '$text'"; ok=1; }
        ;;
      state.dat)
        awk -v RS='\t' 'NF { v[n++] = $0 }
          END {
            bad = n < 6 || v[0] !~ /^[0-9]+$/ || v[1] !~ /^[0-9]+$/ || v[1] < 1 || v[1] > 16
            c = v[1]
            if (!bad && n != 4 + c + 255 + 2) bad = 1
            for (i = 4 + c; !bad && i < 4 + c + 255; ++i) bad = v[i] !~ /^-?[0-9]+$/ || v[i] < -1 || v[i] >= c
            for (i = n - 2; !bad && i < n; ++i) bad = v[i] !~ /^[0-9]+$/ || v[i] >= c
            exit bad
          }' "$plain" || { echo "state.dat holds values out of range: $text"; ok=1; }
        ;;
      table.dat)
        local level
        for level in 1 2 3; do
          if ! "$drizzlewick_data" scores "$folder/$name" "$level" >"$plain" 2>/dev/null ||
            ! awk -F'\t' 'NF != 2 || $2 !~ /^[0-9]+$/ { exit 1 }' "$plain"; then
            echo "table.dat level $level: $(tr '\n\t' '; ' <"$plain")"
            ok=1
          fi
        done
        ;;
    esac
  done
  return "$ok"
}

# Checks Quorrel's settings file under HOME the same way.
soak_check_quorrel_settings() {
  local file="$XDG_CONFIG_HOME/Orbelin/Quorrel.conf"
  ASAN_OPTIONS=detect_leaks=0 "$settings_check" "$file" 2>&1 || return 1
}

# Temporary files left beside the data files in folder: what a save that never finished
# leaves behind.
soak_leftovers() {
  find "$1" -maxdepth 1 -type f \( -name '*.tmp' -o -name '*.conf.??????' -o -name '*.conf.new' \) -printf '%f\n' 2>/dev/null
}
