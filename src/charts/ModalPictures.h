#pragma once
// TModalPictures: the pictures of a modal fit, drawn offscreen with the
// modal view's own charts: the stabilisation diagram over the sum of |H|
// with the picked poles, the MAC matrix, one FRF against its synthesis and
// the shape of every mode at its largest deflection over the undeformed
// structure, one panel per mode. They need a QApplication (the charts are
// widgets) but no window system: the offscreen platform draws them.

#include "modal/FrfSet.h"
#include "modal/ModalFit.h"
#include "modal/ShapeGeometry.h"

#include <QImage>
#include <QString>
#include <string>
#include <utility>
#include <vector>

class TModalPictures {
public:
    static QImage Stability(const TFrfSet& set, const TModalFit& fit, QSize size = {1400, 800});
    static QImage Mac(const TModalFit& fit, QSize size = {700, 620});
    // What the MAC chart shows of a fit: the matrix (empty when the shapes
    // have a single point, where every MAC is 1), a label per mode, and the
    // note in place of an empty grid.
    static std::vector<std::vector<double>> MacShown(const TModalFit& fit);
    static QStringList MacLabels(const TModalFit& fit);
    static QString MacNote(const TModalFit& fit);
    // FRF frf of the set; SynthesisFrf chooses the one to show.
    static QImage Synthesis(const TFrfSet& set, const TModalFit& fit, int frf,
                            QSize size = {1200, 800});
    // One panel of panelSize per mode, two across; a single panel that says
    // so when there is no mode.
    static QImage Shapes(const TModalFit& fit, const TShapeGeometry& geometry,
                         QSize panelSize = {700, 480});

    // The driving point's FRF, else the first.
    static int SynthesisFrf(const TFrfSet& set);
    // "Mode 2  117.3 Hz  1.20 %"
    static QString ModeTitle(int number, const TFittedMode& mode);
    // "node 5 +Z / 1 +Z" (response / reference), or the file's name when
    // the nodes are not known.
    static QString FrfName(const TFrf& frf);

    // stability.png, mac.png, synthesis.png and shapes.png as PNG bytes,
    // with their names; nothing is written. Raises when one cannot be drawn.
    static std::vector<std::pair<std::string, std::string>>
    PngFiles(const TFrfSet& set, const TModalFit& fit, const TShapeGeometry& geometry);
    // An image as PNG bytes. Raises when it cannot be encoded.
    static std::string Png(const QImage& image);
};
