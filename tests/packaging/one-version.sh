#!/usr/bin/env bash
# The version the build names (the project's VERSION in CMakeLists.txt) is the one every
# shipped text names too: the manual pages' headers, the newest release of the AppStream
# metainfo and the newest entry of the packages' changelogs.
# Usage: one-version.sh VERSION DESKTOP_DIR
set -uo pipefail
version="$1"
dir="$2"
failed=0

expect() {
  local file="$1" found="$2"
  if [[ "$found" != "$version" ]]; then
    printf '%s names version "%s", the build %s\n' "$file" "$found" "$version" >&2
    failed=1
  fi
}

for page in drizzlewick.6 quorrel.6 quorrel-engine.6; do
  expect "$page" "$(sed -n '1s/^\.TH [^ ]* 6 "[^"]*" "[^"]* \([^" ]*\)".*/\1/p' "$dir/$page")"
done
for metainfo in example.orbelin.Drizzlewick.metainfo.xml example.orbelin.Quorrel.metainfo.xml; do
  expect "$metainfo" "$(grep -o '<release version="[^"]*"' "$dir/$metainfo" | head -n 1 | cut -d'"' -f2)"
done
for changelog in drizzlewick.changelog quorrel.changelog; do
  expect "$changelog" "$(sed -n '1s/^[a-z-]* (\([^)]*\)).*/\1/p' "$dir/$changelog")"
done
exit "$failed"
