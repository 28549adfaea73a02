/*
 * Fits modes to the FRFs of a set within a band. A stabilisation diagram is either made here, at a
 * fixed order or at one raised until its top orders stop adding modes, or handed in and checked
 * against the band, FRF type, order and references. Least squares gives residues for its chosen
 * poles, through TLsfd for one reference or TPolyLsfd for several, and from those each mode's MPC,
 * scaled shapes and quality. Both constructors end in Fit, which fills the state that Synthesis
 * and the quality and MAC tables read. FitSettingsFor checks and narrows the settings before a
 * fit.
 */
#include "modal/ModalFit.h"

#include "modal/ReferenceGroups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// The diagram at the order the band needs: raised from the lowest automatic
// order while its highest orders still add modes. Each raise makes the
// diagram again; a quarter more each time keeps the orders tried few.
template <class TMake>
std::shared_ptr<const TStabilisation> AutomaticDiagram(int lines, const TMake& make) {
    // Orders are even and at most lines - 1: with 41 or 42 lines, top is min(HighestFitOrder, 40).
    const int top = std::min(HighestFitOrder, (lines - 1) / 2 * 2);
    int order = std::min(LowestAutomaticOrder, top);
    for (;;) {
        auto diagram = make(order);
        if (!diagram->TopOrdersAddModes() || order >= top) return diagram;
        // Each raise adds at least 16, or a quarter of the order, then rounds down to even and
        // caps at top. From 40 the next order is 56, from 100 it is 124; at top the loop stops
        // even if the top orders still add modes.
        order = std::min(top, (order + std::max(16, order / 4)) / 2 * 2);
    }
}

TShapePoint ShapePoint(const TDof& dof) {
    return {dof.Node, dof.Direction};
}

} // namespace

std::unique_ptr<TReferenceGroups> TModalFit::Groups(const TFrfSet& set, const TFitSettings& s) {
    // A null result selects FitOne: either single reference is asked for, or
    // TReferenceGroups::Count finds fewer than two.
    if (s.SingleReference || TReferenceGroups::Count(set) < 2) return nullptr;
    return std::make_unique<TReferenceGroups>(set);
}

TModalFit::TModalFit(const TFrfSet& set, const TFitSettings& s) {
    if (set.Frfs().empty()) throw std::runtime_error("No FRF to fit");
    FType = set.Type(s.Type);
    const TFrfBand band = set.Band(s.BandLow, s.BandHigh);
    const int power = FrfTypePower(FType);
    const std::unique_ptr<TReferenceGroups> groups = Groups(set, s);
    std::optional<TPolyBand> poly;
    // The poly band is formed once, and every diagram the automatic search makes reuses it.
    if (groups) poly = groups->Band(band);
    const auto make = [&](int order) {
        return poly ? std::make_shared<const TStabilisation>(*poly, power, order, s.Criteria)
                    : std::make_shared<const TStabilisation>(band, power, order, s.Criteria);
    };
    // A positive MaxOrder fixes the order; zero or less starts the search at LowestAutomaticOrder.
    FStability = s.MaxOrder > 0 ? make(s.MaxOrder) : AutomaticDiagram(band.Lines, make);
    // Only a fixed order below HighestFitOrder leaves room to fit higher; an automatically chosen
    // order always reports false.
    FHigherOrderPossible = s.MaxOrder > 0 && s.MaxOrder < HighestFitOrder;
    Fit(set, s, band, groups.get());
}

TModalFit::TModalFit(const TFrfSet& set, const TFitSettings& s,
                     std::shared_ptr<const TStabilisation> diagram) {
    if (set.Frfs().empty()) throw std::runtime_error("No FRF to fit");
    if (!diagram) throw std::runtime_error("No stabilisation diagram to fit with");
    FType = set.Type(s.Type);
    const TFrfBand band = set.Band(s.BandLow, s.BandHigh);
    // A diagram that is handed in is used only if it was made for this band, this FRF type's power
    // and this order.
    if (!diagram->Fits(band, FrfTypePower(FType), s.MaxOrder))
        throw std::runtime_error(
            "The stabilisation diagram was made for another band, order or FRF type");
    const std::unique_ptr<TReferenceGroups> groups = Groups(set, s);
    const int references = groups ? static_cast<int>(groups->References().size()) : 1;
    // Beyond the reference count, a multi-reference diagram that has poles must carry
    // participations (checked on pole 0), since FitPoly passes them on to TPolyLsfd.
    if (diagram->References() != references ||
        (references > 1 && diagram->Participation(0).size() == 0 && !diagram->Poles().empty()))
        throw std::runtime_error("The stabilisation diagram was made for " +
                                 std::to_string(diagram->References()) +
                                 " reference(s), the fit has " + std::to_string(references));
    FStability = std::move(diagram);
    FHigherOrderPossible = s.MaxOrder > 0 && s.MaxOrder < HighestFitOrder;
    Fit(set, s, band, groups.get());
}

