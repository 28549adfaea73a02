#pragma once
// One entry of the sample-rate or signal-length list: the value and the text
// its menu item shows.

#include <QString>
#include <cstdint>

struct TMenuData {
    int32_t Value = 0;
    QString Caption;
};
