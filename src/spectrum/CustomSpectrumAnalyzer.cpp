/*
 * Gives the decibels of each dB span, and registers the analyser's dB and integration settings as
 * properties, each read and written through its accessor.
 */
#include "spectrum/CustomSpectrumAnalyzer.h"

int LogSpanDecibels(TLogSpan span) {
    switch (span) {
    case ls30:
        return 30;
    case ls45:
        return 45;
    case ls60:
        return 60;
    case ls90:
        return 90;
    case ls120:
        return 120;
    case ls150:
        return 150;
    case ls200:
        return 200;
    case ls350:
        return 350;
    }
    // Reached only for a value cast outside the enumeration, since every enumerator returns above.
    return 0;
}

TCustomSpectrumAnalyzer::TCustomSpectrumAnalyzer() {
    // Going through SetLogSpan keeps FLogSpanDB in step with FLogSpan; setting FLogSpan alone
    // would leave the two apart.
    SetLogSpan(ls120);
}

void TCustomSpectrumAnalyzer::SetLogSpan(TLogSpan value) {
    FLogSpan = value;
    FLogSpanDB = LogSpanDecibels(value);
}

void TCustomSpectrumAnalyzer::DefineProperties(TPropertyList& props) {
    TStaticSpectrumAnalyzer::DefineProperties(props);
    // The setter calls the virtual SetIntegration, so a derived analyser's override runs whenever
    // the property is written.
    props.Enum<TIntegration>(
        "Integration", [this] { return Integration(); },
        [this](TIntegration v) { SetIntegration(v); }, diffTwice, inNone);
    props.Enum<TLogType>(
        "LogType", [this] { return LogType(); },
        [this](TLogType v) { SetLogType(v); }, ltRelative, ltAbsolute);
    props.Boolean(
        "Logarithmic", [this] { return Logarithmic(); }, [this](bool v) { SetLogarithmic(v); },
        false);
    // Writing LogSpan goes through SetLogSpan, so LogSpanDB follows: ls60 gives 60.
    props.Enum<TLogSpan>(
        "LogSpan", [this] { return LogSpan(); },
        [this](TLogSpan v) { SetLogSpan(v); }, ls350, ls120);
    props.Double(
        "ScaleFactor", [this] { return ScaleFactor(); }, [this](double v) { SetScaleFactor(v); });
    props.Integer(
        "Rotation", [this] { return int64_t(Rotation()); },
        [this](int64_t v) { SetRotation(static_cast<int>(v)); }, 0);
}
