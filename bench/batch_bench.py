#!/usr/bin/env python3
"""Whole-process cost of `harkon3 analyse` on a long recording, against
`sox INPUT.wav -n stat` on the same file in the same run.

A 10-minute 16-bit mono 44.1 kHz recording with 300 strikes (one every two
seconds) is analysed with 32768 samples and infinite linear averaging. With
--channels 8: a 10-minute 24-bit 48 kHz recording of eight channels (the
hammer and seven responses, an extensible WAV) analysed as an FRF through a
channel table (--frf --channels). Prints the best wall time of a few runs of
each, their ratio and the analyser's peak resident memory.
Usage: batch_bench.py HARKON3 [RUNS] [--channels 8]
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


PCM_GUID = bytes.fromhex('0100000000001000800000aa00389b71')


def make_multichannel(path, channels=8, rate=48000, seconds=600, strikes=300):
    """The hammer on channel 1, a lightly damped ring of its own on each other
    channel after every strike; 24-bit extensible WAV, written in blocks."""
    rng = np.random.default_rng(2)
    frames = rate * seconds
    w = int(0.001 * rate)
    pulse = 0.5 * np.sin(np.pi * np.arange(w) / w)
    n = int(0.5 * rate)
    t = np.arange(n) / rate
    rings = [0.2 * np.exp(-t / 0.08) * np.sin(2 * np.pi * (150 + 97 * c) * t)
             for c in range(channels - 1)]
    data = frames * channels * 3
    with open(path, 'wb') as f:
        f.write(b'RIFF' + (4 + 8 + 40 + 8 + data).to_bytes(4, 'little') + b'WAVE')
        f.write(b'fmt ' + (40).to_bytes(4, 'little'))
        f.write((0xFFFE).to_bytes(2, 'little') + channels.to_bytes(2, 'little'))
        f.write(rate.to_bytes(4, 'little') + (rate * channels * 3).to_bytes(4, 'little'))
        f.write((channels * 3).to_bytes(2, 'little') + (24).to_bytes(2, 'little'))
        f.write((22).to_bytes(2, 'little') + (24).to_bytes(2, 'little'))
        f.write((0).to_bytes(4, 'little') + PCM_GUID)
        f.write(b'data' + data.to_bytes(4, 'little'))
        block = 2 * rate  # one strike per block of two seconds
        for b in range(frames // block):
            x = rng.uniform(-2e-4, 2e-4, (block, channels))
            i = int(0.5 * rate)
            x[i:i + w, 0] += pulse
            for c in range(1, channels):
                x[i:i + n, c] += rings[c - 1]
            q = np.clip(np.round(x * 8388607), -8388608, 8388607).astype('<i4')
            f.write(q.view(np.uint8).reshape(-1, 4)[:, :3].tobytes())


def best_time(cmd, runs):
    best = float('inf')
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        best = min(best, time.perf_counter() - t)
    return best


def main():
    args = sys.argv[1:]
    channels = 1
    if '--channels' in args:
        i = args.index('--channels')
        channels = int(args[i + 1])
        del args[i:i + 2]
    exe = args[0]
    runs = int(args[1]) if len(args) > 1 else 3
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, 'long.wav')
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(d, 'cache'))
        ours = [exe, 'analyse', wav, '--length', '32768', '--averaging', 'linear']
        if channels > 1:
            make_multichannel(wav, channels)
            table = os.path.join(d, 'channels.csv')
            with open(table, 'w') as f:
                f.write('channel,role,node,direction,sensitivity,unit\n1,force,1,+Z,,N\n')
                for c in range(2, channels + 1):
                    f.write(f'{c},response,{c},+Z,,g\n')
            ours += ['--frf', '--channels', table]
        else:
            make_recording(wav)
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