void TModalFit::Fit(const TFrfSet& set, const TFitSettings& s, const TFrfBand& band,
                    const TReferenceGroups* groups) {
    // The band's frequencies point into the set's axis, so the pointer difference is the index of
    // the band's first line.
    FFirst = static_cast<int>(band.Frequency - set.Frequency().data());
    FLines = band.Lines;
    const int diagramPoles = static_cast<int>(FStability->Poles().size());
    // All explicit pole indices are checked before any is used, so a bad index throws before any
    // fitting work.
    for (int i : s.Poles)
        if (i < 0 || i >= diagramPoles)
            throw std::runtime_error("Pole " + std::to_string(i) +
                                     " is not in the stabilisation diagram");
    // Explicit poles are used when given, or when PolesOnly is set, even if the list is empty.
    // Otherwise the diagram's physical poles are used when no modes are named, and the poles
    // nearest the named modes when some are.
    const std::vector<int> chosen = !s.Poles.empty() || s.PolesOnly ? s.Poles
                                    : s.Modes.empty()               ? FStability->Physical()
                                                                    : FStability->Nearest(s.Modes);
    // Each pole once, with the diagram's index it came from, by frequency.
    std::vector<std::pair<std::complex<double>, int>> picked;
    // Duplicates are found by pole value, not by index, so two indices holding the same pole keep
    // only the first.
    for (int i : chosen) {
        const auto p = FStability->Poles()[i].Pole;
        // --modes may name one pole twice; it is one mode.
        if (std::none_of(picked.begin(), picked.end(), [&](const auto& q) { return q.first == p; }))
            picked.emplace_back(p, i);
    }
    // Sorting by |pole|, the undamped natural frequency in rad/s, numbers the modes from low to
    // high; the repeated-root scan in FitPoly depends on this order, since it compares neighbours
    // only.
    std::sort(picked.begin(), picked.end(),
              [](const auto& a, const auto& b) { return std::abs(a.first) < std::abs(b.first); });
    std::vector<int> poles;
    for (const auto& p : picked)
        poles.push_back(p.second);
    if (groups)
        FitPoly(band, *groups, poles);
    else
        FitOne(set, band, poles);
    // The MAC of every pair of real shapes, a square table with one row and one column per mode,
    // and 1 on its diagonal wherever a shape is not all zero.
    FMac.assign(FModes.size(), std::vector<double>(FModes.size()));
    for (std::size_t a = 0; a < FModes.size(); ++a)
        for (std::size_t b = 0; b < FModes.size(); ++b)
            FMac[a][b] = Mac(FModes[a].Shape, FModes[b].Shape);
}

