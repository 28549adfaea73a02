/*
 * Builds the analyser with its peaks and bands analyses and a report taken from CreateReport. Each
 * update runs peaks, then bands, each through its event when one is assigned, and the update
 * always returns pipeOK.
 */
#include "spectrum/StaticSpectrumAnalyzer.h"

TStaticSpectrumAnalyzer::TStaticSpectrumAnalyzer()
    : FPeaks(std::make_unique<TSpectrumPeaksAnalyzer>()),
      FBands(std::make_unique<TSpectrumBandsAnalyzer>()) {
    FReport = CreateReport();
}

TStaticSpectrumAnalyzer::~TStaticSpectrumAnalyzer() = default;

std::unique_ptr<TSpectrumReport> TStaticSpectrumAnalyzer::CreateReport() {
    return std::make_unique<TSpectrumReport>();
}

void TStaticSpectrumAnalyzer::RunPeaks() {
    if (OnPeaksUpdate)
        OnPeaksUpdate(this);
    else
        FPeaks->Update();
}

void TStaticSpectrumAnalyzer::RunBands() {
    if (OnBandsUpdate)
        OnBandsUpdate(this);
    else
        FBands->Update();
}

TPipeState TStaticSpectrumAnalyzer::InternalUpdate() {
    RunPeaks();
    RunBands();
    return pipeOK;
}
