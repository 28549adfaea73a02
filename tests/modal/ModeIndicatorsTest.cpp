// The mode indicators under the stabilisation diagram against values worked
// out by hand: sums and singular values of small FRF matrices.
#include "modal/ModeIndicators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using cd = std::complex<double>;

TFrf Constant(int response, int reference, cd value) {
    TFrf f;
    f.Source = "constant";
    f.ResponseNode = response;
    f.ReferenceNode = reference;
    f.ResponseDirection = f.ReferenceDirection = 3;
    f.H.assign(10, value);
    return f;
}

std::vector<double> Axis() {
    std::vector<double> f;
    for (int k = 0; k < 10; ++k)
        f.push_back(k);
    return f;
}

TEST(ModeIndicatorsTest, SumAndCmifOfOneReferenceAndOfTwo) {
    // One reference (a roving response): the CMIF is the root sum of squares.
    TFrfSet roving;
    roving.Add(Constant(1, 9, {3, 0}), Axis());
    roving.Add(Constant(2, 9, {0, -4}), Axis());
    EXPECT_DOUBLE_EQ(SumOfMagnitudes(roving)[5], 7);
    const auto one = Cmif(roving);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_DOUBLE_EQ(one[0][5], 5);

    // Two responses and two references with no coupling: the singular values
    // are the two magnitudes, largest first; a missing entry counts as 0.
    TFrfSet two;
    two.Add(Constant(1, 1, {0, 3}), Axis());
    two.Add(Constant(2, 2, {-4, 0}), Axis());
    const auto both = Cmif(two);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NEAR(both[0][3], 4, 1e-12);
    EXPECT_NEAR(both[1][3], 3, 1e-12);
    // A matrix of one mode, u v' with u = (1, 2) and v = (1, 2) j: the
    // first singular value |u| |v| = 5, the second 0.
    TFrfSet oneMode;
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c)
            oneMode.Add(Constant(r, c, {0, double(r * c)}), Axis());
    const auto rankOne = Cmif(oneMode);
    ASSERT_EQ(rankOne.size(), 2u);
    EXPECT_NEAR(rankOne[0][0], 5, 1e-12);
    EXPECT_NEAR(rankOne[1][0], 0, 1e-12);
}

} // namespace
