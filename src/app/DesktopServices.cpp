#include "app/DesktopServices.h"

TDesktopServices::TDesktopServices() {
    FSimulated.AddDevice(TSimulation{});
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
