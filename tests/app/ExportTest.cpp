/*
 * Checks the spectrum exports of TSpectrumExport byte by byte for the avC and CSV formats, and
 * checks the WAV files of TAudioExport as libsndfile reads them back. Spectra are built with
 * Spectrum, saved to a temporary folder and parsed with ReadLE at fixed offsets. The failure tests
 * make the folder read-only. They require a runtime_error whose text begins with Cannot write, and
 * they require the folder's files and contents to stay as they were.
 */
#include "AppTestUtil.h"
#include "app/AudioExport.h"
#include "app/SpectrumExport.h"
#include "common/ScopedLocale.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

// Qt's default locale for the life of a scope.
class TScopedQLocale {
public:
    // FSaved is default-constructed before the body runs, which captures Qt's default locale at
    // that moment; the destructor puts it back.
    explicit TScopedQLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TScopedQLocale() { QLocale::setDefault(FSaved); }

private:
    QLocale FSaved;
};

class ExportTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return QDir(Dir.path()).filePath(name); }
    QTemporaryDir Dir;
};

// Makes one TVec line per list entry, filled in order through C(k).
TVec Spectrum(std::initializer_list<TCplx> lines) {
    TVec v(int(lines.size()), true);
    int k = 0;
    for (const TCplx& z : lines) v.C(k++) = z;
    return v;
}

TEST_F(ExportTest, AvCFileByteForByte) {
    const TVec s = Spectrum({{1.5, -0.25}, {-2.0, 3.0}, {0.0, 1e-3}});
    const double hzRes = 44100.0 / 32768;
    // The last argument is the date text, which is written after Created in the caption.
    TSpectrumExport::SaveSpectrumAvC(Path("a.avC"), {&s, hzRes, 44100, 2}, "13/12/2026");
    const QByteArray b = ReadFileBytes(Path("a.avC"));
    // 86 bytes of header and 48 of data come before the caption; the data is 16 bytes per line, a
    // real and an imaginary double.
    ASSERT_GE(b.size(), 86 + 48);
    EXPECT_EQ(uint8_t(b[0]), 3);
    EXPECT_EQ(ReadLE<double>(b, 1), hzRes);
    EXPECT_EQ(ReadLE<double>(b, 9), 0.0);
    // The upper limit is half the rate, 44100 / 2 = 22050, and 0 is the lower limit at offset 9.
    EXPECT_EQ(ReadLE<double>(b, 17), 22050.0);
    EXPECT_EQ(ReadLE<double>(b, 25), 1.0);
    EXPECT_EQ(ReadLE<uint32_t>(b, 33), 2u);
    EXPECT_EQ(uint8_t(b[37]), 2);
    const float header[11] = {1, 3, 0, 1, 0, 350, 8, 0, 64019, 0, 0};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(ReadLE<float>(b, 38 + 4 * i), header[i]) << i;
    EXPECT_EQ(ReadLE<int32_t>(b, 82), 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ReadLE<double>(b, 86 + 16 * k), s.C(k).real()) << k;
        EXPECT_EQ(ReadLE<double>(b, 94 + 16 * k), s.C(k).imag()) << k;
    }
    EXPECT_EQ(b.mid(86 + 48), QByteArray("Created 13/12/2026\r\n\r\nScale factor: 1\r\n\r\n"
                                         "Data is complex\r\n\r\nNumber of captures 2\r\n\r\n"
                                         "File was created in Harkon3\r\n"));
}

TEST_F(ExportTest, AvCUpperLimitUsesIntegerHalfOfTheRate) {
    const TVec s = Spectrum({{1, 0}});
    // Half the rate is taken in integers, so 11025 gives 5512, not 5512.5.
    for (auto [rate, limit] : {std::pair{11025, 5512.0}, {44100, 22050.0}, {48000, 24000.0}}) {
        const QByteArray b = TSpectrumExport::AvCBytes({&s, 1.0, rate, 0}, "d");
        EXPECT_EQ(ReadLE<double>(b, 17), limit) << rate;
    }
    // An empty spectrum writes the vector header and caption length only.
    const TVec empty(0, true);
    const QByteArray b = TSpectrumExport::AvCBytes({&empty, 1.0, 44100, 0}, "d");
    // This float is 3 for the three lines of the first test and 0 here, so it follows the line
    // count.
    EXPECT_EQ(ReadLE<float>(b, 42), 0.0f);
    EXPECT_TRUE(b.mid(86).startsWith("Created d\r\n"));
    EXPECT_FALSE(TSpectrumExport::TodayText().isEmpty());
}

