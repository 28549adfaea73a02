#pragma once
// TSpectrumReport: the text report of a spectrum analyser. Reports are not
// produced by this system; the object exists so the analyser's layout and
// its factory hook stay in place for a descendant that writes one.

class TSpectrumReport {
public:
    virtual ~TSpectrumReport() = default;
};
