/*
 * Builds the set of FRFs a fit works on from FRF CSV files and universal files, and answers
 * questions about it. Load tells the formats apart by the first line; from universal files it
 * keeps the FRF records (function type 4) and collects force autospectra (type 2) from every file.
 * Each FRF goes through Add, which demands finite values and one shared, strictly increasing axis.
 * The forces are summed only after every file is read, because only then is the axis settled. Band
 * hands out pointers into the set's own vectors rather than copies.
 */
#include "modal/FrfSet.h"

#include "spectrum/ExcitedBand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace {

// Trims spaces and tabs on both sides and a trailing \r, and skips one leading '+', which
// from_chars does not accept; true only when the whole trimmed field is a number, so " +1.5\r"
// gives 1.5 and an empty field fails.
bool ParseNumber(const std::string& s, double& v) {
    const char* b = s.data();
    const char* e = b + s.size();
    while (b < e && (*b == ' ' || *b == '\t'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r'))
        --e;
    if (b < e && *b == '+') ++b;
    auto r = std::from_chars(b, e, v);
    return b < e && r.ec == std::errc() && r.ptr == e;
}

std::optional<TFrfType> TypeOf(const TUffFunction& f) {
    // Specific data types: 8 displacement, 11 velocity, 12 acceleration over
    // 13 force. Anything else (0 when uncalibrated) says nothing.
    if (f.DenominatorType != 13 && f.DenominatorType != 0) return std::nullopt;
    switch (f.NumeratorType) {
    case 8:
        return ftReceptance;
    case 11:
        return ftMobility;
    case 12:
        return ftAccelerance;
    default:
        return std::nullopt;
    }
}

} // namespace

// Example: three FRFs at response (1, Z) with references at nodes 1, 2 and 3 give one distinct
// response against three references, so the hammer roves; equal counts, including a single FRF,
// choose the response.
TRovingKind TFrfSet::Roving() const {
    if (FRoving != rkNone) return FRoving;
    using TEnd = std::pair<int, int>; // node, direction
    std::vector<TEnd> responses, references;
    for (const TFrf& f : FFrfs) {
        const TEnd response{f.ResponseNode, f.ResponseDirection};
        const TEnd reference{f.ReferenceNode, f.ReferenceDirection};
        if (std::find(responses.begin(), responses.end(), response) == responses.end())
            responses.push_back(response);
        if (std::find(references.begin(), references.end(), reference) == references.end())
            references.push_back(reference);
    }
    return responses.size() < references.size() ? rkHammer : rkResponse;
}

TFrf ReadFrfCsv(std::istream& in, std::vector<double>& frequency) {
    TFrf frf;
    frequency.clear();
    std::string line;
    // The header line is skipped unread; row starts at 1 so that error messages give the row's
    // line in the file.
    std::getline(in, line);
    int row = 1;
    while (std::getline(in, line)) {
        ++row;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        double v[3];
        std::size_t at = 0;
        // The first two fields must be followed by a comma; the third may end the line, and
        // whatever follows a third comma (the coherence) is not read. "10,0.5,-0.2,0.9" gives 10
        // Hz and 0.5 - 0.2j.
        for (int i = 0; i < 3; ++i) {
            const std::size_t comma = line.find(',', at);
            const std::string field =
                line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            if (!ParseNumber(field, v[i]) || (i < 2 && comma == std::string::npos))
                throw std::runtime_error("row " + std::to_string(row) +
                                         " is not frequency,real,imag[,coherence]");
            at = comma == std::string::npos ? line.size() : comma + 1;
        }
        frequency.push_back(v[0]);
        frf.H.emplace_back(v[1], v[2]);
    }
    // A header with no rows, or an empty file, is refused here rather than in Add.
    if (frf.H.empty()) throw std::runtime_error("no FRF rows");
    return frf;
}

void TFrfSet::Add(TFrf frf, const std::vector<double>& frequency) {
    // All checks come before the push, so a failing Add leaves the set as it was.
    if (frf.H.size() != frequency.size() || frequency.empty())
        throw std::runtime_error(frf.Source + ": its values and frequencies differ in number");
    for (const auto& h : frf.H)
        if (!std::isfinite(h.real()) || !std::isfinite(h.imag()))
            throw std::runtime_error(frf.Source + ": holds a value that is not a number");
    for (std::size_t k = 0; k < frequency.size(); ++k)
        if (!std::isfinite(frequency[k]) || (k > 0 && !(frequency[k] > frequency[k - 1])))
            throw std::runtime_error(frf.Source + ": its frequencies do not increase");
    if (FFrfs.empty()) {
        FFrequency = frequency;
    } else {
        bool same = frequency.size() == FFrequency.size();
        // Mean line spacing of the stored axis; the max avoids dividing by zero for a one-line
        // axis. For 801 lines over 0 to 1000 Hz the step is 1.25 Hz and a line at 500 Hz may
        // differ by 1.25e-5 + 5e-4 Hz.
        const double step = (FFrequency.back() - FFrequency.front()) /
                            std::max<double>(1.0, double(FFrequency.size() - 1));
        for (std::size_t k = 0; same && k < frequency.size(); ++k)
            same = std::abs(frequency[k] - FFrequency[k]) <=
                   1e-5 * step + 1e-6 * std::abs(FFrequency[k]);
        if (!same) {
            auto describe = [](const std::vector<double>& f) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "%zu lines, %g to %g Hz", f.size(), f.front(),
                              f.back());
                return std::string(buf);
            };
            throw std::runtime_error(frf.Source + ": its frequency axis (" + describe(frequency) +
                                     ") differs from " + FFrfs.front().Source + "'s (" +
                                     describe(FFrequency) + "); all FRFs must share one");
        }
    }
    FFrfs.push_back(std::move(frf));
}

