#pragma once
// TToolIcons: the tool bar's image list, drawn rather than loaded so that the
// program needs no image files: 0 start, 1 stop, 2 searching, 3 reset,
// 4 save.

#include <QIcon>

class TToolIcons {
public:
    static constexpr int Count = 5;
    // An empty icon for an index outside the list.
    static QIcon Icon(int index);
};
