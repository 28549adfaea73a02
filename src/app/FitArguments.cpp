/*
 * Turns the words after "harkon3 fit" into a TFitRequest and raises TUsageError for anything that
 * can be judged from the words alone. ParseFitArguments runs ParseFitOptions and then requires at
 * least one input unless help was asked for. ParseFitOptions walks the words, offers each one to
 * ReadFitOption and keeps every word that is not an option as an input. ReadFitOption takes an
 * option together with its values by moving the shared index forward, and checks numeric values
 * through Number and Percent. FitUsage holds the help text.
 */
#include "app/FitArguments.h"

#include "spectrum/FrfText.h"

#include <charconv>
#include <cmath>

namespace {

// Parses the whole of text as a finite double. std::from_chars does not accept a leading '+', so
// one is skipped first. Empty text (or "+" alone), trailing characters, out-of-range values, "inf"
// and "nan" all raise the same error naming the option. Example: "+12.5" gives 12.5, while
// "12.5Hz" stops at 'H', so r.ptr != e and it is refused.
double Number(const std::string& option, const std::string& text) {
    double v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    if (b < e && *b == '+') ++b;
    auto r = std::from_chars(b, e, v);
    if (b == e || r.ec != std::errc() || r.ptr != e || !std::isfinite(v))
        throw TUsageError("Not a number for " + option + ": '" + text + "'");
    return v;
}

// Accepts a percentage in (0, 100] and returns it as a fraction: "98" gives 0.98 and "100" gives
// 1, while "0" or "150" raise. The negated comparison would also refuse NaN.
double Percent(const std::string& option, const std::string& text) {
    const double v = Number(option, text);
    if (!(v > 0 && v <= 100))
        throw TUsageError(option + " must be a percentage above 0 and at most 100, not " + text);
    return v / 100;
}

} // namespace

TFitRequest ParseFitArguments(const std::vector<std::string>& args) {
    TFitRequest r = ParseFitOptions(args);
    // Help needs no input, so "harkon3 fit --help" on its own reaches the usage text.
    if (!r.Help && r.Inputs.empty())
        throw TUsageError("No input: give one or more FRF files (see harkon3 fit --help)");
    return r;
}

TFitRequest ParseFitOptions(const std::vector<std::string>& args) {
    TFitRequest r;
    // ReadFitOption may move i past the values it consumed, and the loop's ++i then steps beyond
    // them. Words that start with '-' and are longer than one character are unknown options.
    // Everything else, a lone "-" included, becomes an input in the order given.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (ReadFitOption(args, i, r)) continue;
        if (a.size() > 1 && a[0] == '-')
            throw TUsageError("Unknown option " + a + " (see harkon3 fit --help)");
        r.Inputs.push_back(a);
    }
    return r;
}

