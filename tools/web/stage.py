#!/usr/bin/env python3
"""Puts the web build together in one folder, ready to serve:

    stage.py --game DIR --data DATA_DIR --shell SHELL_DIR --out OUT_DIR [--limit BYTES]

DIR holds the game's trimline-web.js, .wasm and .data. OUT_DIR is made anew with them, the fonts cut
to the texts (fonts.py), the page with its style and loader inlined, the icons (icons.py), the web
app manifest and the service worker with its cache version, and beside each file its .gz and .br for
the server. Prints each file's raw, gzip and brotli size and the first download's total, and fails
when the first download, compressed, is over --limit bytes (default 2 MiB).
"""

import argparse
import gzip
import hashlib
import json
import pathlib
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import fonts  # noqa: E402
import icons  # noqa: E402

GAME_FILES = ["trimline-web.js", "trimline-web.wasm", "trimline-web.data"]
ICON_SIZES = (192, 512)
# Fetched only by a player in Japanese (the heading face with kana), in Chinese or Japanese (the
# fallback and the heavy face of their headings) or in Russian (the heavy face of Cyrillic headings).
ON_FIRST_USE = ["fonts/heading-ja.otf", "fonts/cjk.ttf", "fonts/heavy-cjk.otf", "fonts/heavy.ttf"]
ONLY_FOR = {"fonts/cjk.ttf": "Chinese and Japanese", "fonts/heavy-cjk.otf": "Chinese and Japanese",
            "fonts/heading-ja.otf": "Japanese", "fonts/heavy.ttf": "Russian"}
# The loading screen's skin: the splash of an installed app fades into it.
BACKGROUND = "#fadbc7"
COMPRESSED = (".html", ".js", ".wasm", ".data", ".ttf", ".otf", ".webmanifest", ".json")


def fail(message: str) -> None:
    print(f"web stage: {message}", file=sys.stderr)
    sys.exit(1)


def hex_colour(rgba) -> str:
    return "#" + "".join(f"{max(0, min(255, round(float(v) * 255))):02x}" for v in rgba[:3])


def theme_colour(data: pathlib.Path) -> str:
    """The palette's ink, the colour of the game's text shadows and outlines."""
    path = data / "config" / "UiStyle.json"
    try:
        ink = json.loads(path.read_text(encoding="utf-8"))["palette"]["ink"]
        if not isinstance(ink, list) or len(ink) < 3:
            raise ValueError("is not a list of at least 3 numbers")
        return hex_colour(ink)
    except (OSError, ValueError, KeyError, TypeError) as e:
        fail(f"{path}: palette.ink: {e}")


def manifest(theme: str) -> str:
    entries = []
    for size in ICON_SIZES:
        for purpose in ("any", "maskable"):
            entries.append({"src": f"icon-{size}.png", "sizes": f"{size}x{size}", "type": "image/png",
                            "purpose": purpose})
    return json.dumps({
        "id": "./",
        "name": "Trimline",
        "short_name": "Trimline",
        "description": "Hold to shave, release to jump, tap to race: a one-touch runner.",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "background_color": BACKGROUND,
        "theme_color": theme,
        "categories": ["games"],
        "icons": entries,
    }, indent=2) + "\n"


def fill(template: str, values: dict, name: str) -> str:
    for key, value in values.items():
        marker = f"@{key}@"
        if marker not in template:
            fail(f"{name} has no {marker}")
        template = template.replace(marker, value)
    return template


