#include "app/DesktopServices.h"

#include "platform/SimulatedBeam.h"
#include "platform/SimulatedPlate.h"

namespace {
// Where the simulated plate is struck: off its symmetry lines, so every mode
// shows in the responses.
constexpr double PlateStrikeX = 0.13, PlateStrikeY = 0.21;
} // namespace

TDesktopServices::TDesktopServices() {
    FSimulated.AddDevice(TSimulation{});
    // A hammer and an accelerometer on a structure: the FRF without hardware.
    FSimulated.AddDevice(HammerAndStructure());
    // A beam to try a roving test on: the strike moves to the point measured.
    FSimulated.AddDevice(HammerAndBeam(0));
    // A plate with a triaxial and a single-axis accelerometer: one force and
    // four responses per hit.
    FSimulated.AddDevice(HammerAndPlate(PlateStrikeX, PlateStrikeY));
    FDevices.Add(&FSoundSystem);
    FDevices.Add(&FSimulated);
}

TAudioFrmServices TDesktopServices::Services() {
    TAudioFrmServices s;
    s.WaveIn = &FDevices;
    s.Timers = &FTimers;
    s.Poster = &FPoster;
    s.Simulated = &FSimulated;
    return s;
}
