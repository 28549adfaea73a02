#!/usr/bin/python3
"""The modal fit written with numpy, as a numpy user would write it, for
bench_modal to time against ours on the same FRFs.

Usage: modal_numpy.py DATA MAX_ORDER REPEATS
DATA (written by bench_modal): int32 FRFs, int32 lines, the frequencies
(float64), then the FRFs (complex128, one after another).

The same steps as TModalFit with one FRF type (accelerance):
  - LSCF: z = exp(j w dt), dt = 1/(2 f_top); the Jacobian blocks Gamma = z^r
    and Upsilon = -H z^r formed explicitly per FRF at the highest order,
    R, S, T the real parts of their products; per order the leading blocks,
    M = sum_o T - S' R^-1 S, the highest coefficient fixed to 1, the roots
    of the denominator; stable poles with a positive imaginary part in band;
  - stabilisation: nearest pole of the previous order within 1 % in
    frequency, 5 % in damping; residues (lstsq, with lower and upper
    residuals) of the poles that take part in a shape check, MAC >= 98 %;
  - the physical poles: stable in frequency and damping (and shape, with
    more than one FRF) over 5 orders in a row, the highest order first, the
    chain it descends from taken, none within the tolerances of one taken;
  - final residues by lstsq, shapes, MAC, MPC, synthesis and fit quality.
Prints "seconds S" (the least processor time of REPEATS runs), then "pole ORDER RE IM"
for every pole of the diagram and "mode RE IM" for the physical ones.
"""
import sys
import time

import numpy as np

FREQ_TOL, DAMP_TOL, MAC_TOL, MIN_RUN, MAX_DAMP = 0.01, 0.05, 0.98, 5, 0.2


def design(w, poles, q=2):
    jw = 1j * w[:, None]
    g = jw ** q
    a = g / (jw - poles[None, :])
    b = g / (jw - np.conj(poles)[None, :])
    cols = np.empty((len(w), 2 * len(poles) + 2), complex)
    cols[:, 0:-2:2] = a + b
    cols[:, 1:-2:2] = 1j * (a - b)
    cols[:, -2] = (g / (jw * jw))[:, 0]
    cols[:, -1] = g[:, 0]
    return cols


def lsfd(w, H, poles):
    A = design(w, poles)
    A_real = np.vstack([A.real, A.imag])
    B = np.vstack([H.T.real, H.T.imag])
    x, *_ = np.linalg.lstsq(A_real, B, rcond=None)
    residues = x[0:-2:2] + 1j * x[1:-2:2]  # poles x FRFs
    return residues, x, A


def mac(a, b):
    return np.abs(np.vdot(a, b)) ** 2 / (np.vdot(a, a).real * np.vdot(b, b).real)


