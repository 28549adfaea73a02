// Writes the fuzz targets' seed corpora: small valid inputs of every kind the
// readers take. Run by hand when a format changes:
//   build/fuzz/fuzz_make_seeds tests/fuzz/corpus

#include "analysis/Signal.h"
#include "app/DataFiles.h"
#include "audio/SignalIn.h"
#include "audio/SignalTimer.h"
#include "files/SignalWrite.h"
#include "files/UffText.h"
#include "spectrum/SpectrumAnalyzer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sndfile.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The corpus directory from the command line; each target's seeds go into a subdirectory named
// after it.
std::filesystem::path Root;

// Creates the target's directory if needed and writes the bytes as seed-<name>, replacing any
// earlier file of that name.
void Write(const char* target, const std::string& name, const std::string& bytes) {
    const auto dir = Root / target;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / ("seed-" + name), std::ios::binary) << bytes;
}

// Returns the whole file as bytes; binary mode leaves line endings untranslated.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// libsndfile writes each kind to one temporary path, and those bytes are copied into the
// wav_reader corpus; the seeds cover PCM widths, float, double, extensible and RF64 headers, with
// several channel counts.
void WavSeeds() {
    struct {
        const char* Name;
        int Format, Channels;
    } kinds[] = {
        {"pcm16-mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
        {"pcm24-stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},
        {"pcm32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1},
        {"u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1},
        {"float-3ch", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3},
        {"double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1},
        {"extensible", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2},
        {"rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1},
    };
    // One temporary file serves every kind and is removed at the end.
    const std::string tmp = (std::filesystem::temp_directory_path() / "hk-seed.wav").string();
    for (const auto& k : kinds) {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = k.Channels;
        info.format = k.Format;
        SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
        // sf_strerror with a null handle reports why the last sf_open failed.
        if (!f) throw std::runtime_error(sf_strerror(nullptr));
        // 40 frames of interleaved channels; the 0.9 amplitude keeps every integer format from
        // clipping.
        std::vector<double> x(size_t(40) * k.Channels);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = 0.9 * std::sin(0.3 * double(i));
        sf_writef_double(f, x.data(), 40);
        sf_close(f);
        // The temporary file is read only after sf_close.
        Write("wav_reader", std::string(k.Name) + ".wav", ReadFile(tmp));
    }
    std::filesystem::remove(tmp);
}

// The leading byte is the component kind, with 0x80 set for a template save; the component_stream
// fuzz target splits its first input byte the same way.
std::string Saved(const TBaseComponent& c, int kind, bool asTemplate) {
    std::ostringstream s(std::ios::binary);
    s.put(char(kind | (asTemplate ? 0x80 : 0)));
    if (asTemplate)
        const_cast<TBaseComponent&>(c).SaveTemplateToStream(s);
    else
        c.SaveToStream(s);
    return s.str();
}

// Gives each component non-default settings (marks, window, averaging, trigger options, WAV
// format), so each saved stream carries more than defaults.
void StreamSeeds() {
    TSignal signal;
    signal.SetLength(8);
    signal.SetSamplingFrequency(48000);
    signal.Data().Ramp(-1, 0.25);
    signal.Marks().Add({0, 0.5, 0, 0.001});
    TSpectrum spectrum;
    spectrum.SetLength(4);
    spectrum.Marks().Add({100, 2, 45, 0});
    TSpectrumAnalyzer analyzer;
    analyzer.SetWindow(wtHanning);
    analyzer.SetSpectrumType(spRMS);
    analyzer.Stats().SetAveraging(avLinear);
    TSignalIn in;
    in.SetTriggering(trAuto);
    in.SetTriggerMode(trAboveBelow);
    in.SetTriggerPosition(tpUser);
    in.SetTriggerDelay(20);
    TSignalWrite writer;
    writer.SetAutoFileFormat(false);
    writer.SetFileFormat(ffWav);
    writer.SetPrecision(prSmallInt);
    writer.SetRounding(rnRound);
    TSignalTimer timer;
    // The order must match the kind numbers in the fuzz target's Make, 0 for the signal up to 5
    // for the timer, because the kind byte chooses which component loads the seed.
    const TBaseComponent* all[] = {&signal, &spectrum, &analyzer, &in, &writer, &timer};
    const char* names[] = {"signal", "spectrum", "analyzer", "recorder", "writer", "timer"};
    for (int k = 0; k < 6; ++k) {
        Write("component_stream", names[k], Saved(*all[k], k, false));
        // Each component is also saved as a template, under the same kind with the 0x80 bit set.
        Write("component_stream", std::string(names[k]) + "-template", Saved(*all[k], k, true));
    }
    TByteWriter marks;
    // A second mark is added, then the list alone in binary form goes behind kind byte 6, which
    // the fuzz target routes to its mark-list check.
    signal.Marks().Add({1, 2, 3, 4});
    signal.Marks().WriteBinary(marks);
    Write("component_stream", "marks", std::string(1, char(6)) + marks.Bytes());
}

// Copies size() bytes, so embedded zero bytes are kept.
std::string Bytes(const QByteArray& b) {
    return std::string(b.constData(), size_t(b.size()));
}

// The lists and trigger settings are produced by the program's own writers, so every seed here
// parses.
void DataFileSeeds() {
    TMenuList rates, lengths;
    rates.AddDefaults(lkSampleRate);
    lengths.AddDefaults(lkSignalLength);
    Write("data_files", "rates", Bytes(TDataFiles::ListBytes(rates)));
    Write("data_files", "lengths", Bytes(TDataFiles::ListBytes(lengths)));
    Write("data_files", "trigger", Bytes(TDataFiles::TriggerBytes(TTriggerSettings::StartDefaults())));
    QByteArray old = TDataFiles::TriggerBytes(TTriggerSettings::StartDefaults());
    old[16] = '0'; // version 1.0, which the trigger file also accepts
    Write("data_files", "trigger-1.0", Bytes(old));
}

void SettingsSeeds() {
    // The loader's input is chosen by the bytes: a type byte per key, then
    // the value's bytes. All missing, all plain integers, and a few mixes.
    Write("settings", "missing", std::string(23, '\0'));
    // 23 records, each a type byte 1 followed by a 4-byte value in host byte order: 1, 8, 15 and
    // so on.
    std::string ints;
    for (int i = 0; i < 23; ++i) {
        ints += char(1);
        const int32_t v = 1 + i * 7;
        ints.append(reinterpret_cast<const char*>(&v), 4);
    }
    Write("settings", "integers", ints);
    // A fixed seed makes the random inputs the same on every run.
    std::mt19937 rng(18);
    for (int n = 0; n < 4; ++n) {
        std::string b;
        for (int i = 0; i < 200; ++i)
            b += char(rng() & 0xFF);
        Write("settings", "mixed-" + std::to_string(n), b);
    }
}

// FRF files for the modal fit's readers: universal files in each layout and
// with the deviations real files show, and an FRF CSV.
void UffSeeds() {
    using namespace ufftext;
    // Five complex values; v holds the same values with real and imaginary parts interleaved.
    const std::vector<std::complex<double>> h = {{1, -2}, {3, -4}, {5, -6}, {7, -8}, {9, -10}};
    const std::vector<double> v = {1, -2, 3, -4, 5, -6, 7, -8, 9, -10};
    Write("uff_reader", "ascii", Ascii58(h, 0.5, {1, 3, 2, -1}));
    Write("uff_reader", "binary-little", Binary58(h, 0.5, true));
    Write("uff_reader", "binary-big-single",
          Binary58(Header(5, 5, 1, 0, 0.5), ufftext::Bytes(v, false, 4), false));
    // Each complex value counted once in the byte count, all of them written.
    Write("uff_reader", "binary-half-count",
          Binary58(Header(6, 5, 1, 0, 0.5), ufftext::Bytes(v, true, 8), true, 40));
    Write("uff_reader", "binary-uneven-real",
          Binary58(Header(4, 5, 0, 0, 0), ufftext::Bytes(v, true, 8), true));
    std::string d = Ascii58(h, 0.5);
    // Replaces each E exponent letter with D, so the reader meets that exponent form.
    for (char& c : d)
        if (c == 'E') c = 'D';
    Write("uff_reader", "d-exponents", d);
    // The data lines end once in CRLF and are followed by a blank line before the closing -1.
    Write("uff_reader", "uneven-ascii",
          "    -1\n    58\n" + Header(6, 2, 0, 0, 0) +
              "  1.00000E+00  1.000000000000E+00 -2.000000000000E+00\n"
              "  2.00000E+00  3.000000000000E+00 -4.000000000000E+00\r\n\n    -1\n");
    // The 58 dataset sits between others (151 and 164 before it, 55 after), so a reader has to
    // pass over those.
    Write("uff_reader", "with-header-datasets",
          "    -1\n   151\nm\nNONE\np\n    -1\n    -1\n   164\n         1  SI\n    -1\n" +
              Ascii58(h, 0.5) + "    -1\n    55\nx\n    -1\n");
    Write("uff_reader", "frf-csv", "frequency_Hz,real,imag,coherence\n0,1,2,1\n0.5,3,-4,0.9\n");
    // Mode shapes (a complex 55) and a geometry (164 in mm, 2411, 15 with
    // fields run together, 82) for the other readers of the same files.
    Write("uff_reader", "modes-55",
          "    -1\n"
          "    55\n"
          "mode\n"
          "NONE\n"
          "NONE\n"
          "NONE\n"
          "NONE\n"
          "         1         3         2        11         5         3\n"
          "         2         6         1         1\n"
          " -1.00000D+01  6.28000D+02  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00\n"
          "         5\n"
          "  1.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  2.00000E+00 -1.00000E+00\n"
          "    -1\n");
    Write("uff_reader", "geometry",
          "    -1\n"
          "   164\n"
          "         5mm (milli newton)            2\n"
          "  1.00000000000000000D+03  1.00000000000000000D+03  1.00000000000000000D+00\n"
          "  2.73150000000000000D+02\n"
          "    -1\n"
          "    -1\n"
          "  2411\n"
          "         3         1         1        11\n"
          "   1.0000000000000000D+02  -2.5000000000000000D+01   0.0000000000000000D+00\n"
          "    -1\n"
          "    -1\n"
          "    15\n"
          "         7         0         0        11-2.500000E+02-1.000000E+01 3.000000E+01\n"
          "    -1\n"
          "    -1\n"
          "    82\n"
          "         1         4         0\n"
          "frame\n"
          "         3         7         0         3\n"
          "    -1\n");
}

} // namespace

// Returns 2 for wrong usage and 1 when any seed writer throws, with the message on stderr.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    // Set before any seed function runs, since Write builds every path from it.
    Root = argv[1];
    try {
        WavSeeds();
        StreamSeeds();
        DataFileSeeds();
        SettingsSeeds();
        UffSeeds();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
