/*
 * Keeps a tool in at most one chart's tool list: joining inserts it, while leaving, rejoining
 * elsewhere or destruction removes it first, and toggling activity asks the chart to repaint.
 */
#include "charts/ChartTool.h"

#include "charts/Chart.h"

TChartTool::~TChartTool() {
    DetachFromChart();
}

void TChartTool::SetActive(bool v) {
    if (v == FActive) return;
    FActive = v;
    RepaintChart();
}

void TChartTool::SetParentChart(TChart* chart) {
    if (chart == FChart) return;
    DetachFromChart();
    FChart = chart;
    if (chart) chart->InsertTool(this);
}

void TChartTool::DetachFromChart() {
    if (FChart) FChart->RemoveTool(this);
    FChart = nullptr;
}

void TChartTool::RepaintChart() {
    if (FChart) FChart->Repaint();
}