def fit(f, H, nmax):
    w = 2 * np.pi * f
    dt = 1 / (2 * f[-1])
    z = np.exp(1j * w * dt)
    Om = z[:, None] ** np.arange(nmax + 1)[None, :]
    Ups = -H[:, :, None] * Om[None, :, :]
    R = np.real(Om.conj().T @ Om)
    S = np.real(Om.conj().T[None] @ Ups)
    T = np.real(np.conj(Ups).transpose(0, 2, 1) @ Ups)

    order, lam, prev, stable = [], [], [], []
    starts = []
    for p in range(2, nmax + 1, 2):
        Rp, Sp, Tp = R[: p + 1, : p + 1], S[:, : p + 1, : p + 1], T[:, : p + 1, : p + 1]
        M = np.sum(Tp - Sp.transpose(0, 2, 1) @ np.linalg.solve(Rp[None], Sp), axis=0)
        alpha = np.linalg.solve(M[:p, :p], -M[:p, p])
        roots = np.roots(np.append(alpha, 1.0)[::-1])
        roots = roots[(np.abs(roots) < 1) & (roots.imag > 0)]
        poles = np.log(roots) / dt
        freq = np.abs(poles) / (2 * np.pi)
        zeta = -poles.real / np.abs(poles)
        keep = (freq >= f[0]) & (freq <= f[-1]) & (zeta > 0)
        poles, freq, zeta = poles[keep], freq[keep], zeta[keep]
        idx = np.argsort(freq)
        poles, freq, zeta = poles[idx], freq[idx], zeta[idx]
        prev_start = starts[-1] if starts else 0
        starts.append(len(lam))
        prev_lam = np.array(lam[prev_start:]) if p > 2 else np.array([])
        for i in range(len(poles)):
            order.append(p)
            lam.append(poles[i])
            j, s = -1, 0
            if len(prev_lam):
                pf = np.abs(prev_lam) / (2 * np.pi)
                df = np.abs(pf - freq[i]) / freq[i]
                k = int(np.argmin(df))
                if df[k] < FREQ_TOL:
                    j, s = prev_start + k, 1
                    pz = -prev_lam[k].real / np.abs(prev_lam[k])
                    if abs(pz - zeta[i]) / zeta[i] < DAMP_TOL:
                        s = 2
            prev.append(j)
            stable.append(s)
    starts.append(len(lam))
    lam, prev, stable, order = np.array(lam), np.array(prev), np.array(stable), np.array(order)

    if H.shape[0] > 1:
        need = np.zeros(len(lam), bool)
        need[stable == 2] = True
        need[prev[stable == 2]] = True
        shapes = {}
        for k in range(len(starts) - 1):
            which = [i for i in range(starts[k], starts[k + 1]) if need[i]]
            if which:
                res, _, _ = lsfd(w, H, lam[which])
                for r, i in enumerate(which):
                    shapes[i] = res[r]
        for i in np.nonzero(stable == 2)[0]:
            if mac(shapes[prev[i]], shapes[i]) >= MAC_TOL:
                stable[i] = 3
    run = np.zeros(len(lam), int)
    run_class = 3 if H.shape[0] > 1 else 2
    for i in range(len(lam)):
        if stable[i] >= run_class:
            run[i] = run[prev[i]] + 1

    zeta_all = -lam.real / np.abs(lam)
    cand = [i for i in range(len(lam)) if run[i] >= MIN_RUN and zeta_all[i] < MAX_DAMP]
    cand.sort(key=lambda i: -order[i])
    taken = np.zeros(len(lam), bool)
    chosen = []
    for i in cand:
        if taken[i]:
            continue
        if any(abs(abs(lam[c]) - abs(lam[i])) / abs(lam[c]) < FREQ_TOL
               and abs(zeta_all[c] - zeta_all[i]) / zeta_all[c] < DAMP_TOL for c in chosen):
            continue
        chosen.append(i)
        j = i
        while j >= 0:
            taken[j] = True
            j = prev[j]
    modes = lam[chosen]
    modes = modes[np.argsort(np.abs(modes))]

    residues, x, A = lsfd(w, H, modes)
    wd = modes.imag
    consts = 2j * wd[:, None] * residues
    turn = np.exp(-0.5j * np.angle(np.sum(consts**2, axis=1)))
    shapes = consts * turn[:, None]
    shapes = shapes / shapes.real[np.arange(len(modes)), np.argmax(np.abs(shapes.real), axis=1)][:, None]
    macs = np.abs(shapes.conj() @ shapes.T) ** 2 / np.outer(
        np.sum(np.abs(shapes) ** 2, 1), np.sum(np.abs(shapes) ** 2, 1))
    sxx = np.sum(residues.real**2, 1)
    syy = np.sum(residues.imag**2, 1)
    sxy = np.sum(residues.real * residues.imag, 1)
    mpc = ((sxx - syy) ** 2 + 4 * sxy**2) / (sxx + syy) ** 2
    synth = (A @ x).T
    quality = np.abs(np.sum(H.conj() * synth, 1)) ** 2 / (
        np.sum(np.abs(H) ** 2, 1) * np.sum(np.abs(synth) ** 2, 1))
    return order, lam, modes, (macs, mpc, quality)


def main():
    path, nmax, repeats = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    head = np.fromfile(path, np.int32, 2)
    nfrf, lines = int(head[0]), int(head[1])
    f = np.fromfile(path, np.float64, lines, offset=8)
    H = np.fromfile(path, np.complex128, nfrf * lines, offset=8 + 8 * lines).reshape(nfrf, lines)
    best = float("inf")
    for _ in range(repeats):
        t0 = time.process_time()
        order, lam, modes, _ = fit(f, H, nmax)
        best = min(best, time.process_time() - t0)
    print("seconds %.6f" % best)
    for o, p in zip(order, lam):
        print("pole %d %.17g %.17g" % (o, p.real, p.imag))
    for p in modes:
        print("mode %.17g %.17g" % (p.real, p.imag))


if __name__ == "__main__":
    main()
