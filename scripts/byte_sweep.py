#!/usr/bin/env python3
"""Random byte changes of valid strike recordings through `harkon3 analyse`.

Each case takes one of the generated strike files (tests/golden/make_strikes.py,
and a floating-point copy of one),
changes one to four bytes (mostly in the header, some in the audio data),
and analyses it with a wall-clock limit and an address-space limit. A case
fails when the run
  - ends other than with exit status 0, 1 or 2 (a signal, an abort, ...),
  - takes longer than --max-seconds (in each of three runs: the machine may
    be busy with other work),
  - peaks above --max-rss-mib of resident memory,
  - exits 1 without a message, or mentions running out of memory.
Failing inputs are kept in --keep (default: build/byte-sweep) with their
command lines. The seed is fixed, so a run is repeatable.

Usage: byte_sweep.py HARKON3 [--cases N] [--seed S] [--max-seconds T]
                     [--max-rss-mib M] [--keep DIR] [--messages]
Prints the counts per exit status, the slowest run and the largest peak
(with --messages also the refusals counted by message).
"""
import argparse
import collections
import os
import re
import random
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_STRIKES = os.path.join(HERE, '..', 'tests', 'golden', 'make_strikes.py')

# Option sets the changed files are analysed with, in turn: the spectrum
# path, the FRF path (two channels wanted) and a long block with padding.
OPTION_SETS = [
    ['--spectrum-csv', '{out}/s.csv', '--csv', '{out}/c.csv'],
    ['--frf', '--length', '16384', '--frf-csv', '{out}/h.csv', '--modes-csv', '{out}/m.csv'],
    ['--length', '65536', '--zero-padding', '4', '--averaging', 'peak-hold',
     '--spectrum-csv', '{out}/s.csv', '--wav', '{out}/c.wav'],
]

# Values that sit on the edges of the header's fields.
EDGE_WORDS = [0, 1, 2, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF,
              0x80000000, 0xFFFFFFFF, 0x10000, 768001, 369140804]


def float_copy(data):
    """The same recording with 32-bit floating-point samples: NaN, infinities
    and huge values are a byte change away in its audio data."""
    channels = int.from_bytes(data[22:24], 'little')
    rate = int.from_bytes(data[24:28], 'little')
    bits = int.from_bytes(data[34:36], 'little')
    start = header_end(data)
    width = bits // 8
    pcm = data[start:]
    full = float(1 << (bits - 1))
    samples = [int.from_bytes(pcm[i:i + width], 'little', signed=True) / full
               for i in range(0, len(pcm) - width + 1, width)]
    body = struct.pack(f'<{len(samples)}f', *samples)
    fmt = struct.pack('<HHIIHHH', 3, channels, rate, rate * channels * 4, channels * 4, 32, 0)
    chunks = b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(body)) + body
    return b'RIFF' + struct.pack('<I', 4 + len(chunks)) + b'WAVE' + chunks


def header_end(data):
    """Offset of the first audio byte: past the 'data' chunk's header."""
    pos = 12
    while pos + 8 <= len(data):
        size = int.from_bytes(data[pos + 4:pos + 8], 'little')
        if data[pos:pos + 4] == b'data':
            return pos + 8
        pos += 8 + size + (size & 1)
    return min(len(data), 44)


def mutate(rng, original, header):
    data = bytearray(original)
    in_header = rng.random() < 0.8
    kind = rng.random()
    if in_header and kind < 0.3:
        # A whole 16- or 32-bit field set to an edge value.
        width = rng.choice((2, 4))
        at = rng.randrange(0, header - width + 1) & ~1
        value = rng.choice(EDGE_WORDS) & ((1 << (8 * width)) - 1)
        data[at:at + width] = value.to_bytes(width, 'little')
        return data, f'{width}@{at}={value:#x}'
    changes = []
    for _ in range(rng.randint(1, 4)):
        at = rng.randrange(0, header) if in_header else rng.randrange(header, len(data))
        how = rng.random()
        if how < 0.4:
            data[at] = rng.randrange(256)
        elif how < 0.7:
            data[at] ^= 1 << rng.randrange(8)
        else:
            data[at] = rng.choice((0x00, 0xFF, 0x7F, 0x80))
        changes.append(f'{at}={data[at]:#x}')
    return data, ' '.join(changes)


