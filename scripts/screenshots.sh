#!/usr/bin/env bash
# Takes the README's pictures of the game from the data set with the game runner, headless:
# the title, the main menu, the headquarters e-mails, the hangar, a battle of the escort
# mission with its HUD and radar, and a results page. Writes them into docs/ at half size
# (240 x 320) with at most 256 colours, so they stay small. Run it again when the look changes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=OFF >/dev/null
cmake --build build/release --target gamerunner missionc dataset >/dev/null
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy MORVANE_HEADLESS=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runner=build/release/tools/gamerunner

# The tour: a pilot who has flown the first mission goes from the title through Campaign and
# the e-mails to the hangar and flies the escort, firing as the convoy comes into view.
mkdir -p "$work/tour"
cp build/release/bin/data.zip "$work/tour/"
printf '[SETTINGS]\nFirstRun=0\nActPilot=0\n[PILOTS]\nPilot="PLAYER1",1,1,1,1\n' >"$work/tour/gamesettings.ini"
cat >"$work/tour.txt" <<'INPUT'
2000 shot title.png
7500 shot mainmenu.png
7600 press return
8900 shot briefing.png
9100 press right
11500 shot hangar.png
12100 press right
34000 down app1
36000 shot battle.png
36100 up app1
INPUT
"$runner" "$work/tour" "$work/tour.txt" "$work" >/dev/null

# The results page: a new pilot's first mission, its script replaced by a loose one that
# ends it in success after three seconds.
mkdir -p "$work/results/missions/corsairpack/scenes/m1"
cp build/release/bin/data.zip "$work/results/"
printf '[SETTINGS]\nFirstRun=0\n' >"$work/results/gamesettings.ini"
cat >"$work/end.msc" <<'SCRIPT'
void Init() {
    LoadBackground("Nebula");
    RegisterTimeEvent(90, "End");
}
int End() {
    return 1;
}
int Done_GetStatus(int died) {
    return died;
}
SCRIPT
build/release/tools/missionc "$work/end.msc" -o "$work/results/missions/corsairpack/scenes/m1/m1.nbc"
cat >"$work/results.txt" <<'INPUT'
6600 press return
8100 press right
11100 press right
17000 shot results.png
INPUT
"$runner" "$work/results" "$work/results.txt" "$work" >/dev/null

mkdir -p docs
for name in title mainmenu briefing hangar battle results; do
  /usr/bin/convert "$work/$name.png" -resize 50% -colors 256 "PNG8:docs/$name.png"
  echo "docs/$name.png"
done
