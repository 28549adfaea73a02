#pragma once
// TMacChart: the modal assurance criterion of every pair of fitted modes as
// a grid of cells shaded from white (0) to deep blue (1), each with its
// value written in it, the modes' frequencies along both sides and a colour
// scale beside. Well separated modes show a dark diagonal in a pale field;
// a pale cell off the diagonal that is not pale enough is two fits of one
// mode, or a spatially aliased pair.
//
// Paint draws onto any painter, so the same picture goes to the widget and
// to an image file.

#include <QStringList>
#include <QWidget>
#include <vector>

class QPainter;

class TMacChart : public QWidget {
    Q_OBJECT
public:
    explicit TMacChart(QWidget* parent = nullptr);

    // mac: square, one row per mode; labels: one per mode (its frequency).
    void SetMac(const std::vector<std::vector<double>>& mac, const QStringList& labels);
    const std::vector<std::vector<double>>& Mac() const { return FMac; }
    void SetTitle(const QString& title);
    // Shown instead of an empty grid (default: "No modes picked").
    void SetNote(const QString& note);
    const QStringList& Labels() const { return FLabels; }
    const QString& Note() const { return FNote; }

    static void Paint(QPainter& painter, const QRectF& area,
                      const std::vector<std::vector<double>>& mac, const QStringList& labels,
                      const QString& title, const QString& note = QString());
    // The cell's shade for a value in 0..1.
    static QColor CellColor(double value);

    QSize sizeHint() const override { return {420, 380}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<std::vector<double>> FMac;
    QStringList FLabels;
    QString FTitle = "MAC";
    QString FNote;
};
