#!/bin/sh
# Checks that every C++ file under version control (*.cpp, *.h) follows the
# checked-in .clang-format. Prints the files that do not and exits 1 if there
# are any; `clang-format -i FILE` fixes one. With -v it also prints
# clang-format's notes on each such file. CI runs this before the build.
# CLANG_FORMAT names another clang-format program (the project uses 14).
set -eu
cd "$(dirname "$0")/.."
CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
VERBOSE=0
[ "${1:-}" = "-v" ] && VERBOSE=1
command -v "$CLANG_FORMAT" >/dev/null || {
    echo "check-format: $CLANG_FORMAT is missing (scripts/install-deps.sh installs it)" >&2
    exit 2
}
[ -f .clang-format ] || {
    echo "check-format: there is no .clang-format at the top of the tree" >&2
    exit 2
}

# One clang-format run per file, two at a time per core; each file that does
# not follow the format is printed by name.
bad="$(git ls-files -z -- '*.cpp' '*.h' |
    xargs -0 -r -n 1 -P "$(($(nproc) * 2))" sh -c \
        '[ ! -f "$1" ] || "$0" --style=file --dry-run --Werror "$1" >/dev/null 2>&1 ||
            printf "%s\n" "$1"' \
        "$CLANG_FORMAT" | sort)"
total="$(git ls-files -- '*.cpp' '*.h' | wc -l)"

if [ -z "$bad" ]; then
    echo "check-format: all $total C++ files follow .clang-format ($("$CLANG_FORMAT" --version))"
    exit 0
fi
echo "check-format: these files do not follow .clang-format (fix with clang-format -i FILE):"
printf '%s\n' "$bad" | sed 's/^/  /'
if [ "$VERBOSE" = 1 ]; then
    printf '%s\n' "$bad" | while IFS= read -r file; do
        "$CLANG_FORMAT" --style=file --dry-run "$file" 2>&1 || true
    done
fi
exit 1
