#pragma once
// TSignalTimer: a periodic timer component. Its ticks reach OnTimer on the
// owner thread through the poster (the timer thread only posts), or, with
// InThread, directly on the timer's thread. Exceptions from OnTimer are
// discarded, so a failing tick is simply retried at the next one.
//
//   TSignalTimer timer;
//   timer.SetTimerService(&timers);  // see platform/TimerService.h
//   timer.SetPoster(&poster);
//   timer.SetInterval(100);          // Frequency becomes 10
//   timer.SetOnTimer([&](TObject*) { ... });
//   timer.SetEnabled(true);

#include "analysis/BaseComponent.h"

#include <atomic>
#include <cstdint>
#include <memory>

class TPeriodicTimer;
class TPoster;
class TTimerService;

class TSignalTimer : public TBaseComponent {
public:
    HK_COMPONENT_CLASS(TSignalTimer, TBaseComponent)

    TSignalTimer();
    ~TSignalTimer() override;

    // Neither is owned. Without a timer service no timer can be created.
    void SetTimerService(TTimerService* service) { FService = service; }
    void SetPoster(TPoster* poster) { FPoster = poster; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // Period in ms; Frequency follows as 1000/Interval rounded (0 when the
    // interval is 0, and the timer then stays idle).
    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t value);
    // Ticks per second; Interval follows as 1000/Frequency rounded.
    double Frequency() const { return FFrequency; }
    void SetFrequency(double value);
    uint32_t Resolution() const { return FResolution; }
    void SetResolution(uint32_t value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    // Always restarts the timer, also with the same handler.
    void SetOnTimer(TNotifyEvent handler);
    bool InThread() const { return FInThread; }
    void SetInThread(bool value) { FInThread = value; }
    // True while a periodic timer exists.
    bool Running() const { return static_cast<bool>(FTimer); }

    // Destroys the timer and creates a new one when Enabled, Interval > 0 and
    // OnTimer is set. Error (EOutOfResources): "Unable to create MM timer!".
    void RestartTimer();
    // One period elapsed (called on the timer's thread).
    virtual void Tick();

protected:
    void DefineProperties(TPropertyList& props) override;

private:
    void KillTimer();
    void RunOnTimer();

    uint32_t FInterval = 1000;
    TNotifyEvent FOnTimer;
    bool FEnabled = false;
    std::unique_ptr<TPeriodicTimer> FTimer;
    uint32_t FResolution = 10;
    double FFrequency = 1;
    std::atomic<bool> FInThread{false};
    int64_t FRequestedResolution = -1; // none requested
    TTimerService* FService = nullptr;
    TPoster* FPoster = nullptr;
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
    std::atomic<bool> FDestroying{false};
};
