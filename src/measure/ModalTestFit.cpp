// The modal fit of a test: the FRFs of its measured points as one set, and
// the fit kept in the test's folder beside them.
#include "measure/ModalTest.h"

#include "files/AtomicWrite.h"
#include "files/DurableFile.h"
#include "measure/TestFitInput.h"
#include "modal/ModalFiles.h"
#include "modal/ModalFit.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

TFrfSet TModalTest::FrfSet(std::vector<int>* leftOut) const {
    std::vector<std::string> paths;
    std::vector<int> damaged;
    for (const TTestPoint& pt : Plan().Points())
        if (const TMeasuredPoint* p = Measured(pt.Node)) {
            // Checked as the test was opened; checked again, since the
            // files are read now.
            const std::string path = PathOf(p->Frf);
            if (Damage(p->Node) || CheckFile(path) != p->Frf.Check)
                damaged.push_back(p->Node);
            else
                paths.push_back(path);
        }
    if (leftOut) *leftOut = damaged;
    if (paths.empty())
        throw std::runtime_error("The test in " + FFolder +
                                 (damaged.empty() ? " has no measured point: nothing to fit"
                                                  : " has no intact measured point: nothing to "
                                                    "fit (measure the damaged points again)"));
    TFrfSet set = TFrfSet::Load(paths);
    set.SetRoving(Setup().Roving);
    return set;
}

void TModalTest::SaveFit(const TModalFit& fit, const TFitSettings& settings) {
    const TTestFit* before = Fit();
    const std::string replaced =
        before ? fs::path(before->ModesCsv.Path).parent_path().string() : "";
    auto write = [&](const std::string& folder, int number, TTestManifest& next) {
        TTestFit f;
        f.Number = number;
        f.Time = UtcNow();
        f.BandLow = settings.BandLow;
        if (std::isfinite(settings.BandHigh)) f.BandHigh = settings.BandHigh;
        // The order the fit chose, when it chose: what it is made again with.
        f.MaxOrder = settings.MaxOrder > 0 ? settings.MaxOrder : fit.Stability().MaxOrder();
        f.Modes = settings.Modes;
        f.StableFrequency = settings.Criteria.Frequency;
        f.StableDamping = settings.Criteria.Damping;
        f.StableMac = settings.Criteria.Mac;
        f.Type = fit.Type();
        for (const TTestPoint& pt : Plan().Points())
            if (const TMeasuredPoint* p = Measured(pt.Node); p && !Damage(p->Node))
                f.Points.emplace_back(p->Node, p->Take);
        f.ModeCount = int(fit.Modes().size());
        f.UnitModalMass = fit.UnitModalMass();
        const std::pair<TTestFile*, std::string> files[] = {
            {&f.ModesCsv, ModesCsvText(fit)},
            {&f.ShapesCsv, ShapesCsvText(fit)},
            {&f.ModesUff, ModesUffText(fit)},
        };
        const char* names[] = {"modes.csv", "shapes.csv", "modes.uff"};
        for (int i = 0; i < 3; ++i) {
            const auto& [file, text] = files[i];
            file->Path = folder + "/" + names[i];
            WriteFileAtomically(PathOf(*file), text, "the fit's file");
            file->Check = {text.size(), Crc32(text.data(), text.size())};
        }
        next.Fit = std::move(f);
    };
    Save(ModesFolder, "fit", before ? before->Number + 1 : 1,
         "the fit was not kept; the test is as it was", replaced, write);
}

bool TModalTest::KeepFit(const TModalFit& fit, const TFitSettings& settings) {
    if (fit.Modes().empty()) return false;
    SaveFit(fit, settings);
    return true;
}

TShapeGeometry TModalTest::Geometry() const {
    std::vector<int> measured;
    for (const TTestPoint& p : Plan().Points())
        if (Measured(p.Node) && !Damage(p.Node)) measured.push_back(p.Node);
    return GeometryOfPlan(Plan(), measured);
}

bool TModalTest::FitOutOfDate() const {
    const TTestFit* f = Fit();
    if (!f) return false;
    // Every intact take is one the fit was made from, and every take it was
    // made from is still the point's (a damaged one the fit left out, or
    // one damaged since, does not age it: only measuring does).
    for (const TTestPoint& pt : Plan().Points())
        if (const TMeasuredPoint* p = Measured(pt.Node); p && !Damage(p->Node))
            if (std::find(f->Points.begin(), f->Points.end(), std::pair{p->Node, p->Take}) ==
                f->Points.end())
                return true;
    for (const auto& [node, take] : f->Points) {
        const TMeasuredPoint* p = Measured(node);
        if (!p || p->Take != take) return true;
    }
    return false;
}

std::vector<TKeptMode> TModalTest::KeptModes() const {
    const TTestFit* f = Fit();
    if (!f) throw std::runtime_error("The test in " + FFolder + " keeps no fit");
    return ParseKeptModes(FileText(f->ModesCsv), PathOf(f->ModesCsv), FileText(f->ShapesCsv),
                          PathOf(f->ShapesCsv));
}
