#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, in build-fuzz/) and runs them over seed
# corpora made from Data/, fuzz/seeds/ and, when present, every folder of the
# shared fixtures, with the dictionaries of fuzz/dictionaries/.
#   scripts/fuzz.sh --smoke              each target for a fixed number of runs; fails on any report
#   scripts/fuzz.sh --campaign SECONDS   every target that long, all at once; lists what they found
#   scripts/fuzz.sh --campaign SECONDS TARGET...   only those targets
# Findings go to build-fuzz/fuzz-artifacts/TARGET/, logs to build-fuzz/fuzz-logs/.
# HALVANE_JOBS sets the build's job count (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

mode=${1:-}
case "$mode" in
  --smoke) shift ;;
  --campaign)
    [ $# -ge 2 ] || usage
    seconds=$2
    shift 2
    ;;
  *) usage ;;
esac

all_targets="ase asefile tga bmp jpg png wal tokenizer compiler run declaration console wraptext"
targets=${*:-$all_targets}
build=${HALVANE_FUZZ_BUILD:-build-fuzz}
fixtures=${HALVANE_FIXTURES:-../shared/fixtures}

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ with libFuzzer is needed" >&2
  exit 1
fi
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target fuzz_all -j "${HALVANE_JOBS:-$(nproc)}"

# ---------------------------------------------------------------------------
# Seeds, made afresh on every call.

seeds=$build/fuzz-seeds
rm -rf "$seeds"
for target in $all_targets; do mkdir -p "$seeds/$target"; done

# Copies the files that exist; a missing folder or pattern adds nothing.
add() {
  local target=$1
  shift
  local file
  for file in "$@"; do
    if [ -f "$file" ]; then cp "$file" "$seeds/$target/$(basename "$file")"; fi
  done
}

