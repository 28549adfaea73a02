#pragma once
// TChartSeries: a list of points (x and y values, optional per-point labels)
// shown on one horizontal and one vertical axis of a TChart. Callers fill the
// value lists directly or point by point, then Refresh hands them to the
// drawing graph once. Optional marks show a text above each point; the text
// comes from the y value or from OnGetMarkText.

#include <QColor>
#include <QString>
#include <functional>
#include <vector>

#include "charts/ChartTypes.h"

class QCPGraph;
class QCPItemLine;
class TChart;
class TChartAxis;
class TMarkCallout;

class TChartSeries {
public:
    // Derived classes attach to a chart once they are complete.
    TChartSeries() = default;
    virtual ~TChartSeries();
    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;

    TChart* ParentChart() const { return FChart; }
    void SetParentChart(TChart* chart);

    QString Name() const { return FName; }
    void SetName(const QString& v) { FName = v; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& c);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);

    THorizAxis HorizAxis() const { return FHorizAxis; }
    void SetHorizAxis(THorizAxis a);
    TVertAxis VertAxis() const { return FVertAxis; }
    void SetVertAxis(TVertAxis a);
    TChartAxis* GetHorizAxis() const;
    TChartAxis* GetVertAxis() const;

    // Point lists. Writers that change them directly call MarkModified.
    std::vector<double>& XValues() { return FX; }
    const std::vector<double>& XValues() const { return FX; }
    std::vector<double>& YValues() { return FY; }
    const std::vector<double>& YValues() const { return FY; }
    std::vector<QString>& Labels() { return FLabels; }
    const std::vector<QString>& Labels() const { return FLabels; }
    int Count() const { return int(FX.size()); }
    bool HasLabels() const;
    void MarkModified() { FModified = true; }
    bool Modified() const { return FModified; }

    void Clear();
    int AddXY(double x, double y, const QString& label = QString());
    // Hand the lists to the drawing graph (only when they changed).
    void Refresh();
    // Ask the chart to draw again (ignored while it draws).
    void Repaint();

    // Marks above the points.
    bool MarksVisible() const { return FMarksVisible; }
    void SetMarksVisible(bool v) { FMarksVisible = v; }
    bool MarksTransparent() const { return FMarksTransparent; }
    void SetMarksTransparent(bool v) { FMarksTransparent = v; }
    int MarksArrowLength() const { return FMarksArrowLength; }
    void SetMarksArrowLength(int px) { FMarksArrowLength = px; }
    // A mark that would cover an earlier one (in point order) is lifted
    // above it, or left out when there is no room.
    bool MarksAvoidOverlap() const { return FMarksAvoidOverlap; }
    void SetMarksAvoidOverlap(bool v) { FMarksAvoidOverlap = v; }
    std::function<void(TChartSeries* sender, int index, QString& text)> OnGetMarkText;
    QString MarkText(int index);
    // The callouts of the last draw, one per shown point.
    const std::vector<TMarkCallout*>& MarkItems() const { return FMarkItems; }

    QCPGraph* Graph() const { return FGraph; }

    // Drawing hooks used by the chart.
    void BeforePlot();
    void ChartDestroyed();

protected:
    virtual void ConfigureGraph() = 0;
    // Before each drawing, before the data goes to the plot.
    virtual void PrepareDraw() {}
    void PushData();
    void UpdateAxes();
    void ClearMarkItems();

    TChart* FChart = nullptr;
    QCPGraph* FGraph = nullptr;
    QString FName;
    QString FTitle;
    QColor FColor = Qt::red;
    bool FVisible = true;
    THorizAxis FHorizAxis = aBottomAxis;
    TVertAxis FVertAxis = aLeftAxis;
    std::vector<double> FX, FY;
    std::vector<QString> FLabels;
    bool FModified = false;
    bool FMarksVisible = false;
    bool FMarksTransparent = true;
    int FMarksArrowLength = 10;
    bool FMarksAvoidOverlap = false;
    std::vector<TMarkCallout*> FMarkItems;
};
