#!/usr/bin/python3
"""The analyser's capture path written with numpy, timed against our Update.

Runs bench_spectrum (path given as the first argument, default
build/bench_spectrum), takes its median Update time for each block length and
padding, times the same pipeline in numpy on the same N, and prints the
ratio numpy / ours, for the pipeline written plainly and for a version that
reuses its buffers; beside them, from the same run, our Update against the
bare FFTW transform ("upd/fft", "m" when both use a measured plan). Uses
Debian's python3-numpy; no other package.

Pipeline per update (Hanning window, running linear average, dB relative to
the largest line with a 120 dB span):
  x*w into a zero-padded buffer -> rfft -> first N/2 lines -> |X| * 2/sum(w)
  -> running mean -> max -> 20*log10(max(a, ref*1e-6)) -> min, max, argmax
"""
import json
import subprocess
import sys
import timeit

import numpy as np


def plain_update(x, w, n, avg, count):
    """The pipeline as numpy code is usually written: one expression per step,
    each making a new array."""
    amp = np.abs(np.fft.rfft(x * w, n)[: n // 2]) * (2.0 / w.sum())
    avg = (avg * count + amp) / (count + 1)
    ref = avg.max()
    db = 20 * np.log10(np.maximum(avg, ref * 1e-6))
    return avg, (db.min(), db.max(), int(db.argmax()))


class NumpyAnalyzer:
    """The pipeline with its buffers allocated once, as a fair numpy version
    would be written (numpy's rfft still returns a new array each time)."""

    def __init__(self, length, n):
        i = np.arange(length)
        self.w = 0.5 - 0.5 * np.cos(2 * np.pi * i / length)  # periodic Hanning
        self.scale = 2.0 / self.w.sum()
        self.length, self.n = length, n
        self.buf = np.zeros(n)
        self.amp = np.empty(n // 2)
        self.avg = np.zeros(n // 2)
        self.db = np.empty(n // 2)
        self.count = 0

    def update(self, x):
        np.multiply(x, self.w, out=self.buf[: self.length])
        lines = np.fft.rfft(self.buf)[: self.n // 2]
        np.abs(lines, out=self.amp)
        self.amp *= self.scale
        self.avg *= self.count
        self.avg += self.amp
        self.avg /= self.count + 1
        self.count += 1
        ref = self.avg.max()
        np.maximum(self.avg, ref * 1e-6, out=self.db)
        np.log10(self.db, out=self.db)
        self.db *= 20
        return self.db.min(), self.db.max(), int(self.db.argmax())


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else "build/bench_spectrum"
    out = subprocess.run(
        [exe, "--benchmark_format=json", "--benchmark_min_time=0.5"],
        check=True, capture_output=True, text=True).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        name = b["name"]  # BM_AnalyzerUpdate/L:8192/pad:1
        parts = dict(p.split(":") for p in name.split("/")[1:])
        ours[(int(parts["L"]), int(parts["pad"]))] = (int(b["N"]), b["update_us"], b["ratio"],
                                                       b.get("measured", 0))

    rng = np.random.default_rng(1)
    worst_plain = worst_tuned = None
    print(f"{'L':>7} {'pad':>3} {'N':>7} {'upd/fft':>9} {'ours us':>9} {'plain us':>9} {'ratio':>6}"
          f" {'reuse us':>9} {'ratio':>6}")
    for (length, pad), (n, ours_us, vs_fft, measured) in sorted(ours.items(), key=lambda kv: (kv[0][1], kv[0][0])):
        i = np.arange(length)
        x = np.exp(-i / 2000.0) * np.sin(0.05 * i) + rng.normal(0, 0.01, length)
        w = 0.5 - 0.5 * np.cos(2 * np.pi * i / length)  # periodic Hanning
        avg = np.zeros(n // 2)
        reps = max(20, int(2e5 / n))
        t_plain = min(timeit.repeat(lambda: plain_update(x, w, n, avg, 5), number=reps,
                                    repeat=7)) / reps
        a = NumpyAnalyzer(length, n)
        a.update(x)
        t_tuned = min(timeit.repeat(lambda: a.update(x), number=reps, repeat=7)) / reps
        r_plain = t_plain * 1e6 / ours_us
        r_tuned = t_tuned * 1e6 / ours_us
        worst_plain = r_plain if worst_plain is None else min(worst_plain, r_plain)
        worst_tuned = r_tuned if worst_tuned is None else min(worst_tuned, r_tuned)
        print(f"{length:>7} {pad:>3} {n:>7} {vs_fft:>7.3f} {'m' if measured else ' '}"
              f" {ours_us:>9.1f} {t_plain * 1e6:>9.1f} {r_plain:>6.2f}"
              f" {t_tuned * 1e6:>9.1f} {r_tuned:>6.2f}")
    print(f"smallest margin: plain numpy takes {worst_plain:.2f}x our Update "
          f"(target 2.5x: {'met' if worst_plain >= 2.5 else 'NOT met'}); "
          f"numpy with reused buffers {worst_tuned:.2f}x")


if __name__ == "__main__":
    main()
