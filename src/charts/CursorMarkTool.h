#pragma once
// TCursorMarkTool: base of the mark cursors. It owns the cursor switch, the
// mark series (one point per displayed mark, whose callouts it supplies), the
// mouse-down bookkeeping that tells a click from a drag, and the axis
// settings the cursor changes while it is on.

#include <QString>

#include "charts/SeriesTool.h"

class TCursorMarkTool : public TSeriesTool {
public:
    TCursorMarkTool() = default;
    ~TCursorMarkTool() override;

    bool CursorActive() const { return FCursorActive; }
    void SetCursorActive(bool v);
    TChartSeries* MarkSeries() const { return FMarkSeries; }
    virtual void SetMarkSeries(TChartSeries* s);
    bool DoubleClickClear() const { return FDoubleClickClear; }
    void SetDoubleClickClear(bool v) { FDoubleClickClear = v; }

    virtual void CursorMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void CursorMouseMove(TShiftState shift, int x, int y) = 0;
    virtual void CursorMouseUp(TMouseButton button, TShiftState shift, int x, int y) = 0;
    virtual void GetMarkText(int index, QString& text) = 0;
    virtual void ClearMarks() = 0;
    virtual int MarkCount() const { return 0; }

    // Puts back the axis settings saved when the cursor went on, unless
    // committed marks are still shown.
    void RestoreAxisSettings();

    bool ChartMouseEvent(TChartMouseEvent kind, TMouseButton button, TShiftState shift, int x,
                         int y) override;
    void SeriesRemoved(TChartSeries* s) override;

protected:
    // Clear the mark series and the displayed marks.
    virtual void ClearDisplayed() = 0;
    virtual int DisplayedCount() const = 0;

    bool FCursorActive = true;
    TChartSeries* FMarkSeries = nullptr;
    bool FDoubleClickClear = true;
    // Saved label separation, horizontal grid, vertical grid and horizontal
    // minor ticks; -1 = none saved.
    int FSavedSeparation = -1, FSavedHorizGrid = -1, FSavedVertGrid = -1, FSavedMinorTicks = -1;
    TShiftState FDownShift = 0;
    int FDownX = 0, FDownY = 0;
};
