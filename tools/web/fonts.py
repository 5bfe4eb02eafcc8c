#!/usr/bin/env python3
"""The web build's fonts: the game's three faces cut down to the characters its texts use.

    fonts.py DATA_DIR OUT_DIR [--report]

Writes into OUT_DIR:
  body.ttf       DejaVu Sans: every text of the Latin and Cyrillic languages, and what the game draws
                 itself (digits, signs, the labels of the scene files)
  heading.otf    Cherry Bomb, the display face of headings, with the same characters
  heading-ja.otf Cherry Bomb with the Japanese kana added, for a player in Japanese
  cjk.ttf        Droid Sans Fallback with the Chinese and Japanese characters of the texts, fetched only
                 for a player in Chinese or Japanese
  heavy.ttf      Noto Sans Black, the heavy face of headings Cherry Bomb cannot draw whole, with the
                 Russian texts' characters, fetched only for a player in Russian
  heavy-cjk.otf  Noto Sans CJK Black, the same for Chinese and Japanese headings, fetched only for a
                 player in Chinese or Japanese
(Noto Sans Black, from fonts-noto-extra, and Noto Sans CJK Black, from fonts-noto-cjk-extra, are under
the SIL Open Font License 1.1, which allows cutting them down and shipping them with the game.)

Then it checks that every character of each language's texts has a glyph in the fonts that language
loads, and fails naming the missing ones (a text edited in Localization.xml with a character the cut
fonts lack would otherwise show as boxes on the web only).
"""

import io
import json
import pathlib
import sys
import xml.etree.ElementTree as ElementTree

from fontTools import subset
from fontTools.ttLib import TTFont

BODY = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"]
HEADING = ["/usr/share/fonts/opentype/cherrybomb/CherryBomb-Regular.otf"]
# The same preference as the desktop's font chain.
CJK = [
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf",
]
# The heavy faces of headings, as the desktop's chain names them.
HEAVY = ["/usr/share/fonts/truetype/noto/NotoSans-Black.ttf"]
HEAVY_CJK = ["/usr/share/fonts/opentype/noto/NotoSansCJK-Black.ttc"]
PACKAGES = {"body": "fonts-dejavu-core", "heading": "fonts-cherrybomb", "cjk": "fonts-droid-fallback",
            "heavy": "fonts-noto-extra", "heavy-cjk": "fonts-noto-cjk-extra"}
HEAVY_LANGUAGES = ("RU",)

CJK_LANGUAGES = ("CN", "JP")
# Signs the game may draw beside its texts: multiplication and minus signs, arrows, dashes, quotes,
# the ellipsis, the no-break space, and the replacement character for a broken byte.
SIGNS = "×−←↑→↓–—‘’“”«»…\u00a0\ufffd·•°"
# Line breaks and tabs are laid out, never drawn.
NOT_DRAWN = set("\n\r\t")


def is_wide(c: str) -> bool:
    """Chinese, Japanese and Korean characters and the full-width forms (as the text layout counts them)."""
    o = ord(c)
    return (0x1100 <= o <= 0x115F or 0x2E80 <= o <= 0xA4CF or 0xAC00 <= o <= 0xD7A3
            or 0xF900 <= o <= 0xFAFF or 0xFF00 <= o <= 0xFF60 or 0xFFE0 <= o <= 0xFFE6)


def fail(message: str) -> None:
    print(f"web fonts: {message}", file=sys.stderr)
    sys.exit(1)


def first_existing(paths: list, name: str) -> pathlib.Path:
    for p in paths:
        if pathlib.Path(p).is_file():
            return pathlib.Path(p)
    fail(f"no {name} font at {', '.join(paths)}; install {PACKAGES[name]} (scripts/install-deps.sh)")


def localization_texts(data: pathlib.Path) -> dict:
    """Every text of Localization.xml by language code."""
    path = data / "Localization.xml"
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as e:
        fail(f"{path}: cannot be read: {e}")
    entries = list(root)
    if not entries:
        fail(f"{path}: holds no text")
    languages = list(entries[0].attrib)
    texts = {code: [] for code in languages}
    for entry in entries:
        for code in languages:
            value = entry.attrib.get(code)
            if value is None:
                fail(f"{path}: entry <{entry.tag}> has no {code} text")
            texts[code].append(value)
    return texts


def scene_strings(data: pathlib.Path) -> list:
    """String values of the designer data files (the labels' built-in texts among them)."""
    found = []

    def walk(value):
        if isinstance(value, str):
            found.append(value)
        elif isinstance(value, dict):
            for v in value.values():
                walk(v)
        elif isinstance(value, list):
            for v in value:
                walk(v)

    for path in sorted(data.rglob("*.json")):
        try:
            walk(json.loads(path.read_text(encoding="utf-8")))
        except (OSError, ValueError) as e:
            fail(f"{path}: cannot be read: {e}")
    return found


