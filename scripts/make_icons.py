#!/usr/bin/env python3
"""Renders Kelvora's icon files from icons/kelvora.svg; their results are committed.

Writes the PNGs that the configuration lists and the desktop installs (32x32.png, 128x128.png and
128x128@2x.png, which is 256 pixels), icon.ico with PNG entries from 16 to 256 pixels and
icon.icns with PNG entries from 16 to 1024 pixels. Needs rsvg-convert (librsvg2-bin).
Run it again after changing the SVG: scripts/make_icons.py
"""

import struct
import subprocess
import sys
import tempfile
from pathlib import Path

ICONS = Path(__file__).resolve().parent.parent / "icons"
SOURCE = ICONS / "kelvora.svg"
PNGS = {"32x32.png": 32, "128x128.png": 128, "128x128@2x.png": 256}
ICO_SIZES = [16, 32, 48, 64, 128, 256]
# ICNS entry types that hold PNG data, with their pixel sizes (the @2x types share a size).
ICNS_TYPES = [(b"icp4", 16), (b"icp5", 32), (b"ic11", 32), (b"icp6", 64), (b"ic12", 64),
              (b"ic07", 128), (b"ic08", 256), (b"ic13", 256), (b"ic09", 512), (b"ic14", 512),
              (b"ic10", 1024)]


def render(size: int, scratch: Path) -> bytes:
    out = scratch / f"{size}.png"
    if not out.exists():
        subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size),
                        "--output", str(out), str(SOURCE)], check=True)
    return out.read_bytes()


def ico(images: list[tuple[int, bytes]]) -> bytes:
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, png in images:
        side = 0 if size >= 256 else size  # 0 stands for 256 in the directory
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    return header + entries + data


def icns(images: list[tuple[bytes, bytes]]) -> bytes:
    body = b"".join(kind + struct.pack(">I", 8 + len(png)) + png for kind, png in images)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main() -> int:
    with tempfile.TemporaryDirectory() as scratch_dir:
        scratch = Path(scratch_dir)
        for name, size in PNGS.items():
            (ICONS / name).write_bytes(render(size, scratch))
        (ICONS / "icon.ico").write_bytes(ico([(s, render(s, scratch)) for s in ICO_SIZES]))
        (ICONS / "icon.icns").write_bytes(icns([(k, render(s, scratch)) for k, s in ICNS_TYPES]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
