#!/bin/sh
# Runs each fuzz target for a bounded time (seconds, default 45) on its seed corpus. Needs the
# fuzz build: CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DDEMO33_FUZZ=ON
# -DDEMO33_TESTS=OFF -DDEMO33_BENCH=OFF && cmake --build build-fuzz --target module_check_fuzz archive_fuzz
# New inputs go to build-fuzz/corpus/<target>/, a failing input to build-fuzz/<kind>-<hash>.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-45}
for target in module_check_fuzz:16384 archive_fuzz:512; do
    name=${target%%:*}
    mkdir -p "build-fuzz/corpus/$name"
    echo "== fuzzing $name for $seconds s"
    "build-fuzz/bin/$name" -max_total_time="$seconds" -max_len="${target#*:}" -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix=build-fuzz/ "build-fuzz/corpus/$name" "fuzz/corpus/$name"
done
