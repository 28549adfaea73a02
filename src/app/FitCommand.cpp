/*
 * Runs "harkon3 fit" from start to finish and offers its later steps to the other fitting
 * commands. The order is: parse the arguments, load the FRF set, settle the settings, fit, write
 * the files asked for, and print the modes. A TUsageError becomes exit status 2 and any other
 * std::exception exit status 1, each printed to err after "harkon3 fit: ". All output texts and
 * pictures are built before WriteFilesAtomically is called.
 */
#include "app/FitCommand.h"

#include "files/AtomicWrite.h"
#include "modal/ModalFiles.h"

#include <filesystem>
#include <utility>

namespace {

// OUT, or OUT-<n> before its extension when there are several.
std::string Numbered(const std::string& path, int n, int count) {
    // Example: "out/synth.csv" with n 2 and count 3 gives "out/synth-2.csv". A count of 1 returns
    // the path as given, and a path with no extension just gets "-2" appended.
    if (count == 1) return path;
    const std::filesystem::path p(path);
    return (p.parent_path() /
            (p.stem().string() + "-" + std::to_string(n) + p.extension().string()))
        .string();
}

} // namespace

TFitSettings CommandFitSettings(const TFitSettings& asked, const TFrfSet& set) {
    TFitSettings settings;
    try {
        // Band refusals become usage errors that say what to change. fbExcitedNarrow adds a hint
        // to use --band, fbBelowOrder reports the line count against the order, and any other kind
        // keeps its own message.
        settings = FitSettingsFor(asked, set);
    } catch (const TFitBandError& e) {
        // Neither the band nor the order was given: the band is the way out.
        if (e.Kind() == TFitBandError::fbExcitedNarrow)
            throw TUsageError(std::string(e.what()) + ": give a wider band with --band LO HI");
        if (e.Kind() == TFitBandError::fbBelowOrder)
            throw TUsageError("The band holds " + std::to_string(e.Lines()) +
                              " lines, too few for --max-order " + std::to_string(e.Order()));
        throw TUsageError(e.what());
    }
    // Files that disagree on the FRF type: the option settles it.
    if (!settings.Type) {
        try {
            // Called only to learn whether the files agree on one type, and its result is
            // discarded. A runtime_error gets the --frf-type hint appended and stays a runtime
            // error, so it exits with status 1.
            set.Type(std::nullopt);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(std::string(e.what()) + ": choose one with --frf-type");
        }
    }
    return settings;
}

void WriteFitFiles(const TFitRequest& r, const TModalFit& fit, const TFrfSet& set,
                   std::vector<std::pair<std::string, std::string>> pictures) {
    // Every file's text first: nothing is written unless all can be.
    std::vector<TFileText> files;
    auto add = [&](const std::string& path, std::string text) {
        // Each file is labelled by its extension: ".png" paths as a picture, all others as a fit
        // result.
        files.push_back({path, std::move(text), path.ends_with(".png") ? "picture" : "fit result"});
    };
    if (!r.ModesCsv.empty()) add(r.ModesCsv, ModesCsvText(fit));
    if (!r.ShapesCsv.empty()) add(r.ShapesCsv, ShapesCsvText(fit));
    if (!r.StabilityCsv.empty()) add(r.StabilityCsv, StabilityCsvText(fit));
    const int frfs = static_cast<int>(set.Frfs().size());
    // One synthesized file per FRF, numbered from 1, with numbers added only when there is more
    // than one FRF.
    if (!r.SynthCsv.empty())
        for (int o = 0; o < frfs; ++o)
            add(Numbered(r.SynthCsv, o + 1, frfs), SynthCsvText(fit, set, o));
    if (!r.ModesUff.empty()) add(r.ModesUff, ModesUffText(fit));
    if (!pictures.empty()) {
        // The folder is made when missing, once everything is drawn.
        const std::filesystem::path folder(r.Pictures);
        // The picture bytes are moved out of pictures, which is taken by value.
        for (auto& [name, bytes] : pictures)
            add((folder / name).string(), std::move(bytes));
        std::error_code ec;
        // The folder is made only after every text has been built, so an error while building
        // leaves no new folder. An error code is tolerated when the folder exists anyway.
        // Otherwise the error is thrown before any file is written.
        std::filesystem::create_directories(folder, ec);
        if (ec && !std::filesystem::is_directory(folder))
            throw std::runtime_error("Cannot create the folder " + r.Pictures + ": " +
                                     ec.message());
    }
    WriteFilesAtomically(files);
}

void PrintFitModes(const TModalFit& fit, std::ostream& out, std::ostream& err,
                   const std::string& prefix) {
    const std::string kind = FitKindLine(fit);
    // Printed only when FitKindLine gives text.
    if (!kind.empty()) out << kind << '\n';
    int n = 0;
    for (const TFittedMode& m : fit.Modes())
        out << FittedModeLine(++n, m) << '\n';
    // Both notes go to err, so out holds only the kind line and the mode lines.
    if (fit.Modes().empty()) err << prefix << ": no stable mode in the band\n";
    if (fit.TopOrdersAddModes()) err << prefix << ": " << TopOrdersWarning(fit) << '\n';
}

std::string TopOrdersWarning(const TModalFit& fit) {
    return std::string("the highest orders still add stable poles: ") +
           (fit.HigherOrderPossible() ? "raise --max-order"
                                      : "fit narrower bands with --band LO HI");
}

int RunFitCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const TFitPictures& pictures) {
    try {
        const TFitRequest r = ParseFitArguments(args);
        if (r.Help) {
            out << FitUsage();
            return 0;
        }
        // Checked before any file is read, so a build without a drawer fails at once, with status
        // 1.
        if (!r.Pictures.empty() && !pictures)
            throw std::runtime_error("This build of harkon3 cannot draw pictures");
        TFrfSet set = TFrfSet::Load(r.Inputs);
        set.SetRoving(r.Roving);
        const TModalFit fit(set, CommandFitSettings(r.Settings, set));
        // pictures is called only when a folder was named; otherwise decltype yields an empty
        // vector of its return type. Drawing comes before any write, so a drawing failure writes
        // nothing.
        WriteFitFiles(r, fit, set,
                      r.Pictures.empty() ? decltype(pictures(set, fit)){} : pictures(set, fit));
        // Modes are printed after the files are written, so a write failure prints no mode lines.
        PrintFitModes(fit, out, err, "harkon3 fit");
        return 0;
    } catch (const TUsageError& e) {
        err << "harkon3 fit: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        err << "harkon3 fit: " << e.what() << '\n';
        return 1;
    }
}
