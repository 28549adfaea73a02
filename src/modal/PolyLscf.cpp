#include "modal/PolyLscf.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// The real parts of lag sums d = -n..n at index d + n, from the sums of
// z^d (pos) and of z^-d (neg), d = 0..n.
Eigen::VectorXd Lags(const Eigen::VectorXcd& pos, const Eigen::VectorXcd& neg, int n) {
    Eigen::VectorXd a(2 * n + 1);
    for (int d = 0; d <= n; ++d) {
        a(n + d) = pos(d).real();
        a(n - d) = neg(d).real();
    }
    return a;
}

} // namespace

TPolyLscf::TPolyLscf(const TPolyBand& band, int maxOrder)
    : FMaxOrder(maxOrder), FRefs(band.References) {
    if (maxOrder < 2) throw std::runtime_error("The model order must be 2 or more");
    if (band.References < 1 || band.H.empty()) throw std::runtime_error("No FRF to fit");
    for (const auto& row : band.H)
        if (static_cast<int>(row.size()) != band.References ||
            std::count(row.begin(), row.end(), nullptr) > 0)
            throw std::runtime_error("Every response needs an FRF to every reference");
    if (band.Lines < maxOrder + 1)
        throw std::runtime_error("The band holds " + std::to_string(band.Lines) +
                                 " lines, too few for model order " + std::to_string(maxOrder));
    const int n = maxOrder, m = FRefs, nm = (n + 1) * m;
    const int lines = band.Lines;
    const int responses = static_cast<int>(band.H.size());
    FDt = 1.0 / (2.0 * band.Frequency[lines - 1]);

    // Sums over lines, d = 0..n: of z^d; of -H_ob z^d and -H_ob z^-d, one
    // column per response and reference (o m + b); of z^d G_ab with
    // G_ab = sum_o conj(H_oa) H_ob, one column per pair (a m + b). The powers
    // Z(k, d) = z_k^d are made a block of lines at a time so that no table
    // as long as the data is held.
    Eigen::VectorXcd zsum = Eigen::VectorXcd::Zero(n + 1);
    Eigen::MatrixXcd pos = Eigen::MatrixXcd::Zero(n + 1, responses * m), neg = pos;
    Eigen::MatrixXcd tpos = Eigen::MatrixXcd::Zero(n + 1, m * m);
    const int block = 1024;
    Eigen::MatrixXcd Z, G;
    Eigen::MatrixXd mag2;
    for (int k0 = 0; k0 < lines; k0 += block) {
        const int count = std::min(block, lines - k0);
        Z.resize(count, n + 1);
        for (int k = 0; k < count; ++k) {
            const std::complex<double> z = std::polar(1.0, 2 * M_PI * band.Frequency[k0 + k] * FDt);
            std::complex<double> zd = 1;
            for (int d = 0; d <= n; ++d) {
                Z(k, d) = zd;
                zd *= z;
                if ((d & 15) == 15) zd /= std::abs(zd);
            }
        }
        zsum += Z.colwise().sum().transpose();
        // G_aa is |H_oa|^2 summed, kept real; with one reference no complex
        // product is needed at all.
        G.setZero(count, m * m);
        mag2.setZero(count, m);
        for (int o = 0; o < responses; ++o) {
            for (int b = 0; b < m; ++b) {
                Eigen::Map<const Eigen::VectorXcd> h(band.H[o][b] + k0, count);
                pos.col(o * m + b).noalias() -= Z.transpose() * h;
                neg.col(o * m + b).noalias() -= Z.adjoint() * h;
                mag2.col(b) += h.cwiseAbs2();
                for (int a = 0; a < m; ++a) {
                    if (a == b) continue;
                    Eigen::Map<const Eigen::VectorXcd> ha(band.H[o][a] + k0, count);
                    G.col(a * m + b).array() += ha.array().conjugate() * h.array();
                }
            }
        }
        for (int a = 0; a < m; ++a)
            G.col(a * m + a) = mag2.col(a).cast<std::complex<double>>();
        if (m == 1)
            tpos.col(0).noalias() += Z.transpose() * mag2.col(0).cast<std::complex<double>>();
        else
            tpos.noalias() += Z.transpose() * G;
    }

    // R (numerator by numerator) and its Cholesky factor, row by row,
    // skipping the numerator terms the band cannot tell from the lower ones:
    // over a band that covers little of the unit circle (one far from 0 Hz,
    // or a narrow one) the powers of z grow nearly dependent with the order,
    // and the pivot of such a term is rounding noise. A skipped term adds
    // nothing to the fit; its row of X stays zero. The leading rows stay
    // those of the lower orders.
    const Eigen::VectorXd zlags = Lags(zsum, zsum.conjugate(), n);
    Eigen::MatrixXd R(n + 1, n + 1);
    for (int s = 0; s <= n; ++s)
        for (int r = 0; r <= n; ++r)
            R(r, s) = zlags(s - r + n);
    const double tiny = 1e-10 * R(0, 0);
    Eigen::MatrixXd L = Eigen::MatrixXd::Zero(n + 1, n + 1);
    std::vector<char> used(n + 1, 0);
    for (int j = 0; j <= n; ++j) {
        const double d = R(j, j) - L.row(j).head(j).squaredNorm();
        if (!(d > tiny)) continue;
        used[j] = 1;
        L(j, j) = std::sqrt(d);
        for (int i = j + 1; i <= n; ++i)
            L(i, j) = (R(i, j) - L.row(i).head(j).dot(L.row(j).head(j))) / L(j, j);
    }
    if (!used[0]) throw std::runtime_error("The band has too few lines for this model order");

    // X_o = L^-1 S_o, S_o(r, s m + b) = Re sum -H_ob z^(s-r); kept row by row.
    FRows.assign(n + 1, Eigen::MatrixXd::Zero(responses, nm));
    Eigen::MatrixXd S(n + 1, nm), X(n + 1, nm);
    for (int o = 0; o < responses; ++o) {
        for (int b = 0; b < m; ++b) {
            const Eigen::VectorXd a = Lags(pos.col(o * m + b), neg.col(o * m + b), n);
            for (int s = 0; s <= n; ++s)
                for (int r = 0; r <= n; ++r)
                    S(r, s * m + b) = a(s - r + n);
        }
        for (int j = 0; j <= n; ++j) {
            if (!used[j]) {
                X.row(j).setZero();
                continue;
            }
            X.row(j) = (S.row(j) - L.row(j).head(j) * X.topRows(j)) / L(j, j);
            FRows[j].row(o) = X.row(j);
        }
    }
    // T(r m + a, s m + b) = Re sum z^(s-r) G_ab; a negative lag is the
    // positive one of the swapped pair, G_ba = conj(G_ab).
    FT.resize(nm, nm);
    for (int r = 0; r <= n; ++r)
        for (int s = 0; s <= n; ++s)
            for (int a = 0; a < m; ++a)
                for (int b = 0; b < m; ++b)
                    FT(r * m + a, s * m + b) =
                        s >= r ? tpos(s - r, a * m + b).real() : tpos(r - s, b * m + a).real();
    FQ = Eigen::MatrixXd::Zero(nm, nm);
}