TEST_F(ExportTest, CsvRows) {
    const TVec s = Spectrum({{1.5, -0.25}, {-2.123456789, 1234567.0000004}, {0, 0}});
    // Each row holds the frequency (k times the resolution 0.5), then the real part, then the
    // imaginary part, and ends in CRLF. Values keep about eight significant digits, so
    // -2.123456789 becomes -2.1234568 and 1234567.0000004 prints as 1234567.
    const QByteArray expected = " 0, 1.5,-0.25\r\n"
                                " 0.5,-2.1234568, 1234567\r\n"
                                " 1, 0, 0\r\n";
    EXPECT_EQ(TSpectrumExport::CsvBytes({&s, 0.5, 44100, 1}), expected);

    // A locale with a decimal comma does not change the file.
    {
        TScopedQLocale german(QLocale(QLocale::German, QLocale::Germany));
        // Qt's locale and the C library's locale are both set to German, so the file is checked
        // against each way of formatting numbers.
        TScopedLocale comma(LC_ALL, "de_DE.UTF-8");
        ASSERT_TRUE(comma.Ok());
        TSpectrumExport::SaveSpectrumCsv(Path("s.csv"), {&s, 0.5, 44100, 1});
    }
    EXPECT_EQ(ReadFileBytes(Path("s.csv")), expected);
}

TEST_F(ExportTest, FormatFollowsTheFilterNotTheName) {
    const TVec s = Spectrum({{1.5, -0.25}});
    TSpectrumExport::SaveSpectrum(Path("x.csv"), TSpectrumExport::FilterAvC, {&s, 1, 44100, 1});
    EXPECT_EQ(uint8_t(ReadFileBytes(Path("x.csv"))[0]), 3);
    TSpectrumExport::SaveSpectrum(Path("y.avC"), TSpectrumExport::FilterCsv, {&s, 1, 44100, 1});
    EXPECT_EQ(ReadFileBytes(Path("y.avC")), QByteArray(" 0, 1.5,-0.25\r\n"));
    // Filter 3 is neither known filter, so the save throws and no file is created.
    EXPECT_THROW(TSpectrumExport::SaveSpectrum(Path("z"), 3, {&s, 1, 44100, 1}),
                 std::runtime_error);
    EXPECT_FALSE(QFile::exists(Path("z")));
}