bool ReadFitOption(const std::vector<std::string>& args, std::size_t& i, TFitRequest& r) {
    const std::string a = args[i];
    // Returns the next word and leaves i on it. A next word that is absent, empty or starts with
    // "--" counts as missing. A single-dash word such as "-1" is taken as a value, so "--band -1
    // 10" reaches the range check rather than this one. Because an empty word is refused, an
    // output path can never be set to empty, and empty keeps meaning "not written".
    auto value = [&]() -> const std::string& {
        // An option where a value belongs means the value was left out.
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0)
            throw TUsageError("Missing value for " + a);
        return args[++i];
    };
    if (a == "--help" || a == "-h") {
        // Only sets the flag; the remaining words are still read, so a later unknown option still
        // raises.
        r.Help = true;
    } else if (a == "--band") {
        // Both values are taken before either is parsed, so "--band 10" at the end raises a
        // missing value. The band then needs 0 <= LO < HI: "0 2000" passes and "100 50" is
        // refused.
        const std::string lo = value();
        const std::string hi = value();
        r.Settings.BandLow = Number("--band", lo);
        r.Settings.BandHigh = Number("--band", hi);
        if (!(r.Settings.BandLow >= 0 && r.Settings.BandHigh > r.Settings.BandLow))
            throw TUsageError("--band needs 0 <= LO < HI, not " + lo + " " + hi);
    } else if (a == "--max-order") {
        const std::string t = value();
        const double v = Number(a, t);
        // The order must be whole, even and from 2 to HighestFitOrder: "12" passes, "12.5" fails
        // the floor test and "13" fails parity. The int cast runs only after the range tests have
        // passed, because of short-circuit order, so it cannot overflow.
        if (v != std::floor(v) || v < 2 || v > HighestFitOrder || static_cast<int>(v) % 2 != 0)
            throw TUsageError("--max-order must be an even number from 2 to " +
                              std::to_string(HighestFitOrder) + ", not " + t);
        r.Settings.MaxOrder = static_cast<int>(v);
    } else if (a == "--modes") {
        const std::string t = value();
        std::size_t at = 0;
        // Splits the value on commas and parses each piece with Number. For "810,1620", the pieces
        // are "810" (at 0, comma at 3) and then "1620" (at 4, no comma, break). The test at <=
        // t.size() lets the empty piece after a trailing comma be read and refused, as "800,,900"
        // is. Values are appended, so a repeated --modes adds to the list.
        while (at <= t.size()) {
            const std::size_t comma = t.find(',', at);
            const std::string f =
                t.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            const double v = Number(a, f);
            if (!(v > 0)) throw TUsageError("--modes takes frequencies above 0 Hz, not " + f);
            r.Settings.Modes.push_back(v);
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
    } else if (a == "--stable-frequency") {
        // The three tolerances are stored as fractions through Percent.
        r.Settings.Criteria.Frequency = Percent(a, value());
    } else if (a == "--stable-damping") {
        r.Settings.Criteria.Damping = Percent(a, value());
    } else if (a == "--stable-mac") {
        r.Settings.Criteria.Mac = Percent(a, value());
    } else if (a == "--frf-type") {
        // value() sits inside the try, so its missing-value TUsageError passes through the first
        // handler unchanged. Any other std::exception from FrfTypeFromText is rewrapped as a usage
        // error with the same message, so bad text exits with status 2.
        try {
            r.Settings.Type = FrfTypeFromText(value());
        } catch (const TUsageError&) {
            throw;
        } catch (const std::exception& e) {
            throw TUsageError(e.what());
        }
    } else if (a == "--roving") {
        const std::string t = value();
        // Only the exact lower-case words are accepted here and for --references.
        if (t == "hammer")
            r.Roving = rkHammer;
        else if (t == "response")
            r.Roving = rkResponse;
        else
            throw TUsageError("--roving takes hammer or response, not " + t);
    } else if (a == "--references") {
        const std::string t = value();
        if (t == "single")
            r.Settings.SingleReference = true;
        else if (t == "all")
            r.Settings.SingleReference = false;
        else
            throw TUsageError("--references takes single or all, not " + t);
    } else if (a == "--modes-csv") {
        // Output paths are stored unchecked; whether they can be written is learnt only when the
        // files are written.
        r.ModesCsv = value();
    } else if (a == "--shapes-csv") {
        r.ShapesCsv = value();
    } else if (a == "--stability-csv") {
        r.StabilityCsv = value();
    } else if (a == "--synth-csv") {
        r.SynthCsv = value();
    } else if (a == "--modes-uff") {
        r.ModesUff = value();
    } else if (a == "--pictures") {
        r.Pictures = value();
    } else {
        // i is left untouched, so the caller can treat the word as an input or as one of its own
        // options.
        return false;
    }
    return true;
}