void TModalFit::FitOne(const TFrfSet& set, const TFrfBand& band,
                       const std::vector<int>& diagramPoles) {
    std::vector<std::complex<double>> poles;
    for (int i : diagramPoles)
        poles.push_back(FStability->Poles()[i].Pole);
    // This is the QR solution, not the normal equations, so the residues reported come from the
    // accurate design rows.
    FLsfd = std::make_unique<TLsfd>(band, poles, FrfTypePower(FType), true);

    const std::vector<TFrf>& frfs = set.Frfs();
    const int n = static_cast<int>(frfs.size());
    // The shapes are drawn at the roving end.
    const bool rovingHammer = set.Roving() == rkHammer;
    int driving = -1;
    for (int o = 0; o < n; ++o) {
        const TFrf& f = frfs[o];
        FPoints.push_back(rovingHammer ? TShapePoint{f.ReferenceNode, f.ReferenceDirection}
                                       : TShapePoint{f.ResponseNode, f.ResponseDirection});
        // The first driving-point FRF, if there is one, anchors the scaling; with none, -1 is
        // passed on to ScaledModeShape.
        if (driving < 0 && f.DrivingPoint()) driving = o;
    }

    // Unit modal mass is claimed only when there is at least one mode and every mode's scaling
    // reports it; a single failure clears it for the whole fit.
    FUnitMass = !poles.empty();
    for (std::size_t r = 0; r < poles.size(); ++r) {
        TFittedMode m;
        m.SetPole(poles[r]);
        m.DiagramPole = diagramPoles[r];
        m.Residues.resize(n);
        for (int o = 0; o < n; ++o)
            m.Residues[o] = FLsfd->Residue(static_cast<int>(r), o);
        m.Mpc = Mpc(m.Residues);
        bool unit = false;
        // ScaledModeShape sets unit for this mode, and that value is folded into FUnitMass below.
        m.ComplexShape = ScaledModeShape(m.Residues, m.Pole.imag(), driving, unit);
        for (const auto& c : m.ComplexShape)
            m.Shape.push_back(c.real());
        FUnitMass &= unit;
        FModes.push_back(std::move(m));
    }
    // The pole terms of a line are shared by every FRF.
    TLsfd::TLineTerms terms;
    // Qualities calls the synthesis with o from 0 at each line k, so recomputing terms at o == 0
    // serves every FRF of that line; this depends on that loop order.
    Qualities(band, [&](int o, int k) {
        if (o == 0) FLsfd->LineTerms(band.Frequency[k], terms);
        return FLsfd->Synthesis(o, terms);
    });
}