TEST_F(ExportTest, FailedSaveLeavesTheFolderAsItWas) {
    const TVec s = Spectrum({{1, 0}});
    const TVec raw(1000);
    WriteFileBytes(Path("old.avC"), "old");
    WriteFileBytes(Path("old.wav"), "old");
    const QStringList before = QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden);
    // ro stays in scope to the end of the test, so every save below meets the read-only folder.
    TReadOnlyFolder ro(Dir.path());
    if (!ro.Ok()) GTEST_SKIP() << "cannot make a folder read-only here";
    // Returns the error text, or an empty string when the save did not throw, so a save that
    // succeeds fails the starts-with check below.
    const auto message = [](const std::function<void()>& save) {
        try {
            save();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // Each save is tried with an existing name and with a new one; neither may be created or
    // overwritten.
    for (const char* name : {"old.avC", "new.avC"}) {
        const std::string m = message(
            [&] { TSpectrumExport::SaveSpectrumAvC(Path(name), {&s, 1, 44100, 1}); });
        EXPECT_EQ(m.rfind("Cannot write", 0), 0u) << name << ": " << m;
    }
    for (const char* name : {"old.wav", "new.wav"}) {
        TAudioExport::TData d;
        d.RawSignal = &raw;
        const std::string m = message([&] { TAudioExport::SaveAudio(Path(name), d); });
        EXPECT_EQ(m.rfind("Cannot write", 0), 0u) << name << ": " << m;
    }
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(ReadFileBytes(Path("old.avC")), QByteArray("old"));
    EXPECT_EQ(ReadFileBytes(Path("old.wav")), QByteArray("old"));
}

struct TWavRead {
    SF_INFO Info{};
    std::vector<int> Samples;
};

TWavRead ReadWav(const QString& path) {
    TWavRead r;
    // On a failed open the result keeps frames 0 and no samples, so the checks below fail on their
    // counts.
    SNDFILE* f = sf_open(path.toStdString().c_str(), SFM_READ, &r.Info);
    if (!f) return r;
    r.Samples.resize(size_t(r.Info.frames));
    // sf_read_int returns every depth scaled to the full 32-bit range, which the Shift of each
    // case undoes.
    sf_read_int(f, r.Samples.data(), r.Info.frames);
    sf_close(f);
    return r;
}

TEST_F(ExportTest, AudioBeforeAnyCaptureIsSilenceOfTheSignalLength) {
    const TVec raw(32768);  // all zero, as at start
    TAudioExport::TData d;
    d.RawSignal = &raw;
    TAudioExport::SaveAudio(Path("silence.wav"), d);
    const TWavRead r = ReadWav(Path("silence.wav"));
    EXPECT_EQ(r.Info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(r.Info.channels, 1);
    EXPECT_EQ(r.Info.samplerate, 44100);
    ASSERT_EQ(r.Info.frames, 32768);
    for (int v : r.Samples) ASSERT_EQ(v, 0);
}

TEST_F(ExportTest, AudioHoldsTheRawSampleValuesAtTheBitDepth) {
    const struct {
        int Bits;
        int Format;
        double PosFull, NegFull;
        double Factor;
        int Shift;  // libsndfile reads every depth as 32-bit integers
    } cases[] = {
        {16, SF_FORMAT_PCM_16, 32767, -32768, 100.0 / 32767, 16},
        {24, SF_FORMAT_PCM_24, 8388607, -8388608, 100.0 / 8388608, 8},
        {32, SF_FORMAT_PCM_32, 2147483647, -2147483648.0, 100.0 / 2147483647, 0},
    };
    for (const auto& c : cases) {
        const std::vector<double> rawValues = {0, 1, -1, 1000, c.NegFull, c.PosFull};
        TVec raw(int(rawValues.size()));
        TVec other(int(rawValues.size()));
        // Raw samples are in percent of full scale, the value times Factor. At 16 bits, 1000
        // becomes 1000 * 100 / 32767 percent, and the file must hold 1000 again.
        for (int i = 0; i < raw.Length(); ++i) raw[i] = rawValues[i] * c.Factor;  // percent
        // The other signal, at 50, is not what capture mode writes; only raw is expected back.
        other.SetVal(50.0);
        TAudioExport::TData d{rmCapture, &raw, &other, c.Factor, c.Bits, 11025};
        TAudioExport::SaveAudio(Path("a.wav"), d);
        const TWavRead r = ReadWav(Path("a.wav"));
        EXPECT_EQ(r.Info.format & SF_FORMAT_SUBMASK, c.Format) << c.Bits;
        EXPECT_EQ(r.Info.samplerate, 11025);
        ASSERT_EQ(r.Samples.size(), rawValues.size()) << c.Bits;
        for (size_t i = 0; i < rawValues.size(); ++i)
            EXPECT_EQ(int64_t(r.Samples[i]) >> c.Shift, int64_t(rawValues[i]))
                << c.Bits << " bits, sample " << i;
    }
    // Continuous mode saves the signal's own data.
    TVec raw(4), latest(4);
    latest.SetVal(100.0);
    // In continuous mode the third member is written: 100 at 16 bits comes back as 32767, even
    // though raw is all zero.
    TAudioExport::TData d{rmContinuous, &raw, &latest, 100.0 / 32767, 16, 44100};
    TAudioExport::SaveAudio(Path("c.wav"), d);
    const TWavRead r = ReadWav(Path("c.wav"));
    ASSERT_EQ(r.Samples.size(), 4u);
    EXPECT_EQ(r.Samples[0] >> 16, 32767);
}

TEST_F(ExportTest, SavingReplacesAnExistingFile) {
    // A larger file of junk at the same path must end as a WAV of 10 frames, with no other file
    // left in the folder.
    WriteFileBytes(Path("s.wav"), QByteArray(100000, 'x'));
    const TVec raw(10);
    TAudioExport::TData d;
    d.RawSignal = &raw;
    TAudioExport::SaveAudio(Path("s.wav"), d);
    EXPECT_EQ(ReadWav(Path("s.wav")).Info.frames, 10);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"s.wav"});
}

} // namespace
