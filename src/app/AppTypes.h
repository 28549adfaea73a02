#pragma once
// The measurement's enumerations, shared by the window, the dialogs and the
// exports.
#include "measure/MeasureTypes.h"
