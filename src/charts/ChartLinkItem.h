#pragma once
// TChartLinkItem: binds one input (a single analysis, or element InputsItemIndex
// of an analysis list) to one series of an analysis chart. The item is linked
// both ways to what it watches, so a destroyed input clears the binding and
// the input's update notifications reach the chart.

#include <QString>

#include "analysis/ConnectItem.h"

class TAnalysis;
class TAnalysisList;
class TAnalysisChart;
class TChartSeries;

class TChartLinkItem : public TConnectItem {
public:
    explicit TChartLinkItem(TBaseCollection* collection);
    ~TChartLinkItem() override;

    // Name of the bound series; with none bound, writing binds the chart's
    // last series of that name.
    QString SeriesName();
    void SetSeriesName(const QString& name);
    TChartSeries* Series() const { return FSeries; }
    void SetSeries(TChartSeries* s) { FSeries = s; }
    // Copied into the series' title after each fill when not empty.
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    int InputsItemIndex() const { return FInputsItemIndex; }
    void SetInputsItemIndex(int index);
    TAnalysis* Input() const { return FInput; }
    void SetInput(TAnalysis* value);
    TAnalysisList* Inputs() const { return FInputs; }
    void SetInputs(TAnalysisList* value);

    // The analysis drawn: Input, or the valid element of Inputs, or none.
    TAnalysis* Source() const;
    TAnalysisChart* Chart() const;

    // Copies InputsItemIndex, Series and Caption.
    void Assign(const TBaseCollectionItem& source) override;

private:
    void Link(TObject* owner, class TReferenceList* list);
    void Unlink(class TReferenceList* list);
    TAnalysis* Element(int index) const;

    QString FSeriesName;
    TChartSeries* FSeries = nullptr;
    QString FCaption;
    int FInputsItemIndex = -1;
    TAnalysis* FInput = nullptr;
    TAnalysisList* FInputs = nullptr;
};