def run_case(exe, path, options, out, max_seconds, as_limit):
    def limits():
        resource.setrlimit(resource.RLIMIT_AS, (as_limit, as_limit))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

    cmd = [exe, 'analyse', path] + [o.replace('{out}', out) for o in options]
    with open(os.path.join(out, 'stdout'), 'wb') as so, open(os.path.join(out, 'stderr'), 'wb') as se:
        start = time.perf_counter()
        p = subprocess.Popen(cmd, stdout=so, stderr=se, stdin=subprocess.DEVNULL,
                             preexec_fn=limits)
        # Killed well past the limit, so the slow run is still measured.
        timer = threading.Timer(max_seconds * 3 + 5, p.kill)
        timer.start()
        _, status, usage = os.wait4(p.pid, 0)
        timer.cancel()
        seconds = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    with open(os.path.join(out, 'stderr'), 'rb') as f:
        err = f.read().decode('utf-8', 'replace')
    return cmd, p.returncode, seconds, usage.ru_maxrss / 1024.0, err


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('exe')
    ap.add_argument('--cases', type=int, default=3000)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--max-seconds', type=float, default=3.0)
    ap.add_argument('--max-rss-mib', type=float, default=300.0)
    ap.add_argument('--as-limit-mib', type=int, default=4096,
                    help='address-space limit per run (a safety net, above the RSS limit)')
    ap.add_argument('--messages', action='store_true', help='count the refusals by message')
    ap.add_argument('--keep', default=os.path.join(HERE, '..', 'build', 'byte-sweep'))
    args = ap.parse_args()
    exe = os.path.abspath(args.exe)

    work = tempfile.mkdtemp(prefix='byte-sweep-')
    try:
        subprocess.run([sys.executable, MAKE_STRIKES, work], check=True)
        sources = []
        for name in ('mono16.wav', 'stereo24.wav'):
            with open(os.path.join(work, name), 'rb') as f:
                data = f.read()
            sources.append((name, data, header_end(data)))
            if name == 'stereo24.wav':
                data = float_copy(data)
                sources.append(('stereo-float.wav', data, header_end(data)))
        env_cache = os.path.join(work, 'cache')
        os.environ['XDG_CACHE_HOME'] = env_cache  # no measured plans from the user's cache
        os.environ['HARKON_FFT_BACKGROUND'] = '0'

        rng = random.Random(args.seed)
        statuses = {}
        messages = collections.Counter()  # first lines of the refusals, names and numbers left out
        failures = []
        slowest = (0.0, '')
        largest = (0.0, '')
        case_path = os.path.join(work, 'case.wav')
        out = os.path.join(work, 'out')
        for i in range(args.cases):
            name, original, header = sources[i % len(sources)]
            data, what = mutate(rng, original, header)
            options = OPTION_SETS[(i // len(sources)) % len(OPTION_SETS)]
            with open(case_path, 'wb') as f:
                f.write(data)
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            cmd, rc, seconds, rss, err = run_case(exe, case_path, options, out,
                                                  args.max_seconds, args.as_limit_mib << 20)
            # The machine may be busy with other work: a slow run counts only
            # when two more runs of the same input are slow too.
            for _ in range(2):
                if seconds <= args.max_seconds:
                    break
                shutil.rmtree(out, ignore_errors=True)
                os.makedirs(out)
                seconds = min(seconds, run_case(exe, case_path, options, out, args.max_seconds,
                                                args.as_limit_mib << 20)[2])
            statuses[rc] = statuses.get(rc, 0) + 1
            if rc == 1:
                lines = [l for l in err.splitlines() if l and not l.startswith('input:')]
                first = lines[0] if lines else ''
                first = re.sub(r'"[^"]*"', 'FILE', first)
                messages[re.sub(r'0x[0-9A-Fa-f]+|-?\d+', 'N', first)] += 1
            label = f'case {i}: {name} {what}'
            if seconds > slowest[0]:
                slowest = (seconds, label)
            if rss > largest[0]:
                largest = (rss, label)
            problems = []
            if rc not in (0, 1, 2):
                problems.append(f'exit {rc}')
            if seconds > args.max_seconds:
                problems.append(f'{seconds:.2f} s')
            if rss > args.max_rss_mib:
                problems.append(f'{rss:.0f} MiB')
            if rc == 1 and not err.strip():
                problems.append('exit 1 without a message')
            if 'bad_alloc' in err or 'memory' in err.lower():
                problems.append('ran out of memory')
            if problems:
                os.makedirs(args.keep, exist_ok=True)
                kept = os.path.join(args.keep, f'case{i}.wav')
                shutil.copyfile(case_path, kept)
                with open(kept + '.txt', 'w') as f:
                    f.write(' '.join(cmd).replace(case_path, kept) + '\n' + what + '\n' + err)
                failures.append(f'{label}: {", ".join(problems)} -> {kept}\n    {err.strip()[:200]}')
                print('FAIL ' + failures[-1], flush=True)
            if (i + 1) % 500 == 0:
                print(f'{i + 1} cases', flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f'byte sweep: {args.cases} cases, seed {args.seed}')
    print('  exit statuses: ' + ', '.join(f'{k}: {v}' for k, v in sorted(statuses.items())))
    print(f'  slowest run: {slowest[0]:.3f} s ({slowest[1]})')
    print(f'  largest peak RSS: {largest[0]:.1f} MiB ({largest[1]})')
    if args.messages:
        print('  refusals (exit 1) by message:')
        for text, n in messages.most_common():
            print(f'    {n:5d}  {text}')
    if failures:
        print(f'{len(failures)} failing cases:')
        for f in failures:
            print('  ' + f)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
