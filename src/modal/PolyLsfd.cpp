#include "modal/PolyLsfd.h"

#include <stdexcept>

namespace {

std::complex<double> JwPower(double w, int q) {
    const std::complex<double> jw(0, w);
    return q == 0 ? 1.0 : q == 1 ? jw : jw * jw;
}

} // namespace

TPolyLsfd::TPolyLsfd(const TPolyBand& band, const std::vector<TPolyPole>& poles, int typePower)
    : FPoles(poles), FPower(typePower), FRefs(band.References) {
    const int lines = band.Lines, m = FRefs;
    const int modes = static_cast<int>(poles.size());
    const int responses = static_cast<int>(band.H.size());
    const int cols = 2 * modes + 2 * m;
    const int rows = 2 * lines * m;
    if (rows < cols) throw std::runtime_error("Too few lines for the shapes of these poles");
    for (const TPolyPole& p : poles)
        if (p.Participation.size() != m)
            throw std::runtime_error("A pole's participation does not match the references");

    // Rows: the real, then the imaginary parts of reference a's lines, a
    // block per reference. Columns: Re psi_r and Im psi_r of each mode, then
    // LR and UR of each reference.
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(rows, cols);
    const std::complex<double> j(0, 1);
    for (int a = 0; a < m; ++a) {
        const int top = 2 * lines * a;
        for (int k = 0; k < lines; ++k) {
            const double w = 2 * M_PI * band.Frequency[k];
            const std::complex<double> jw(0, w), g = JwPower(w, typePower);
            for (int r = 0; r < modes; ++r) {
                const std::complex<double> l = poles[r].Participation(a);
                const std::complex<double> u = g * l / (jw - poles[r].Pole);
                const std::complex<double> v = g * std::conj(l) / (jw - std::conj(poles[r].Pole));
                const std::complex<double> re = u + v, im = j * (u - v);
                A(top + k, 2 * r) = re.real();
                A(top + lines + k, 2 * r) = re.imag();
                A(top + k, 2 * r + 1) = im.real();
                A(top + lines + k, 2 * r + 1) = im.imag();
            }
            const std::complex<double> lower = g / (jw * jw);
            A(top + k, 2 * modes + 2 * a) = lower.real();
            A(top + lines + k, 2 * modes + 2 * a) = lower.imag();
            A(top + k, 2 * modes + 2 * a + 1) = g.real();
            A(top + lines + k, 2 * modes + 2 * a + 1) = g.imag();
        }
    }
    // Columns scaled to unit norm, as TLsfd scales them.
    const Eigen::VectorXd scale = A.colwise().norm().cwiseMax(1e-300).cwiseInverse();
    A = A * scale.asDiagonal();
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(A);
    Eigen::MatrixXd b(rows, responses);
    for (int o = 0; o < responses; ++o)
        for (int a = 0; a < m; ++a)
            for (int k = 0; k < lines; ++k) {
                b(2 * lines * a + k, o) = band.H[o][a][k].real();
                b(2 * lines * a + lines + k, o) = band.H[o][a][k].imag();
            }
    const Eigen::MatrixXd x = scale.asDiagonal() * qr.solve(b);
    FShapes.resize(modes, responses);
    FLower.resize(m, responses);
    FUpper.resize(m, responses);
    for (int o = 0; o < responses; ++o) {
        for (int r = 0; r < modes; ++r)
            FShapes(r, o) = {x(2 * r, o), x(2 * r + 1, o)};
        for (int a = 0; a < m; ++a) {
            FLower(a, o) = x(2 * modes + 2 * a, o);
            FUpper(a, o) = x(2 * modes + 2 * a + 1, o);
        }
    }
}

std::complex<double> TPolyLsfd::Residue(int r, int o, int a) const {
    return FShapes(r, o) * FPoles[r].Participation(a);
}

std::complex<double> TPolyLsfd::Synthesis(int o, int a, double f) const {
    const double w = 2 * M_PI * f;
    const std::complex<double> jw(0, w);
    std::complex<double> h = FLower(a, o) / (jw * jw) + FUpper(a, o);
    for (std::size_t r = 0; r < FPoles.size(); ++r) {
        const std::complex<double> R = Residue(static_cast<int>(r), o, a);
        h += R / (jw - FPoles[r].Pole) + std::conj(R) / (jw - std::conj(FPoles[r].Pole));
    }
    return h * JwPower(w, FPower);
}
