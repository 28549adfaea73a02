// Bytes as an FRF file through the modal fit's readers: the universal-file
// reader (every dataset type kept) and the FRF CSV reader; and through the
// readers of the same files' mode shapes (55) and geometry (15, 2411, 82).

#include "FuzzCheck.h"
#include "files/UffFunctions.h"
#include "files/UffGeometry.h"
#include "files/UffModeShapes.h"
#include "modal/FrfSet.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes);
        try {
            const auto functions = ReadUffFunctions(in);
            std::size_t points = 0;
            for (const TUffFunction& f : functions) {
                FUZZ_CHECK(f.Points() >= 1);
                points += f.Points();
                if (f.Even) {
                    FUZZ_CHECK(f.Step > 0 && std::isfinite(f.Step));
                    FUZZ_CHECK(f.Abscissa.empty());
                } else {
                    FUZZ_CHECK(f.Abscissa.size() == f.Points());
                    for (std::size_t k = 1; k < f.Points(); ++k)
                        FUZZ_CHECK(f.Abscissa[k] > f.Abscissa[k - 1]);
                }
            }
            // Bounded: every point took at least one byte of the input.
            FUZZ_CHECK(points <= size);
        } catch (const std::runtime_error& e) {
            FUZZ_CHECK(*e.what() != 0);
        }
    }
    {
        std::istringstream in(bytes);
        try {
            for (const TUffModeShape& m : ReadUffModeShapes(in)) {
                FUZZ_CHECK(m.ValuesPerNode >= 1);
                FUZZ_CHECK(m.Values.size() == m.Nodes.size() * std::size_t(m.ValuesPerNode));
                // Every node took a line of the input.
                FUZZ_CHECK(m.Nodes.size() <= size);
            }
        } catch (const std::runtime_error& e) {
            FUZZ_CHECK(*e.what() != 0);
        }
    }
    {
        std::istringstream in(bytes);
        try {
            const TUffGeometry g = ReadUffGeometry(in);
            FUZZ_CHECK(g.Nodes.size() <= size && g.Lines.size() <= size);
        } catch (const std::runtime_error& e) {
            FUZZ_CHECK(*e.what() != 0);
        }
    }
    {
        std::istringstream in(bytes);
        std::vector<double> axis;
        try {
            const TFrf frf = ReadFrfCsv(in, axis);
            FUZZ_CHECK(frf.H.size() == axis.size() && !axis.empty());
        } catch (const std::runtime_error& e) {
            FUZZ_CHECK(*e.what() != 0);
        }
    }
    return 0;
}
