#pragma once
// Enumerations of the acquisition controller that the settings, the dialogs
// and the exports share. The numeric values are stored and shown, so they stay.

enum TRecordingMode { rmCapture = 0, rmContinuous = 1 };

enum TAveragingKind {
    akLinearInfinite = 0,
    akLinearFinite = 1,
    akPeakHold = 2,
    akNone = 3
};

enum TResetMode { rsManual = 0, rsAuto = 1 };
