/*
 * Sets up the simulated beam or plate for one test point. The strike and the response are placed
 * at the point and at the fixed node, and which goes where depends on whether the hammer or the
 * response roves. Plan coordinates are clamped onto the structure before use.
 */
#include "measure/SimulatedRoving.h"

#include "measure/ModalTest.h"
#include "platform/SimulatedBeam.h"
#include "platform/SimulatedPlate.h"

#include <algorithm>

void PlaceBeamForPoint(TSimulation& simulation, const TModalTest& test, int node) {
    TSimulatedBeam beam;
    auto along = [&](int n) {
        const TTestPoint* p = test.Plan().Find(n);
        // A node missing from the plan maps to 0, which is the beam's starting end.
        return p ? std::clamp(p->X, 0.0, beam.Length) : 0.0;
    };
    const double point = along(node), fixed = along(test.Setup().FixedNode);
    const bool hammerRoves = test.Setup().Roving == rkHammer;
    // With a roving hammer, the response stays at the fixed node and the strike moves to the
    // point. With a roving response, the two swap.
    beam.ResponsePosition = hammerRoves ? fixed : point;
    StrikeBeamAt(simulation, hammerRoves ? point : fixed, beam);
}

void PlacePlateForPoint(TSimulation& simulation, const TModalTest& test, int node) {
    const TSimulatedPlate plate;
    auto place = [&](int n) {
        const TTestPoint* p = test.Plan().Find(n);
        return std::pair{p ? std::clamp(p->X, 0.0, plate.A) : 0.0,
                         p ? std::clamp(p->Y, 0.0, plate.B) : 0.0};
    };
    std::vector<TPlateSensor> sensors = PlateSensors(plate);
    if (test.Setup().Roving == rkHammer) {
        const auto [x, y] = place(node);
        const TTestPoint* p = test.Plan().Find(node);
        // When the node is not in the plan, the strike uses direction 3.
        StrikePlateAt(simulation, x, y, p ? p->Direction : 3, plate, sensors);
        return;
    }
    const auto [px, py] = place(node);
    // At most the first three sensors move to the point, and any further sensors keep their
    // corners. The hammer then strikes the fixed node along the fixed direction.
    for (size_t i = 0; i < 3 && i < sensors.size(); ++i) {
        sensors[i].X = px;
        sensors[i].Y = py;
    }
    const auto [x, y] = place(test.Setup().FixedNode);
    StrikePlateAt(simulation, x, y, test.Setup().FixedDirection, plate, sensors);
}
