/*
 * Builds the collection over its chart and keeps the chart for Chart().
 */
#include "charts/LinkCollection.h"

#include "charts/AnalysisChart.h"

TLinkCollection::TLinkCollection(TAnalysisChart* chart)
    : TConnectorsCollection(chart), FChart(chart) {}
