#pragma once
// TAxisScaler: the range an automatically scaled axis should get before a
// draw, from the data range, the margins and the scaling mode. Plain state;
// the axis scale tool applies the result to its axis.

enum TAxisScaleMode { amNone, amPeakHold, amAuto };

class TAxisScaler {
public:
    TAxisScaler() { ResetHeld(); }

    TAxisScaleMode AxisScaleMode() const { return FMode; }
    void SetAxisScaleMode(TAxisScaleMode m) { FMode = m; }
    int UpperMargin() const { return FUpperMargin; }
    void SetUpperMargin(int percent) { FUpperMargin = percent; }
    int LowerMargin() const { return FLowerMargin; }
    void SetLowerMargin(int percent) { FLowerMargin = percent; }
    bool DataIsSpectrum() const { return FDataIsSpectrum; }
    void SetDataIsSpectrum(bool v) { FDataIsSpectrum = v; }

    bool RecordedLogarithmic() const { return FRecordedLog; }
    double HeldMinimum() const { return FHeldMin; }
    double HeldMaximum() const { return FHeldMax; }
    void ResetHeld();

    // Data range with margins (percent of the data's own range, a zero range
    // counting as 1); a linear spectrum keeps zero at the bottom.
    void TargetRange(double dataMin, double dataMax, bool logarithmic, double& lower,
                     double& upper) const;

    // What one draw does to the axis. ApplyMin / ApplyMax say which sides
    // change; an automatic side never does.
    struct TStep {
        bool ApplyMin = false, ApplyMax = false;
        double Min = 0.0, Max = 0.0;
    };
    TStep Step(bool logarithmic, double dataMin, double dataMax, bool autoMin, bool autoMax);

private:
    TAxisScaleMode FMode = amNone;
    int FUpperMargin = 0;
    int FLowerMargin = 0;
    bool FDataIsSpectrum = false;
    bool FRecordedLog = false;
    double FHeldMax = 0.0;
    double FHeldMin = 0.0;
};
