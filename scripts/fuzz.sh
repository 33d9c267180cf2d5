#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on)
# and runs each for a time budget, default 60 seconds: scripts/fuzz.sh [seconds] [target...]
# The seed corpora in tests/fuzz/corpus/ are copied to a scratch folder first, so a run never
# changes them; a crash leaves its input in build-fuzz/crashes/ to be added as a seed with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(instruction_set assemble_run cli)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_FUZZ=ON -DCORVANE_GUI=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

mkdir -p build-fuzz/crashes
for target in "${targets[@]}"; do
    # Absolute paths: the cli target works in a scratch folder of its own.
    work="$PWD/build-fuzz/corpus-$target"
    rm -rf "$work" && mkdir -p "$work"
    cp tests/fuzz/corpus/"$target"/* "$work"/
    echo "fuzzing $target for ${seconds}s"
    build-fuzz/bin/fuzz_"$target" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$PWD"/build-fuzz/crashes/"$target"- \
        "$work" "$PWD"/tests/fuzz/corpus/"$target" 2>&1 | grep -E '^(#[0-9]+ *DONE|stat::number_of_executed_units|==|SUMMARY|artifact)' || true
    if ls build-fuzz/crashes/"$target"-* >/dev/null 2>&1; then
        echo "fuzz_$target found a failing input:" build-fuzz/crashes/"$target"-*
        exit 1
    fi
done
echo "fuzzing finished without a failure"
