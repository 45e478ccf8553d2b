#!/usr/bin/env bash
# Regenerates the embedded TrueType fonts of the control kit and their licence texts in this folder.
#
# IBM Plex Sans Condensed and IBM Plex Mono come from their npm packages as WOFF files, which hold
# the TrueType tables unchanged; unpacking them is lossless. Inter comes from Debian's fonts-inter
# as static OpenType (CFF) weights; its cubic outlines are converted to TrueType quadratics within
# a tolerance of one font unit.
#
# Needs: npm, Debian's python3-fonttools and fonts-inter. The build itself needs none of them: it
# embeds the files committed here.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
plexSansCondensed="@ibm/plex-sans-condensed@2.0.0"
plexMono="@ibm/plex-mono@2.5.0"
interDir=/usr/share/fonts/opentype/inter

# Debian's fonttools lives in the system interpreter, which may not be the first python3 on PATH.
python=/usr/bin/python3
"$python" -c "import fontTools" 2>/dev/null \
    || { echo "python3-fonttools is missing (apt-get install python3-fonttools)" >&2; exit 1; }
[ -f "$interDir/Inter-Regular.otf" ] \
    || { echo "fonts-inter is missing (apt-get install fonts-inter)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "$plexSansCondensed" "$plexMono" >/dev/null)
for archive in "$work"/*.tgz; do
    mkdir -p "${archive%.tgz}"
    tar -xzf "$archive" -C "${archive%.tgz}"
done

sansWoff="$work/ibm-plex-sans-condensed-2.0.0/package/fonts/complete/woff"
monoWoff="$work/ibm-plex-mono-2.5.0/package/fonts/complete/woff"

"$python" - "$here" "$sansWoff" "$monoWoff" "$interDir" <<'PYTHON'
import sys
from fontTools.ttLib import TTFont, newTable
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

out, sansWoff, monoWoff, interDir = sys.argv[1:]

def unpackWoff(source, target):
    font = TTFont(source, recalcTimestamp=False)
    font.flavor = None
    font.save(target, reorderTables=True)

def cffToTrueType(source, target):
    font = TTFont(source, recalcTimestamp=False)
    assert font.sfntVersion == "OTTO"
    glyphOrder = font.getGlyphOrder()
    glyphSet = font.getGlyphSet()

    quadratic = {}
    for name in glyphOrder:
        pen = TTGlyphPen(glyphSet)
        # TrueType contours run clockwise, CFF ones counter-clockwise.
        glyphSet[name].draw(Cu2QuPen(pen, 1.0, reverse_direction=True))
        quadratic[name] = pen.glyph()

    font["loca"] = newTable("loca")
    glyf = font["glyf"] = newTable("glyf")
    glyf.glyphOrder = glyphOrder
    glyf.glyphs = quadratic
    del font["CFF "]
    for table in ("VORG",):
        if table in font:
            del font[table]

    glyf.compile(font)
    hmtx = font["hmtx"]
    for name, glyph in quadratic.items():
        advance, _ = hmtx.metrics[name]
        hmtx.metrics[name] = (advance, getattr(glyph, "xMin", 0))

    maxp = font["maxp"] = newTable("maxp")
    maxp.tableVersion = 0x00010000
    for field in ("maxZones",):
        setattr(maxp, field, 1)
    for field in ("maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions"):
        setattr(maxp, field, 0)
    maxp.maxComponentElements = max(len(getattr(g, "components", [])) for g in quadratic.values())
    maxp.compile(font)

    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = glyphOrder

    font.sfntVersion = "\x00\x01\x00\x00"
    font["head"].glyphDataFormat = 0
    font.save(target, reorderTables=True)

for style in ("Regular", "Medium", "SemiBold"):
    unpackWoff(f"{sansWoff}/IBMPlexSansCondensed-{style}.woff", f"{out}/IBMPlexSansCondensed-{style}.ttf")
for style in ("Regular", "Medium"):
    unpackWoff(f"{monoWoff}/IBMPlexMono-{style}.woff", f"{out}/IBMPlexMono-{style}.ttf")
for style in ("Regular", "Bold"):
    cffToTrueType(f"{interDir}/Inter-{style}.otf", f"{out}/Inter-{style}.ttf")
PYTHON

cp "$work/ibm-plex-sans-condensed-2.0.0/package/LICENSE.txt" "$here/LICENSE-IBM-Plex.txt"
cp /usr/share/doc/fonts-inter/copyright "$here/LICENSE-Inter.txt"
chmod 644 "$here"/*.ttf "$here"/LICENSE-*.txt
