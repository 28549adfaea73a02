// "harkon3 fit" as a user runs it: the lines it prints, the files it
// writes, its exit status, and that a mistake writes nothing.
#include "app/FitCommand.h"

#include "common/TempFolder.h"
#include "files/UffFunctions.h"
#include "files/UffText.h"
#include "modal/Beam.h"
#include "modal/FrfSet.h"
#include "modal/Plate.h"
#include "spectrum/FrfRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

struct TRun {
    int Status;
    std::string Out, Err;
};

TRun Fit(const std::vector<std::string>& args, const TFitPictures& pictures = {}) {
    std::ostringstream out, err;
    const int status = RunFitCommand(args, out, err, pictures);
    return {status, out.str(), err.str()};
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// The beam's nine FRFs as one ASCII universal file.
std::string BeamFile(const TTempFolder& dir) {
    const TFrfSet set = TBeam().Frfs();
    std::string text;
    for (int i = 0; i < TBeam::Points; ++i)
        text += ufftext::Ascii58(set.Frfs()[i].H, 0.25, {1, 3, i + 1, 3});
    std::ofstream(dir / "beam.uff", std::ios::binary) << text;
    return dir / "beam.uff";
}

TEST(FitCommandTest, PrintsTheModesAndWritesEveryFile) {
    TTempFolder dir;
    const std::string input = BeamFile(dir);
    const TRun r = Fit({input, "--band", "20", "550", "--modes-csv", dir / "modes.csv",
                        "--shapes-csv", dir / "shapes.csv", "--stability-csv", dir / "stab.csv",
                        "--synth-csv", dir / "synth.csv", "--modes-uff", dir / "modes.uff"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto out = Lines(r.Out);
    ASSERT_EQ(out.size(), 4u) << r.Out;
    const std::regex line(
        R"(mode [1-4]  f [0-9]+\.[0-9]{2} Hz  damping [0-9]\.[0-9]{3} %  MPC [01]\.[0-9]{3})");
    for (const auto& l : out)
        EXPECT_TRUE(std::regex_match(l, line)) << l;

    const auto modes = Lines(Slurp(dir / "modes.csv"));
    ASSERT_EQ(modes.size(), 5u);
    EXPECT_EQ(modes[0], "mode,frequency_Hz,damping_ratio,mpc");
    EXPECT_EQ(modes[1].rfind("1,", 0), 0u);
    const auto shapes = Lines(Slurp(dir / "shapes.csv"));
    ASSERT_EQ(shapes.size(), 1u + 4 * TBeam::Points);
    EXPECT_EQ(shapes[0], "mode,node,direction,real,imag");
    // The roving point of FRF 9 is the hammer's, node 9, in +Z.
    EXPECT_EQ(shapes[9].rfind("1,9,3,", 0), 0u) << shapes[9];
    const auto stab = Lines(Slurp(dir / "stab.csv"));
    EXPECT_EQ(stab[0], "order,frequency_Hz,damping_ratio,stable");
    EXPECT_GT(stab.size(), 100u);
    for (int i = 1; i <= TBeam::Points; ++i) {
        const auto synth = Lines(Slurp(dir / ("synth-" + std::to_string(i) + ".csv")));
        EXPECT_EQ(synth[0], "frequency_Hz,real,imag");
        EXPECT_EQ(synth.size(), 1u + 2121) << "lines 20 to 550 Hz, 0.25 Hz apart";
    }
    // One dataset 55 per mode after the header and the units; the synthesis
    // is itself an FRF file the fit reads.
    const std::string uff = Slurp(dir / "modes.uff");
    int datasets55 = 0;
    for (std::size_t at = 0; (at = uff.find("\n    55\n", at)) != std::string::npos; ++at)
        ++datasets55;
    EXPECT_EQ(datasets55, 4);
    EXPECT_EQ(uff.rfind("    -1\n   151\n", 0), 0u);
    EXPECT_NE(uff.find("   164\n"), std::string::npos);
    const TRun again = Fit({dir / "synth-1.csv", "--max-order", "24"});
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(Lines(again.Out).size(), 4u) << again.Out;
}

TEST(FitCommandTest, MistakesExitWithTheirStatusAndWriteNothing) {
    TTempFolder dir;
    const std::string beam = BeamFile(dir);
    const std::vector<std::complex<double>> h(40, {1, 1});
    std::ofstream(dir / "other.uff") << ufftext::Ascii58(h, 1.0);
    std::ofstream(dir / "empty.uff") << "    -1\n   151\nx\n    -1\n";
    // One of the beam's FRFs again, said to be a mobility.
    std::string mobility = ufftext::Ascii58(TBeam().Frfs().Frfs()[0].H, 0.25, {1, 3, 99, 3});
    const std::string acceleration = ufftext::Printf("%10d%5d%5d%5d ", 12, 1, 0, 0);
    mobility.replace(mobility.find(acceleration), acceleration.size(),
                     ufftext::Printf("%10d%5d%5d%5d ", 11, 1, 0, 0));
    std::ofstream(dir / "mobility.uff") << mobility;
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);
    const struct {
        std::vector<std::string> Args;
        int Status;
        const char* Message;
    } cases[] = {
        {{"--bogus", beam}, 2, "Unknown option --bogus"},
        {{}, 2, "No input"},
        {{beam, "--max-order", "33"}, 2, "--max-order must be an even number"},
        {{beam, "--stable-mac", "0"}, 2, "--stable-mac must be a percentage"},
        {{beam, "--frf-type", "inertance"}, 2, "Unknown FRF type 'inertance'"},
        {{beam, "--band", "700", "800"}, 2, "lies outside the data"},
        {{beam, "--band", "20"}, 2, "Missing value for --band"},
        {{beam, "--band", "100", "105"}, 2, "too few for --max-order 64"},
        {{dir / "missing.uff"}, 1, "cannot open"},
        {{dir / "empty.uff"}, 1, "holds no FRF"},
        {{beam, dir / "other.uff"}, 1, "differs from"},
        {{beam, dir / "mobility.uff"}, 1, "(accelerance and mobility): choose one with --frf-type"},
        {{beam, "--band", "20", "550", "--stability-csv", dir / "no/such/folder/s.csv"},
         1,
         "no folder"},
        // Pictures need a drawing layer above the fit's; this run has none.
        {{beam, "--band", "20", "550", "--pictures", out + "/pictures"}, 1, "cannot draw pictures"},
        {{beam, "--pictures"}, 2, "Missing value for --pictures"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Args;
        for (const char* opt : {"--modes-csv", "--shapes-csv", "--modes-uff"}) {
            args.push_back(opt);
            args.push_back(out + "/" + (opt + 2));
        }
        const TRun r = Fit(args);
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_TRUE(std::filesystem::is_empty(out));
    }
}

// A band the fit refuses becomes a usage error naming the option that
// changes it: the band when the fit took the band the hammer excited (the
// user gave neither it nor the order), else the order.
TEST(FitCommandTest, ARefusedBandNamesTheOptionToChange) {
    TFrfSet set = TBeam().Frfs();
    std::vector<double> force(set.Frequency().size(), 0.01);
    std::fill(force.begin(), force.begin() + 20, 1.0);
    set.SetForcePower(force);
    auto refusal = [&](const TFitSettings& asked) {
        try {
            CommandFitSettings(asked, set);
        } catch (const TUsageError& e) {
            return std::string(e.what());
        }
        return std::string("no refusal");
    };
    const std::string excited = refusal({});
    EXPECT_TRUE(excited.starts_with("The band the hammer excited, 0 to ")) << excited;
    EXPECT_TRUE(excited.ends_with(
        " holds 20 lines, too few for model order 64: give a wider band with --band LO HI"))
        << excited;
    TFitSettings narrow;
    narrow.BandLow = set.Frequency()[1];
    narrow.BandHigh = set.Frequency()[10];
    narrow.MaxOrder = 40;
    EXPECT_EQ(refusal(narrow), "The band holds 10 lines, too few for --max-order 40");
}

// A diagram whose highest orders still add modes is named, with the way
// out: a higher --max-order when one was given below the highest; an order
// the fit chose rises until the modes stop coming, and says nothing.
TEST(FitCommandTest, SaysWhenTheHighestOrdersStillAddModes) {
    TTempFolder dir;
    const std::string beam = BeamFile(dir);
    const std::string warning = "harkon3 fit: the highest orders still add stable poles: ";
    const struct {
        std::vector<std::string> Order;
        const char* Told; // nullptr: no warning
    } cases[] = {
        {{"--max-order", "20"}, "raise --max-order"},
        {{"--max-order", "40"}, nullptr},
        {{}, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {beam, "--band", "20", "550"};
        args.insert(args.end(), c.Order.begin(), c.Order.end());
        const TRun r = Fit(args);
        SCOPED_TRACE(c.Order.empty() ? "chosen" : c.Order[1]);
        ASSERT_EQ(r.Status, 0) << r.Err;
        if (c.Told)
            EXPECT_EQ(r.Err, warning + c.Told + "\n");
        else
            EXPECT_EQ(r.Err, "");
    }
}

// The pictures are drawn by whoever runs the command: what it draws lands in
// the folder, made when missing, beside the other files, and a drawing that
// fails leaves no file at all.
TEST(FitCommandTest, PicturesGoIntoTheirFolderOrNothingIsWritten) {
    TTempFolder dir;
    const std::string beam = BeamFile(dir);
    int modes = -1;
    const TFitPictures drawn = [&](const TFrfSet& set, const TModalFit& fit) {
        EXPECT_EQ(set.Frfs().size(), std::size_t(TBeam::Points));
        modes = int(fit.Modes().size());
        return std::vector<std::pair<std::string, std::string>>{{"a.png", "A"}, {"b.png", "B"}};
    };
    const std::string pictures = dir / "new/pictures";
    TRun r =
        Fit({beam, "--band", "20", "550", "--pictures", pictures, "--modes-csv", dir / "modes.csv"},
            drawn);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(modes, 4);
    EXPECT_EQ(Slurp(pictures + "/a.png"), "A");
    EXPECT_EQ(Slurp(pictures + "/b.png"), "B");

    const TFitPictures failing =
        [](const TFrfSet&, const TModalFit&) -> std::vector<std::pair<std::string, std::string>> {
        throw std::runtime_error("no fonts");
    };
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);
    r = Fit({beam, "--band", "20", "550", "--pictures", out + "/pictures", "--modes-csv",
             out + "/modes.csv"},
            failing);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "harkon3 fit: no fonts\n");
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// The plate's FRFs as one universal file: the hammer at its 25 points, the
// accelerometers fixed at the given grid points (nodes 101...), each
// reference's FRFs times its scale, lines step Hz apart from 0 to 300 Hz.
// The values are receptances; the runs say so with --frf-type.
std::string PlateFile(const TTempFolder& dir, const std::string& name,
                      const std::vector<int>& references, const std::vector<double>& scale,
                      double step = 0.2, int points = TPlate::Grid * TPlate::Grid,
                      int firstNode = 101) {
    const TPlate plate;
    std::string text;
    for (std::size_t a = 0; a < references.size(); ++a)
        for (int p = 0; p < points; ++p) {
            std::vector<std::complex<double>> h;
            for (int k = 0; k * step <= 300; ++k)
                h.push_back(scale[a] * plate.Receptance(references[a], p, k * step));
            text += ufftext::Ascii58(h, step, {firstNode + int(a), 3, p + 1, 3});
        }
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
}

// Several references: the poly-reference fit says so and finds both members
// of each of the plate's close pairs (eight modes); its shapes are on the 25
// struck points with the reference each was scaled through.
// --references single gives the one-reference fit of the same files, which
// says nothing of references and writes today's columns.
TEST(FitCommandTest, SeveralReferencesAreFittedTogetherUnlessToldSingle) {
    TTempFolder dir;
    const std::string plate = PlateFile(dir, "plate.uff", {1, 7}, {1, 1});
    const std::vector<std::string> common = {
        plate,         "--frf-type",     "receptance", "--shapes-csv", dir / "shapes.csv",
        "--modes-uff", dir / "modes.uff"};
    TRun r = Fit(common);
    ASSERT_EQ(r.Status, 0) << r.Err;
    auto out = Lines(r.Out);
    ASSERT_EQ(out.size(), 9u) << r.Out;
    EXPECT_EQ(out[0], "poly-reference fit, 2 references: node 101 +Z, node 102 +Z");
    auto shapes = Lines(Slurp(dir / "shapes.csv"));
    ASSERT_EQ(shapes.size(), 1u + 8 * 25);
    EXPECT_EQ(shapes[0], "mode,node,direction,reference,real,imag");
    EXPECT_TRUE(std::regex_match(shapes[7], std::regex(R"(1,7,3,10[12]\+Z,[-0-9.e]+,[-0-9.e]+)")))
        << shapes[7];
    const std::string uff = Slurp(dir / "modes.uff");
    std::size_t datasets = 0;
    for (std::size_t at = 0; (at = uff.find("    -1\n    55\n", at)) != std::string::npos; ++at)
        ++datasets;
    EXPECT_EQ(datasets, 8u);

    std::vector<std::string> single = common;
    single.insert(single.end(), {"--references", "single"});
    r = Fit(single);
    ASSERT_EQ(r.Status, 0) << r.Err;
    out = Lines(r.Out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].rfind("mode 1  f ", 0), 0u) << r.Out;
    EXPECT_LT(out.size(), 8u) << "the one-reference fit separated the pairs:\n" << r.Out;
    shapes = Lines(Slurp(dir / "shapes.csv"));
    EXPECT_EQ(shapes[0], "mode,node,direction,real,imag");
    EXPECT_EQ(shapes.size(), 1 + out.size() * 50);
}

// Sets a fit with several references cannot use are refused with the
// reason, exit status 1, and nothing written.
TEST(FitCommandTest, BadReferenceSetsExitWithTheReasonAndWriteNothing) {
    TTempFolder dir;
    const std::string plate = PlateFile(dir, "plate.uff", {1, 7}, {1, 1});
    const struct {
        std::string Extra;
        int Status;
        const char* Message;
    } cases[] = {
        {PlateFile(dir, "axis.uff", {13}, {1}, 0.25, 25, 103), 1,
         "axis (1201 lines, 0 to 300 Hz) differs from"},
        {PlateFile(dir, "one.uff", {13}, {1}, 0.2, 1, 103), 1,
         "Reference node 103 +Z was measured at 1 of the 25 points"},
        {PlateFile(dir, "deaf.uff", {13}, {1e-5}, 0.2, 25, 103), 1,
         "Reference node 103 +Z sees nothing in the band"},
        {"--references", 2, "Missing value for --references"},
    };
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        const TRun r = Fit({plate, c.Extra, "--frf-type", "receptance", "--modes-csv",
                            out + "/modes.csv", "--shapes-csv", out + "/shapes.csv"});
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_TRUE(std::filesystem::is_empty(out));
    }
    const TRun r = Fit({plate, "--references", "two"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "harkon3 fit: --references takes single or all, not two\n");
}

} // namespace

// A file we wrote holds the force autospectrum: with no --band the fit takes
// the band the hammer excited, where analyse fits too, not the noise above.
TEST(FitCommandTest, WithoutABandTheExcitedBandIsFitted) {
    using namespace frfrig;
    const TScenario& scenario = ThreeModes();
    const TFrfEstimator e = Measure(scenario, scenario.Settings);
    TTempFolder dir;
    WriteUff(dir / "m.uff", e, TUffOptions{});
    const TFrfSet set = TFrfSet::Load({dir / "m.uff"});
    const double top = e.ExcitedBandLimit(10);
    EXPECT_NEAR(set.ExcitedBandTop(10), top, 1e-4 * top);
    EXPECT_LT(top, e.Frequency(e.Lines() - 1) / 2) << "the band is narrower than the data";

    const TRun r = Fit({dir / "m.uff"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::vector<double> found;
    const std::regex line(R"(mode [0-9]+  f ([0-9.]+) Hz .*)");
    for (const auto& l : Lines(r.Out)) {
        std::smatch m;
        if (std::regex_match(l, m, line)) found.push_back(std::stod(m[1]));
    }
    for (const TModeSpec& m : scenario.Modes) {
        bool near = false;
        for (double f : found)
            near = near || std::fabs(f - m.Frequency) < 0.005 * m.Frequency;
        EXPECT_TRUE(near) << m.Frequency << " Hz in\n" << r.Out;
    }
    // An FRF CSV holds no force: the whole axis, as before.
    TFrfSet csv;
    csv.Add(set.Frfs()[0], set.Frequency());
    EXPECT_EQ(csv.ExcitedBandTop(10), 0);
}
