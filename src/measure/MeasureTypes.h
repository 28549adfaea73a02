#pragma once
// Enumerations of the measurement that the session, the settings, the
// dialogs and the exports share. The numeric values are stored and shown, so
// they stay.

enum TRecordingMode { rmCapture = 0, rmContinuous = 1 };

enum TAveragingKind {
    akLinearInfinite = 0,
    akLinearFinite = 1,
    akPeakHold = 2,
    akNone = 3
};

enum TResetMode { rsManual = 0, rsAuto = 1 };

// The sounds announcing a capture; each kind has a file of its own.
enum TAlertKind {
    alSuccessfulCapture = 0,
    alCaptureProblem = 1,
    alAveragesDone = 2,
    alLastPoint = 3,
    alWarning = 4
};

// Where a measurement stands.
enum TSessionState {
    ssStopped,          // the recorder is not running
    ssSearching,        // recording, armed: the next trigger is captured
    ssWaitingForReset,  // a capture was taken; the operator re-arms
    ssAutoRearm,        // re-armed by itself after a capture
    ssFinished,         // a finite average is complete; nothing more is counted
    ssContinuous        // the newest block is analysed every tick
};

// What the re-arm control offers. Its picture index is kept beside it, since
// some steps change the caption and leave the picture.
enum TResetCaption { rcInactive, rcSearching, rcAuto, rcReset };

// What a capture is turned into: the force channel's spectrum, or the
// frequency response function between the force and a response channel.
enum TMeasurement { mtSpectrum = 0, mtFrf = 1 };
