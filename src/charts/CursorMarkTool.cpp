/*
 * Base bookkeeping for the mark cursors. SetMarkSeries routes the mark series' label callback to
 * GetMarkText and unhooks any series set before. SetCursorActive saves the axis settings when the
 * cursor goes on with nothing displayed and forces its own label, grid and tick settings;
 * RestoreAxisSettings puts the saved ones back once MarkCount is zero. ChartMouseEvent only hands
 * mouse events to the CursorMouse methods of the subclass.
 */
#include "charts/CursorMarkTool.h"

#include "charts/Chart.h"
#include "charts/ChartSeries.h"

TCursorMarkTool::~TCursorMarkTool() {
    // The callback captures this; clearing it stops the series from calling into a destroyed tool.
    if (FMarkSeries) FMarkSeries->OnGetMarkText = nullptr;
}

void TCursorMarkTool::SetMarkSeries(TChartSeries* s) {
    if (FMarkSeries) FMarkSeries->OnGetMarkText = nullptr;
    FMarkSeries = s;
    if (s)
        s->OnGetMarkText = [this](TChartSeries*, int index, QString& text) {
            GetMarkText(index, text);
        };
}

void TCursorMarkTool::SeriesRemoved(TChartSeries* s) {
    TSeriesTool::SeriesRemoved(s);
    // The pointer is dropped so that the destructor and SetMarkSeries do not touch a series that
    // is gone.
    if (s == FMarkSeries) FMarkSeries = nullptr;
}

void TCursorMarkTool::SetCursorActive(bool v) {
    if (v != FCursorActive) {
        FCursorActive = v;
        RepaintChart();
        if (FSeries && FSeries->GetHorizAxis()) {
            TChartAxis* h = FSeries->GetHorizAxis();
            TChartAxis* vert = FSeries->GetVertAxis();
            if (v) {
                // Settings are saved only while nothing is displayed, so switching off and on
                // again with marks still shown keeps the first saved settings instead of the
                // cursor's own.
                if (DisplayedCount() == 0) {
                    FSavedSeparation = h->LabelsSeparation();
                    FSavedHorizGrid = h->GridVisible();
                    FSavedVertGrid = vert->GridVisible();
                    FSavedMinorTicks = h->MinorTicksVisible();
                }
                // Every mark label is drawn, on grid lines of their own.
                h->SetLabelsSeparation(0);
                h->SetGridVisible(true);
                vert->SetGridVisible(false);
                h->SetMinorTicksVisible(false);
            } else {
                RestoreAxisSettings();
            }
        }
    }
    // This runs even when the switch did not change: turning the cursor off with a mark series set
    // always clears the displayed marks and tries to restore.
    if (!v && FMarkSeries) {
        ClearDisplayed();
        RestoreAxisSettings();
    }
}

void TCursorMarkTool::RestoreAxisSettings() {
    // While committed marks remain, the cursor's axis settings stay in place.
    if (MarkCount() != 0 || !FChart) return;
    TChartAxis& bottom = FChart->BottomAxis();
    TChartAxis& left = FChart->LeftAxis();
    // A value below zero means nothing was saved; the defaults are a separation of 10 and visible
    // grids and minor ticks.
    bottom.SetLabelsSeparation(FSavedSeparation >= 0 ? FSavedSeparation : 10);
    bottom.SetGridVisible(FSavedHorizGrid >= 0 ? FSavedHorizGrid != 0 : true);
    left.SetGridVisible(FSavedVertGrid >= 0 ? FSavedVertGrid != 0 : true);
    bottom.SetMinorTicksVisible(FSavedMinorTicks >= 0 ? FSavedMinorTicks != 0 : true);
}

void TCursorMarkTool::CursorMouseDown(TMouseButton, TShiftState shift, int x, int y) {
    // The press state is only stored here; subclasses compare it with later moves and releases to
    // tell a click from a drag.
    FDownShift = shift;
    FDownX = x;
    FDownY = y;
}

bool TCursorMarkTool::ChartMouseEvent(TChartMouseEvent kind, TMouseButton button, TShiftState shift,
                                      int x, int y) {
    if (!FMarkSeries || !FSeries) return false;
    switch (kind) {
    case cmeDown:
        CursorMouseDown(button, shift, x, y);
        break;
    case cmeMove:
        CursorMouseMove(shift, x, y);
        break;
    case cmeUp:
        CursorMouseUp(button, shift, x, y);
        break;
    }
    // The chart may still zoom: a drag is never a click for the marks.
    return false;
}