void TModalFit::FitPoly(const TFrfBand& band, const TReferenceGroups& groups,
                        const std::vector<int>& diagramPoles) {
    std::vector<TPolyPole> poles;
    for (int i : diagramPoles)
        poles.push_back({FStability->Poles()[i].Pole, FStability->Participation(i)});
    const TPolyBand poly = groups.Band(band);
    FPolyLsfd = std::make_unique<TPolyLsfd>(poly, poles, FrfTypePower(FType));

    const int points = static_cast<int>(groups.Points().size());
    const int refs = static_cast<int>(groups.References().size());
    for (const TDof& p : groups.Points())
        FPoints.push_back(ShapePoint(p));
    for (const TDof& a : groups.References())
        FReferences.push_back(ShapePoint(a));
    // FFrfAt maps each FRF of the poly band to its (point, reference) pair, the inverse of
    // groups.Frf; Synthesis and the residues below look FRFs up through it.
    FFrfAt.assign(band.H.size(), {0, 0});
    for (int p = 0; p < points; ++p)
        for (int a = 0; a < refs; ++a)
            FFrfAt[groups.Frf(p, a)] = {p, a};
    // A reference's driving point: the point at its node and direction.
    std::vector<int> driving(refs, -1);
    // The first point equal to the reference, at a node other than 0, is its driving point; a
    // reference without one keeps -1.
    for (int a = 0; a < refs; ++a)
        for (int p = 0; p < points && driving[a] < 0; ++p)
            if (groups.Points()[p] == groups.References()[a] && groups.Points()[p].Node != 0)
                driving[a] = p;

    // Each mode's shape over the points and participation.
    const std::size_t modes = poles.size();
    std::vector<Eigen::VectorXcd> psi(modes), part(modes);
    for (std::size_t r = 0; r < modes; ++r) {
        // Row r of the fitted shapes, taken as a column over the points.
        psi[r] = FPolyLsfd->Shapes().row(static_cast<Eigen::Index>(r)).transpose();
        part[r] = poles[r].Participation;
    }
    // A repeated root's modes are any basis of the plane their shapes span;
    // the fit's is set by the references. They are given instead as the
    // principal directions of their summed residues R = sum psi L' (points
    // by references), turned to its most real form: the right singular
    // vectors V of that real matrix are the participations, R V the shapes.
    // Orthogonal shapes, real for normal modes, and the same residues in
    // every FRF (up to what lies outside V's plane).
    for (std::size_t i = 0; i < modes;) {
        std::size_t j = i + 1;
        // A pole joins the group while it lies within RepeatedWidth times the first pole's decay
        // rate -Re(l): with Re(l) = -2, the poles within 2 * RepeatedWidth rad/s of pole i make
        // one repeated root.
        while (j < modes && std::abs(poles[j].Pole - poles[i].Pole) <
                                TPolyLscf::RepeatedWidth * -poles[i].Pole.real())
            ++j;
        if (j - i > 1) {
            Eigen::MatrixXcd residues = Eigen::MatrixXcd::Zero(points, refs);
            for (std::size_t r = i; r < j; ++r)
                residues += psi[r] * part[r].transpose();
            // Turning by minus half the angle of the sum of squared entries makes that sum real
            // and positive, which leaves as much of the matrix as possible in its real part.
            const std::complex<double> turn =
                std::polar(1.0, -std::arg(residues.array().square().sum()) / 2);
            const Eigen::MatrixXd real = (residues * turn).real();
            // JacobiSVD sorts its singular values from largest to smallest, so the group's modes
            // take the columns of V in that order.
            const Eigen::JacobiSVD<Eigen::MatrixXd> svd(real, Eigen::ComputeThinV);
            for (std::size_t r = i; r < j; ++r) {
                Eigen::VectorXd l = svd.matrixV().col(static_cast<Eigen::Index>(r - i));
                Eigen::Index top = 0;
                // The sign is fixed so that the largest participation entry is positive, which
                // removes the SVD's arbitrary sign from the result.
                l.cwiseAbs().maxCoeff(&top);
                if (l(top) < 0) l = -l;
                part[r] = l.cast<std::complex<double>>();
                psi[r] = residues * part[r];
            }
        }
        i = j;
    }

    FUnitMass = !poles.empty();
    for (std::size_t r = 0; r < modes; ++r) {
        const Eigen::VectorXcd& l = part[r];
        TFittedMode m;
        m.SetPole(poles[r].Pole);
        m.DiagramPole = diagramPoles[r];
        m.Participation.assign(l.data(), l.data() + l.size());
        m.Residues.resize(band.H.size());
        for (std::size_t o = 0; o < band.H.size(); ++o)
            m.Residues[o] = psi[r](FFrfAt[o].first) * l(FFrfAt[o].second);
        // Scaled through the reference that sees the mode most, of those
        // with a driving point when there are any: a reference near a node
        // line of the mode scales it by its noise.
        int best = -1;
        // Pass 0 looks only at references that have a driving point; pass 1 runs only if none had
        // one, and then looks at all of them. Ties keep the lower index.
        for (int pass = 0; pass < 2 && best < 0; ++pass)
            for (int a = 0; a < refs; ++a)
                if ((pass == 1 || driving[a] >= 0) &&
                    (best < 0 || std::abs(l(a)) > std::abs(l(best))))
                    best = a;
        m.ScalingReference = best;
        // The residues at the scaling reference: this column alone feeds MPC and the scaling.
        TComplexShape column(points);
        for (int p = 0; p < points; ++p)
            column[p] = psi[r](p) * l(best);
        m.Mpc = Mpc(column);
        bool unit = false;
        // driving[best] is -1 when no reference has a driving point.
        m.ComplexShape = ScaledModeShape(column, m.Pole.imag(), driving[best], unit);
        for (const auto& c : m.ComplexShape)
            m.Shape.push_back(c.real());
        FUnitMass &= unit;
        FModes.push_back(std::move(m));
    }
    // Poly synthesis is evaluated for each FRF and line separately, with no terms shared between
    // FRFs.
    Qualities(band, [&](int o, int k) {
        return FPolyLsfd->Synthesis(FFrfAt[o].first, FFrfAt[o].second, band.Frequency[k]);
    });
}

