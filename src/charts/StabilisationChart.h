#pragma once
// TStabilisationChart: the stabilisation diagram of a modal fit. Every pole
// of every model order stands at (frequency, order), its marker telling its
// class: new (a grey ring), stable in frequency (a blue plus), also in
// damping (an orange triangle), also in shape (a green diamond). The picked
// poles wear a red ring with a dotted line down to the frequency axis. Under
// the poles, on a logarithmic axis of its own at the right, a mode indicator
// (the sum of |H| of all FRFs, or the CMIF) shows the peaks the poles stand
// for, and the fitted band is shaded.
//
// The mouse: a click goes to OnClick (in frequency and order; the view
// decides what it picks), a drag across the plot sets a band (OnBandDragged),
// the wheel zooms the frequency axis round the pointer, the right button
// pans it and a double click shows every line.
//
// Each class of marker is one graph, so thousands of poles draw as quickly
// as one spectrum line.

#include "charts/Chart.h"

#include <functional>
#include <memory>
#include <vector>

class TBandPickTool;
class TColorBandTool;
class TFastLineSeries;
class TFrequencyPanTool;
class TMarkerSeries;
class TStabilisation;

class TStabilisationChart : public TChart {
    Q_OBJECT
public:
    // Pixels from a marker that still hit it.
    static constexpr double ClickReach = 10;

    explicit TStabilisationChart(QWidget* parent = nullptr);
    ~TStabilisationChart() override;

    // The poles to show (null: none). The picks go with the diagram.
    void SetDiagram(std::shared_ptr<const TStabilisation> diagram);
    const std::shared_ptr<const TStabilisation>& Diagram() const { return FDiagram; }
    // Indices into the diagram's poles.
    void SetSelected(const std::vector<int>& poles);
    const std::vector<int>& Selected() const { return FSelected; }
    // Curves on the right axis over the frequency axis (line 0 and values
    // that are not positive are left out); title names them with their unit.
    void SetIndicator(const std::vector<double>& frequency,
                      const std::vector<std::vector<double>>& curves, const QString& title);
    // The fitted band, shaded.
    void SetBand(double lo, double hi);
    // The frequencies drawn. ShowBand: the band with a margin each side,
    // within the indicator's lines; ShowAllLines: every line.
    void SetFrequencyRange(double lo, double hi);
    void ShowBand();
    void ShowAllLines();
    // A line of text across the plot (no FRFs, no poles...); empty hides it.
    void SetNote(const QString& text);

    // Where a pole's marker is drawn, in widget pixels (after a draw).
    QPointF PolePixel(int pole) const;
    // The scales of the plot: pixels per hertz and per order.
    double PixelsPerHz() const;
    double PixelsPerOrder() const;
    // The count of markers drawn in each class 0..3.
    int ClassCount(int stable) const;

    // A click in the plot, as a frequency and an order.
    std::function<void(double frequency, double order)> OnClick;
    std::function<void(double lo, double hi)> OnBandDragged;

protected:
    void wheelEvent(QWheelEvent* e) override;

private:
    void FillPoles();
    void FillSelected();
    void PlaceOrderAxis();

    std::shared_ptr<const TStabilisation> FDiagram;
    std::vector<int> FSelected;
    std::unique_ptr<TMarkerSeries> FClass[4];
    std::unique_ptr<TMarkerSeries> FPicked;
    std::vector<std::unique_ptr<TFastLineSeries>> FCurves;
    std::unique_ptr<TColorBandTool> FBand, FDragBand;
    std::unique_ptr<TBandPickTool> FPick;
    std::unique_ptr<TFrequencyPanTool> FPan;
    std::vector<QCPItemStraightLine*> FPickLines; // owned by the plot
    QCPItemText* FNote = nullptr;                 // owned by the plot
    double FBandLow = 0, FBandHigh = 0;
    double FFirstLine = 0, FLastLine = 0; // of the indicator, above 0 Hz
};
