#pragma once
// TSpectrumBandsAnalyzer: band analysis of a spectrum analyser. It does
// nothing without a band template; with one, an update raises an error naming
// the missing analysis.

#include <stdexcept>
#include <string>

class TSpectrumBandsAnalyzer {
public:
    const std::string& Template() const { return FTemplate; }
    void SetTemplate(const std::string& value) { FTemplate = value; }

    void Update() {
        if (!FTemplate.empty()) throw std::runtime_error("Bands analysis is not implemented");
    }

private:
    std::string FTemplate;
};
