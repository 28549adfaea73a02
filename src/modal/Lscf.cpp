#include "modal/Lscf.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The Toeplitz matrix a(s - r), r and s in 0..n, from a[d + n].
Eigen::MatrixXd Toeplitz(const Eigen::VectorXd& a, int n) {
    Eigen::MatrixXd m(n + 1, n + 1);
    for (int s = 0; s <= n; ++s)
        for (int r = 0; r <= n; ++r)
            m(r, s) = a(s - r + n);
    return m;
}

} // namespace

TLscf::TLscf(const TFrfBand& band, int maxOrder) : FMaxOrder(maxOrder) {
    if (maxOrder < 2) throw std::runtime_error("The model order must be 2 or more");
    if (band.H.empty()) throw std::runtime_error("No FRF to fit");
    if (band.Lines < maxOrder + 1)
        throw std::runtime_error("The band holds " + std::to_string(band.Lines) +
                                 " lines, too few for model order " + std::to_string(maxOrder));
    const int n = maxOrder;
    const int lines = band.Lines;
    FDt = 1.0 / (2.0 * band.Frequency[lines - 1]);

    // Lag sums over lines, d = -n..n at index d + n. Sums of z^-d are the
    // conjugates of those of z^d for real weights.
    auto lags = [n](const Eigen::VectorXcd& pos, const Eigen::VectorXcd& neg) {
        Eigen::VectorXd a(2 * n + 1);
        for (int d = 0; d <= n; ++d) {
            a(n + d) = pos(d).real();
            a(n - d) = neg(d).real();
        }
        return a;
    };
    // Sums over lines of z^d, -H z^d, -H z^-d and |H|^2 z^d, d = 0..n, one
    // column per FRF; the powers Z(k, d) = z_k^d are made a block of lines
    // at a time so that no table as long as the data is held.
    const int frfs = static_cast<int>(band.H.size());
    Eigen::VectorXcd zsum = Eigen::VectorXcd::Zero(n + 1);
    Eigen::MatrixXcd pos = Eigen::MatrixXcd::Zero(n + 1, frfs), neg = pos;
    Eigen::VectorXcd tpos = Eigen::VectorXcd::Zero(n + 1);
    const int block = 1024;
    Eigen::MatrixXcd Z;
    Eigen::VectorXd mag2 = Eigen::VectorXd::Zero(std::min(block, lines));
    for (int k0 = 0; k0 < lines; k0 += block) {
        const int m = std::min(block, lines - k0);
        Z.resize(m, n + 1);
        for (int k = 0; k < m; ++k) {
            const std::complex<double> z = std::polar(1.0, 2 * M_PI * band.Frequency[k0 + k] * FDt);
            std::complex<double> zd = 1;
            for (int d = 0; d <= n; ++d) {
                Z(k, d) = zd;
                zd *= z;
                // Renormalise now and then: |z| = 1 exactly.
                if ((d & 15) == 15) zd /= std::abs(zd);
            }
        }
        zsum += Z.colwise().sum().transpose();
        mag2.setZero();
        for (int o = 0; o < frfs; ++o) {
            Eigen::Map<const Eigen::VectorXcd> h(band.H[o] + k0, m);
            pos.col(o).noalias() -= Z.transpose() * h;
            neg.col(o).noalias() -= Z.adjoint() * h;
            mag2.head(m) += h.cwiseAbs2();
        }
        tpos.noalias() += Z.transpose() * mag2.head(m).cast<std::complex<double>>();
    }
    const Eigen::MatrixXd R = Toeplitz(lags(zsum, zsum.conjugate()), n);
    // Cholesky R = L L', row by row, skipping the numerator terms the band
    // cannot tell from the lower ones: over a band that covers little of the
    // unit circle (one far from 0 Hz, or a narrow one) the powers of z grow
    // nearly dependent with the order, and the pivot of such a term is
    // rounding noise. A skipped term adds nothing to the fit; its row of X
    // stays zero. The leading rows stay those of the lower orders.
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
    FRows.assign(n + 1, Eigen::MatrixXd::Zero(frfs, n + 1));
    Eigen::MatrixXd X(n + 1, n + 1);
    for (int o = 0; o < frfs; ++o) {
        const Eigen::MatrixXd S = Toeplitz(lags(pos.col(o), neg.col(o)), n);
        for (int j = 0; j <= n; ++j) {
            if (!used[j]) {
                X.row(j).setZero();
                continue;
            }
            X.row(j) = (S.row(j) - L.row(j).head(j) * X.topRows(j)) / L(j, j);
            FRows[j].row(o) = X.row(j);
        }
    }
    const Eigen::VectorXd tsum = lags(tpos, tpos.conjugate());
    FT = Toeplitz(tsum, n);
    FQ = Eigen::MatrixXd::Zero(n + 1, n + 1);
}

std::vector<std::complex<double>> TLscf::Poles(int order) {
    if (order < 1 || order > FMaxOrder)
        throw std::runtime_error("Model order " + std::to_string(order) + " outside 1.." +
                                 std::to_string(FMaxOrder));
    if (FQRows > order + 1) {
        FQ.setZero();
        FQRows = 0;
    }
    for (; FQRows <= order; ++FQRows)
        FQ.noalias() += FRows[FQRows].transpose() * FRows[FQRows];
    const int p = order;
    const Eigen::MatrixXd M = FT.topLeftCorner(p + 1, p + 1) - FQ.topLeftCorner(p + 1, p + 1);
    // alpha_p = 1: M[0..p-1] alpha = -M[0..p-1, p].
    const Eigen::VectorXd alpha = M.topLeftCorner(p, p).ldlt().solve(-M.col(p).head(p));

    // Companion matrix of z^p + alpha_{p-1} z^{p-1} + ... + alpha_0.
    Eigen::MatrixXd C = Eigen::MatrixXd::Zero(p, p);
    for (int i = 0; i < p; ++i)
        C(0, i) = -alpha(p - 1 - i);
    for (int i = 1; i < p; ++i)
        C(i, i - 1) = 1;
    Eigen::EigenSolver<Eigen::MatrixXd> es(C, false);
    std::vector<std::complex<double>> poles;
    if (es.info() != Eigen::Success) return poles;
    for (int i = 0; i < p; ++i) {
        const std::complex<double> z = es.eigenvalues()(i);
        if (!(std::abs(z) < 1) || !(z.imag() > 0)) continue;
        poles.push_back(std::log(z) / FDt);
    }
    std::sort(poles.begin(), poles.end(),
              [](const auto& a, const auto& b) { return std::abs(a) < std::abs(b); });
    return poles;
}
