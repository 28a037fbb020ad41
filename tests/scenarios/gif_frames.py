#!/usr/bin/python3
"""Decodes a GIF with Pillow, an independent reader: prints its frame count, its loop
count and each frame's duration (ms), and writes every frame, as the reader composes it,
to DIR/NNNN.png (from 0000).

Usage: gif_frames.py FILE.gif DIR
"""
import os
import sys

from PIL import Image


def main():
    path, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    image = Image.open(path)
    durations = []
    for index in range(image.n_frames):
        image.seek(index)
        durations.append(image.info.get("duration", 0))
        image.convert("RGB").save(os.path.join(folder, "%04d.png" % index))
    print("frames", image.n_frames)
    print("loop", image.info.get("loop", -1))
    print("size", image.size[0], image.size[1])
    print("durations", " ".join(str(d) for d in durations))


if __name__ == "__main__":
    main()
