#pragma once
// TStaticSpectrumAnalyzer: a spectrum filled from outside, with the peaks and
// bands analyses, a report and a descriptor snapshot. Its own processing step
// runs the peaks and bands analyses only.

#include "analysis/Object.h"
#include "spectrum/Spectrum.h"
#include "spectrum/SpectrumBandsAnalyzer.h"
#include "spectrum/SpectrumDescriptor.h"
#include "spectrum/SpectrumPeaksAnalyzer.h"
#include "spectrum/SpectrumReport.h"

#include <memory>

class TStaticSpectrumAnalyzer : public TSpectrum {
public:
    HK_COMPONENT_CLASS(TStaticSpectrumAnalyzer, TSpectrum)

    TStaticSpectrumAnalyzer();
    ~TStaticSpectrumAnalyzer() override;

    TSpectrumPeaksAnalyzer& Peaks() { return *FPeaks; }
    TSpectrumReport& Report() { return *FReport; }
    TSpectrumBandsAnalyzer& Bands() { return *FBands; }
    const TSpectrumDescriptor& Descriptor() const { return FDescriptor; }

    TNotifyEvent OnPeaksUpdate;
    TNotifyEvent OnBandsUpdate;

protected:
    virtual std::unique_ptr<TSpectrumReport> CreateReport();
    TPipeState InternalUpdate() override;
    // The event if assigned, else the analysis.
    void RunPeaks();
    void RunBands();
    void TakeDescriptor() { FDescriptor.Take(*this); }

private:
    std::unique_ptr<TSpectrumPeaksAnalyzer> FPeaks;
    std::unique_ptr<TSpectrumReport> FReport;
    std::unique_ptr<TSpectrumBandsAnalyzer> FBands;
    TSpectrumDescriptor FDescriptor;
};
