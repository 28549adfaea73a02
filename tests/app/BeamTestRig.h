#pragma once
// The main window with a roving-hammer test on the simulated beam: its
// plan (points along the beam, the accelerometer at node 1), the window
// set up as an operator would, and the Points panel read back.
#include "FrmRig.h"

#include "app/PointsPanel.h"
#include "platform/SimulatedBeam.h"

#include <QFile>
#include <QTableWidget>

constexpr int Points = 9;

inline double X(int node) {
    return TSimulatedBeam().Length * (node - 1) / (Points - 1);
}

inline TSimulation QuietBeam() {
    TSimulation s = HammerAndBeam(0);
    s.NoiseLevel = 1e-5;
    s.FirstStrikeMs = 500;
    s.IntervalMs = 2000;
    return s;
}

// count points along the beam, the accelerometer at node 1 (its end).
inline TNewTestRequest BeamTest(const FrmRig& rig, int count = Points) {
    QFile points(rig.File("beam.csv"));
    EXPECT_TRUE(points.open(QIODevice::WriteOnly));
    points.write("node,x,y,z,direction,label\n");
    for (int n = 1; n <= count; ++n)
        points.write(QString("%1,%2,0,0,+Z,%3\n")
                         .arg(n)
                         .arg(X(n))
                         .arg(n == 1 ? "end" : "")
                         .toUtf8());
    points.close();
    QFile lines(rig.File("beam-lines.csv"));
    EXPECT_TRUE(lines.open(QIODevice::WriteOnly));
    lines.write("from,to\n");
    for (int n = 1; n < count; ++n)
        lines.write(QString("%1,%2\n").arg(n).arg(n + 1).toUtf8());
    lines.close();
    TNewTestRequest r;
    r.Plan = points.fileName();
    r.Lines = lines.fileName();
    r.Folder = rig.File("beam-test");
    r.Roving = rkHammer;
    r.FixedNode = 1;
    r.FixedDirection = 3;
    r.HitsPerPoint = 3;
    return r;
}

// The window set up as an operator would for a roving test: FRF, hits
// re-armed by themselves, alerts on (and an average of its own, which the
// test's hits per point replace while it is open).
inline void Prepare(FrmRig& rig) {
    TAudioFrm& f = rig.Create();
    ConfigureAveraging(f, akLinearFinite, rsAuto, 4);
    f.SelectMeasurement(mtFrf);
    if (!f.W.AudioAlerts1->isChecked()) f.W.AudioAlerts1->trigger();
}

inline QString Cell(const TAudioFrm& f, int node, int column) {
    const int row = f.W.Points->RowOf(node);
    return row < 0 ? QString() : f.W.Points->Table->item(row, column)->text();
}

