#include "modal/PolyLsfd.h"

#include "modal/FrfType.h"

#include <stdexcept>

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

    // Rows: the real and the imaginary parts of every line of every
    // reference. Columns: Re psi_r and Im psi_r of each mode, then LR and UR
    // of each reference. The system is as long as all the data, so it is
    // reduced a block of lines at a time (the triangular factor of the rows
    // so far, stacked over the next block, factored again) and never held
    // whole.
    const std::complex<double> j(0, 1);
    auto fill = [&](int k0, int count, Eigen::MatrixXd& A, Eigen::MatrixXd* b) {
        A.setZero(2 * count * m, cols);
        if (b) b->resize(2 * count * m, responses);
        for (int a = 0; a < m; ++a) {
            const int top = 2 * count * a;
            for (int i = 0; i < count; ++i) {
                const int k = k0 + i;
                const double w = 2 * M_PI * band.Frequency[k];
                const std::complex<double> jw(0, w), g = JwPower(w, typePower);
                for (int r = 0; r < modes; ++r) {
                    const std::complex<double> l = poles[r].Participation(a);
                    const std::complex<double> u = g * l / (jw - poles[r].Pole);
                    const std::complex<double> v =
                        g * std::conj(l) / (jw - std::conj(poles[r].Pole));
                    const std::complex<double> re = u + v, im = j * (u - v);
                    A(top + i, 2 * r) = re.real();
                    A(top + count + i, 2 * r) = re.imag();
                    A(top + i, 2 * r + 1) = im.real();
                    A(top + count + i, 2 * r + 1) = im.imag();
                }
                const std::complex<double> lower = g / (jw * jw);
                A(top + i, 2 * modes + 2 * a) = lower.real();
                A(top + count + i, 2 * modes + 2 * a) = lower.imag();
                A(top + i, 2 * modes + 2 * a + 1) = g.real();
                A(top + count + i, 2 * modes + 2 * a + 1) = g.imag();
                if (b)
                    for (int o = 0; o < responses; ++o) {
                        (*b)(top + i, o) = band.H[o][a][k].real();
                        (*b)(top + count + i, o) = band.H[o][a][k].imag();
                    }
            }
        }
    };
    const int block = 128;
    Eigen::MatrixXd A, b;
    // Columns scaled to unit norm, as TLsfd scales them: light modes make
    // columns of very different sizes.
    Eigen::VectorXd norms = Eigen::VectorXd::Zero(cols);
    for (int k0 = 0; k0 < lines; k0 += block) {
        fill(k0, std::min(block, lines - k0), A, nullptr);
        norms += A.colwise().squaredNorm().transpose();
    }
    const Eigen::VectorXd scale = norms.cwiseSqrt().cwiseMax(1e-300).cwiseInverse();
    Eigen::MatrixXd Rt(0, cols), c(0, responses), stackA, stackB;
    for (int k0 = 0; k0 < lines; k0 += block) {
        const int count = std::min(block, lines - k0);
        fill(k0, count, A, &b);
        stackA.resize(Rt.rows() + A.rows(), cols);
        stackA << Rt, A * scale.asDiagonal();
        stackB.resize(c.rows() + b.rows(), responses);
        stackB << c, b;
        const Eigen::HouseholderQR<Eigen::MatrixXd> qr(stackA);
        const int keep = std::min<int>(cols, static_cast<int>(stackA.rows()));
        Rt = qr.matrixQR().topRows(keep).triangularView<Eigen::Upper>();
        stackB.applyOnTheLeft(qr.householderQ().transpose());
        c = stackB.topRows(keep);
    }
    // The small triangular system, with pivoting: two poles too close to
    // tell apart leave it short of rank.
    const Eigen::MatrixXd x = scale.asDiagonal() * Rt.colPivHouseholderQr().solve(c);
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