std::string FitUsage() {
    return "Usage: harkon3 fit INPUT... [options]\n"
           "\n"
           "Fits modes to the FRFs of one or more files: a stabilisation diagram of a\n"
           "common-denominator least-squares fit (orders 2 to the highest), the physical\n"
           "poles it shows, then their residues in every FRF with lower and upper\n"
           "residuals, mode shapes, MAC and MPC. INPUT is an FRF CSV written by harkon3\n"
           "(frequency_Hz,real,imag,coherence) or a universal file (dataset 58, ASCII or\n"
           "binary; only FRFs, function type 4, are fitted). All FRFs must share one\n"
           "frequency axis. Prints one line per mode:\n"
           "  mode 1  f 810.18 Hz  damping 0.145 %  MPC 0.998\n"
           "\n"
           "FRFs to more than one reference (fixed end: the fixed accelerometers of a\n"
           "roving-hammer test, the fixed hammer points of a roving-response one) are\n"
           "fitted together: one matrix-denominator fit gives the poles and how each\n"
           "reference sees each mode, so the two modes of a close or repeated pair come\n"
           "out apart, each with its own shape over the points. Every point needs an\n"
           "FRF to every reference, on one frequency axis. The fit then says so first:\n"
           "  poly-reference fit, 2 references: node 101 +Z, node 102 +Z\n"
           "\n"
           "A pole is physical when it is stable in frequency and damping (and in shape,\n"
           "with more than one FRF) over 5 model orders in a row (ten orders of the\n"
           "diagram; one order stable in frequency only may come between), and stays\n"
           "within the frequency tolerance through that run and every order above it,\n"
           "unless the data shows it is no mode: a pole damped more than five times a\n"
           "sharper one within three of its half-power half-widths (it only reshapes that\n"
           "mode's skirt), or one whose own term changes the FRFs at its frequency by\n"
           "less than twice the scatter of the data about the fit there (noise).\n"
           "--modes picks instead the stable poles nearest the given frequencies.\n"
           "\n"
           "The highest order follows the band: from 64 it rises by a quarter (16 at\n"
           "least) while the physical poles at the highest order include one the orders\n"
           "ten below did not show, up to 200 or what the band's lines allow. When the\n"
           "highest orders still add stable poles (at --max-order, or at the highest the\n"
           "fit could choose), it says so on the error stream: \"raise --max-order\", or\n"
           "\"fit narrower bands with --band LO HI\".\n"
           "\n"
           "Options:\n"
           "  --band LO HI            fit from LO to HI Hz (default: the lines above 0 Hz up\n"
           "                          to where a force autospectrum in the files has fallen\n"
           "                          10 dB, or all of them when the files hold none)\n"
           "  --max-order N           highest model order, even, 2 to 200 (default: chosen\n"
           "                          from the band, as above)\n"
           "  --modes F1,F2,...       the stable poles nearest these frequencies (Hz)\n"
           "  --stable-frequency PCT  frequency change allowed between orders (default 1)\n"
           "  --stable-damping PCT    damping change allowed between orders (default 5)\n"
           "  --stable-mac PCT        least MAC of the residues (of the participations,\n"
           "                          with several references) between orders for a\n"
           "                          pole stable in shape (default 98)\n"
           "  --frf-type TYPE         accelerance, mobility or receptance (default: from the\n"
           "                          universal file's data types, else accelerance)\n"
           "  --roving hammer|response\n"
           "                          which end of the FRFs roved, so where the shapes are\n"
           "                          drawn: at the struck points (hammer) or at the\n"
           "                          responses (response). Default: the end whose nodes\n"
           "                          and directions vary more; the response when both\n"
           "                          vary as much (one FRF, or CSV files)\n"
           "  --references single|all fit the FRFs of all references together (all,\n"
           "                          the default), or as one reference's (single) for\n"
           "                          comparison\n"
           "  --modes-csv OUT         mode,frequency_Hz,damping_ratio,mpc\n"
           "  --shapes-csv OUT        mode,node,direction,real,imag (complex shapes, scaled\n"
           "                          to unit modal mass when a driving point is among the\n"
           "                          FRFs, else to a largest component of 1); with several\n"
           "                          references one row per point, and a reference column\n"
           "                          (101+Z) after direction: the reference whose FRFs\n"
           "                          scaled the mode (one with a driving point if any,\n"
           "                          the one that sees the mode most)\n"
           "  --stability-csv OUT     order,frequency_Hz,damping_ratio,stable (0 new,\n"
           "                          1 frequency, 2 and damping, 3 and shape)\n"
           "  --synth-csv OUT         the synthesized FRFs over the band, frequency_Hz,real,\n"
           "                          imag; one FRF: OUT, more: OUT with -1, -2, ... before\n"
           "                          its extension\n"
           "  --modes-uff OUT         the modes as a universal file (151, 164, one\n"
           "                          dataset 55 per mode)\n"
           "  --pictures DIR          draw the fit into DIR (made when missing), with no\n"
           "                          display: stability.png (the diagram over the sum of\n"
           "                          |H|, the picked poles ringed), mac.png, synthesis.png\n"
           "                          (the driving point's FRF, else the first, against\n"
           "                          its synthesis) and shapes.png (each mode at its\n"
           "                          largest deflection over the geometry a universal\n"
           "                          file among the inputs carries, datasets 15/2411 and\n"
           "                          82 as test export writes them; else the points\n"
           "                          along a line in node order)\n"
           "  -h, --help              print this help\n"
           "\n"
           "Exit status: 0 done (also when no mode is found), 1 a file that cannot be\n"
           "read or written, holds no FRF, or FRFs on different axes, 2 bad usage or a\n"
           "band outside the data. On an error no file is written.\n";
}
