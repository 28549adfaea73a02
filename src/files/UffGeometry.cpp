/*
 * Reads a structure's geometry in one pass over a universal file: nodes and their coordinate
 * systems go into shared records, trace lines go straight into the result, and the records become
 * global nodes only after the walk ends.
 */
#include "files/UffGeometry.h"

#include "files/UffHeader.h"
#include "files/UffNodes.h"
#include "files/UffScan.h"
#include "files/UffTraceLines.h"

TUffGeometry ReadUffGeometry(std::istream& in) {
    TUffGeometry g;
    uff::TNodeRecords nodes;
    // Stays 1 until a 164 is read, and each node dataset takes the value current when it is
    // reached, so a 164 affects only the datasets after it.
    double scale = 1;
    uff::ScanDatasets(in, [&](const uff::TDatasetHead& head, std::istream& data) {
        if (head.Binary) return false;
        switch (head.Number) {
        case 15:
            uff::Read15(data, scale, nodes);
            return true;
        case 2411:
            uff::Read2411(data, scale, nodes);
            return true;
        case 18:
            uff::Read18(data, scale, nodes);
            return true;
        case 82:
            uff::ReadTraceLines(data, g.Lines);
            return true;
        case 164:
            scale = uff::ReadLengthUnit(data);
            return true;
        default:
            return false;
        }
    });
    // Systems may follow the nodes that use them.
    g.Nodes = uff::GlobalNodes(nodes);
    return g;
}
