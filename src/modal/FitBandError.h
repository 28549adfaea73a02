#pragma once
// A band or order a fit cannot run with. The text names the band, its lines
// and the order, not how they were asked for: the command line and the view
// each say in their own words what to change.

#include <stdexcept>
#include <string>

class TFitBandError : public std::runtime_error {
public:
    enum TKind {
        fbOutside,       // the band lies beside the data
        fbTooFewLines,   // fewer lines than any fit needs
        fbBelowOrder,    // fewer lines than the model order needs
        fbExcitedNarrow, // as fbBelowOrder, in the band the hammer excited (none given)
    };
    TFitBandError(TKind kind, const std::string& text, int lines = 0, int order = 0)
        : std::runtime_error(text), FKind(kind), FLines(lines), FOrder(order) {}

    TKind Kind() const { return FKind; }
    // The band's lines and the order they were too few for (fbBelowOrder,
    // fbExcitedNarrow).
    int Lines() const { return FLines; }
    int Order() const { return FOrder; }

private:
    TKind FKind;
    int FLines, FOrder;
};
