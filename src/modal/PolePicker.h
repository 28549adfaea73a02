#pragma once
// TPolePicker: the poles picked by hand from a stabilisation diagram, as
// indices into its poles, kept in order of frequency. A view that shows the
// diagram turns the user's clicks into picks here and fits the picked poles
// (TFitSettings::Poles) with the diagram it already has.
//
// One mode is one pick: a pole added within the diagram's frequency and
// damping tolerances of a picked one is the same mode seen at another order,
// and takes its place.

#include "modal/Stabilisation.h"

#include <memory>
#include <vector>

class TPolePicker {
public:
    enum TClick { pcNothing, pcAdded, pcRemoved };

    explicit TPolePicker(std::shared_ptr<const TStabilisation> diagram = nullptr);

    const std::shared_ptr<const TStabilisation>& Diagram() const { return FDiagram; }
    // A new diagram: the picks of the old one mean nothing there and go.
    void SetDiagram(std::shared_ptr<const TStabilisation> diagram);

    const std::vector<int>& Selected() const { return FSelected; }
    bool Contains(int pole) const;
    // Raises on an index outside the diagram.
    void SetSelected(const std::vector<int>& poles);
    // The diagram's own choice (TStabilisation::Physical).
    void Auto();
    void Add(int pole);
    void Remove(int pole);
    void Clear() { FSelected.clear(); }

    // A click at (frequency, order). unitsPerHz and unitsPerOrder are the
    // chart's scales and reach the distance from a marker that still hits it,
    // in the same units (pixels). A click on a picked pole removes it; else
    // the nearest pole stable at least in frequency within reach is added.
    TClick Click(double frequency, double order, double unitsPerHz, double unitsPerOrder,
                 double reach);

private:
    void Sort();
    bool SameMode(int a, int b) const;

    std::shared_ptr<const TStabilisation> FDiagram;
    std::vector<int> FSelected;
};
