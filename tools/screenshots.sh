#!/usr/bin/env bash
# Retakes the README's screenshots (docs/screenshots) through the game's own scripted runs, in a
# window under xvfb, at 1080x1920 and 720x1280, plus a landscape window showing the game's
# portrait column:
#
#   tools/screenshots.sh [build/release/mergefront]
#   SHOTS=battle tools/screenshots.sh    # only the runs whose name starts so
#
# Each picture is one run on a data folder of its own (tools/write_saves.py puts the deck and
# the collection in); the runs draw only the frames they take (--draw-only-shots). The seed is
# fixed, so a retake shows the same moments unless the game changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build/release/mergefront}
out=$root/docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -x "$exe" ] || { echo "screenshots: no game at $exe (build it first: cmake --build --preset release)"; exit 2; }

# run NAME SIZE SETUP ARGS STEPS: SETUP is "deck|collection" for write_saves.py (empty: none),
# STEPS the script's steps without the closing quit; every {"screenshot": "X"} in it is
# written to docs/screenshots/X.
run() {
    local name=$1 size=$2 setup=$3 args=$4 steps=$5 data=$work/$1-$2
    [[ -n ${SHOTS:-} && $name != "$SHOTS"* ]] && return 0
    rm -rf "$data"
    mkdir -p "$data"
    if [ -n "$setup" ]; then
        python3 "$root/tools/write_saves.py" "$data" --deck "${setup%%|*}" --collection "${setup#*|}"
    fi
    steps=${steps//\"screenshot\": \"/\"screenshot\": \"$out/}
    echo "[$steps, {\"quit\": true}]" > "$work/$name-$size.json"
    # shellcheck disable=SC2086
    if ! xvfb-run -a -s "-screen 0 2000x2000x24" "$exe" --size "$size" --seed 7 --fixed-dt 0.0166667 \
        --draw-only-shots --content "$root/content" --data-dir "$data" $args --script "$work/$name-$size.json" \
        > "$work/$name-$size.out" 2>&1; then
        echo "screenshots: the $name run at $size failed:"; grep -E "error|script" "$work/$name-$size.out" | tail -5
        exit 1
    fi
    grep -o "screenshot: wrote .*" "$work/$name-$size.out" | sed "s|$root/||"
}

# The battle from the hub: Play, the camera flight, then the steps given.
battle() {
    echo '{"wait_until": "PlayButton", "timeout": 5}, {"wait_seconds": 1}, {"tap": "PlayButton"},
          {"wait_until": "BuyCard0", "timeout": 5}, {"wait_seconds": 2.5}, '"$1"
}
# Waits for the income to pay for the card, then buys it.
buy() { echo '{"wait_seconds": 4}, {"tap": "BuyCard'"$1"'"}, {"wait_frames": 2}'; }
send() { echo '{"drag": {"from": "Board/Slot'"$1"'", "to": "ForLanding", "frames": 15}}, {"wait_frames": 2}'; }

for size in 1080x1920 720x1280; do
    w=${size%x*}
    # The open collection's first card, and a point above the deck panel's middle place
    # (reference pixels 217, 1539 from the lower left, scaled to the size).
    card=$(python3 -c "s=$w/1080; print(f'[{217*s:.0f}, {1539*s:.0f}]')")

    run hub "$size" "Tinki,Sparky,Bable|Vuvov,Slev" "--level 12 --tutorial-stage 5" \
        '{"wait_until": "PlayButton", "timeout": 5}, {"wait_seconds": 1.5},
         {"screenshot": "hub_'$size'.png"}'

    run collection "$size" "Vuvov,-,-|Tinki,Sparky,Slev,Bable,Tinki,Sparky" "--level 12 --tutorial-stage 5" \
        '{"wait_until": "CollectionButton", "timeout": 5}, {"wait_seconds": 1.2},
         {"tap": "CollectionButton"}, {"wait_seconds": 1.5},
         {"down": '"$card"'}, {"wait_seconds": 0.6}, {"move": "DeckPanel/Slot1"}, {"wait_frames": 10},
         {"screenshot": "collection-drag_'$size'.png"}, {"up": "DeckPanel/Slot1"}'

    for biome in forest:3:Vuvov,Slev,Tinki desert:8:Slev,Vuvov,Sparky darkforest:12:Tinki,Sparky,Bable; do
        IFS=: read -r name level deck <<< "$biome"
        run "battle_$name" "$size" "$deck|" "--level $level --tutorial-stage 5" \
            "$(battle "$(buy 0), $(buy 1), $(buy 2), $(buy 0), $(buy 1), $(send 0), $(send 1),
                       {\"wait_seconds\": 1}, {\"screenshot\": \"battle_${name}_$size.png\"}")"
    done

    run fight "$size" "Sparky,Tinki,Bable|" "--level 4 --tutorial-stage 5" \
        "$(battle "$(buy 0), $(buy 1), $(buy 2), $(buy 0), $(send 0), $(send 1), $(send 2), $(send 3),
                   {\"wait_seconds\": 1.6}, {\"screenshot\": \"fight_$size.png\"}")"

    # At level 2 with Vuvov and Sparky, and Tinki in the collection, the win brings a new Slev.
    # It is fought as the end-to-end test fights it: every card bought as income allows and the
    # first two board places sent down the lane every 1.5 s.
    run reward "$size" "Vuvov,-,Sparky|Tinki" "--level 2 --tutorial-stage 5" \
        "$(battle '{"repeat": 300, "until": "RewardPanel", "steps": [
                      {"tap": "BuyCard0"}, {"wait_frames": 2},
                      {"tap": "BuyCard2"}, {"wait_frames": 2},
                      {"drag": {"from": "Board/Slot0", "to": "ForLanding", "frames": 10}}, {"wait_frames": 2},
                      {"drag": {"from": "Board/Slot1", "to": "ForLanding", "frames": 10}}, {"wait_frames": 2},
                      {"wait_seconds": 1.5}]},
                   {"wait_seconds": 1.5}, {"tap": "Reward"}, {"wait_seconds": 1.5},
                   {"screenshot": "reward-reveal_'$size'.png"}')"
done

# A window made landscape while the game runs: the game goes on in a portrait column.
run landscape 540x960 "Tinki,Sparky,Bable|Vuvov,Slev" "--level 12 --tutorial-stage 5" \
    '{"wait_until": "PlayButton", "timeout": 5}, {"wait_seconds": 1}, {"resize": [1920, 1080]}, {"wait_seconds": 1.5},
     {"tap": "PlayButton"}, {"wait_until": "BuyCard0", "timeout": 5}, {"wait_seconds": 3},
     {"tap": "BuyCard0"}, {"wait_seconds": 1}, {"screenshot": "landscape_1920x1080.png"}'
