#!/usr/bin/env bash
# Measures the built release game and prints three figures:
#  - start-up: the wall time from starting the program to its first presented frame of the
#    title (the median of five starts; in a window under Xvfb when it is installed and no
#    display is given, else on the display given, else headless);
#  - peak memory: the peak resident set after ten minutes of play (menus, the hangar and the
#    second campaign mission flown with turns and bursts of fire, the results page and what
#    follows it), played on the game runner's virtual clock;
#  - the battle frame time: bench/battle_bench on one core (3,000 frames of the escort
#    mission, update and render), median and 90th percentile.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=OFF >/dev/null
cmake --build build/release --target gamefigures dataset >/dev/null
cmake --build build/release --target battle_bench >/dev/null 2>&1 || true

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy
# A program folder of its own: the data set and a pilot who has flown the first mission.
mkdir -p "$work/game"
cp build/release/bin/data.zip "$work/game/"
printf '[SETTINGS]\nFirstRun=0\nActPilot=0\n[PILOTS]\nPilot="PLAYER1",1,1,1,1\n' >"$work/game/gamesettings.ini"
cp "$work/game/gamesettings.ini" "$work/settings.ini"

# Start-up.
where=headless
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 800x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export DISPLAY=":$n"
    break
  done
fi
if [ -n "${DISPLAY:-}" ] && [ -z "${MORVANE_HEADLESS:-}" ]; then where="a window on $DISPLAY"; else export MORVANE_HEADLESS=1 SDL_VIDEODRIVER=dummy; fi
starts=()
for _ in 1 2 3 4 5; do
  cp "$work/settings.ini" "$work/game/gamesettings.ini"
  starts+=("$(build/release/tools/gamefigures startup "$work/game" "$(date +%s%N)" | awk '/^startup_ms/ {print $2}')")
done
startup=$(printf '%s\n' "${starts[@]}" | sort -n | sed -n 3p)

# Ten minutes of play: Campaign, the e-mails, the hangar, launch; then a weave of turns with
# bursts of fire (the stylus held on the cockpit's fire button), and every ten seconds a tap
# where the results page has its first button: "Fly the mission again" after a loss,
# "Continue" to the next briefing after a win (in the battle the tap steers for a moment). No
# key that quits the main menu is pressed (the fire key does).
cp "$work/settings.ini" "$work/game/gamesettings.ini"
{
  echo "7600 press return"
  echo "9100 press right"
  echo "12100 press right"
  keys=(left right up down)
  for ((t = 14000; t < 612000; t += 2000)); do
    echo "$t drag 412 575 414 575 600"
    k=${keys[$(((t / 2000) % 4))]}
    echo "$((t + 700)) down $k"
    echo "$((t + 1000)) up $k"
    if (((t / 2000) % 5 == 0)); then echo "$((t + 1500)) tap 240 362"; fi
  done
  echo "612100 quit"
} >"$work/play.txt"
play=$(MORVANE_HEADLESS=1 SDL_VIDEODRIVER=dummy build/release/tools/gamefigures play "$work/game" "$work/play.txt")
played_ms=$(awk '/^played_ms/ {print $2}' <<<"$play")
peak_kb=$(awk '/^peak_rss_kb/ {print $2}' <<<"$play")

# The battle frame time, on one core.
battle="not measured (bench/battle_bench needs Google Benchmark)"
if [ -x build/release/bench/battle_bench ]; then
  core=$(taskset -pc $$ 2>/dev/null | sed 's/.*: *//; s/[-,].*//')
  out=$(taskset -c "${core:-0}" build/release/bench/battle_bench --benchmark_min_time=0 2>/dev/null | grep 'battle/')
  median=$(grep -o 'median_ms=[0-9.e+-]*' <<<"$out" | cut -d= -f2)
  p90=$(grep -o 'p90_ms=[0-9.e+-]*' <<<"$out" | cut -d= -f2)
  frames=$(grep -o 'frames=[0-9.k]*' <<<"$out" | cut -d= -f2)
  battle=$(printf 'median %.3f ms, 90th percentile %.3f ms per frame (%s frames, one core)' "$median" "$p90" "$frames")
fi

printf 'start-up to the first presented frame of the title: %s ms (median of 5, %s)\n' "$startup" "$where"
printf 'peak resident memory after %d s of play: %d kB (%.1f MB)\n' "$((played_ms / 1000))" "$peak_kb" "$(echo "$peak_kb / 1024" | bc -l)"
printf 'battle frame time: %s\n' "$battle"
