/*
 * Keeps the hand-picked poles of a shared stabilisation diagram as indices sorted by pole
 * frequency. Add and Click check indices against the diagram, and SetSelected does so as well.
 * SetSelected, Auto and Add end in Sort, while Remove and Clear only take entries out, which keeps
 * the order. Add drops any picked pole that the diagram's frequency and damping tolerances judge
 * to be the same mode. Click either removes the nearest picked marker within reach or snaps to a
 * diagram pole and adds it.
 */
#include "modal/PolePicker.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

TPolePicker::TPolePicker(std::shared_ptr<const TStabilisation> diagram)
    : FDiagram(std::move(diagram)) {}

void TPolePicker::SetDiagram(std::shared_ptr<const TStabilisation> diagram) {
    FDiagram = std::move(diagram);
    FSelected.clear();
}

bool TPolePicker::Contains(int pole) const {
    return std::find(FSelected.begin(), FSelected.end(), pole) != FSelected.end();
}

void TPolePicker::SetSelected(const std::vector<int>& poles) {
    const int count = FDiagram ? static_cast<int>(FDiagram->Poles().size()) : 0;
    for (int i : poles)
        if (i < 0 || i >= count)
            throw std::runtime_error("Pole " + std::to_string(i) +
                                     " is not in the stabilisation diagram");
    // Every index is checked before the old picks are cleared, so a bad list leaves the selection
    // unchanged; duplicates in the list are dropped.
    FSelected.clear();
    for (int i : poles)
        if (!Contains(i)) FSelected.push_back(i);
    Sort();
}

void TPolePicker::Auto() {
    FSelected = FDiagram ? FDiagram->Physical() : std::vector<int>{};
    Sort();
}

bool TPolePicker::SameMode(int a, int b) const {
    const TStabilityPole& p = FDiagram->Poles()[a];
    const TStabilityPole& q = FDiagram->Poles()[b];
    const TStabilityCriteria& c = FDiagram->Criteria();
    // Both tolerances are relative to q. With c.Frequency at 0.01 and q at 100 Hz, p must lie
    // within 1 Hz.
    return std::abs(p.Frequency - q.Frequency) < c.Frequency * q.Frequency &&
           std::abs(p.DampingRatio - q.DampingRatio) < c.Damping * q.DampingRatio;
}

void TPolePicker::Add(int pole) {
    if (!FDiagram || pole < 0 || pole >= static_cast<int>(FDiagram->Poles().size()))
        throw std::runtime_error("Pole " + std::to_string(pole) +
                                 " is not in the stabilisation diagram");
    if (Contains(pole)) return;
    // Picks of the same mode leave first, so each mode keeps one pick: the one added last.
    std::erase_if(FSelected, [&](int q) { return SameMode(pole, q); });
    FSelected.push_back(pole);
    Sort();
}

void TPolePicker::Remove(int pole) {
    std::erase(FSelected, pole);
}

TPolePicker::TClick TPolePicker::Click(double frequency, double order, double unitsPerHz,
                                       double unitsPerOrder, double reach) {
    if (!FDiagram) return pcNothing;
    int hit = -1;
    double nearest = reach;
    for (int i : FSelected) {
        const TStabilityPole& p = FDiagram->Poles()[i];
        const double d =
            std::hypot((p.Frequency - frequency) * unitsPerHz, (p.Order - order) * unitsPerOrder);
        // With <=, a marker exactly at reach still counts as a hit, and on equal distances the
        // later pick in FSelected wins.
        if (d <= nearest) {
            hit = i;
            nearest = d;
        }
    }
    if (hit >= 0) {
        Remove(hit);
        return pcRemoved;
    }
    const int pole = FDiagram->Snap(frequency, order, unitsPerHz, unitsPerOrder, reach, scFrequency);
    if (pole < 0) return pcNothing;
    Add(pole);
    return pcAdded;
}

void TPolePicker::Sort() {
    if (!FDiagram) return;
    const auto& poles = FDiagram->Poles();
    std::sort(FSelected.begin(), FSelected.end(),
              [&](int a, int b) { return poles[a].Frequency < poles[b].Frequency; });
}
