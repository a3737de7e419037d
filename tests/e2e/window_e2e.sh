#!/usr/bin/env bash
# End-to-end check of the game window under a virtual X server with a window manager: the
# caption, the 640 by 480 client area, and that a close request from the window manager, the
# Escape key, SIGTERM, and Alt+F4 typed with no window manager to take it each end the game with
# exit code 0. A Windows program under Wine is spared the signal, which no Windows program hears.
#
# Usage: window_e2e.sh GAME_EXECUTABLE WORKING_DIR   (a Windows game.exe runs under Wine)
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xprop, python3 or ImageMagick's import are
# missing.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

workdir=$2

e2e_setup import od awk xprop python3 -- "$@"
e2e_program "$1"
e2e_start_wm || exit 1

# Each way out is tried on a game that is fully up (its title painted), so that what is checked
# is the way out and not a start-up still under way.
start() { e2e_launch BRELLOW-DIDOVEZ "$workdir" "${program[@]}" && e2e_wait_title; }

# 1. Caption and client area, then the window manager's close request.
start || exit 1
name=$(xdotool getwindowname "$wid")
[ "$name" = "BRELLOW-DIDOVEZ" ] || e2e_fail "caption is '$name'"
e2e_wait_size "the window" 640x480
echo "window $wid '$name' client area $e2e_size"
e2e_ask_close
e2e_expect_exit "close request from the window manager"

# 2. Escape.
if start; then
  e2e_key Escape
  e2e_expect_exit "Escape"
fi

# 3. SIGTERM.
if ! e2e_windows && start; then
  kill -TERM "$pid"
  e2e_expect_exit "SIGTERM"
fi

# 4. Alt+F4 typed with no window manager to take it reaches the game, whose default processing
# closes it as the close button does (F4 alone would switch to full screen). A run recorded
# meanwhile ends in order: its headless replay prints the recording's line.
e2e_stop_wm
record=()
e2e_windows || record=(--record "$e2e_tmp/alt_f4.orr")
if e2e_launch --out "$e2e_tmp/alt_f4.out" BRELLOW-DIDOVEZ "$workdir" "${program[@]}" "${record[@]}" &&
  e2e_wait_title; then
  e2e_key_without_wm alt+F4
  e2e_expect_exit "Alt+F4 with no window manager"
  if [ ${#record[@]} -gt 0 ]; then
    recorded=$(grep '^frames ' "$e2e_tmp/alt_f4.out")
    replayed=$(cd "$workdir" && "${program[@]}" --headless --replay "$e2e_tmp/alt_f4.orr")
    code=$?
    echo "recorded until Alt+F4: $recorded"
    [ "$code" = 0 ] || e2e_fail "the replay of the run closed by Alt+F4 exited with $code"
    if [ -z "$recorded" ] || [ "$replayed" != "$recorded" ]; then
      e2e_fail "the run closed by Alt+F4 replays to '$replayed', recorded '$recorded'"
    fi
  fi
fi

e2e_finish "all end-to-end checks passed"
