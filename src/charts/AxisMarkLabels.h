#pragma once
// TAxisMarkLabels: the labelled points of a horizontal axis (the spectrum
// marks' frequencies) drawn beside its scale rather than in place of it. Each
// point gets a tick of its own colour on the axis, a dotted line up to the
// point and its text below the scale labels, in one of two rows so that
// neighbours do not run into each other. The axis makes the room (Rows()).

#include <qcustomplot.h>

#include <vector>

class TAxisMarkLabels : public QCPLayerable {
public:
    struct TEntry {
        double X = 0, Y = 0; // Y on valueAxis, for the line up to the point
        QString Text;
        int Row = 0;
        QColor Color;
        QCPAxis* ValueAxis = nullptr;
    };

    TAxisMarkLabels(QCustomPlot* plot, QCPAxis* axis);

    void SetEntries(std::vector<TEntry> entries) { FEntries = std::move(entries); }
    const std::vector<TEntry>& Entries() const { return FEntries; }
    // Rows of text below the scale (0 without entries).
    int Rows() const;
    // Height of one row in pixels.
    int RowHeight() const;
    // Where each entry's text was last drawn (empty rect: not drawn).
    const std::vector<QRectF>& DrawnRects() const { return FDrawn; }

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    QCPAxis* FAxis;
    std::vector<TEntry> FEntries;
    std::vector<QRectF> FDrawn;
};
