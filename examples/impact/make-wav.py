#!/usr/bin/env python3
"""Writes five-strikes.wav from the five published impact measurements.

Each measurement is a (3, 25600) array of float64: time (s), force (N) and
response (m/s^2), 1 s at 25.6 kHz with the strike 22 samples in. They are
joined in order after 0.1 s of silence (so the first strike has the
pre-trigger samples a capture needs) and written as a 24-bit stereo WAV:
force on the left at 100 N full scale, response on the right at
1000 m/s^2 full scale.

    make-wav.py DIR OUT.wav    # DIR holds measurements_1.npy ... _5.npy
"""
import sys
import wave

import numpy as np

RATE = 25600
FORCE_FULL_SCALE = 100.0      # N at 1 V: 10 mV/N
RESPONSE_FULL_SCALE = 1000.0  # m/s^2 at 1 V: 1 mV/(m/s^2)


def main():
    folder, out = sys.argv[1], sys.argv[2]
    records = [np.load(f"{folder}/measurements_{i}.npy") for i in range(1, 6)]
    silence = np.zeros(RATE // 10)
    force = np.concatenate([silence] + [r[1] for r in records]) / FORCE_FULL_SCALE
    response = np.concatenate([silence] + [r[2] for r in records]) / RESPONSE_FULL_SCALE
    top = 2**23 - 1
    frames = np.empty(2 * len(force), dtype=np.int32)
    frames[0::2] = np.clip(np.round(force * top), -top - 1, top)
    frames[1::2] = np.clip(np.round(response * top), -top - 1, top)
    data = frames.astype("<i4").view(np.uint8).reshape(-1, 4)[:, :3].tobytes()
    with wave.open(out, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(3)
        w.setframerate(RATE)
        w.writeframes(data)


if __name__ == "__main__":
    main()
