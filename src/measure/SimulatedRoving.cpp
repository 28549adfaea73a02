#include "measure/SimulatedRoving.h"

#include "measure/ModalTest.h"
#include "platform/SimulatedBeam.h"
#include "platform/SimulatedPlate.h"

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

void PlacePlateForPoint(TSimulation& simulation, const TModalTest& test, int node) {
    const TSimulatedPlate plate;
    const int at = test.Setup().Roving == rkHammer ? node : test.Setup().FixedNode;
    const TTestPoint* p = test.Plan().Find(at);
    const double x = p ? std::clamp(p->X, 0.0, plate.A) : 0.0;
    const double y = p ? std::clamp(p->Y, 0.0, plate.B) : 0.0;
    int direction = p ? p->Direction : 3;
    if (test.Setup().Roving != rkHammer) direction = test.Setup().FixedDirection;
    StrikePlateAt(simulation, x, y, direction, plate);
}
