#pragma once
// TAudioSettings: what the main window keeps in the per-user settings store:
// the measurement's settings and the window's own. The member initialisers
// are the values a first start uses.

#include "measure/AcquisitionSettings.h"
#include "measure/FrfOptions.h"
#include "measure/MeasureTypes.h"

#include <QString>
#include <cstdint>

struct TAudioSettings : TAcquisitionSettings {
    // window
    bool Maximized = true;
    int32_t Width = 955;
    int32_t Height = 550;
    int32_t Left = 24;
    int32_t Top = 96;
    int32_t PanelMainHeight = 670;  // stored, never applied
    int32_t PanelMainWidth = 955;   // stored, never applied
    int32_t SignalChartForce = 0;   // written at close, never read
    int32_t SpectrumChartAve = 243; // height of the spectrum chart (splitter)
    // The recording device's name beside its index, so that a device that
    // moved in the list, or went away, is recognised at the next start.
    QString RecordingDeviceName;
    // The list of the average's hits is shown beside the charts.
    bool ShowHitList = false;
    // Where it is docked (HitListBottom, HitListRight or HitListLeft) and
    // its height there (below the charts) or width (beside them); 0: the
    // default size.
    static constexpr int32_t HitListLeft = 1, HitListRight = 2, HitListBottom = 8;
    int32_t HitListArea = HitListBottom;
    int32_t HitListSize = 0;
    // What a capture is turned into, and the FRF's channels and calibration.
    TMeasurement Measurement = mtSpectrum;
    TFrfOptions Frf;
    // Several channels: the channel table as CSV (TChannelTable::CsvText),
    // which takes the place of Frf's channels, nodes and calibration. Empty:
    // the two channels of Frf. Checked when the window applies it, not here:
    // a table that no longer validates is dropped with a message.
    QString ChannelTable;
    // The folder of the last modal test made or opened: where "New test…"
    // and "Open test…" start. Empty: none yet.
    QString LastTestFolder;
    // The points and lines files of the last test made: "New test…" offers
    // them again. Empty: none.
    QString LastTestPoints;
    QString LastTestLines;

    // Puts every value the menus and dialogs could never produce back to its
    // first-start value, so a hand-edited or damaged store cannot start the
    // acquisition in a state it cannot handle.
    void Sanitize();
    // The same for the measurement and the FRF settings alone.
    void SanitizeFrf();

    bool operator==(const TAudioSettings&) const = default;
};
