#!/usr/bin/env python3
"""Whole-process cost of `harkon3 analyse` on a long recording, against
`sox INPUT.wav -n stat` on the same file in the same run.

A 10-minute 16-bit mono 44.1 kHz recording with 300 strikes (one every two
seconds) is analysed with 32768 samples and infinite linear averaging. Prints
the best wall time of a few runs of each, their ratio and the analyser's peak
resident memory.
Usage: batch_bench.py HARKON3 [RUNS]
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np


def make_recording(path, rate=44100, seconds=600, strikes=300):
    rng = np.random.default_rng(1)
    x = rng.uniform(-2e-4, 2e-4, rate * seconds)
    w = int(0.002 * rate)
    pulse = 0.5 * np.sin(np.pi * np.arange(w) / w)
    ring = np.exp(-np.arange(int(0.3 * rate)) / (0.05 * rate)) * np.sin(
        2 * np.pi * 440 * np.arange(int(0.3 * rate)) / rate) * 0.1
    for k in range(strikes):
        i = int((0.5 + 2.0 * k) * rate)
        x[i:i + w] += pulse
        x[i + w:i + w + ring.size] += ring[:max(0, min(ring.size, x.size - i - w))]
    pcm = np.clip(np.round(x * 32767), -32768, 32767).astype('<i2').tobytes()
    with open(path, 'wb') as f:
        f.write(b'RIFF' + (36 + len(pcm)).to_bytes(4, 'little') + b'WAVE')
        f.write(b'fmt ' + (16).to_bytes(4, 'little'))
        f.write((1).to_bytes(2, 'little') + (1).to_bytes(2, 'little'))
        f.write(rate.to_bytes(4, 'little') + (rate * 2).to_bytes(4, 'little'))
        f.write((2).to_bytes(2, 'little') + (16).to_bytes(2, 'little'))
        f.write(b'data' + len(pcm).to_bytes(4, 'little') + pcm)


def best_time(cmd, runs):
    best = float('inf')
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        best = min(best, time.perf_counter() - t)
    return best


def main():
    exe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, 'long.wav')
        make_recording(wav)
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(d, 'cache'))
        ours = [exe, 'analyse', wav, '--length', '32768', '--averaging', 'linear']
        out = subprocess.run(ours, check=True, capture_output=True, text=True, env=env).stdout
        captures = out.count('capture ')
        t_sox = best_time(['sox', wav, '-n', 'stat'], runs)
        t_ours = best_time(ours, runs)
        timed = subprocess.run(['/usr/bin/time', '-f', '%M'] + ours, check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
        peak = int(timed.stderr.strip().splitlines()[-1])
        print(f'captures: {captures}')
        print(f'sox stat:        {t_sox:.3f} s')
        print(f'harkon3 analyse: {t_ours:.3f} s  ({t_ours / t_sox:.2f}x sox stat, '
              f'{600 / t_ours:.0f}x real time)')
        print(f'peak memory:     {peak / 1024:.1f} MiB (sox stat taken as 1x)')


if __name__ == '__main__':
    main()
