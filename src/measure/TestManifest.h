#pragma once
// TTestManifest: the contents of a test folder's "test.json", and the one
// place that turns them into JSON text and back. The manifest is the record
// of the test: the plan, the setup, and per measured point the files that
// hold it with their size and CRC-32, so a file lost or damaged is noticed
// when the test opens. Reading checks every value's type and range, since
// the file may have been edited, damaged or written by a newer program; a
// refusal names the file and the entry.

#include "files/DurableFile.h"
#include "measure/TestPlan.h"
#include "measure/TestSetup.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A file of the test: its path relative to the test folder.
struct TTestFile {
    std::string Path;
    TFileCheck Check;
    bool operator==(const TTestFile&) const = default;
};

// One accepted hit of a point, as it was captured.
struct TTestHit {
    int Capture = 0;      // number of the capture in its recording, from 1
    double StartTime = 0; // seconds into the recording
    double PeakPercent = 0;
    bool Clipped = false;
    bool DoubleHit = false;
    std::vector<std::string> Warnings;
    TTestFile Wav; // the raw force and response, stereo
    bool operator==(const TTestHit&) const = default;
};

struct TMeasuredPoint {
    int Node = 0;
    int Take = 1;          // the how-many-th measurement of the point
    std::string Recording; // where the hits came from (a file name, or empty)
    std::string Time;      // UTC, ISO 8601
    int Averages = 0;      // hits in the FRF
    TTestFile Frf;         // H, coherence, both autospectra (universal file)
    std::vector<TTestHit> Hits;
    bool operator==(const TMeasuredPoint&) const = default;
};

// The fit kept in the test: what it was fitted from and with, and the
// files that hold its modes (DIR/modes/fitN/...).
struct TTestFit {
    int Number = 1;   // the how-many-th fit of the test
    std::string Time; // UTC, ISO 8601
    // The settings it ran with: the band in Hz (no top: the data's last
    // line), the model order, the frequencies asked for (none: the
    // automatic choice), the stability tolerances, the FRF type fitted.
    double BandLow = 0;
    std::optional<double> BandHigh;
    int MaxOrder = 0;
    std::vector<double> Modes;
    double StableFrequency = 0, StableDamping = 0, StableMac = 0;
    TFrfType Type = ftAccelerance;
    // The measured points it was fitted from: node and take, plan order.
    std::vector<std::pair<int, int>> Points;
    int ModeCount = 0;
    bool UnitModalMass = false;
    TTestFile ModesCsv;  // mode,frequency_Hz,damping_ratio,mpc
    TTestFile ShapesCsv; // mode,node,direction,real,imag
    TTestFile ModesUff;  // 151, 164, a dataset 55 per mode
    bool operator==(const TTestFit&) const = default;
};

struct TTestManifest {
    // A manifest that keeps a fit is format 2: a program that reads format 1
    // would drop the fit at its next save, so it refuses it instead. One
    // without is written as format 1, which both read. A test of several
    // channels (a channel table) is format 3, which the earlier programs
    // refuse: they would measure it with two.
    static constexpr int FormatVersion = 3;
    static constexpr const char* FormatName = "harkon3 modal test";

    int Version = 1; // as read; ManifestText writes the one the contents need
    // Counts the saves, so that a save notices that another one came first.
    int Revision = 0;
    TTestPlan Plan;
    TTestSetup Setup;
    std::vector<TMeasuredPoint> Points; // in the order they were measured
    std::optional<TTestFit> Fit;
    bool operator==(const TTestManifest&) const = default;
};

std::string ManifestText(const TTestManifest& manifest);
// name stands for the file in messages. Raises "<name> was written by a
// newer version ..." for a later format, "<name> is damaged: ..." or "<name>:
// ..." for anything else that is not a manifest this program wrote.
TTestManifest ParseManifest(const std::string& text, const std::string& name);
