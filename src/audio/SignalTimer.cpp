/*
 * Wraps one periodic timer from a timer service. Every setter that changes Enabled, Interval,
 * Frequency, Resolution or the handler goes through RestartTimer. RestartTimer kills the current
 * timer and its period request, then creates a new timer only when enabled, with a positive
 * interval and a handler. A tick runs OnTimer on the timer thread with InThread, or else posts it
 * to the owner thread. FAlive and FDestroying make ticks that arrive after destruction do nothing.
 */
#include "audio/SignalTimer.h"

#include "audio/OutOfResources.h"
#include "platform/Poster.h"
#include "platform/TimerService.h"

#include <algorithm>
#include <cmath>

TSignalTimer::TSignalTimer() = default;

TSignalTimer::~TSignalTimer() {
    // FDestroying is set first, so a tick still running or already posted skips OnTimer.
    FDestroying = true;
    FEnabled = false;
    KillTimer();
}

void TSignalTimer::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    RestartTimer();
}

void TSignalTimer::SetInterval(uint32_t value) {
    if (value == FInterval) return;
    FInterval = value;
    // Example: 300 ms gives nearbyint(3.33) = 3 ticks per second.
    FFrequency = value > 0 ? std::nearbyint(1000.0 / value) : 0.0;
    RestartTimer();
}

void TSignalTimer::SetFrequency(double value) {
    if (value == FFrequency) return;
    FFrequency = value;
    // Example: 0.5 Hz gives 2000 ms. At 1e-7 Hz the period is 1e10 ms, which exceeds INT32_MAX, so
    // the interval becomes 0 and the timer idles.
    double interval = value > 0 ? std::nearbyint(1000.0 / value) : 0.0;
    // A vanishing frequency would need a period beyond any timer: idle instead.
    FInterval =
        std::isfinite(interval) && interval <= INT32_MAX ? static_cast<uint32_t>(interval) : 0;
    RestartTimer();
}

void TSignalTimer::SetResolution(uint32_t value) {
    if (value == FResolution) return;
    FResolution = value;
    RestartTimer();
}

void TSignalTimer::SetOnTimer(TNotifyEvent handler) {
    // The timer thread may read the handler: stop it before the change.
    KillTimer();
    FOnTimer = std::move(handler);
    RestartTimer();
}

void TSignalTimer::KillTimer() {
    // Each BeginPeriod in RestartTimer is matched by exactly one EndPeriod here; -1 means none is
    // outstanding.
    if (FService && FRequestedResolution >= 0)
        FService->EndPeriod(static_cast<int>(FRequestedResolution));
    FRequestedResolution = -1;
    FTimer.reset(); // returns once no tick can run any more
}

void TSignalTimer::RestartTimer() {
    KillTimer();
    if (FInterval > 0 && FEnabled && FOnTimer) {
        std::unique_ptr<TPeriodicTimer> timer;
        if (FService && FInterval <= INT32_MAX)
            timer = FService->Create(static_cast<int>(FInterval), static_cast<int>(FResolution),
                                     [this] { Tick(); });
        // This is also raised when no service is set.
        if (!timer) throw EOutOfResources("Unable to create MM timer!");
        FTimer = std::move(timer);
    }
    // The period is requested whenever a service exists, even when no timer was created.
    if (FService) {
        FService->BeginPeriod(static_cast<int>(FResolution));
        FRequestedResolution = FResolution;
    }
}

void TSignalTimer::Tick() {
    if (FInThread) {
        // Nothing could catch it on the timer thread: discarded like the
        // owner-thread path.
        if (!FDestroying) RunOnTimer();
        return;
    }
    if (!FPoster) return;
    std::weak_ptr<int> alive = FAlive;
    FPoster->Post([this, alive] {
        if (alive.lock() && !FDestroying) RunOnTimer();
    });
}

void TSignalTimer::RunOnTimer() {
    if (!FOnTimer) return;
    try {
        FOnTimer(this);
    } catch (...) {
        // A failing tick is retried at the next one; nothing is shown.
    }
}

void TSignalTimer::DefineProperties(TPropertyList& props) {
    TBaseComponent::DefineProperties(props);
    props.Boolean(
        "Enabled", [this] { return Enabled(); }, [this](bool v) { SetEnabled(v); }, false);
    props.Double(
        "Frequency", [this] { return Frequency(); }, [this](double v) { SetFrequency(v); });
    props.Integer(
        "Interval", [this] { return int64_t(Interval()); },
        [this](int64_t v) {
            // The value is clamped to 0..INT32_MAX, so negative input becomes 0, which keeps the
            // timer idle.
            SetInterval(static_cast<uint32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)));
        },
        1000);
    props.Integer(
        "Resolution", [this] { return int64_t(Resolution()); },
        [this](int64_t v) {
            SetResolution(static_cast<uint32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)));
        },
        10);
    props.Boolean(
        "InThread", [this] { return InThread(); }, [this](bool v) { SetInThread(v); }, false);
}