def brotli_size(data: bytes, path: pathlib.Path) -> int:
    """Writes path.br and returns its size (the brotli command line, Debian's brotli)."""
    out = path.with_name(path.name + ".br")
    try:
        subprocess.run(["brotli", "-f", "-q", "11", "-o", str(out), str(path)], check=True)
    except (OSError, subprocess.CalledProcessError) as e:
        fail(f"brotli could not compress {path} ({e}); install brotli (scripts/install-deps.sh)")
    return out.stat().st_size


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", required=True, type=pathlib.Path)
    parser.add_argument("--data", required=True, type=pathlib.Path)
    parser.add_argument("--shell", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    parser.add_argument("--limit", type=int, default=2 * 1024 * 1024)
    a = parser.parse_args()

    for name in GAME_FILES:
        if not (a.game / name).is_file():
            fail(f"{a.game / name} is missing: build the wasm preset's trimline-web target first")
    if a.out.exists():
        shutil.rmtree(a.out)
    (a.out / "fonts").mkdir(parents=True)

    for name in GAME_FILES:
        shutil.copyfile(a.game / name, a.out / name)
    if fonts.main(["fonts.py", str(a.data), str(a.out / "fonts")]) != 0:
        fail("the fonts do not cover the texts (above)")
    icons.main(["icons.py", str(a.out)] + [str(s) for s in ICON_SIZES])
    theme = theme_colour(a.data)
    (a.out / "manifest.webmanifest").write_text(manifest(theme), encoding="utf-8")

    # The page: its style and loader inlined (one request before the downloads start), with each
    # file's size for the progress bar.
    sizes = {p.relative_to(a.out).as_posix(): p.stat().st_size for p in sorted(a.out.rglob("*")) if p.is_file()}
    build = json.dumps({"files": sizes, "onFirstUse": ON_FIRST_USE}, separators=(",", ":"), sort_keys=True)
    css = fill((a.shell / "page.css").read_text(encoding="utf-8"), {"INK": theme}, "page.css")
    loader = (a.shell / "loader.js").read_text(encoding="utf-8")
    if "__TRIMLINE_BUILD__" not in loader:
        fail("loader.js has no __TRIMLINE_BUILD__")
    loader = loader.replace("__TRIMLINE_BUILD__", build)
    page = fill((a.shell / "index.html").read_text(encoding="utf-8"),
                {"THEME_COLOR": theme, "PAGE_CSS": css, "LOADER_JS": loader}, "index.html")
    (a.out / "index.html").write_text(page, encoding="utf-8")

    # The service worker: the cache is named after a hash of every file it keeps.
    kept = sorted(p.relative_to(a.out).as_posix() for p in a.out.rglob("*") if p.is_file())
    digest = hashlib.sha256()
    for name in kept:
        digest.update(name.encode() + b"\0" + (a.out / name).read_bytes() + b"\0")
    version = digest.hexdigest()[:16]
    app_files = [n for n in kept if n not in ON_FIRST_USE]
    sw = fill((a.shell / "sw.js").read_text(encoding="utf-8"), {
        "VERSION": version,
        "APP_FILES": json.dumps(app_files),
        "ON_FIRST_USE": json.dumps(ON_FIRST_USE),
    }, "sw.js")
    (a.out / "sw.js").write_text(sw, encoding="utf-8")
    (a.out / "version.txt").write_text(version + "\n", encoding="utf-8")

    # Sizes, and the compressed copies the server sends to a browser that takes them.
    rows = []
    for path in sorted(p for p in a.out.rglob("*") if p.is_file() and p.suffix not in (".gz", ".br", ".txt")):
        raw = path.read_bytes()
        name = path.relative_to(a.out).as_posix()
        if path.suffix in COMPRESSED or name == "sw.js":
            packed = gzip.compress(raw, 9, mtime=0)
            path.with_name(path.name + ".gz").write_bytes(packed)
            rows.append((name, len(raw), len(packed), brotli_size(raw, path)))
        else:  # PNG: compressed already
            rows.append((name, len(raw), len(raw), len(raw)))
    first = [r for r in rows if r[0] not in ON_FIRST_USE]
    width = max(len(r[0]) for r in rows)
    print(f"web build: {a.out} (cache version {version})")
    print(f"  {'file':<{width}}  {'raw':>10}  {'gzip':>10}  {'brotli':>10}")
    for name, raw, gz, br in rows:
        later = f"  ({ONLY_FOR[name]} only)" if name in ONLY_FOR else ""
        print(f"  {name:<{width}}  {raw:>10}  {gz:>10}  {br:>10}{later}")
    total = [sum(r[i] for r in first) for i in (1, 2, 3)]
    print(f"  {'first download (English)':<{width}}  {total[0]:>10}  {total[1]:>10}  {total[2]:>10}"
          f"  (limit {a.limit} compressed)")
    if total[1] > a.limit:
        fail(f"the first download is {total[1]} bytes with gzip, over the limit of {a.limit}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
