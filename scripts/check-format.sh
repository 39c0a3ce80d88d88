#!/usr/bin/env bash
# Fails, listing the files and the differences, when a C++ file of the
# repository differs from what clang-format makes of it with the committed
# .clang-format. `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -d '' files < <(find . \( -path ./.git -o -path './build*' -o -path './out*' \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
bad=()
for file in "${files[@]}"; do
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    bad+=("$file")
    clang-format --style=file "$file" | diff -u --label "$file" --label "$file (clang-format)" "$file" - | head -n 20 || true
  fi
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format.sh: ${#bad[@]} file(s) differ from clang-format's output: ${bad[*]}" >&2
  exit 1
fi
echo "check-format.sh: ${#files[@]} files formatted"
