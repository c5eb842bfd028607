#!/usr/bin/env bash
# Refreshes the README's pictures: runs the window tests (each draws the game on a virtual display
# and checks what must be on its picture), then copies the pictures they keep into docs/screenshots.
# Run after a build: ./scripts/screenshots.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
ctest --test-dir "$build" -R 'Window|Screenshot' --output-on-failure >/dev/null
mkdir -p docs/screenshots
for shot in menu_1_welcome menu_2_characters app/world_first_person world_hud app/world_inventory_tooltip \
            app/world_zombie_close_up app/car_on_foot app/car_driving app/world_scoreboard world_night world_chat \
            world_death_screen world_placed_wall; do
  for candidate in "$build/$shot.png" "$build/app/$shot.png" "$build/$(basename "$shot").png" "$build/app/$(basename "$shot").png"; do
    if [ -f "$candidate" ]; then
      cp "$candidate" "docs/screenshots/$(basename "$shot").png"
      break
    fi
  done
done
ls docs/screenshots
