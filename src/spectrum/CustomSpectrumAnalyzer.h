#pragma once
// TCustomSpectrumAnalyzer: the dB and integration settings shared by spectrum
// analysers.

#include "spectrum/StaticSpectrumAnalyzer.h"

enum TLogType { ltAbsolute, ltRelative };
enum TLogSpan { ls30, ls45, ls60, ls90, ls120, ls150, ls200, ls350 };
enum TIntegration { inNone, inOnce, inTwice, diffOnce, diffTwice };

// The span of a TLogSpan in dB (0 for a value outside the enumeration).
int LogSpanDecibels(TLogSpan span);

class TCustomSpectrumAnalyzer : public TStaticSpectrumAnalyzer {
public:
    HK_COMPONENT_CLASS(TCustomSpectrumAnalyzer, TStaticSpectrumAnalyzer)

    TCustomSpectrumAnalyzer();

    int LogSpanDB() const { return FLogSpanDB; }
    TIntegration Integration() const { return FIntegration; }
    // The analyser restarts its averaging on a change.
    virtual void SetIntegration(TIntegration value) { FIntegration = value; }
    bool Logarithmic() const { return FLogarithmic; }
    void SetLogarithmic(bool value) { FLogarithmic = value; }
    int Rotation() const { return FRotation; }
    void SetRotation(int value) { FRotation = value; }
    TLogType LogType() const { return FLogType; }
    void SetLogType(TLogType value) { FLogType = value; }
    double ScaleFactor() const { return FScaleFactor; }
    void SetScaleFactor(double value) { FScaleFactor = value; }
    TLogSpan LogSpan() const { return FLogSpan; }
    void SetLogSpan(TLogSpan value);

protected:
    void DefineProperties(TPropertyList& props) override;

private:
    int FLogSpanDB = 120;
    TIntegration FIntegration = inNone;
    bool FLogarithmic = false;
    int FRotation = 0;
    TLogType FLogType = ltAbsolute;
    double FScaleFactor = 1.0;
    TLogSpan FLogSpan = ls120;
};
