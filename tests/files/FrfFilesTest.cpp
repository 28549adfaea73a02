// The FRF text files and the universal file, read back by readers written
// here from the published layouts (fixed-width records), not by the writer's
// own code.

#include "common/ErrorOf.h"
#include "files/FrfCsv.h"
#include "files/TempDir.h"
#include "files/UffFields.h"
#include "files/UffFunctions.h"
#include "spectrum/FrfRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace frfrig;

namespace {

// Binary mode hands back every byte as stored, so a carriage return in the output stays visible to
// the check that there is none.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits on newlines only; a final newline adds no empty line while an empty line in the middle is
// kept, so a, blank, b with a final newline gives three lines and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Reads a right-justified fixed-width field or a CSV cell: leading spaces go, a Fortran D exponent
// becomes E, and from_chars must consume all that is left, so 1.25D+02 after blanks gives 125
// while trailing text or an empty field fails the test. from_chars ignores the locale, so a
// decimal comma is never read as a point.
double Number(const std::string& s) {
    std::size_t a = s.find_first_not_of(' ');
    std::string t = a == std::string::npos ? "" : s.substr(a);
    for (char& c : t)
        if (c == 'D' || c == 'd') c = 'E';
    // Stays NAN when parsing fails, so a bad field also spoils any comparison made with the
    // result.
    double v = NAN;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == t.data() + t.size())
        << "not a number: '" << s << "'";
    return v;
}

int Integer(const std::string& s) {
    // Rounds to the nearest integer, so a field written as 12 or as 1.2E+01 gives 12.
    return static_cast<int>(std::lround(Number(s)));
}

// The first line goes to header and every later line becomes a row of numbers split on commas;
// each cell passes through Number, so an empty cell fails the test.
std::vector<std::vector<double>> Csv(const std::string& text, std::string& header) {
    std::vector<std::vector<double>> rows;
    std::vector<std::string> lines = Lines(text);
    header = lines.empty() ? "" : lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<double> row;
        std::stringstream s(lines[i]);
        std::string cell;
        while (std::getline(s, cell, ','))
            row.push_back(Number(cell));
        rows.push_back(row);
    }
    return rows;
}

// A universal file as its datasets: number and record lines.
struct TDataset {
    int Number = 0;
    // The lines between the number line and the next delimiter, as written.
    std::vector<std::string> Records;
};

// Each dataset opens with a line of four spaces and -1, has its number in the first six columns of
// the next line, and runs to the next such delimiter; so delimiter, 151, seven records, delimiter
// gives one dataset 151 holding seven records.
std::vector<TDataset> ReadUff(const std::string& text) {
    std::vector<TDataset> sets;
    std::vector<std::string> lines = Lines(text);
    std::size_t i = 0;
    while (i < lines.size()) {
        EXPECT_EQ(lines[i], "    -1") << "line " << i;
        // Stops at the first line that is not a delimiter, after failing the test, and also when a
        // delimiter is the last line, so the number line is never read past the end.
        if (lines[i] != "    -1" || i + 1 >= lines.size()) break;
        TDataset d;
        d.Number = Integer(lines[i + 1].substr(0, 6));
        i += 2;
        while (i < lines.size() && lines[i] != "    -1")
            d.Records.push_back(lines[i++]);
        // Steps over the closing delimiter, so the next pass expects the following dataset's
        // opening delimiter right there.
        ++i; // the closing delimiter
        sets.push_back(d);
    }
    return sets;
}

// Dataset 58, field by field from its fixed-width records.
struct TFunction58 {
    std::string Id1;
    int Type, Id, ResponseNode, ResponseDirection, ReferenceNode, ReferenceDirection;
    int OrdinateType, Points, Spacing;
    double Minimum, Increment;
    int Axis[3][4]; // abscissa, numerator, denominator: type, length, force, temperature
    // Units with trailing blanks removed.
    std::string Units[3];
    std::vector<double> Data;
};

