#pragma once
// TChartAxis: one axis of a TChart. It keeps the range the chart model asks
// for (fixed or automatic per side), the look settings the tools change, and
// converts between values and pixels once the chart has laid itself out.

#include <QFont>
#include <QString>
#include <memory>
#include <vector>

#include "charts/AxisMarkLabels.h"
#include "charts/ChartTypes.h"

class QCPAxis;
class TChart;

class TChartAxis {
public:
    TChartAxis(TChart* chart, int index, QCPAxis* axis);
    ~TChartAxis();

    int Index() const { return FIndex; }
    bool Horizontal() const {
        return FIndex == caBottom || FIndex == caTop || FIndex == caDepthTop;
    }
    TChart* ParentChart() const { return FChart; }
    QCPAxis* PlotAxis() const { return FAxis; }

    // Range. With an automatic side the value follows the data at each draw.
    double Minimum() const { return FMinimum; }
    void SetMinimum(double v) { FMinimum = v; }
    double Maximum() const { return FMaximum; }
    void SetMaximum(double v) { FMaximum = v; }
    bool Automatic() const { return FAutomaticMinimum && FAutomaticMaximum; }
    void SetAutomatic(bool v) { FAutomaticMinimum = FAutomaticMaximum = v; }
    bool AutomaticMinimum() const { return FAutomaticMinimum; }
    void SetAutomaticMinimum(bool v) { FAutomaticMinimum = v; }
    bool AutomaticMaximum() const { return FAutomaticMaximum; }
    void SetAutomaticMaximum(bool v) { FAutomaticMaximum = v; }
    // Fixed range: the limits are ordered, a minimal span is kept and both
    // sides stop being automatic.
    void SetMinMax(double a, double b);
    // Data range of the visible series on this axis (non-finite values are
    // ignored). False when there is no data.
    bool CalcMinMax(double& min, double& max) const;
    // Apply the data range to the automatic sides.
    void AdjustMaxMin();

    // Value <-> pixel (widget coordinates), valid after a layout.
    double CalcPosValue(double value) const;
    double CalcPosPoint(double pixel) const;
    // Length in pixels (0 before the first layout).
    int IAxisSize() const;

    // Look.
    int LabelsSeparation() const { return FLabelsSeparation; }
    void SetLabelsSeparation(int percent) { FLabelsSeparation = percent < 0 ? 0 : percent; }
    TAxisLabelStyle LabelStyle() const { return FLabelStyle; }
    void SetLabelStyle(TAxisLabelStyle v) { FLabelStyle = v; }
    bool GridVisible() const { return FGridVisible; }
    void SetGridVisible(bool v) { FGridVisible = v; }
    bool MinorTicksVisible() const { return FMinorTicksVisible; }
    void SetMinorTicksVisible(bool v) { FMinorTicksVisible = v; }
    bool Logarithmic() const { return FLogarithmic; }
    void SetLogarithmic(bool v) { FLogarithmic = v; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; }
    // Title. A caption may begin with a carriage return (a blank first row);
    // a negative size asks for extra room above the title.
    QString TitleCaption() const { return FTitleCaption; }
    void SetTitleCaption(const QString& v) { FTitleCaption = v; }
    int TitleSize() const { return FTitleSize; }
    void SetTitleSize(int v) { FTitleSize = v; }
    QFont TitleFont() const { return FTitleFont; }
    void SetTitleFont(const QFont& f) { FTitleFont = f; }
    // Number format of the value labels ("0.###" style); empty = general.
    QString ValuesFormat() const { return FValuesFormat; }
    void SetValuesFormat(const QString& v) { FValuesFormat = v; }
    // A fixed step between the labels of a linear axis (a phase in 90
    // degree steps, say) instead of one chosen from the axis length; 0 (the
    // default) chooses.
    double Increment() const { return FIncrement; }
    void SetIncrement(double v) { FIncrement = v > 0 ? v : 0; }

    // The range drawn for lo..hi: unchanged unless it is empty or too narrow
    // to label, when it is widened around its middle.
    static void ReadableRange(double& lo, double& hi, bool logarithmic);

    // Push the model's state into the drawing axis (called by the chart
    // while it draws).
    void ApplyToPlot();
    // The labelled points shown beside the scale of a horizontal axis (none
    // on other axes).
    const TAxisMarkLabels* MarkLabels() const { return FMarkLabels.get(); }

private:
    void ApplyTicker();
    // Labelled points of the visible series on this (horizontal) axis.
    std::vector<TAxisMarkLabels::TEntry> PointLabels() const;
    double MarksHeadroom(double lo, double hi) const;

    TChart* FChart;
    int FIndex;
    QCPAxis* FAxis;
    double FMinimum = 0.0;
    double FMaximum = 0.0;
    bool FAutomaticMinimum = true;
    bool FAutomaticMaximum = true;
    int FLabelsSeparation = 10;
    TAxisLabelStyle FLabelStyle = talAuto;
    bool FGridVisible = true;
    bool FMinorTicksVisible = true;
    bool FLogarithmic = false;
    bool FVisible = true;
    QString FTitleCaption;
    int FTitleSize = 0;
    QFont FTitleFont;
    QString FValuesFormat;
    double FIncrement = 0;
    std::unique_ptr<TAxisMarkLabels> FMarkLabels;
    int FBaseLabelPadding = 0;
    int FBasePadding = 0;
};
