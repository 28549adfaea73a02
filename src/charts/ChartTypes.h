#pragma once
// Small shared types of the chart layer: axis indices, mouse and shift state,
// tool events and the enumerations of the signal and spectrum charts.

// Axes by index, as charts store them.
enum TChartAxisIndex {
    caBottom = 0,
    caTop = 1,
    caLeft = 2,
    caRight = 3,
    caDepth = 4,
    caDepthTop = 5
};

enum THorizAxis { aBottomAxis, aTopAxis };
enum TVertAxis { aLeftAxis, aRightAxis };

// How an axis labels itself: automatic shows its value scale and, on a
// horizontal axis, the series' point labels beside it; value shows the scale
// only; text shows the point labels in place of the scale when there are any.
enum TAxisLabelStyle { talAuto, talValue, talText };

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Shift state as a set of flags.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;
constexpr TShiftState ssDouble = 1u << 6;

// Events a chart delivers to its tools around a draw.
enum TChartToolEvent { cteBeforeDraw, cteAfterDraw };
enum TChartMouseEvent { cmeDown, cmeMove, cmeUp };

// What a signal chart draws for complex data.
enum TComplexSignalPart { cspReal, cspImaginary, cspMagnitude };
// Which vector of a spectrum is drawn.
enum TSpectrumPart { sppAmplt, sppPhase };