# add_found TARGET EXTENSION...: every file under the fixtures' folder tree
# with one of the extensions (any letter case), named by its path there, since
# files in different folders share names.
add_found() {
  local target=$1
  shift
  [ -d "$fixtures" ] || return 0
  local pattern=() extension file
  for extension in "$@"; do pattern+=(${pattern[0]+-o} -iname "*.$extension"); done
  while IFS= read -r -d '' file; do
    cp "$file" "$seeds/$target/$(echo "${file#"$fixtures"/}" | tr / _)"
  done < <(find "$fixtures" -type f \( "${pattern[@]}" \) -print0)
}

shopt -s nullglob nocaseglob
for target in ase asefile; do
  add $target fuzz/seeds/ase/* Data/Models/*.ase
  add_found $target ase
done
add tga fuzz/seeds/tga/* Data/Textures/*.tga Data/UI/*.tga
add_found tga tga
add bmp fuzz/seeds/bmp/* Data/Textures/*.bmp
add_found bmp bmp
add jpg Data/Textures/*.jpg Data/UI/*.jpg
add_found jpg jpg jpeg
add png fuzz/seeds/png/*
add_found png png
for target in tokenizer compiler run; do add $target fuzz/seeds/script/*; done
add tokenizer fuzz/seeds/declaration/*
add declaration fuzz/seeds/declaration/*
add console fuzz/seeds/console/*
add wraptext fuzz/seeds/console/*
shopt -u nocaseglob

# Small pictures of each format, so that a checkout without the fixtures still
# starts from decodable files: 2 x 2 pixels, bottom row first.
printf '\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\30\0%s' \
  $'\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\xc0' >"$seeds/tga/small24.tga"
printf '\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\40\10%s' \
  $'\x10\x20\x30\xff\x40\x50\x60\x80\x70\x80\x90\x40\xa0\xb0\xc0\x01' >"$seeds/tga/small32.tga"
{
  printf 'BM\106\0\0\0\0\0\0\0\66\0\0\0\50\0\0\0\2\0\0\0\2\0\0\0\1\0\30\0\0\0\0\0\20\0\0\0'
  printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'
  printf '\1\2\3\4\5\6\0\0\7\10\11\12\13\14\0\0'
} >"$seeds/bmp/small.bmp"
cp "$seeds/bmp/small.bmp" "$seeds/bmp/topdown.bmp"
printf '\376\377\377\377' | dd of="$seeds/bmp/topdown.bmp" bs=1 seek=22 conv=notrunc status=none
# WAL inputs are the 768-byte palette followed by the WAL file.
palette=$build/fuzz-palette.pal
if [ -f "$fixtures/images/wal/palette.pal" ]; then
  cp "$fixtures/images/wal/palette.pal" "$palette"
else
  for i in $(seq 0 255); do printf "\\$(printf %03o $i)\\$(printf %03o $((255 - i)))\\$(printf %03o $((i / 2)))"; done >"$palette"
fi
{
  cat "$palette"
  head -c 32 /dev/zero
  printf '\2\0\0\0\2\0\0\0\144\0\0\0\150\0\0\0\151\0\0\0\152\0\0\0'
  head -c 44 /dev/zero
  printf '\0\1\2\3\4\5'
} >"$seeds/wal/small.wal"
if [ -d "$fixtures" ]; then
  while IFS= read -r -d '' file; do
    cat "$palette" "$file" >"$seeds/wal/$(echo "${file#"$fixtures"/}" | tr / _)"
  done < <(find "$fixtures" -type f -iname '*.wal' -print0)
fi
printf '\50\2\4\r\n\t -.Text to wrap at forty columns, with "a quoted part that stays whole" and more.\r\nDone' \
  >"$seeds/wraptext/crlf.txt"
shopt -u nullglob

# ---------------------------------------------------------------------------
# Runs.

max_len() {
  case $1 in
    ase | asefile | tga | bmp | jpg | png | wal) echo 65536 ;;
    *) echo 4096 ;;
  esac
}

# The dictionary a target mutates with, if it has one.
dictionary() {
  case $1 in
    ase | asefile) echo fuzz/dictionaries/ase.dict ;;
    tokenizer | compiler | run | declaration) echo fuzz/dictionaries/script.dict ;;
    jpg) echo fuzz/dictionaries/jpeg.dict ;;
    png) echo fuzz/dictionaries/png.dict ;;
  esac
}

# The same leak-checker settings as the sanitizer build's tests (see cmake/Halvane.cmake).
export ASAN_OPTIONS="intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
logs=$build/fuzz-logs
mkdir -p "$logs"

# run TARGET CORPUS... -- OPTIONS...: one fuzzer, its output in its log.
run() {
  local target=$1
  shift
  mkdir -p "$build/fuzz-artifacts/$target"
  local dict
  dict=$(dictionary "$target")
  "$build/fuzz/fuzz_$target" "$@" ${dict:+-dict="$dict"} -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$target")" \
    -artifact_prefix="$build/fuzz-artifacts/$target/" -print_final_stats=1 >"$logs/$target.log" 2>&1
}

failed=""
if [ "$mode" = --smoke ]; then
  for target in $targets; do
    # A scratch corpus takes what the run finds, so the seeds stay as made.
    scratch=$build/fuzz-smoke/$target
    rm -rf "$scratch"
    mkdir -p "$scratch"
    if run "$target" "$scratch" "$seeds/$target" -runs=2000 -seed=1; then
      echo "fuzz_$target: ok"
    else
      echo "fuzz_$target: FAILED (see $logs/$target.log)"
      tail -n 30 "$logs/$target.log"
      failed="$failed $target"
    fi
  done
else
  declare -A pids
  for target in $targets; do
    mkdir -p "$build/fuzz-corpus/$target"
    run "$target" "$build/fuzz-corpus/$target" "$seeds/$target" -max_total_time="$seconds" &
    pids[$target]=$!
  done
  for target in $targets; do
    if wait "${pids[$target]}"; then
      echo "fuzz_$target: nothing found ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$logs/$target.log" | cut -d' ' -f2) runs)"
    else
      echo "fuzz_$target: FOUND something (see $logs/$target.log):"
      ls "$build/fuzz-artifacts/$target"
      failed="$failed $target"
    fi
  done
fi

if [ -n "$failed" ]; then
  echo "fuzz.sh: reports from:$failed" >&2
  exit 1
fi