// Record n of the layout sits at index n-1, so records 6, 7 and 8 to 10 are r[5], r[6] and r[7] to
// r[9]; r[10] is not read and the data start at r[11].
TFunction58 Parse58(const TDataset& d) {
    TFunction58 f{};
    const auto& r = d.Records;
    EXPECT_GE(r.size(), 12u);
    f.Id1 = r[0];
    // Record 6: 2(I5,I10),2(1X,10A1,I10,I4)
    f.Type = Integer(r[5].substr(0, 5));
    // Columns 0-4 hold the type and 5-14 the id; the second I5,I10 pair at 15-29 is not read.
    f.Id = Integer(r[5].substr(5, 10));
    // After the blank column 30, the ten characters of the response name field must read NONE
    // padded with spaces.
    EXPECT_EQ(r[5].substr(31, 10), "NONE      ");
    // Node in 41-50 and direction in 51-54; the reference group repeats after the blank column 55
    // with its name at 56-65, so the record ends at column 80.
    f.ResponseNode = Integer(r[5].substr(41, 10));
    f.ResponseDirection = Integer(r[5].substr(51, 4));
    f.ReferenceNode = Integer(r[5].substr(66, 10));
    f.ReferenceDirection = Integer(r[5].substr(76, 4));
    EXPECT_EQ(r[5].size(), 80u);
    // Record 7: 3I10,3E13.5
    f.OrdinateType = Integer(r[6].substr(0, 10));
    f.Points = Integer(r[6].substr(10, 10));
    // Three I10 fields fill columns 0-29; the E13.5 values start at 30 and 43, and the third at 56
    // ends the record at 69 characters.
    f.Spacing = Integer(r[6].substr(20, 10));
    f.Minimum = Number(r[6].substr(30, 13));
    f.Increment = Number(r[6].substr(43, 13));
    EXPECT_EQ(r[6].size(), 69u);
    // Records 8-10: I10,3I5,2(1X,20A1)
    for (int a = 0; a < 3; ++a) {
        const std::string& s = r[7 + a];
        EXPECT_EQ(s.size(), 67u) << s;
        // I10 and three I5 fields fill columns 0-24; a blank at 25, the label at 26-45 and a blank
        // at 46 put the units at 47-66, hence 67 characters.
        f.Axis[a][0] = Integer(s.substr(0, 10));
        for (int j = 0; j < 3; ++j)
            f.Axis[a][1 + j] = Integer(s.substr(10 + 5 * j, 5));
        std::string units = s.substr(47, 20);
        // An all-blank field gives npos plus one, which wraps to zero, so it trims to an empty
        // string.
        f.Units[a] = units.substr(0, units.find_last_not_of(' ') + 1);
    }
    // Record 12: 4E20.12. A Fortran reader takes four values a line, so
    // every line but the last holds exactly four.
    for (std::size_t i = 11; i < r.size(); ++i) {
        // Five values give lines of 80 and 20 characters; a last line of 60 also passes, but a
        // short line before the last does not.
        if (i + 1 < r.size())
            EXPECT_EQ(r[i].size(), 80u) << "data line " << i - 11;
        else
            EXPECT_LE(r[i].size(), 80u);
        // A length that is not a multiple of 20 would leave a partial field unread.
        EXPECT_EQ(r[i].size() % 20, 0u);
        for (std::size_t at = 0; at + 20 <= r[i].size(); at += 20)
            f.Data.push_back(Number(r[i].substr(at, 20)));
    }
    return f;
}

// A small calibrated measurement: two strikes on the three-mode structure.
TFrfEstimator Measured(TFrfSettings s) {
    std::vector<TModeSpec> modes = {{180, 0.02, 0.5}, {520, 0.01, 1.0}, {1240, 0.005, 2.0}};
    // Set on the copy passed in, so every caller gets 2048 samples at 8000 per second whatever its
    // settings held.
    s.Length = 2048;
    s.SampleRate = 8000;
    TFrfEstimator e(s);
    // A fixed seed makes the noise, and so every compared number, the same on each run.
    std::mt19937 rng(5);
    for (int i = 0; i < 2; ++i) {
        TVec f, x;
        TStrike strike;
        strike.WidthS = 1e-3;
        // Start is 50 for the first strike and 57 for the second, so the two captures differ.
        strike.Start = 50 + 7 * i;
        Capture(modes, strike, s.Length, s.SampleRate, s.Calibration, 1e-4, rng, f, x);
        e.Add(f, x, 150);
    }
    return e;
}

TFrfSettings Calibrated() {
    TFrfSettings s;
    // Only the calibration differs from the defaults; tests change other settings on the returned
    // copy before measuring.
    s.Calibration = Calibration();
    return s;
}

} // namespace

