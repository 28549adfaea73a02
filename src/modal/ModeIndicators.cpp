/*
 * Builds two mode indicator curves for an FRF set: the per-line sum of |H| over every FRF, and the
 * CMIF. For the CMIF, each FRF goes into a matrix indexed by its distinct response and reference
 * points, and the singular values of that matrix are taken line by line. When the matrix has only
 * one row or one column, Cmif returns the root of the summed |H|^2 instead.
 */
#include "modal/ModeIndicators.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <utility>

std::vector<double> SumOfMagnitudes(const TFrfSet& set) {
    std::vector<double> sum(set.Lines(), 0.0);
    for (const TFrf& f : set.Frfs())
        for (int k = 0; k < set.Lines(); ++k)
            sum[k] += std::abs(f.H[k]);
    return sum;
}

std::vector<std::vector<double>> Cmif(const TFrfSet& set) {
    // Rows and columns of the FRF matrix: the points at either end.
    std::vector<std::pair<int, int>> responses, references;
    std::vector<std::pair<int, int>> at; // (row, column) of each FRF
    // Returns the position of point in list, appending it if it is new, so each distinct (node,
    // direction) gets one row or column in order of first appearance. For example, references
    // (1,x), (2,x), (1,x) map to columns 0, 1, 0.
    auto index = [](std::vector<std::pair<int, int>>& list, std::pair<int, int> point) {
        const auto it = std::find(list.begin(), list.end(), point);
        if (it != list.end()) return static_cast<int>(it - list.begin());
        list.push_back(point);
        return static_cast<int>(list.size()) - 1;
    };
    for (const TFrf& f : set.Frfs()) {
        const int row = index(responses, {f.ResponseNode, f.ResponseDirection});
        const int column = index(references, {f.ReferenceNode, f.ReferenceDirection});
        at.emplace_back(row, column);
    }
    const int rows = static_cast<int>(responses.size());
    const int columns = static_cast<int>(references.size());
    const int curves = std::min(rows, columns);
    std::vector<std::vector<double>> out(curves, std::vector<double>(set.Lines(), 0.0));
    if (curves == 0) return out;
    if (curves == 1) {
        // A vector: its norm, with no decomposition per line.
        for (const TFrf& f : set.Frfs())
            for (int k = 0; k < set.Lines(); ++k)
                out[0][k] += std::norm(f.H[k]);
        for (double& v : out[0])
            v = std::sqrt(v);
        return out;
    }
    Eigen::MatrixXcd m(rows, columns);
    for (int k = 0; k < set.Lines(); ++k) {
        // The matrix is cleared on each line, so a point pair with no FRF stays zero, and of two
        // FRFs at the same pair only the later one is kept.
        m.setZero();
        for (std::size_t o = 0; o < at.size(); ++o)
            m(at[o].first, at[o].second) = set.Frfs()[o].H[k];
        const Eigen::VectorXd s = m.jacobiSvd().singularValues();
        for (int c = 0; c < curves; ++c)
            out[c][k] = s(c);
    }
    return out;
}
