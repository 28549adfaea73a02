/*
 * Writes FRF results and fitted modes as CSV text. Numbers use the shortest text that reads back
 * exactly. Each file is assembled in memory and written atomically.
 */
#include "files/FrfCsv.h"

#include "files/AtomicWrite.h"

#include <charconv>
#include <complex>
#include <stdexcept>

// to_chars with no format gives the shortest round-trip form, e.g. 0.1 stays "0.1". 32 bytes hold
// any double.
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

void WriteFrfCsv(const std::string& path, const TFrfEstimator& frf,
                 const std::vector<std::string>& names) {
    const int count = frf.ResponseCount();
    // A single response needs no names and ignores them. With several, each name suffixes that
    // response's three columns.
    if (count > 1 && int(names.size()) != count)
        throw std::invalid_argument("WriteFrfCsv: one name per response");
    std::string text = "frequency_Hz";
    for (int r = 0; r < count; ++r) {
        // With names "a" and "b" the header is
        // frequency_Hz,real_a,imag_a,coherence_a,real_b,imag_b,coherence_b.
        const std::string tail = count > 1 ? "_" + names[r] : "";
        text += ",real" + tail + ",imag" + tail + ",coherence" + tail;
    }
    text += '\n';
    // A rough per-row estimate, so the string seldom reallocates: about 20 characters for the
    // frequency and 60 per response.
    text.reserve(text.size() + static_cast<std::size_t>(frf.Lines()) * (20 + 60 * count));
    for (int k = 0; k < frf.Lines(); ++k) {
        Append(text, frf.Frequency(k));
        for (int r = 0; r < count; ++r) {
            // Row k holds line k's frequency, then each response's complex H and coherence at that
            // same line.
            const std::complex<double> h = frf.H(r).C(k);
            text += ',';
            Append(text, h.real());
            text += ',';
            Append(text, h.imag());
            text += ',';
            Append(text, frf.Coherence(r)[k]);
        }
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
        // A mode without an MPC value leaves the last field empty, so the row ends in a comma.
        if (m.Mpc) Append(text, *m.Mpc);
        text += '\n';
    }
    WriteFileAtomically(path, text, "modes file");
}