TEST(FrfFiles, FrfCsvReadsBackExactly) {
    TTempDir dir;
    TFrfEstimator e = Measured(Calibrated());
    const std::string path = dir.File("frf.csv");
    WriteFrfCsv(path, e);
    const std::string text = ReadText(path);
    // No carriage return and a final newline: every row ends with a bare line feed.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    std::string header;
    auto rows = Csv(text, header);
    EXPECT_EQ(header, "frequency_Hz,real,imag,coherence");
    // One row per spectral line after the header.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(e.Lines()));
    for (int k = 0; k < e.Lines(); ++k) {
        ASSERT_EQ(rows[k].size(), 4u);
        // Shortest round-trip digits: every number reads back bit for bit.
        ASSERT_EQ(rows[k][0], e.Frequency(k)) << k;
        ASSERT_EQ(rows[k][1], e.H().C(k).real()) << k;
        ASSERT_EQ(rows[k][2], e.H().C(k).imag()) << k;
        ASSERT_EQ(rows[k][3], e.Coherence()[k]) << k;
    }
    // The first line sits at exactly zero frequency.
    EXPECT_EQ(rows[0][0], 0.0);
}

TEST(FrfFiles, PointDecimalsWhateverTheLocale) {
    // Under a locale with a decimal comma (when one is installed) the files
    // keep their points.
    const char* before = std::setlocale(LC_ALL, nullptr);
    std::string saved = before ? before : "C";
    bool comma = false;
    // Two spellings of each name are tried because systems name installed locales differently; the
    // first that sets wins, and if none does the C locale stays.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_ALL, name)) {
            comma = true;
            break;
        }
    TTempDir dir;
    TFrfEstimator e = Measured(Calibrated());
    WriteFrfCsv(dir.File("a.csv"), e);
    TUffOptions o;
    o.Created = 1700000000;
    WriteUff(dir.File("a.uff"), e, o);
    std::vector<TMode> modes = {{TModeEstimate(123.25, 0.0125, 0.5), 4.5, 10}};
    WriteModesCsv(dir.File("m.csv"), modes);
    // Put back before any check, so a failing assertion or the skip below cannot leave the comma
    // locale to later tests.
    std::setlocale(LC_ALL, saved.c_str());
    for (const char* f : {"a.csv", "m.csv"}) {
        const std::string text = ReadText(dir.File(f));
        // Only the separators are commas: three per row.
        for (const std::string& line : Lines(text))
            EXPECT_EQ(std::count(line.begin(), line.end(), ','), 3) << line;
    }
    // In the universal file a comma may only follow a word, never a digit.
    const std::string uff = ReadText(dir.File("a.uff"));
    // A comma with a digit on each side would be a decimal comma inside a number.
    for (std::size_t at = uff.find(','); at != std::string::npos; at = uff.find(',', at + 1))
        EXPECT_FALSE(at > 0 && std::isdigit(static_cast<unsigned char>(uff[at - 1])) &&
                     std::isdigit(static_cast<unsigned char>(uff[at + 1])))
            << uff.substr(at - 10, 20);
    // Skipped only after the checks have run, so their result in the C locale still counts when no
    // comma locale exists.
    if (!comma) GTEST_SKIP() << "no decimal-comma locale installed; checked in the C locale only";
}

TEST(FrfFiles, ModesCsv) {
    TTempDir dir;
    // A picked peak has no MPC; a fitted mode has.
    std::vector<TMode> modes = {{TModeEstimate(180.0774, 0.020033), 49.98, 123},
                                {TModeEstimate(1240.5, 0.005, 0.998), 50.25, 847}};
    WriteModesCsv(dir.File("modes.csv"), modes);
    EXPECT_EQ(ReadText(dir.File("modes.csv")),
              "frequency_Hz,damping_ratio,magnitude,mpc\n"
              "180.0774,0.020033,49.98,\n1240.5,0.005,50.25,0.998\n");
    // An empty list still writes the header line.
    WriteModesCsv(dir.File("none.csv"), {});
    EXPECT_EQ(ReadText(dir.File("none.csv")), "frequency_Hz,damping_ratio,magnitude,mpc\n");
}

