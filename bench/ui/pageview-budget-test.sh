#!/bin/sh
# The page view's work per step, counted by bench_ui_pageview (not timed):
# a drag step (a balloon, or a picture's resize handle) paints once and
# neither resamples a picture nor filters one, a repaint or a wheel notch
# filters nothing (once every picture it brings into view has its screen
# copy, it makes none), a switch between pages shown before neither filters nor
# resamples, a hover move that changes no indicator paints nothing.
set -u
bench="$1"
out="$(QT_QPA_PLATFORM=offscreen "$bench" --benchmark_filter='BM_(FullRepaint|BalloonDragStep|PictureResizeStep|WheelNotch|HoverMoveNoChange|PageSwitch)' \
  --benchmark_min_time=0.05 --benchmark_format=json 2>/dev/null)" || { echo "the benchmark failed"; exit 1; }
printf '%s\n' "$out" | python3 -c '
import json, sys
runs = {run["name"]: run for run in json.load(sys.stdin)["benchmarks"]}
budgets = {
    "BM_BalloonDragStep/1": {"paints_per_step": 1, "screen_copies_per_step": 0, "filter_runs_per_step": 0},
    "BM_BalloonDragStep/3": {"paints_per_step": 1, "screen_copies_per_step": 0, "filter_runs_per_step": 0},
    "BM_FullRepaint/1": {"paints_per_step": 1, "screen_copies_per_step": 0, "filter_runs_per_step": 0},
    "BM_FullRepaint/3": {"paints_per_step": 1, "screen_copies_per_step": 0, "filter_runs_per_step": 0},
    "BM_PictureResizeStep": {"paints_per_step": 1, "screen_copies_per_step": 0, "filter_runs_per_step": 0},
    "BM_WheelNotch/warm:0": {"paints_per_step": 1, "filter_runs_per_step": 0},
    "BM_WheelNotch/warm:1": {"paints_per_step": 1, "screen_copies_per_step": 0, "filter_runs_per_step": 0},
    "BM_WheelNotchDownThePage": {"paints_per_step": 1, "filter_runs_per_step": 0},
    "BM_PageSwitch": {"screen_copies_per_step": 0, "filter_runs_per_step": 0},
    "BM_HoverMoveNoChange": {"paints_per_step": 0, "device_pixels_per_step": 0},
}
failed = False
for name, budget in budgets.items():
    if name not in runs:
        print("missing:", name); failed = True; continue
    for counter, most in budget.items():
        value = runs[name][counter]
        if value > most:
            print(f"{name}: {counter} = {value}, at most {most}"); failed = True
sys.exit(1 if failed else 0)
'
