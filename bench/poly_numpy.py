#!/usr/bin/python3
"""The poly-reference pole and shape fit written with numpy, as a numpy user
would write it, for bench_poly to time against ours on the same FRFs.

Usage: poly_numpy.py DATA MAX_ORDER REPEATS
DATA (written by bench_poly): int32 responses, int32 references, int32
lines, the frequencies (float64), then the FRFs (complex128), response by
response, each response's references one after another.

The same steps as TPolyLscf and TPolyLsfd:
  - z = exp(j w dt), dt = 1/(2 f_top); per response the Jacobian blocks
    Gamma = z^r and Upsilon = -(z^r kron H_o) formed explicitly at the
    highest order, R, S_o, T_o the real parts of their products;
  - for every even order p the leading blocks, M = sum_o T_o - S_o' R^-1 S_o,
    alpha_p = I, the roots of det A(z) as the eigenvalues of the block
    companion matrix; stable poles with a positive imaginary part; each
    pole's participation vector the null vector of A(z)';
  - shapes by lstsq for the highest order's poles in the band, with lower
    and upper residuals per FRF.
Prints "seconds S" (the least processor time of REPEATS runs), then
"pole ORDER RE IM" for every pole.
"""
import sys
import time

import numpy as np


def fit(f, H, nmax):
    nresp, m, lines = H.shape
    w = 2 * np.pi * f
    dt = 1 / (2 * f[-1])
    z = np.exp(1j * w * dt)
    Om = z[:, None] ** np.arange(nmax + 1)[None, :]
    R = np.real(Om.conj().T @ Om)
    k = (nmax + 1) * m
    S = np.empty((nresp, nmax + 1, k))
    T = np.empty((nresp, k, k))
    for o in range(nresp):
        ups = -(Om[:, :, None] * H[o].T[:, None, :]).reshape(lines, k)
        S[o] = np.real(Om.conj().T @ ups)
        T[o] = np.real(ups.conj().T @ ups)
    out = []
    last = None
    for p in range(2, nmax + 1, 2):
        n = (p + 1) * m
        Rp, Sp, Tp = R[: p + 1, : p + 1], S[:, : p + 1, :n], T[:, :n, :n]
        M = np.sum(Tp - Sp.transpose(0, 2, 1) @ np.linalg.solve(Rp[None], Sp), axis=0)
        alpha = np.linalg.solve(M[: p * m, : p * m], -M[: p * m, p * m:])
        C = np.zeros((p * m, p * m))
        for i in range(p):
            C[:m, i * m:(i + 1) * m] = -alpha[(p - 1 - i) * m:(p - i) * m]
        C[m:, :-m] = np.eye((p - 1) * m)
        roots = np.linalg.eigvals(C)
        roots = roots[(np.abs(roots) < 1) & (roots.imag > 0)]
        poles = np.log(roots) / dt
        poles = poles[np.argsort(np.abs(poles))]
        parts = []
        for zr in np.exp(poles * dt):
            A = np.eye(m, dtype=complex)
            for j in range(p - 1, -1, -1):
                A = A * zr + alpha[j * m:(j + 1) * m]
            _, _, vh = np.linalg.svd(A.T)
            parts.append(vh[-1].conj())
        for q in poles:
            out.append((p, q))
        last = (poles, np.array(parts))

    # Shapes of the highest order's poles in the band.
    poles, parts = last
    freq = np.abs(poles) / (2 * np.pi)
    zeta = -poles.real / np.abs(poles)
    keep = (freq >= f[0]) & (freq <= f[-1]) & (zeta > 0) & (zeta < 0.2)
    poles, parts = poles[keep], parts[keep]
    jw = 1j * w[:, None]
    g = jw ** 2
    rows = []
    for a in range(m):
        u = g * parts[None, :, a] / (jw - poles[None, :])
        v = g * parts[None, :, a].conj() / (jw - poles.conj()[None, :])
        cols = np.zeros((lines, 2 * len(poles) + 2 * m), complex)
        cols[:, 0:2 * len(poles):2] = u + v
        cols[:, 1:2 * len(poles):2] = 1j * (u - v)
        cols[:, 2 * len(poles) + 2 * a] = (g / (jw * jw))[:, 0]
        cols[:, 2 * len(poles) + 2 * a + 1] = g[:, 0]
        rows.append(np.vstack([cols.real, cols.imag]))
    A = np.vstack(rows)
    B = np.vstack([np.vstack([H[:, a].T.real, H[:, a].T.imag]) for a in range(m)])
    x, *_ = np.linalg.lstsq(A, B, rcond=None)
    shapes = x[0:2 * len(poles):2] + 1j * x[1:2 * len(poles):2]
    return out, shapes


def main():
    path, nmax, repeats = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    head = np.fromfile(path, np.int32, 3)
    nresp, m, lines = int(head[0]), int(head[1]), int(head[2])
    f = np.fromfile(path, np.float64, lines, offset=12)
    H = np.fromfile(path, np.complex128, nresp * m * lines,
                    offset=12 + 8 * lines).reshape(nresp, m, lines)
    best = float("inf")
    for _ in range(repeats):
        t0 = time.process_time()
        out, _ = fit(f, H, nmax)
        best = min(best, time.process_time() - t0)
    print("seconds %.6f" % best)
    for o, p in out:
        print("pole %d %.17g %.17g" % (o, p.real, p.imag))


if __name__ == "__main__":
    main()