TEST(FrfFiles, UffReadsBackAndEqualsTheCsv) {
    TTempDir dir;
    TFrfSettings s = Calibrated();
    TFrfEstimator e = Measured(s);
    TUffOptions o;
    o.ResponseNode = 7;
    o.ResponseDirection = UffDirection("-Y");
    o.ReferenceNode = 3;
    o.ReferenceDirection = UffDirection("+X");
    o.Created = 1700000000;
    WriteUff(dir.File("frf.uff"), e, o);
    WriteFrfCsv(dir.File("frf.csv"), e);
    const std::string text = ReadText(dir.File("frf.uff"));
    // Every line fits in 80 columns.
    for (const std::string& line : Lines(text))
        EXPECT_LE(line.size(), 80u) << line;

    std::vector<TDataset> sets = ReadUff(text);
    // Dataset 151, dataset 164, then four of dataset 58, one per row of the table below.
    ASSERT_EQ(sets.size(), 6u);
    EXPECT_EQ(sets[0].Number, 151);
    ASSERT_EQ(sets[0].Records.size(), 7u);
    // Two ten-character fields and three I10 fields, 50 characters in all.
    EXPECT_EQ(sets[0].Records[3].size(), 50u); // 10A1,10A1,3I10
    EXPECT_EQ(sets[1].Number, 164);
    ASSERT_EQ(sets[1].Records.size(), 3u);
    EXPECT_EQ(Integer(sets[1].Records[0].substr(0, 10)), 1); // SI
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Number(sets[1].Records[1].substr(25 * i, 25)), 1.0);

    std::string header;
    auto rows = Csv(ReadText(dir.File("frf.csv")), header);
    TVec gf, gx;
    e.ForceAutoSpectrum(gf);
    e.ResponseAutoSpectrum(gx);
    // Per dataset 58, in file order: function type, ordinate type, numerator axis code with its
    // length and force entries, denominator axis code with its force entry, and numerator units.
    struct Want {
        int type, ordinate, numerator, numLength, numForce, denominator, denForce;
        const char* numUnits;
    } want[] = {
        {4, 6, 12, 1, 0, 13, 1, "m/s^2"},    // FRF: acceleration over force
        {6, 4, 0, 0, 0, 0, 0, "NONE"},       // coherence
        {2, 4, 13, 0, 2, 0, 0, "N^2"},       // force autospectrum
        {2, 4, 12, 2, 0, 0, 0, "(m/s^2)^2"}, // response autospectrum
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(sets[2 + i].Number, 58);
        TFunction58 f = Parse58(sets[2 + i]);
        EXPECT_EQ(f.Type, want[i].type);
        // Ids count 1 to 4 in dataset order.
        EXPECT_EQ(f.Id, i + 1);
        EXPECT_EQ(f.ResponseNode, 7);
        // -Y and +X encode as -2 and 1, the same codes DirectionsAndBadOptions checks.
        EXPECT_EQ(f.ResponseDirection, -2);
        EXPECT_EQ(f.ReferenceNode, 3);
        EXPECT_EQ(f.ReferenceDirection, 1);
        EXPECT_EQ(f.OrdinateType, want[i].ordinate);
        EXPECT_EQ(f.Points, e.Lines());
        EXPECT_EQ(f.Spacing, 1);
        EXPECT_EQ(f.Minimum, 0.0);
        EXPECT_NEAR(f.Increment, e.HzRes(), 1e-5 * e.HzRes());
        EXPECT_EQ(f.Axis[0][0], 18);
        EXPECT_EQ(f.Units[0], "Hz");
        EXPECT_EQ(f.Axis[1][0], want[i].numerator);
        EXPECT_EQ(f.Axis[1][1], want[i].numLength);
        EXPECT_EQ(f.Axis[1][2], want[i].numForce);
        EXPECT_EQ(f.Units[1], want[i].numUnits);
        EXPECT_EQ(f.Axis[2][0], want[i].denominator);
        EXPECT_EQ(f.Axis[2][2], want[i].denForce);
        // Ordinate type 6 stores two numbers per line, the real and imaginary parts interleaved as
        // the FRF case reads them; the other types store one.
        const int per = want[i].ordinate == 6 ? 2 : 1;
        ASSERT_EQ(f.Data.size(), static_cast<std::size_t>(per * e.Lines()));
        for (int k = 0; k < e.Lines(); ++k) {
            // Relative tolerance of 1e-5 against the reference; the 1e-300 lets an exact zero
            // match zero.
            auto close = [](double a, double b) {
                return std::abs(a - b) <= 1e-5 * std::abs(b) + 1e-300;
            };
            switch (i) {
            case 0:
                ASSERT_TRUE(close(f.Data[2 * k], rows[k][1]) &&
                            close(f.Data[2 * k + 1], rows[k][2]))
                    << k;
                break;
            case 1:
                ASSERT_TRUE(close(f.Data[k], rows[k][3])) << k;
                break;
            case 2:
                ASSERT_TRUE(close(f.Data[k], gf[k])) << k;
                break;
            default:
                ASSERT_TRUE(close(f.Data[k], gx[k])) << k;
                break;
            }
        }
    }
    // The date of writing, in ID line 3 and the header.
    TFunction58 first = Parse58(sets[2]);
    // Eighteen characters, in the pattern shown beside this line.
    EXPECT_EQ(sets[2].Records[2].size(), 18u); // DD-MMM-YY HH:MM:SS
    // The header's record 4 starts with the same nine-character date, padded to its ten-character
    // field.
    EXPECT_EQ(sets[0].Records[3].substr(0, 10), sets[2].Records[2].substr(0, 9) + " ");
    EXPECT_NE(first.Id1.find("H1 accelerance (m/s^2)/N"), std::string::npos) << first.Id1;
}

