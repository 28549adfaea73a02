#include "app/AudioFrmWidgets.h"

// The series and tools are complete here, so that their owners can go.
#include "charts/AxisScaleTool.h"
#include "charts/ColorBandTool.h"
#include "charts/ColorLineTool.h"
#include "charts/FastLineSeries.h"
#include "charts/PointSeries.h"
#include "charts/SpectrumMarkTool.h"

TAudioFrmWidgets::TAudioFrmWidgets() = default;
TAudioFrmWidgets::~TAudioFrmWidgets() = default;
