#!/usr/bin/env bash
# `oru text TEXT --out FILE.ppm`: TEXT is UTF-8, as every argument of the tool is, and is drawn
# through the library's one code page 932 mapping. Glyph shapes differ between machines, so the
# pictures are compared with pictures.
# Usage: oru_text_test.sh PATH_TO_ORU
set -u
oru=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
draw() {  # name text
  "$oru" text "$2" --out "$work/$1.ppm" || fail "oru text '$2' exited $?"
}
same() { cmp -s "$work/$1.ppm" "$work/$2.ppm" || fail "$3"; }
differ() { if cmp -s "$work/$1.ppm" "$work/$2.ppm"; then fail "$3"; fi; }

draw japanese 'スコア:12'
draw questions '???:12'
# The same letters as code page 932 bytes, which are no UTF-8: each byte that is not is one "?".
draw cp932 $'\x83\x58\x83\x52\x83\x41:12'
draw cp932_as_utf8 '?X?R?A:12'
# The bytes of the Japanese text read as code page 932, spelled in UTF-8: what was drawn when the
# tool took its text as code page 932.
draw misread "$(printf 'スコア:12' | iconv -f CP932 -t UTF-8)"
# The wave dash has no bytes of its own in the code page; it is drawn as the full-width tilde.
draw wave_dash '1〜3'
draw tilde '1～3'

differ japanese questions "the Japanese letters were drawn as '?'"
differ japanese misread "the Japanese text was read as code page 932"
same cp932 cp932_as_utf8 "code page 932 bytes were taken as text instead of malformed UTF-8"
same wave_dash tilde "'1〜3' and '1～3' differ"
echo PASS
