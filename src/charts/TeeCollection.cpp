/*
 * Binds an analysis chart as a connectors collection, keeping the chart pointer.
 */
#include "charts/TeeCollection.h"

#include "charts/AnalysisChart.h"

TTeeCollection::TTeeCollection(TAnalysisChart* chart)
    : TConnectorsCollection(chart), FChart(chart) {}
