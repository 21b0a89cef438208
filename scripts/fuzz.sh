#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (a build folder of their own) and
# runs every target:
#
#   scripts/fuzz.sh search [JOBS]   a bounded search for CI: a fixed seed and a
#                                   fixed number of runs per target, from the
#                                   seeds and regression inputs, in a corpus
#                                   that is thrown away
#   scripts/fuzz.sh run [JOBS]      FUZZ_SECONDS per target (300), keeping each
#                                   target's corpus in FUZZ_CORPUS
#
# JOBS targets run at once. Findings are written to FUZZ_FINDINGS; a finding
# fails the run. FUZZ_TARGETS limits the run to some targets.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
jobs=${2:-$(nproc)}
build=${FUZZ_BUILD:-build-fuzz}
seconds=${FUZZ_SECONDS:-300}
runs=${FUZZ_RUNS:-1000}
corpus_root=${FUZZ_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/corvanta-fuzz}
findings=${FUZZ_FINDINGS:-$build/findings}

if [[ "$mode" != search && "$mode" != run ]]; then
  sed -n '2,14p' "$0" >&2
  exit 2
fi

cmake -S . -B "$build" -DCORVANTA_FUZZ=ON -DCMAKE_BUILD_TYPE=Fuzz \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$jobs"

targets=${FUZZ_TARGETS:-$(cat "$build/fuzz-targets.txt")}
mkdir -p "$findings" "$build/fuzz-logs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One target; its log goes to fuzz-logs/<target>.log.
fuzz_one() {
  local target=$1
  local corpus options
  if [[ "$mode" == search ]]; then
    corpus="$scratch/$target"
    options=(-seed=1 "-runs=$runs")
  else
    corpus="$corpus_root/$target"
    options=("-max_total_time=$seconds")
  fi
  mkdir -p "$corpus"
  local inputs=("$corpus" "$build/fuzz-seeds/$target")
  [[ -d tests/fuzz/regressions/$target ]] && inputs+=("tests/fuzz/regressions/$target")
  "$build/tests/fuzz/corvanta_fuzz_$target" "${options[@]}" -timeout=20 -rss_limit_mb=2560 \
    -close_fd_mask=3 -print_final_stats=1 "-artifact_prefix=$findings/$target-" "${inputs[@]}" \
    >"$build/fuzz-logs/$target.log" 2>&1
}
export -f fuzz_one
export mode build runs seconds corpus_root findings scratch

failed=0
passed=0
start=$SECONDS
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'fuzz_one {} || echo {} >>"$scratch/failed"' || true
printf '%-16s %12s %8s %8s %10s\n' target executions cov features corpus
for target in $targets; do
  log="$build/fuzz-logs/$target.log"
  if grep -qx "$target" "$scratch/failed" 2>/dev/null; then
    failed=$((failed + 1))
    echo "---- $target failed; the end of $log:"
    tail -n 40 "$log"
    continue
  fi
  passed=$((passed + 1))
  # "#123 DONE cov: 456 ft: 789 corp: 12/3456b ...", maybe after a target's own output.
  done_line=$(grep -aoE '#[0-9]+[[:space:]]+DONE .*' "$log" | tail -n 1 || true)
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  cov=$(sed -E -n 's/.* cov: ([0-9]+).*/\1/p' <<<"$done_line")
  ft=$(sed -E -n 's/.* ft: ([0-9]+).*/\1/p' <<<"$done_line")
  corp=$(sed -E -n 's/.* corp: ([0-9]+\/[0-9]+[a-zA-Z]*).*/\1/p' <<<"$done_line")
  printf '%-16s %12s %8s %8s %10s\n' "$target" "$executions" "$cov" "$ft" "$corp"
done
echo "fuzz $mode took $((SECONDS - start)) s; findings go to $findings"
echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
