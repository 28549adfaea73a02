#pragma once
// TSignal: sampled data with its timing. Data holds ChannelCount channels
// interleaved frame by frame; sample i lies at StartTime + i*Dt.
// The timing fields follow every change of Data's length or complex flag
// through the vector's size notification, so they are never stale.

#include "analysis/Analysis.h"
#include "analysis/MarkList.h"
#include "vec/Vec.h"

#include <string>
#include <vector>

class TSignal : public TAnalysis {
public:
    HK_COMPONENT_CLASS(TSignal, TAnalysis)

    TSignal();
    ~TSignal() override;

    TVec& Data() { return FData; }
    const TVec& Data() const { return FData; }
    // Copies contents, length and kind of value (none or Data itself: no-op).
    void SetData(const TVec* value);

    int Length() const { return FLength; }
    // Error: "Value < 0".
    void SetLength(int value) { FData.SetLength(value); }
    bool Complex() const { return FComplex; }
    void SetComplex(bool value) { FData.SetComplex(value); }
    int ChannelCount() const { return FChannelCount; }
    virtual void SetChannelCount(int value);

    double SamplingFrequency() const { return FSamplingFrequency; }
    virtual void SetSamplingFrequency(double value);
    double SamplingTime() const { return FSamplingTime; }
    void SetSamplingTime(double value);
    double Dt() const { return FDt; }
    double BandWidth() const { return FBandWidth; }
    double HzRes() const { return FHzRes; }
    double StartTime() const { return FStartTime; }
    double StopTime() const { return FStopTime; }
    double StartFrequency() const { return FStartFrequency; }
    void SetStartFrequency(double value);
    double StopFrequency() const { return FStopFrequency; }

    TMarkList& Marks() { return FMarks; }
    const TMarkList& Marks() const { return FMarks; }

    // Report text: the marks, or one line per value with its time.
    virtual void MarksToStrings(std::vector<std::string>& lines) const;
    virtual void DataToStrings(std::vector<std::string>& lines) const;

protected:
    // Takes ChannelCount, Complex, StartFrequency and SamplingFrequency from
    // the input signal when UsesInputs is set.
    void UpdateSetup() override;
    void DefineProperties(TPropertyList& props) override;
    virtual void WriteSignalBinaryData(TByteWriter& writer);
    virtual void ReadSignalBinaryData(TByteReader& reader);
    virtual void DataChanged();

private:
    double FBandWidth = 0;
    double FStopFrequency = 0;
    double FDt = 0;
    TMarkList FMarks{msTime};
    double FStartTime = 0;
    double FStopTime = 0;
    double FStartFrequency = 0;
    double FHzRes = 0;
    double FSamplingFrequency = 0;
    double FSamplingTime = 0;
    TVec FData;
    int FLength = 0;
    bool FComplex = false;
    int FChannelCount = 1;
};
