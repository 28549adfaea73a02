#!/usr/bin/env python3
"""Whole-process cost of `harkon3 fit` against the same fit written with
numpy (bench/modal_numpy.py), each run as a process of its own.

30 accelerances (a roving hammer over a structure with ten modes, 0.5 %
noise) of 4000 lines, orders up to 64. harkon3 reads them from an ASCII
universal file (dataset 58, complex double, 4E20.12: 4.9 MB), so its time
includes parsing the text; numpy reads the same values, already binary,
from the raw file modal_numpy.py takes. Prints the best wall time of a few
runs of each and their ratio, and the same for processor time (user +
system of the child), which a shared machine disturbs less.
Usage: fit_bench.py HARKON3 [RUNS]
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

import numpy as np


def structure(frfs=30, lines=4000, df=0.5, seed=30):
    rng = np.random.default_rng(seed)
    fn = np.array([150, 260, 410, 555, 720, 905, 1130, 1370, 1610, 1900.0])
    zeta = np.array([0.01, 0.006, 0.004, 0.008, 0.003, 0.005, 0.002, 0.006, 0.004, 0.003])
    shape = rng.uniform(-1, 1, (10, frfs))
    f = df * np.arange(1, lines + 1)
    w = 2 * np.pi * f
    wn = 2 * np.pi * fn
    rec = (shape[:, 0, None, None] * shape[:, :, None] /
           (wn[:, None, None] ** 2 - w[None, None, :] ** 2 +
            2j * (zeta * wn)[:, None, None] * w[None, None, :])).sum(axis=0)
    a = -w ** 2 * rec
    noise = rng.normal(0, 0.005 / np.sqrt(2), a.shape + (2,))
    return f, a + np.abs(a) * (noise[..., 0] + 1j * noise[..., 1])


def write_uff(path, f, H):
    """Dataset 58 per FRF as harkon3's own writer lays it out. Returns the
    values as written (rounded to 12 digits), which numpy then fits."""
    written = np.empty_like(H)
    with open(path, 'w') as out:
        for o, h in enumerate(H):
            text = ['%20.12E' % v for v in np.column_stack([h.real, h.imag]).ravel()]
            back = np.array([float(t) for t in text])
            written[o] = back[0::2] + 1j * back[1::2]
            out.write('    -1\n    58\nFRF\nNONE\nNONE\nNONE\nNONE\n')
            out.write('%5d%10d%5d%10d %-10s%10d%4d %-10s%10d%4d\n'
                      % (4, 1, 0, 0, 'NONE', 1, 3, 'NONE', o + 1, 3))
            out.write('%10d%10d%10d%13.5E%13.5E%13.5E\n' % (6, len(h), 1, f[0], f[1] - f[0], 0))
            out.write('        18    0    0    0 Frequency            Hz\n'
                      '        12    1    0    0 Acceleration         m/s^2\n'
                      '        13    0    1    0 Force                N\n'
                      '         0    0    0    0 NONE                 NONE\n')
            for i in range(0, len(text), 4):
                out.write(''.join(text[i:i + 4]) + '\n')
            out.write('    -1\n')
    return written


def best(cmd, runs, env=None):
    """Least wall and least processor time (user + system) of runs."""
    wall = cpu = float('inf')
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=env)
        wall = min(wall, time.perf_counter() - t)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = min(cpu, after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    exe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    order = 64
    with tempfile.TemporaryDirectory() as d:
        f, H = structure()
        uff = os.path.join(d, 'frfs.uff')
        H = write_uff(uff, f, H)
        raw = os.path.join(d, 'frfs.bin')
        with open(raw, 'wb') as out:
            out.write(np.array(H.shape, np.int32).tobytes())
            out.write(f.astype(np.float64).tobytes())
            out.write(H.astype(np.complex128).tobytes())
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(d, 'cache'))
        ours = [exe, 'fit', uff, '--max-order', str(order)]
        modes = subprocess.run(ours, check=True, capture_output=True, text=True,
                               env=env).stdout.count('mode ')
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'modal_numpy.py')
        peer = [sys.executable, script, raw, str(order), '1']
        peer_modes = subprocess.run(peer, check=True, capture_output=True,
                                    text=True).stdout.count('mode ')
        # Numpy's fit takes seconds, ours a fraction of one: fewer runs of it.
        np_wall, np_cpu = best(peer, max(1, runs // 2))
        our_wall, our_cpu = best(ours, runs, env)
        print(f'{H.shape[0]} FRFs x {H.shape[1]} lines, orders to {order}, '
              f'ASCII universal file {os.path.getsize(uff) / 1e6:.1f} MB; '
              f'modes: ours {modes}, numpy {peer_modes}')
        print(f'numpy process:       {np_wall:.3f} s wall, {np_cpu:.3f} s processor')
        print(f'harkon3 fit process: {our_wall:.3f} s wall, {our_cpu:.3f} s processor')
        print(f'numpy/ours: {np_wall / our_wall:.1f}x wall, {np_cpu / our_cpu:.1f}x processor')


if __name__ == '__main__':
    main()