TFrfType TFrfSet::Type(std::optional<TFrfType> override) const {
    // An override wins without looking at the files, so files that disagree raise only when none
    // is given.
    if (override) return *override;
    std::optional<TFrfType> found;
    for (const TFrf& f : FFrfs) {
        // FRFs without a type (CSV, or data types TypeOf cannot read) neither choose nor conflict.
        if (!f.Type) continue;
        if (found && *found != *f.Type)
            throw std::runtime_error("The files give different FRF types (" +
                                     std::string(FrfTypeName(*found)) + " and " +
                                     FrfTypeName(*f.Type) + ")");
        found = f.Type;
    }
    return found.value_or(ftAccelerance);
}

TFrfBand TFrfSet::Band(double lo, double hi) const {
    TFrfBand b;
    // lower_bound and upper_bound make both ends inclusive; lines at or below 0 Hz are dropped. On
    // a 1.25 Hz axis from 0, lo = 0 and hi = 10 take 9 lines, and dropping 0 Hz leaves exactly the
    // 8 needed.
    const auto first = std::lower_bound(FFrequency.begin(), FFrequency.end(), lo);
    const auto last = std::upper_bound(FFrequency.begin(), FFrequency.end(), hi);
    auto from = first;
    while (from != last && *from <= 0)
        ++from;
    const int count = static_cast<int>(last - from);
    if (count < 8)
        throw std::runtime_error("The band holds " + std::to_string(std::max(count, 0)) +
                                 " lines of the data; the fit needs at least 8");
    const std::size_t offset = from - FFrequency.begin();
    // These pointers point into FFrequency and each FRF's H, so a band must not be used after its
    // set is gone.
    b.Frequency = FFrequency.data() + offset;
    b.Lines = count;
    for (const TFrf& f : FFrfs)
        b.H.push_back(f.H.data() + offset);
    return b;
}

double TFrfSet::ExcitedBandTop(double dropDb) const {
    // Without force power, or with power on another number of lines, 0 means no excited band.
    if (FForcePower.empty() || FForcePower.size() != FFrequency.size()) return 0;
    return FFrequency[std::size_t(ExcitedBandTopLine(FForcePower, dropDb))];
}

void TFrfSet::SetForcePower(std::vector<double> power) {
    if (power.size() != FFrequency.size())
        throw std::runtime_error("The force autospectrum has " + std::to_string(power.size()) +
                                 " lines, the FRFs " + std::to_string(FFrequency.size()));
    FForcePower = std::move(power);
}

TFrfSet TFrfSet::Load(const std::vector<std::string>& paths) {
    TFrfSet set;
    std::vector<TUffFunction> forces;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error(path + ": cannot open the file");
        std::string first;
        std::getline(in, first);
        // getline may set eof on a one-line file; clear it before rewinding so each reader starts
        // at byte 0.
        in.clear();
        in.seekg(0);
        std::vector<double> axis;
        try {
            if (first.rfind("frequency_Hz", 0) == 0) {
                TFrf frf = ReadFrfCsv(in, axis);
                frf.Source = path;
                // CSV files name no nodes: each takes the next response node in load order,
                // direction 3 (+Z), with its reference left at 0.
                frf.ResponseNode = static_cast<int>(set.Frfs().size()) + 1;
                frf.ResponseDirection = 3;
                set.Add(std::move(frf), axis);
                continue;
            }
            // The FRFs, and the force autospectra that tell where the hammer
            // excited the structure (a numerator of force, or named so when
            // the measurement was not calibrated).
            std::vector<TUffFunction> all = ReadUffFunctions(in, 0), functions;
            for (TUffFunction& f : all) {
                if (f.FunctionType == 4) {
                    functions.push_back(std::move(f));
                } else if (f.FunctionType == 2 &&
                           (f.NumeratorType == 13 || f.Name.rfind("Force autospectrum", 0) == 0)) {
                    forces.push_back(std::move(f));
                }
            }
            all.clear();
            // A file holding only force autospectra is refused, so any set Load returns has at
            // least one FRF.
            if (functions.empty())
                throw std::runtime_error("holds no FRF (dataset 58, function type 4)");
            for (TUffFunction& f : functions) {
                TFrf frf;
                frf.Source = path + (f.Name.empty() ? "" : " (" + f.Name + ")");
                frf.ResponseNode = f.ResponseNode;
                frf.ResponseDirection = f.ResponseDirection;
                frf.ReferenceNode = f.ReferenceNode;
                frf.ReferenceDirection = f.ReferenceDirection;
                frf.Type = TypeOf(f);
                axis.resize(f.Points());
                for (std::size_t k = 0; k < f.Points(); ++k)
                    axis[k] = f.X(k);
                frf.H = std::move(f.Values);
                set.Add(std::move(frf), axis);
            }
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            // Add's messages already begin with the Source, which begins with the path; only other
            // messages get the path put in front.
            if (what.rfind(path, 0) == 0) throw;
            throw std::runtime_error(path + ": " + what);
        }
    }
    // Force autospectra on the FRFs' axis only: another axis says nothing of it.
    for (const TUffFunction& f : forces) {
        // A force record is summed only when it has as many points as the FRFs and ends at the
        // same frequency to 1e-5 of the span; forces of several files or records add up line by
        // line.
        if (f.Points() != set.FFrequency.size() || f.Points() == 0) continue;
        const double span = set.FFrequency.back() - set.FFrequency.front();
        if (std::fabs(f.X(f.Points() - 1) - set.FFrequency.back()) > 1e-5 * span) continue;
        set.FForcePower.resize(f.Points(), 0.0);
        for (std::size_t k = 0; k < f.Points(); ++k)
            set.FForcePower[k] += std::abs(f.Values[k]);
    }
    return set;
}
