#pragma once
// TModeEstimate: what the program knows of a mode wherever it found one (a
// peak of |H|, a pole of a fit, a fit's result file read back): its natural
// frequency and damping ratio, and its modal phase collinearity where a fit
// gave it shapes. Every record of a mode is one of these, so each answers
// "which frequency, which damping" the same way.

#include <optional>

struct TModeEstimate {
    // Explicit, so that the records built on this one cannot be
    // brace-initialised field by field with their own values landing here.
    TModeEstimate() = default;
    explicit TModeEstimate(double frequency, double dampingRatio,
                           std::optional<double> mpc = std::nullopt)
        : Frequency(frequency), DampingRatio(dampingRatio), Mpc(mpc) {}

    double Frequency = 0;    // Hz
    double DampingRatio = 0; // 0.01 is 1 %
    // Modal phase collinearity of the mode's shape; none for a picked peak
    // or a pole not fitted to the FRFs.
    std::optional<double> Mpc;
    bool operator==(const TModeEstimate&) const = default;
};