def characters(strings) -> set:
    return {c for s in strings for c in s if c not in NOT_DRAWN}


def cut(source: pathlib.Path, wanted: set, out: pathlib.Path) -> set:
    """Writes `source` cut down to `wanted` (what it has of it) to `out`; returns the characters kept."""
    # The source's own time stamp stays, so that the same texts give the same bytes and the service
    # worker's cache version changes only with what the build holds.
    # A collection's first font (Noto Sans CJK's is the Japanese one), as the game opens it.
    font = TTFont(source, recalcTimestamp=False, fontNumber=0)
    have = set(font.getBestCmap())
    keep = sorted(ord(c) for c in wanted if ord(c) in have)
    options = subset.Options()
    options.hinting = False  # the glyphs are rasterised unhinted
    options.desubroutinize = True  # plainer outlines compress better
    options.notdef_outline = True  # a character missing anyway shows as a box, not as nothing
    options.name_IDs = [1, 2, 4, 6]
    options.drop_tables += ["FFTM", "MATH"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=keep)
    subsetter.subset(font)
    if "CFF " in font:
        # A PostScript name has no blanks ("Cherry Bomb-Regular" has one); browsers' font checkers
        # refuse such a font, and the page shows its heading face too.
        cff = font["CFF "].cff
        cff.fontNames = [n.replace(" ", "") for n in cff.fontNames]
    font.save(out)
    return {chr(u) for u in keep}


def cmap_of(path: pathlib.Path) -> set:
    return {chr(u) for u in TTFont(path).getBestCmap()}


def main(argv: list) -> int:
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    data, out = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    out.mkdir(parents=True, exist_ok=True)

    texts = localization_texts(data)
    for code in CJK_LANGUAGES:
        if code not in texts:
            fail(f"{data / 'Localization.xml'}: no {code} texts")
    shared = characters(scene_strings(data)) | {chr(c) for c in range(0x20, 0x7F)} | set(SIGNS)
    western = shared | characters(t for code, ts in texts.items() if code not in CJK_LANGUAGES for t in ts)
    eastern = characters(t for code in CJK_LANGUAGES for t in texts[code])
    # The Chinese and Japanese texts' Latin letters and digits come from the body font, so that mixed
    # lines keep one look; the fallback font carries only what the body font lacks.
    body_source = first_existing(BODY, "body")
    body_has = cmap_of(body_source)
    western |= {c for c in eastern if not is_wide(c) and c in body_has}

    body = cut(body_source, western, out / "body.ttf")
    cut(first_existing(HEADING, "heading"), western, out / "heading.otf")
    japanese = characters(texts["JP"])
    cut(first_existing(HEADING, "heading"), western | japanese, out / "heading-ja.otf")
    cjk = cut(first_existing(CJK, "cjk"), eastern - body, out / "cjk.ttf")
    russian = shared | characters(t for code in HEAVY_LANGUAGES for t in texts[code])
    heavy = cut(first_existing(HEAVY, "heavy"), russian, out / "heavy.ttf")
    heavy_cjk = cut(first_existing(HEAVY_CJK, "heavy-cjk"), shared | eastern, out / "heavy-cjk.otf")

    # Each language's texts against the chain it loads.
    missing_any = False
    for code, strings in texts.items():
        chain = body | (cjk if code in CJK_LANGUAGES else set())
        missing = sorted(characters(strings) - chain)
        if missing:
            missing_any = True
            listed = " ".join(f"{c!r} U+{ord(c):04X}" for c in missing)
            print(f"web fonts: the {code} texts of {data / 'Localization.xml'} use characters no font of "
                  f"the {code} chain has: {listed}", file=sys.stderr)
    # A heading drawn whole in a heavy face needs every character of its language there.
    for code, face, have in [(c, "heavy.ttf", heavy) for c in HEAVY_LANGUAGES] + \
                            [(c, "heavy-cjk.otf", heavy_cjk) for c in CJK_LANGUAGES]:
        missing = sorted(characters(texts[code]) - have)
        if missing:
            missing_any = True
            listed = " ".join(f"{c!r} U+{ord(c):04X}" for c in missing)
            print(f"web fonts: {face} has no glyph for characters of the {code} texts: {listed}", file=sys.stderr)
    missing = sorted(shared - body)
    if missing:
        missing_any = True
        listed = " ".join(f"{c!r} U+{ord(c):04X}" for c in missing)
        print(f"web fonts: the body font has no glyph for the game's own characters: {listed}", file=sys.stderr)
    if missing_any:
        return 1

    if "--report" in argv:
        for name in ("body.ttf", "heading.otf", "heading-ja.otf", "cjk.ttf", "heavy.ttf", "heavy-cjk.otf"):
            path = out / name
            print(f"web fonts: {name}: {len(cmap_of(path))} characters, {path.stat().st_size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
