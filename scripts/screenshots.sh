#!/usr/bin/env bash
# Refreshes the README's pictures: runs the window tests (each draws the game on a virtual display
# and checks what must be on its picture), then copies the pictures they keep into docs/screenshots.
# Run after a build: ./scripts/screenshots.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
ctest --test-dir "$build" -R 'Window|Screenshot' --output-on-failure >/dev/null
mkdir -p docs/screenshots
for shot in menu_1_welcome world_hud world_zombie_close_up world_inventory_tooltip car_on_foot car_driving \
            world_death_screen world_crafting world_scoreboard world_placed_wall world_chat world_night \
            world_third_person world_info_line world_house_door_closed world_night_fire; do
  cp "$build/$shot.png" "docs/screenshots/$shot.png"
done
ls docs/screenshots
