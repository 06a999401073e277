#!/usr/bin/env bash
# Renders manual pages as a reader gets them and fails on anything wrong in
# the result: a warning from groff (all of them, -ww) or from man, a page that
# man does not read as UTF-8, or a backslash on the screen that the page does
# not write on purpose (with \e, as in a shell example). A stray backslash is
# what an escape written once too many leaves, as in "\\ »".
#
#   scripts/check-man.sh PAGE...     each PAGE a .1 file or a gzipped .1.gz
set -euo pipefail

fail() { echo "check-man: $*" >&2; exit 1; }
[ $# -gt 0 ] || { echo "usage: $0 PAGE..." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for page in "$@"; do
  [ -f "$page" ] || fail "no $page"
  name=$(basename "$page" .gz)
  source=$work/$name
  case "$page" in
    *.gz) gzip -dc "$page" >"$source" ;;
    *) cp "$page" "$source" ;;
  esac

  # groff, as man calls it: preconv (-k) reads the coding line.
  groff -k -ww -mandoc -Tutf8 "$source" >"$work/$name.groff" 2>"$work/$name.groff.err" \
    || fail "$page: groff failed: $(cat "$work/$name.groff.err")"
  [ ! -s "$work/$name.groff.err" ] || fail "$page: groff warns: $(cat "$work/$name.groff.err")"

  # man itself, as a reader runs it: in the C locale that a minimal system
  # has (no LANG), where man renders in ASCII and every character the page
  # writes must have a form there, and in two UTF-8 locales. A character
  # with no such form is a troff warning ("can't find special character")
  # and a hole in the text.
  for locale in C C.UTF-8 fr_FR.UTF-8; do
    shown=$work/$name.man.$locale
    LC_ALL=$locale MANWIDTH=80 MANPAGER=cat man --warnings -l "$source" >"$shown" \
      2>"$shown.err" || fail "$page: man failed in $locale: $(cat "$shown.err")"
    [ ! -s "$shown.err" ] || fail "$page: man warns in $locale: $(cat "$shown.err")"
    if [ "$locale" = C ]; then
      # The French letters lose their accents, never the letter.
      grep -q 'degres' "$shown" || fail "$page: no 'degres' in what man shows in C"
      ! LC_ALL=C grep -q '[^[:print:][:space:]]' "$shown" || fail "$page: man shows non-ASCII bytes in C"
    else
      # Read as UTF-8, the French letters come out whole; read as Latin-1,
      # each would show as two characters ("Ã©").
      grep -q 'é' "$shown" || fail "$page: no 'é' in what man shows in $locale"
      ! grep -q 'Ã' "$shown" || fail "$page: man shows the UTF-8 bytes as Latin-1 in $locale"
    fi
  done
  cp "$work/$name.man.C.UTF-8" "$work/$name.man"

  # Every backslash shown is one the page writes as \e.
  wanted=$(grep -v '^\.\\"' "$source" | { grep -o '\\e' || true; } | wc -l)
  for rendering in groff man; do
    shown=$(sed 's/.\x08//g' "$work/$name.$rendering" | { grep -o '\\' || true; } | wc -l)
    if [ "$shown" -ne "$wanted" ]; then
      sed 's/.\x08//g' "$work/$name.$rendering" | grep -n '\\' >&2 || true
      fail "$page: $rendering shows $shown backslash(es), the page writes $wanted"
    fi
  done
  echo "check-man: $page renders cleanly"
done
