/*
 * Builds the text of the exported modes: a universal file put together from a header, the
 * geometry's nodes and trace lines, and the 55 datasets taken from the fit's own modes text, plus
 * the shapes CSV. Calibrated decides two things: whether the header claims SI units, and which
 * scaling sentence ModesScaling gives every 55. The node and line datasets are left out when the
 * geometry has none.
 */
#include "app/ModesExport.h"

#include "files/UffHeader.h"
#include "files/UffNodes.h"
#include "files/UffScan.h"
#include "files/UffTraceLines.h"
#include "modal/ModalFiles.h"

#include <stdexcept>

namespace {

// An empty unit means the files did not say; "FS/FS" means fractions of full scale; any other text
// counts as a physical unit.
bool Calibrated(const std::string& unit) { return !unit.empty() && unit != "FS/FS"; }

} // namespace

std::string ModesScaling(bool unitModalMass, const std::string& frfUnit) {
    const std::string scaled =
        unitModalMass ? "Scaled to unit modal mass" : "Scaled to unit maximum";
    // For example, ModesScaling(true, "(m/s^2)/N") gives "Scaled to unit modal mass, FRF in
    // (m/s^2)/N".
    if (frfUnit.empty()) return scaled + ", in the FRF files' units";
    if (!Calibrated(frfUnit)) return scaled + ", FRF in FS/FS: not calibrated, no physical units";
    return scaled + ", FRF in " + frfUnit;
}

TModesExport ModesExportText(const TModalFit& fit, const TShapeGeometry& geometry,
                             const std::string& frfUnit, const std::string& source) {
    // The check comes before anything is built, so no part of an export is returned for a fit
    // without modes.
    if (fit.Modes().empty())
        throw std::runtime_error("There are no modes to export: pick poles on the diagram");
    TUffHeader header;
    header.Description = "Modes of " + source;
    header.SiUnits = Calibrated(frfUnit);
    TModesExport out;
    out.Uff = UffHeaderText(header);
    std::vector<TUffNode> nodes;
    for (const TGeometryPoint& p : geometry.Points())
        nodes.push_back({p.Node, p.X, p.Y, p.Z, p.Axes});
    if (!nodes.empty()) out.Uff += UffNodesText(nodes);
    std::vector<std::pair<int, int>> lines;
    // Lines hold indices into Points(), so each end is turned into its point's node number before
    // being written.
    for (const auto& [from, to] : geometry.Lines())
        lines.emplace_back(geometry.Points()[from].Node, geometry.Points()[to].Node);
    if (!lines.empty()) out.Uff += UffTraceLinesText(lines, "Lines");
    // The 55s as the fit's own modes file has them, with the scaling said in
    // the FRFs' units.
    for (const TUffDataset& d :
         SplitUff(ModesUffText(fit, 0, ModesScaling(fit.UnitModalMass(), frfUnit))))
        if (d.Number == 55) out.Uff += d.Text;
    out.ShapesCsv = ShapesCsvText(fit);
    return out;
}
