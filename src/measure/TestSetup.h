#pragma once
// TTestSetup: what a modal test fixes when it is created and keeps for every
// point: who roves, the fixed end of each FRF, the hits per point, and the
// settings that define the FRF's frequency axis and units (rate, length,
// zero padding, exponential window, calibration, estimator, type), with the
// trigger and force window the points are captured with. Points measured
// with other axis settings could not be fitted together.

#include "measure/AcquisitionSettings.h"
#include "measure/ChannelTable.h"
#include "measure/FrfOptions.h"
#include "modal/RovingKind.h"

#include <optional>

struct TTestSetup {
    static constexpr int DefaultHitsPerPoint = 3;
    static constexpr int MaxHitsPerPoint = 100;

    TRovingKind Roving = rkHammer;
    int FixedNode = 1;
    int FixedDirection = 3; // 1, 2, 3 = +X, +Y, +Z; negative for -X ...
    int HitsPerPoint = DefaultHitsPerPoint;

    // The frequency axis. A rate of 0 is not known yet: the first recording
    // fixes it.
    int SampleRate = 0;
    int Length = TAcquisitionSettings{}.SigLenSamples;
    int ZeroPadding = 1;
    // Force channel, calibration, FRF type, estimator, exponential window;
    // its nodes and directions are set per point.
    TFrfOptions Frf;

    // Several channels: what each input measures, in place of Frf's force
    // channel and calibration and of the fixed node and direction (which
    // then name the first fixed row, for the record). The rows at the
    // roving end leave their node empty: they measure at the point, each
    // in its own direction (a triaxial sensor), or in the plan's direction
    // of the point when it is the only one (the hammer, or one single-axis
    // sensor). None: the two-channel test of Frf and the fixed end.
    std::optional<TChannelTable> Channels;

    // How a hit is captured.
    int LevelPos = TAcquisitionSettings::TriggerLevelPos; // % of full scale
    int DelaySamples = TAcquisitionSettings::TriggerDelaySamples;
    std::optional<double> ForceWindow; // seconds; none: the end of the capture

    bool operator==(const TTestSetup&) const = default;
};

// Raises with a message a person can act on when a test cannot be measured
// with these settings: hits per point, the fixed node and direction, the
// length, zero padding, rate, trigger and the FRF options on their own.
void CheckTestSetup(const TTestSetup& setup);

// The test's channel table at one point: the rows left without a node get
// the point's node (and, when only one row roves, its direction). The test
// must have a table.
TChannelTable ChannelsAt(const TTestSetup& setup, int node, int pointDirection);
// A measurement's table made a test's: the force row's node left empty in a
// roving-hammer test, the node of the rows at the first response's node (the
// roving sensor, one row or a triaxial's three) in a roving-response test.
TChannelTable RovingTable(TChannelTable table, TRovingKind roving);
// A setup measuring through table, its fixed node and direction taken from
// the force row when it has a node (a roving-response test), else from the
// first response row with one.
// Raises as CheckTestSetup does.
TTestSetup WithChannels(TTestSetup setup, const TChannelTable& table);

class TMeasureSession;

// The settings a test made now would measure with: the session's axis (its
// rate, length, zero padding and FRF options), trigger and force window,
// with who roves, the fixed end and the hits per point given. The window
// makes its tests so: what the operator set up is what the test keeps. A
// session measuring through a channel table of its own (more than the
// options' two channels) gives the test that table (RovingTable), whose
// fixed rows then stand for the fixed end given.
TTestSetup TestSetupFrom(const TMeasureSession& session, TRovingKind roving, int fixedNode,
                         int fixedDirection, int hitsPerPoint);
