#include "measure/SimulatedRoving.h"

#include "measure/ModalTest.h"
#include "platform/SimulatedBeam.h"

#include <algorithm>

void PlaceBeamForPoint(TSimulation& simulation, const TModalTest& test, int node) {
    TSimulatedBeam beam;
    auto along = [&](int n) {
        const TTestPoint* p = test.Plan().Find(n);
        return p ? std::clamp(p->X, 0.0, beam.Length) : 0.0;
    };
    const double point = along(node), fixed = along(test.Setup().FixedNode);
    const bool hammerRoves = test.Setup().Roving == rkHammer;
    beam.ResponsePosition = hammerRoves ? fixed : point;
    StrikeBeamAt(simulation, hammerRoves ? point : fixed, beam);
}
