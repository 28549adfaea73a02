#include "app/DesktopServices.h"

TDesktopServices::TDesktopServices() {
    FSimulated.AddDevice(TSimulation{});
    // A hammer and an accelerometer on a structure: the FRF without hardware.
    FSimulated.AddDevice(HammerAndStructure());
    FDevices.Add(&FSoundSystem);
    FDevices.Add(&FSimulated);
}

TAudioFrmServices TDesktopServices::Services() {
    TAudioFrmServices s;
    s.WaveIn = &FDevices;
    s.Timers = &FTimers;
    s.Poster = &FPoster;
    return s;
}
