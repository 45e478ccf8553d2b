#!/usr/bin/env bash
# Fails when a project source file differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -E '^(core|engine|kit|editor|tests|tools|bench|fuzz|resources)/' || true)
[ ${#files[@]} -eq 0 ] && exit 0

if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "Formatting differs from .clang-format: run clang-format -i on the files above." >&2
    exit 1
fi
echo "Formatting: ${#files[@]} files checked."