// Zero padding makes the lines closer than rate / length, and H2 is what
// the file holds when it is the estimator chosen.
TEST(FrfFiles, UffHoldsTheChosenEstimatorOnThePaddedAxis) {
    TFrfSettings s = Calibrated();
    s.ZeroPadding = 2;
    s.Estimate = feH2;
    const TFrfEstimator e = Measured(s);
    // Padding 2 halves the spacing: 8000 / (2 × 2048) = 1.953125 Hz instead of 3.90625 Hz.
    ASSERT_NEAR(e.HzRes(), e.Settings().SampleRate / (2.0 * e.Length()), 1e-12);
    // UffText gives the file's text without writing a file; default options are enough here.
    const std::vector<TDataset> sets = ReadUff(UffText(e, TUffOptions{}));
    ASSERT_GE(sets.size(), 3u);
    const TFunction58 f = Parse58(sets[2]);
    EXPECT_EQ(f.Points, e.Lines());
    EXPECT_NEAR(f.Increment, e.HzRes(), 1e-5 * e.HzRes());
    EXPECT_NE(f.Id1.find("H2"), std::string::npos) << f.Id1;
    ASSERT_EQ(f.Data.size(), std::size_t(2 * e.Lines()));
    // H1 and H2 differ by the noise: the file must match H2 far better.
    double worstH2 = 0, worstH1 = 0;
    for (int k = 1; k < e.Lines(); ++k) {
        const TCplx v(f.Data[2 * k], f.Data[2 * k + 1]);
        const double scale = std::abs(e.H2().C(k)) + 1e-300;
        worstH2 = std::max(worstH2, std::abs(v - e.H2().C(k)) / scale);
        worstH1 = std::max(worstH1, std::abs(v - e.H1().C(k)) / scale);
    }
    // H2 agrees within 1e-9 while H1 stays more than 1e-6 away, so the file cannot be holding H1.
    EXPECT_LT(worstH2, 1e-9);
    EXPECT_GT(worstH1, 1e-6);
}