std::vector<TPolyPole> TPolyLscf::Poles(int order) {
    if (order < 1 || order > FMaxOrder)
        throw std::runtime_error("Model order " + std::to_string(order) + " outside 1.." +
                                 std::to_string(FMaxOrder));
    if (FQRows > order + 1) {
        FQ.setZero();
        FQRows = 0;
    }
    for (; FQRows <= order; ++FQRows)
        FQ.noalias() += FRows[FQRows].transpose() * FRows[FQRows];
    const int p = order, m = FRefs, pm = p * m;
    const Eigen::MatrixXd M = FT.topLeftCorner(pm + m, pm + m) - FQ.topLeftCorner(pm + m, pm + m);
    // alpha_p = I: M[0..pm) alpha = -M[0..pm, pm..pm+m).
    // Column by column, as vector solves: a matrix solve rounds otherwise,
    // and the one-reference poles stay bit for bit what they have been.
    const Eigen::LDLT<Eigen::MatrixXd> ldlt = M.topLeftCorner(pm, pm).ldlt();
    Eigen::MatrixXd alpha(pm, m);
    for (int c = 0; c < m; ++c) {
        const Eigen::VectorXd rhs = -M.col(pm + c).head(pm);
        alpha.col(c) = ldlt.solve(rhs);
    }

    // Block companion matrix of I z^p + alpha_{p-1} z^{p-1} + ... + alpha_0;
    // its eigenvalues are the roots of det A(z).
    Eigen::MatrixXd C = Eigen::MatrixXd::Zero(pm, pm);
    for (int i = 0; i < p; ++i)
        C.block(0, i * m, m, m) = -alpha.block((p - 1 - i) * m, 0, m, m);
    for (int i = 1; i < p; ++i)
        C.block(i * m, (i - 1) * m, m, m).setIdentity();
    Eigen::EigenSolver<Eigen::MatrixXd> es(C, false);
    std::vector<TPolyPole> poles;
    if (es.info() != Eigen::Success) return poles;
    for (int i = 0; i < pm; ++i) {
        const std::complex<double> z = es.eigenvalues()(i);
        if (!(std::abs(z) < 1) || !(z.imag() > 0)) continue;
        TPolyPole pole;
        pole.Pole = std::log(z) / FDt;
        // The participation vector L: L' A(z) = 0. Near the pole A^-1 is
        // close to R L' / (z - z_r), so each response's row of residues is
        // proportional to L'. Found from A(z) itself, an m x m matrix, which
        // costs far less than the companion matrix's eigenvectors.
        if (m > 1) {
            Eigen::MatrixXcd a = Eigen::MatrixXcd::Identity(m, m);
            for (int j = p - 1; j >= 0; --j)
                a = a * z + alpha.block(j * m, 0, m, m).cast<std::complex<double>>();
            Eigen::JacobiSVD<Eigen::MatrixXcd> svd(a.transpose(), Eigen::ComputeFullV);
            Eigen::VectorXcd l = svd.matrixV().col(m - 1);
            Eigen::Index top = 0;
            l.cwiseAbs().maxCoeff(&top);
            l *= std::conj(l(top)) / std::abs(l(top));
            pole.Participation = l;
        } else {
            pole.Participation = Eigen::VectorXcd::Ones(1);
        }
        poles.push_back(std::move(pole));
    }
    std::sort(poles.begin(), poles.end(), [](const TPolyPole& a, const TPolyPole& b) {
        return std::abs(a.Pole) < std::abs(b.Pole);
    });
    if (m > 1) SpreadRepeated(poles, alpha, p);
    return poles;
}

