/*
 * Finds the top of the excited band, the first line after the largest one where the power has
 * fallen below a floor.
 */
#include "spectrum/ExcitedBand.h"

#include <algorithm>
#include <cmath>

int ExcitedBandTopLine(std::span<const double> power, double dropDb) {
    const auto top = std::max_element(power.begin(), power.end());
    // With dropDb 10, the floor is a tenth of the peak: a peak of 4 gives 0.4.
    const double floor = *top * std::pow(10.0, -dropDb / 10);
    for (auto k = top + 1; k != power.end(); ++k)
        if (*k < floor) return static_cast<int>(k - power.begin());
    return static_cast<int>(power.size()) - 1;
}
