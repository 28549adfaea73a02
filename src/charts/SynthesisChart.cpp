#include "charts/SynthesisChart.h"

#include "charts/FastLineSeries.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// Room for the widest value labels of both left axes, so the plots line up.
constexpr int LeftMargin = 78;
const QColor MeasuredColor(0, 128, 128);
const QColor SynthesizedColor(215, 0, 0);
} // namespace

TSynthesisChart::TSynthesisChart(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        auto* c = new TChart(this);
        c->axisRect()->setAutoMargins(QCP::msTop | QCP::msBottom | QCP::msRight);
        c->axisRect()->setMargins(QMargins(LeftMargin, 0, 0, 0));
        c->setMinimumHeight(i == 0 ? 140 : 80);
        layout->addWidget(c, i == 0 ? 2 : 1);
        FCharts[i] = c;
        FMeasured[i] = std::make_unique<TFastLineSeries>(c);
        FMeasured[i]->SetColor(MeasuredColor);
        FMeasured[i]->SetTitle("measured");
        // Wide and light under the synthesis, so both show where they agree.
        FMeasured[i]->Graph()->setPen(QPen(MeasuredColor.lighter(150), 3));
        FSynthesized[i] = std::make_unique<TFastLineSeries>(c);
        FSynthesized[i]->SetColor(SynthesizedColor);
        FSynthesized[i]->SetTitle("synthesized");
        // A line a little heavier than the measurement's, so it shows where
        // the two lie on top of each other.
        FSynthesized[i]->Graph()->setPen(QPen(SynthesizedColor, 1.6, Qt::DashLine));
    }
    FMeasured[1]->SetGapsKept(true);
    FSynthesized[1]->SetGapsKept(true);
    TChart* m = FCharts[0];
    m->LeftAxis().SetLogarithmic(true);
    m->xAxis->setTickLabels(false);
    // The title and the legend in a row above the plot, where they cover no line.
    m->plotLayout()->insertRow(0);
    auto* top = new QCPLayoutGrid;
    m->plotLayout()->addElement(0, 0, top);
    m->plotLayout()->setRowStretchFactor(0, 0.001);
    FTitle = new QCPTextElement(m, QString(),
                                QFont(font().family(), font().pointSize() + 1, QFont::Bold));
    top->addElement(0, 0, FTitle);
    m->axisRect()->insetLayout()->take(m->legend);
    top->addElement(1, 0, m->legend);
    top->setRowSpacing(0);
    m->legend->setFillOrder(QCPLegend::foColumnsFirst);
    m->legend->setBorderPen(Qt::NoPen);
    m->legend->setVisible(true);
    // The two entries side by side at the left, not spread over the width:
    // the last column takes the room that is left.
    m->legend->setColumnStretchFactor(0, 0.01);

    TChart* p = FCharts[1];
    p->LeftAxis().SetMinMax(-180, 180);
    p->LeftAxis().SetIncrement(90);
    p->LeftAxis().SetTitleCaption("Phase (deg)");
    p->BottomAxis().SetTitleCaption("Frequency (Hz)");
    Clear();
}

TSynthesisChart::~TSynthesisChart() {
    for (int i = 0; i < 2; ++i) {
        FMeasured[i].reset();
        FSynthesized[i].reset();
    }
}

void TSynthesisChart::SetFrf(const std::vector<double>& frequency,
                             const std::vector<std::complex<double>>& measured,
                             const std::vector<std::complex<double>>& synthesized,
                             const QString& unit, const QString& title) {
    auto fill = [&](const std::vector<std::complex<double>>& h, TFastLineSeries& magnitude,
                    TFastLineSeries& phase) {
        magnitude.Clear();
        phase.Clear();
        const std::size_t n = std::min(frequency.size(), h.size());
        for (std::size_t k = 0; k < n; ++k) {
            const double a = std::abs(h[k]);
            if (!(frequency[k] > 0) || !std::isfinite(a)) continue;
            // |H| of 0 has no place on a logarithmic axis: a gap.
            magnitude.AddXY(frequency[k], a > 0 ? a : std::nan(""));
            TFastLineSeries::AddPhase(phase.XValues(), phase.YValues(), frequency[k],
                                      std::arg(h[k]) * (180 / M_PI));
        }
        phase.MarkModified();
        magnitude.Refresh();
        phase.Refresh();
    };
    fill(measured, *FMeasured[0], *FMeasured[1]);
    fill(synthesized, *FSynthesized[0], *FSynthesized[1]);
    double lo = 0, hi = 1;
    for (const auto* s : {FMeasured[0].get(), FSynthesized[0].get()})
        if (s->Count() > 0) {
            lo = s->XValues().front();
            hi = s->XValues().back();
            break;
        }
    for (TChart* c : FCharts)
        c->BottomAxis().SetMinMax(lo, hi);
    // Half a decade of room above the highest peak and below the lowest dip.
    double least = INFINITY, most = 0;
    for (const auto* s : {FMeasured[0].get(), FSynthesized[0].get()})
        for (double v : s->YValues())
            if (v > 0 && std::isfinite(v)) {
                least = std::min(least, v);
                most = std::max(most, v);
            }
    if (most > 0)
        FCharts[0]->LeftAxis().SetMinMax(least / std::sqrt(10.0), most * std::sqrt(10.0));
    else
        FCharts[0]->LeftAxis().SetAutomatic(true);
    FCharts[0]->LeftAxis().SetTitleCaption(
        QString("|H| (%1)").arg(unit.isEmpty() ? QString("FS/FS") : unit));
    FTitle->setText(title);
    for (TChart* c : FCharts)
        c->Repaint();
}

void TSynthesisChart::Clear() {
    SetFrf({}, {}, {}, QString(), QString());
}

int TSynthesisChart::MeasuredCount() const {
    return FMeasured[0]->Count();
}

int TSynthesisChart::SynthesizedCount() const {
    return FSynthesized[0]->Count();
}

void TSynthesisChart::Draw() {
    for (TChart* c : FCharts)
        c->Draw();
}
