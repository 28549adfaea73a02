#include "modal/Lsfd.h"

#include "modal/ComplexQuotient.h"
#include "modal/FrfType.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Row of the design matrix at w: the columns of Re R_r and Im R_r for each
// pole, then LR and UR.
void DesignRow(double w, const std::vector<std::complex<double>>& poles, int q,
               std::complex<double>* row) {
    const std::complex<double> jw(0, w);
    const std::complex<double> g = JwPower(w, q);
    const std::size_t m = poles.size();
    for (std::size_t r = 0; r < m; ++r) {
        const std::complex<double> a = Quotient(g, jw - poles[r]);
        const std::complex<double> b = Quotient(g, jw - std::conj(poles[r]));
        row[2 * r] = a + b;
        row[2 * r + 1] = std::complex<double>(0, 1) * (a - b);
    }
    row[2 * m] = g / (jw * jw);
    row[2 * m + 1] = g;
}

// The same row for the normal equations, each pole's pair of terms from
// real reciprocals, 1 / (x + jy) = (x - jy) / (x^2 + y^2): no complex
// division, which was most of the row's cost. It differs from the row
// above in the last bits only; the accurate fit keeps that one, so the
// residues it reports stay bit for bit what they were.
void DesignRowFast(double w, const std::vector<std::complex<double>>& poles, int q,
                   std::complex<double>* row) {
    const std::complex<double> g = JwPower(w, q);
    const std::size_t m = poles.size();
    for (std::size_t r = 0; r < m; ++r) {
        const double x = -poles[r].real(), y1 = w - poles[r].imag(), y2 = w + poles[r].imag();
        const double d1 = 1 / (x * x + y1 * y1), d2 = 1 / (x * x + y2 * y2);
        const std::complex<double> a = g * std::complex<double>(x * d1, -y1 * d1);
        const std::complex<double> b = g * std::complex<double>(x * d2, -y2 * d2);
        const std::complex<double> d = a - b;
        row[2 * r] = a + b;
        row[2 * r + 1] = {-d.imag(), d.real()};
    }
    // g / (jw)^2 for each power of jw.
    row[2 * m] = q == 2 ? std::complex<double>(1, 0)
                 : q == 1 ? std::complex<double>(0, -1 / w)
                          : std::complex<double>(-1 / (w * w), 0);
    row[2 * m + 1] = g;
}

} // namespace

TLsfd::TLsfd(const TFrfBand& band, const std::vector<std::complex<double>>& poles, int typePower,
             bool accurate)
    : FPoles(poles), FPower(typePower) {
    const int lines = band.Lines;
    const int m = static_cast<int>(poles.size());
    const int cols = 2 * m + 2;
    const int frfs = static_cast<int>(band.H.size());
    if (lines * 2 < cols) throw std::runtime_error("Too few lines for the residues of these poles");
    Eigen::MatrixXd x(cols, frfs);
    if (accurate) {
        // Real and imaginary parts of every equation as rows of a real system.
        Eigen::MatrixXd A(2 * lines, cols);
        std::vector<std::complex<double>> row(cols);
        for (int k = 0; k < lines; ++k) {
            DesignRow(2 * M_PI * band.Frequency[k], poles, typePower, row.data());
            for (int c = 0; c < cols; ++c) {
                A(k, c) = row[c].real();
                A(lines + k, c) = row[c].imag();
            }
        }
        // Columns scaled to unit norm: light modes make columns of very
        // different sizes.
        const Eigen::VectorXd scale = A.colwise().norm().cwiseMax(1e-300).cwiseInverse();
        A = A * scale.asDiagonal();
        Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(A);
        Eigen::VectorXd b(2 * lines);
        for (int o = 0; o < frfs; ++o) {
            for (int k = 0; k < lines; ++k) {
                b(k) = band.H[o][k].real();
                b(lines + k) = band.H[o][k].imag();
            }
            x.col(o) = scale.asDiagonal() * qr.solve(b);
        }
    } else {
        // Normal equations summed over blocks of lines, so that no design
        // matrix as long as the data is held. Real and imaginary parts are
        // stacked as rows of a real block: Re(A^H A) = Ar' Ar and Re(A^H h) =
        // Ar' hr, half the work of the complex products, and every FRF's
        // right-hand side in one matrix product.
        const int block = 512;
        Eigen::MatrixXd Ar, Hr;
        Eigen::MatrixXd G = Eigen::MatrixXd::Zero(cols, cols);
        Eigen::MatrixXd rhs = Eigen::MatrixXd::Zero(cols, frfs);
        std::vector<std::complex<double>> row(cols);
        for (int k0 = 0; k0 < lines; k0 += block) {
            const int n = std::min(block, lines - k0);
            Ar.resize(2 * n, cols);
            Hr.resize(2 * n, frfs);
            for (int k = 0; k < n; ++k) {
                DesignRowFast(2 * M_PI * band.Frequency[k0 + k], poles, typePower, row.data());
                for (int c = 0; c < cols; ++c) {
                    Ar(k, c) = row[c].real();
                    Ar(n + k, c) = row[c].imag();
                }
            }
            for (int o = 0; o < frfs; ++o)
                for (int k = 0; k < n; ++k) {
                    Hr(k, o) = band.H[o][k0 + k].real();
                    Hr(n + k, o) = band.H[o][k0 + k].imag();
                }
            G.selfadjointView<Eigen::Lower>().rankUpdate(Ar.transpose());
            rhs.noalias() += Ar.transpose() * Hr;
        }
        G.triangularView<Eigen::StrictlyUpper>() = G.transpose();
        const Eigen::VectorXd scale = G.diagonal().cwiseSqrt().cwiseMax(1e-300).cwiseInverse();
        G = scale.asDiagonal() * G * scale.asDiagonal();
        Eigen::LDLT<Eigen::MatrixXd> ldlt(G);
        x = scale.asDiagonal() * ldlt.solve(scale.asDiagonal() * rhs);
    }
    FResidues.resize(m, frfs);
    FLower.resize(frfs);
    FUpper.resize(frfs);
    for (int o = 0; o < frfs; ++o) {
        for (int r = 0; r < m; ++r)
            FResidues(r, o) = {x(2 * r, o), x(2 * r + 1, o)};
        FLower(o) = x(2 * m, o);
        FUpper(o) = x(2 * m + 1, o);
    }
}

void TLsfd::LineTerms(double f, TLineTerms& t) const {
    const double w = 2 * M_PI * f;
    t.Jw = {0, w};
    t.Power = JwPower(w, FPower);
    t.A.resize(FPoles.size());
    t.B.resize(FPoles.size());
    for (std::size_t r = 0; r < FPoles.size(); ++r) {
        t.A[r] = Quotient(1.0, t.Jw - FPoles[r]);
        t.B[r] = Quotient(1.0, t.Jw - std::conj(FPoles[r]));
    }
}

std::complex<double> TLsfd::Synthesis(int o, const TLineTerms& t) const {
    std::complex<double> h = FLower(o) / (t.Jw * t.Jw) + FUpper(o);
    for (std::size_t r = 0; r < FPoles.size(); ++r) {
        const std::complex<double> R = FResidues(static_cast<int>(r), o);
        h += R * t.A[r] + std::conj(R) * t.B[r];
    }
    return h * t.Power;
}

std::complex<double> TLsfd::Synthesis(int o, double f) const {
    TLineTerms terms;
    LineTerms(f, terms);
    return Synthesis(o, terms);
}
