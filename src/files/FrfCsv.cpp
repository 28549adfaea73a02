#include "files/FrfCsv.h"

#include "files/AtomicWrite.h"

#include <charconv>

std::string ShortestText(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {

void Append(std::string& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

} // namespace

void WriteFrfCsv(const std::string& path, const TFrfEstimator& frf) {
    const TVec& h = frf.H();
    const TVec& coh = frf.Coherence();
    std::string text = "frequency_Hz,real,imag,coherence\n";
    text.reserve(text.size() + static_cast<std::size_t>(frf.Lines()) * 80);
    for (int k = 0; k < frf.Lines(); ++k) {
        Append(text, frf.Frequency(k));
        text += ',';
        Append(text, h.C(k).real());
        text += ',';
        Append(text, h.C(k).imag());
        text += ',';
        Append(text, coh[k]);
        text += '\n';
    }
    WriteFileAtomically(path, text, "FRF file");
}

void WriteModesCsv(const std::string& path, const std::vector<TMode>& modes) {
    std::string text = "frequency_Hz,damping_ratio,magnitude,mpc\n";
    for (const TMode& m : modes) {
        Append(text, m.Frequency);
        text += ',';
        Append(text, m.DampingRatio);
        text += ',';
        Append(text, m.Magnitude);
        text += ',';
        if (m.Mpc) Append(text, *m.Mpc);
        text += '\n';
    }
    WriteFileAtomically(path, text, "modes file");
}
