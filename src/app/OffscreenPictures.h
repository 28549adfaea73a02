#pragma once
// The modal fit's pictures drawn for a command (harkon3 fit --pictures,
// harkon3 test plot), which runs with no window: the charts are widgets, so
// an application object is made for the drawing, on the offscreen platform,
// and goes again when the pictures are done. A program that has one (the
// window, a test) draws with it.

#include "modal/FrfSet.h"
#include "modal/ModalFit.h"
#include "modal/ShapeGeometry.h"

#include <string>
#include <utility>
#include <vector>

class TOffscreenPictures {
public:
    // stability.png, mac.png, synthesis.png and shapes.png: names and
    // bytes, nothing written yet. Raises when a picture cannot be drawn.
    static std::vector<std::pair<std::string, std::string>>
    Draw(const TFrfSet& set, const TModalFit& fit, const TShapeGeometry& geometry);
};
