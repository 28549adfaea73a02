#pragma once
// TColorLineTool: a line across the chart at Value on its axis (a vertical
// line for a horizontal axis), which the operator may drag with the left
// button. Unless NoLimitDrag is set, dragging stops at the axis limits.

#include <QPen>
#include <functional>

#include "charts/AxisTool.h"

class QCPItemLine;

class TColorLineTool : public TAxisTool {
public:
    TColorLineTool() = default;
    ~TColorLineTool() override;

    void SetParentChart(TChart* chart) override;
    void SetActive(bool v) override;
    QString Description() const override { return QStringLiteral("Color line"); }

    double Value() const { return FValue; }
    void SetValue(double v);
    QPen Pen() const { return FPen; }
    void SetPen(const QPen& p);
    bool AllowDrag() const { return FAllowDrag; }
    void SetAllowDrag(bool v) { FAllowDrag = v; }
    bool NoLimitDrag() const { return FNoLimitDrag; }
    void SetNoLimitDrag(bool v) { FNoLimitDrag = v; }
    // Draw again at every step of a drag, not only at its end.
    bool DragRepaint() const { return FDragRepaint; }
    void SetDragRepaint(bool v) { FDragRepaint = v; }
    bool Dragging() const { return FDragging; }

    std::function<void(TColorLineTool*)> OnBeginDragLine;
    std::function<void(TColorLineTool*)> OnDragLine;
    std::function<void(TColorLineTool*)> OnEndDragLine;

    void ChartEvent(TChartToolEvent event) override;
    bool ChartMouseEvent(TChartMouseEvent kind, TMouseButton button, TShiftState shift, int x,
                         int y) override;

private:
    bool Hit(int x, int y) const;
    void Place();

    double FValue = 0.0;
    QPen FPen{Qt::black};
    bool FAllowDrag = true;
    bool FNoLimitDrag = false;
    bool FDragRepaint = false;
    bool FDragging = false;
    QCPItemLine* FItem = nullptr;
};