TEST(FrfFiles, UffQuantitiesFollowTypeAndCalibration) {
    struct Case {
        const char* what;
        TFrfType type;
        TResponseUnit unit;
        bool calibrated;
        int numerator, length, force, denominator;
    } cases[] = {
        {"mobility", ftMobility, ruG, true, 11, 1, 0, 13},
        {"receptance", ftReceptance, ruMetrePerSecond2, true, 8, 1, 0, 13},
        {"pressure", ftAccelerance, ruPascal, true, 15, -2, 1, 13},
        {"uncalibrated", ftAccelerance, ruG, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TFrfSettings s;
        // The response unit is set even without calibration, and the uncalibrated row still
        // expects every axis code checked here to be 0.
        if (c.calibrated) s.Calibration = Calibration();
        s.Calibration.ResponseUnit = c.unit;
        s.Type = c.type;
        TFrfEstimator e = Measured(s);
        TUffOptions o;
        o.Created = 1700000000;
        std::vector<TDataset> sets = ReadUff(UffText(e, o));
        ASSERT_EQ(sets.size(), 6u) << c.what;
        TFunction58 f = Parse58(sets[2]);
        EXPECT_EQ(f.Axis[1][0], c.numerator) << c.what;
        EXPECT_EQ(f.Axis[1][1], c.length) << c.what;
        EXPECT_EQ(f.Axis[1][2], c.force) << c.what;
        EXPECT_EQ(f.Axis[2][0], c.denominator) << c.what;
        EXPECT_EQ(f.ResponseNode, 1);
        EXPECT_EQ(f.ResponseDirection, 3); // defaults: node 1, +Z
        EXPECT_EQ(f.ReferenceDirection, 3);
        // Every 17th line's real part is checked against the estimator, at a relative tolerance of
        // 1e-11.
        for (int k = 0; k < e.Lines(); k += 17)
            EXPECT_NEAR(f.Data[2 * k], e.H().C(k).real(), 1e-11 * std::abs(e.H().C(k)) + 1e-300)
                << c.what;
    }
}

TEST(FrfFiles, DirectionsAndBadOptions) {
    struct Case {
        const char* text;
        int code;
    } good[] = {{"+X", 1},  {"X", 1},  {"-x", -1}, {"+Y", 2},
                {"-Y", -2}, {"+Z", 3}, {"z", 3},   {"-Z", -3}};
    for (const Case& c : good)
        EXPECT_EQ(UffDirection(c.text), c.code) << c.text;
    // Empty text, a sign alone, an unknown letter, two letters, two signs and a digit all give the
    // same message quoting the text.
    for (const char* bad : {"", "+", "W", "+XY", "--X", "1"})
        EXPECT_EQ(ErrorOf([&] { UffDirection(bad); }),
                  std::string("Unknown direction '") + bad + "': use +X, -X, +Y, -Y, +Z or -Z");
    TFrfEstimator e = Measured(Calibrated());
    TUffOptions o;
    // Node 0 lies below the allowed range.
    o.ResponseNode = 0;
    EXPECT_EQ(ErrorOf([&] { UffText(e, o); }),
              "The response node must be from 1 to 999999999, not 0");
    // Reset so each check carries just one bad option.
    o = TUffOptions{};
    o.ReferenceDirection = 4;
    EXPECT_EQ(ErrorOf([&] { UffText(e, o); }),
              "The reference direction must be +X, -X, +Y, -Y, +Z or -Z");
    // An estimator built from settings only, with no capture added.
    TFrfEstimator empty(Calibrated());
    EXPECT_EQ(ErrorOf([&] { UffText(empty, TUffOptions{}); }),
              "There is no FRF to write: no capture was counted");
}

TEST(FrfFiles, FailedWritesLeaveNothingBehind) {
    TTempDir dir;
    TFrfEstimator e = Measured(Calibrated());
    const std::string missing = dir.File("no/such/folder/frf.csv");
    std::string err = ErrorOf([&] { WriteFrfCsv(missing, e); });
    // rfind from position 0 returning 0 tests for a prefix; the rest of the message comes from the
    // system.
    EXPECT_EQ(err.rfind("Cannot write FRF file " + missing + ": ", 0), 0u) << err;
    // A folder where the file should go: the rename fails, the temporary file
    // goes, the folder stays.
    const std::string folder = dir.File("taken");
    std::filesystem::create_directory(folder);
    // A folder stands at the target path, so the final rename cannot replace it.
    err = ErrorOf([&] { WriteUff(folder, e, TUffOptions{}); });
    EXPECT_EQ(err.rfind("Cannot write universal file " + folder + ": ", 0), 0u) << err;
    err = ErrorOf([&] { WriteModesCsv(folder, {}); });
    EXPECT_EQ(err.rfind("Cannot write modes file " + folder + ": ", 0), 0u) << err;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    int entries = 0;
    // Any entry besides the folder is a temporary file that was not removed.
    for (auto& entry : std::filesystem::directory_iterator(dir.File("")))
        entries += entry.path().filename() != "taken";
    EXPECT_EQ(entries, 0) << "a temporary file was left behind";
    // A device is written into, never replaced: a full one fails the write.
    if (std::filesystem::is_character_file("/dev/full")) {
        err = ErrorOf([&] { WriteFrfCsv("/dev/full", e); });
        EXPECT_EQ(err, "Cannot write FRF file /dev/full: No space left on device");
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
    // A link is followed: the file it names is replaced, the link stays.
    const std::string real = dir.File("real.csv"), link = dir.File("link.csv");
    WriteModesCsv(real, {});
    std::filesystem::create_symlink(real, link);
    // Written through the link, which must still be a link afterwards, with the new row landing in
    // the file it names.
    WriteModesCsv(link, {{TModeEstimate(100, 0.01), 2, 5}});
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadText(real), "frequency_Hz,damping_ratio,magnitude,mpc\n100,0.01,2,\n");
}