void TPolyLscf::SpreadRepeated(std::vector<TPolyPole>& poles, const Eigen::MatrixXd& alpha,
                               int p) const {
    const int m = FRefs;
    for (std::size_t i = 0; i < poles.size();) {
        std::size_t j = i + 1;
        const double width = -poles[i].Pole.real(); // half-power half-width, rad/s
        while (j < poles.size() && static_cast<int>(j - i) < m &&
               std::abs(poles[j].Pole - poles[i].Pole) < RepeatedWidth * width)
            ++j;
        const int k = static_cast<int>(j - i);
        if (k > 1) {
            std::complex<double> mean = 0;
            for (std::size_t r = i; r < j; ++r)
                mean += poles[r].Pole;
            const std::complex<double> z = std::exp(mean / double(k) * FDt);
            Eigen::MatrixXcd a = Eigen::MatrixXcd::Identity(m, m);
            for (int d = p - 1; d >= 0; --d)
                a = a * z + alpha.block(d * m, 0, m, m).cast<std::complex<double>>();
            const Eigen::JacobiSVD<Eigen::MatrixXcd> svd(a.transpose(), Eigen::ComputeFullV);
            const Eigen::MatrixXcd null = svd.matrixV().rightCols(k); // m x k
            // The basis is fixed by the references, not by the noise: the
            // k references whose rows of the null space are the most
            // independent (largest |det|), in their order; basis vector c is
            // the one that vanishes at the other k - 1 of them, and the
            // vectors are then made orthonormal in that order.
            std::vector<int> pivots;
            double best = -1;
            for (unsigned mask = 0; mask < (1u << m); ++mask) {
                if (std::popcount(mask) != k) continue;
                std::vector<int> rows;
                for (int r = 0; r < m; ++r)
                    if (mask & (1u << r)) rows.push_back(r);
                Eigen::MatrixXcd sub(k, k);
                for (int r = 0; r < k; ++r)
                    sub.row(r) = null.row(rows[r]);
                const double det = std::abs(sub.determinant());
                if (det > best) {
                    best = det;
                    pivots = rows;
                }
            }
            Eigen::MatrixXcd sub(k, k);
            for (int r = 0; r < k; ++r)
                sub.row(r) = null.row(pivots[r]);
            const Eigen::MatrixXcd basis = null * sub.inverse();
            std::vector<Eigen::VectorXcd> q;
            for (int c = 0; c < k; ++c) {
                Eigen::VectorXcd v = basis.col(c);
                for (const Eigen::VectorXcd& u : q)
                    v -= u * u.dot(v);
                v.normalize();
                Eigen::Index top = 0;
                v.cwiseAbs().maxCoeff(&top);
                v *= std::conj(v(top)) / std::abs(v(top));
                q.push_back(v);
                poles[i + c].Participation = v;
            }
        }
        i = j;
    }
}
