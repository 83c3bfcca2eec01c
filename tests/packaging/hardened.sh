#!/usr/bin/env bash
# Reads from each program given what its compiler and linker left of the hardening Debian
# asks for: a position-independent executable, relocations made read-only (RELRO) after
# every symbol was bound at start (-z now), the stack protector, and fortified calls in
# place of the plain ones where the compiler could check the sizes.
set -uo pipefail

failed=0
fail() {
  printf '%s: %s\n' "$1" "$2" >&2
  failed=1
}

for program in "$@"; do
  name="$(basename "$program")"
  if [[ ! -f "$program" ]]; then
    fail "$name" "not built"
    continue
  fi
  header="$(readelf -h -W "$program")"
  segments="$(readelf -l -W "$program")"
  dynamic="$(readelf -d -W "$program")"
  symbols="$(readelf --dyn-syms -W "$program")"

  grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" || fail "$name" "not a position-independent executable"
  grep -q 'GNU_RELRO' <<<"$segments" || fail "$name" "no RELRO segment"
  grep -Eq '\(BIND_NOW\)|\(FLAGS(_1)?\).*[[:space:]]NOW\b' <<<"$dynamic" ||
    fail "$name" "symbols are bound lazily: linked without -z now"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name" "no stack protector"
  grep -Eq '[[:space:]]__[a-z0-9_]+_chk(@|[[:space:]]|$)' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" ||
    fail "$name" "no fortified function: built without _FORTIFY_SOURCE"
done
exit "$failed"
