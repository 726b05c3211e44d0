#!/usr/bin/python3
"""Cuts the desktop program's caption face down to the characters code page
936 encodes, under a family name of its own.

Usage: caption_font_subset.py COLLECTION FACE CODEPOINTS OUT FAMILY

With QUILLORA_FONT_CACHE set (the test command sets it for its many builds),
a face cut before from the same collection, characters, names, fontTools and
script is copied from that folder instead of cut again (half a minute).

COLLECTION is Debian's Noto Sans CJK collection and FACE the family of the
face taken from it (Noto Sans Mono CJK SC); CODEPOINTS lists U+XXXX a line (tools/cp936_characters). The glyphs
keep their outlines, hints and metrics, so text draws pixel for pixel as in
the full face; what shrinks is the glyph count (65535 to about 22000) by which
FreeType and Xft size what they build for every face and size they open.
"""
import hashlib
import os
import shutil
import sys

import fontTools
from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont


def cache_key(font_path, face, codepoints_path, family):
    """What the cut face depends on: its inputs, this script and fontTools."""
    digest = hashlib.sha256()
    for path in (font_path, codepoints_path, __file__):
        with open(path, "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    for text in (face, family, fontTools.version):
        digest.update(text.encode() + b"\0")
    return digest.hexdigest()


def main():
    font_path, face, codepoints_path, out, family = sys.argv[1:6]
    cache = os.environ.get("QUILLORA_FONT_CACHE")
    if not cache:
        cut(font_path, face, codepoints_path, out, family)
        return
    kept = os.path.join(cache, cache_key(font_path, face, codepoints_path, family) + ".otf")
    if not os.path.exists(kept):
        os.makedirs(cache, exist_ok=True)
        cut(font_path, face, codepoints_path, f"{kept}.{os.getpid()}", family)
        os.replace(f"{kept}.{os.getpid()}", kept)  # whole or not at all, for builds side by side
    shutil.copyfile(kept, out)


def cut(font_path, face, codepoints_path, out, family):
    index = next((i for i, f in enumerate(TTCollection(font_path, lazy=True).fonts)
                  if f["name"].getDebugName(1) == face), None)
    if index is None:
        sys.exit(f"caption_font_subset.py: no face {face!r} in {font_path}")
    with open(codepoints_path, encoding="ascii") as f:
        unicodes = [int(line.strip()[2:], 16) for line in f if line.strip()]
    # The face's own timestamps are kept: the same input gives the same file.
    font = TTFont(font_path, fontNumber=index, recalcTimestamp=False, lazy=False)
    options = subset.Options()
    options.layout_features = ["*"]
    options.layout_closure = False  # no other glyphs than the characters' own
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_glyph = True
    options.notdef_outline = True
    options.recommended_glyphs = True
    options.prune_unicode_ranges = False
    options.hinting = True
    options.legacy_kern = True
    options.glyph_names = True
    options.drop_tables = []
    # Baselines per script: no glyph numbers in it, so it stays as it is.
    options.no_subset_tables = options.no_subset_tables + ["BASE"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    # A family of its own: other programs asking for the full face keep getting it.
    name = font["name"]
    style = name.getDebugName(2) or "Regular"
    postscript = family.replace(" ", "") + "-" + style
    for record in list(name.names):
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID == 4:
            record.string = family + ("" if style == "Regular" else " " + style)
        elif record.nameID in (3, 6):
            record.string = postscript
        elif record.nameID in (21, 22):
            name.removeNames(nameID=record.nameID)
    # A CID-keyed CFF carries its PostScript name as the font's name too.
    cff = font["CFF "].cff
    cff.fontNames = [postscript]
    font.save(out)


if __name__ == "__main__":
    main()