template <class TSynthesis>
void TModalFit::Qualities(const TFrfBand& band, const TSynthesis& synthesis) {
    const int n = static_cast<int>(band.H.size());
    std::vector<std::complex<double>> hs(n, 0.0);
    std::vector<double> hh(n, 0.0), ss(n, 0.0);
    const std::size_t m = FModes.size();
    // Per mode, the same sums over every FRF and the lines near the mode.
    std::vector<std::complex<double>> modeHs(m, 0.0);
    std::vector<double> modeHh(m, 0.0), modeSs(m, 0.0);
    // Line spacing is taken from the first two lines, so the lines are assumed evenly spaced; a
    // one-line band gives 0.
    const double lineStep = band.Lines > 1 ? band.Frequency[1] - band.Frequency[0] : 0;
    std::vector<double> reach(m);
    // A mode's reach is 3 * zeta * f, but never less than 1.5 line steps. At f = 800 Hz and zeta =
    // 0.002 that is 4.8 Hz, which stands over a 1.5 Hz floor for 1 Hz lines.
    for (std::size_t r = 0; r < m; ++r)
        reach[r] = std::max(3 * FModes[r].DampingRatio * FModes[r].Frequency, 1.5 * lineStep);
    // Lines run in the outer loop and FRFs in the inner one, because FitOne's synthesis needs o ==
    // 0 to come first at each line.
    for (int k = 0; k < band.Lines; ++k) {
        for (int o = 0; o < n; ++o) {
            const std::complex<double> syn = synthesis(o, k);
            const std::complex<double> h = band.H[o][k];
            hs[o] += std::conj(h) * syn;
            hh[o] += std::norm(h);
            ss[o] += std::norm(syn);
            for (std::size_t r = 0; r < m; ++r)
                if (std::abs(band.Frequency[k] - FModes[r].Frequency) <= reach[r]) {
                    modeHs[r] += std::conj(h) * syn;
                    modeHh[r] += std::norm(h);
                    modeSs[r] += std::norm(syn);
                }
        }
    }
    // Quality is |sum conj(h) s|^2 / (sum |h|^2 * sum |s|^2), which lies between 0 and 1 by
    // Cauchy-Schwarz. It is 1 when synthesis and measurement are proportional, and 0 when either
    // is all zero or no line lies near the mode.
    for (std::size_t r = 0; r < m; ++r)
        FModes[r].Quality =
            modeHh[r] > 0 && modeSs[r] > 0 ? std::norm(modeHs[r]) / (modeHh[r] * modeSs[r]) : 0.0;
    // One quality per FRF, in the band's FRF order.
    for (int o = 0; o < n; ++o)
        FQuality.push_back(hh[o] > 0 && ss[o] > 0 ? std::norm(hs[o]) / (hh[o] * ss[o]) : 0.0);
}

std::complex<double> TModalFit::Synthesis(int o, double f) const {
    // FFrfAt is filled only for a poly fit, where it turns o into a point and a reference.
    if (FPolyLsfd) return FPolyLsfd->Synthesis(FFrfAt[o].first, FFrfAt[o].second, f);
    return FLsfd->Synthesis(o, f);
}

TFitSettings FitSettingsFor(const TFitSettings& asked, const TFrfSet& set) {
    TFitSettings s = asked;
    bool excited = false;
    // Only the default whole band, from 0 to infinity, is narrowed to where the force is still
    // excited; an excited top of 0 leaves the band as asked.
    if (s.BandLow == 0 && std::isinf(s.BandHigh)) {
        const double top = set.ExcitedBandTop(ExcitedBandDropDb);
        if (top > 0) s.BandHigh = top;
        excited = top > 0;
    }
    const double first = set.Frequency().front(), last = set.Frequency().back();
    // A band is rejected when it lies wholly outside the data: its low end at or past the last
    // line, or its high end at or below the first line (or 0).
    if (s.BandLow >= last || s.BandHigh <= std::max(first, 0.0))
        throw TFitBandError(TFitBandError::fbOutside,
                            "The band " + std::to_string(s.BandLow) + " to " +
                                std::to_string(s.BandHigh) + " Hz lies outside the data (" +
                                std::to_string(first) + " to " + std::to_string(last) + " Hz)");
    // An order chosen from the band starts at the lowest automatic one.
    const int order = s.MaxOrder > 0 ? s.MaxOrder : LowestAutomaticOrder;
    int lines = 0;
    try {
        // Band throws when it holds too few lines; its message is passed on as fbTooFewLines.
        lines = set.Band(s.BandLow, s.BandHigh).Lines;
    } catch (const std::exception& e) {
        throw TFitBandError(TFitBandError::fbTooFewLines, e.what());
    }
    // A model of order n needs at least n + 1 lines, so order 40 needs 41.
    if (lines >= order + 1) return s;
    // When the band was narrowed to the excited part, the message says so, because the caller
    // asked for all of the data.
    if (excited) {
        char range[96];
        std::snprintf(range, sizeof range, "%.0f to %.0f Hz", s.BandLow, s.BandHigh);
        throw TFitBandError(TFitBandError::fbExcitedNarrow,
                            std::string("The band the hammer excited, ") + range +
                                " (up to where its force has fallen " +
                                std::to_string(int(ExcitedBandDropDb)) + " dB), holds " +
                                std::to_string(lines) + " lines, too few for model order " +
                                std::to_string(order),
                            lines, order);
    }
    throw TFitBandError(TFitBandError::fbBelowOrder,
                        "The band holds " + std::to_string(lines) +
                            " lines, too few for model order " + std::to_string(order),
                        lines, order);
}
