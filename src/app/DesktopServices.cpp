#include "app/DesktopServices.h"

#include "platform/SimulatedBeam.h"

TDesktopServices::TDesktopServices() {
    FSimulated.AddDevice(TSimulation{});
    // A hammer and an accelerometer on a structure: the FRF without hardware.
    FSimulated.AddDevice(HammerAndStructure());
    // A beam to try a roving test on: the strike moves to the point measured.
    FSimulated.AddDevice(HammerAndBeam(0));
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
