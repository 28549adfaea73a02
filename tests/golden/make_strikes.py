#!/usr/bin/env python3
"""Writes the strike recordings the batch golden test analyses.

Deterministic (a linear congruential generator for the noise) and built
from the standard library only, so the same bytes come out on any machine.
Usage: make_strikes.py OUTDIR
"""
import math
import os
import struct
import sys
import wave


class Lcg:
    def __init__(self, seed):
        self.s = seed

    def uniform(self):
        self.s = (self.s * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return (self.s >> 11) / float(1 << 53) - 0.5


def strikes(rate, seconds, hits, channels=1, seed=1):
    """hits: (time s, peak of full scale, pulse ms). Channel 0 is the force
    (a half-sine pulse), channel 1 a ringing response to it."""
    n = int(rate * seconds)
    rng = Lcg(seed)
    out = [[rng.uniform() * 2e-4 for _ in range(n)] for _ in range(channels)]
    for t0, peak, ms in hits:
        i0 = int(t0 * rate)
        w = max(2, int(ms * 1e-3 * rate))
        for k in range(w):
            if i0 + k < n:
                out[0][i0 + k] += peak * math.sin(math.pi * k / w)
        if channels > 1:
            for k in range(int(0.4 * rate)):
                if i0 + k >= n:
                    break
                t = k / rate
                r = 0.0
                for f, z, a in ((180.0, 0.01, 0.3), (730.0, 0.02, 0.2), (1450.0, 0.005, 0.1)):
                    wn = 2 * math.pi * f
                    r += a * peak * math.exp(-z * wn * t) * math.sin(wn * t)
                out[1][i0 + k] += r
    return out


def screening(rate, seconds, hits, seed):
    """An impact test to screen: hits are (time s, peak, pulse ms, second hit
    ms after the first or 0, its height relative to the first, response
    gain). Channel 0 is the force, channel 1 the response."""
    n = int(rate * seconds)
    rng = Lcg(seed)
    force = [rng.uniform() * 2e-4 for _ in range(n)]
    response = [rng.uniform() * 2e-4 for _ in range(n)]
    for t0, peak, ms, second_ms, ratio, gain in hits:
        pulses = [(t0, peak)]
        if second_ms > 0:
            pulses.append((t0 + second_ms * 1e-3, peak * ratio))
        for t, p in pulses:
            i0 = int(t * rate)
            w = max(2, int(ms * 1e-3 * rate))
            for k in range(w):
                if i0 + k < n:
                    force[i0 + k] += p * math.sin(math.pi * k / w)
            for k in range(int(0.3 * rate)):
                if i0 + k >= n:
                    break
                tt = k / rate
                r = 0.0
                for f, z, a in ((400.0, 0.03, 0.3), (1100.0, 0.02, 0.2)):
                    wn = 2 * math.pi * f
                    r += a * gain * p * math.exp(-z * wn * tt) * math.sin(wn * tt)
                response[i0 + k] += r
    return [force, response]


def write(path, rate, bits, chans):
    full = (1 << (bits - 1)) - 1
    frames = bytearray()
    for i in range(len(chans[0])):
        for c in chans:
            v = int(round(max(-1.0, min(1.0, c[i])) * full))
            if bits == 16:
                frames += struct.pack('<h', v)
            else:
                frames += struct.pack('<i', v)[:3]
    with wave.open(path, 'wb') as w:
        w.setnchannels(len(chans))
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    hits = [(0.5, 0.5, 2.0), (1.5, 1.3, 2.0), (2.5, 0.4, 1.0), (3.5, 0.6, 3.0), (4.5, 0.5, 2.0)]
    write(os.path.join(out, 'mono16.wav'), 44100, 16, strikes(44100, 5.5, hits))
    write(os.path.join(out, 'stereo24.wav'), 48000, 24,
          strikes(48000, 5.5, hits, channels=2, seed=7))
    # An impact test with the hammer on the right and the response on the
    # left, no strike clipping.
    soft = [(0.5, 0.5, 1.0), (1.5, 0.6, 1.0), (2.5, 0.4, 1.0), (3.5, 0.55, 1.0)]
    force, response = strikes(48000, 4.5, soft, channels=2, seed=11)
    write(os.path.join(out, 'frf16-right.wav'), 48000, 16, [response, force])
    # Hits to screen: a clean one, a bounce 15 ms later at 30 %, one whose
    # response overloads while the force does not, a bounce 60 ms later at
    # 10 %, and two clean ones.
    hits = [(0.5, 0.5, 0.5, 0, 0, 1.0), (1.5, 0.5, 0.5, 15, 0.3, 1.0),
            (2.5, 0.5, 0.5, 0, 0, 8.0), (3.5, 0.6, 0.5, 60, 0.1, 1.0),
            (4.5, 0.45, 0.5, 0, 0, 1.0), (5.5, 0.55, 0.5, 0, 0, 1.0)]
    write(os.path.join(out, 'frf16-screen.wav'), 48000, 16,
          screening(48000, 6.5, hits, seed=5))


if __name__ == '__main__':
    main()
