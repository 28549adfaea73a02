#pragma once
// TDesktopServices: what the program records, ticks and posts through when a
// person uses it: the sound system's capture devices followed by the
// simulated hammer (the default device when there is no sound card), timers
// on the real clock, and the Qt event loop.

#include "app/AudioFrmServices.h"
#include "app/QtPoster.h"
#include "platform/ClockTimerService.h"
#include "platform/CombinedWaveInService.h"
#include "platform/PortAudioWaveInService.h"
#include "platform/RealClock.h"
#include "platform/SimulatedWaveInService.h"

class TDesktopServices {
public:
    TDesktopServices();
    TAudioFrmServices Services();

private:
    TRealClock FClock;
    TQtPoster FPoster;
    TPortAudioWaveInService FSoundSystem;
    TSimulatedWaveInService FSimulated{FClock};
    TCombinedWaveInService FDevices;
    TClockTimerService FTimers{FClock};
};
