/*
 * Binds an item either to one analysis (FInput) or to one element of an analysis list (FInputs at
 * FInputsItemIndex), never both, and to the series it fills. Each setter unlinks the reference
 * lists of what it stops watching before it links the new ones. That includes the list's current
 * element as well as the list itself. A callback registered by Link clears the pointer when a
 * watched object dies.
 */
#include "charts/ChartLinkItem.h"

#include "analysis/AnalysisList.h"
#include "charts/AnalysisChart.h"
#include "charts/ChartSeries.h"
#include "charts/LinkCollection.h"

TChartLinkItem::TChartLinkItem(TBaseCollection* collection) : TConnectItem(collection) {}

// Passing null through both setters unlinks every reference list this item joined, so no callback
// capturing this item stays registered after it is gone.
TChartLinkItem::~TChartLinkItem() {
    SetInput(nullptr);
    SetInputs(nullptr);
}

TAnalysisChart* TChartLinkItem::Chart() const {
    auto* c = dynamic_cast<TLinkCollection*>(Collection());
    return c ? c->Chart() : nullptr;
}

// Refreshes the cached name from the bound series, so a rename made on the series is seen; the
// cache only answers while no series is bound.
QString TChartLinkItem::SeriesName() {
    if (FSeries) FSeriesName = FSeries->Name();
    return FSeriesName;
}

void TChartLinkItem::SetSeriesName(const QString& name) {
    FSeriesName = name;
    if (FSeries) {
        FSeries->SetName(name);
        return;
    }
    TAnalysisChart* chart = Chart();
    if (!chart) return;
    // Searching from the end binds the last series of that name; with no match FSeries stays null
    // and the name is only cached.
    for (int i = chart->SeriesCount() - 1; i >= 0; --i)
        if (chart->Series(i)->Name() == name) {
            FSeries = chart->Series(i);
            return;
        }
}

void TChartLinkItem::Link(TObject*, TReferenceList* list) {
    // Raised when the watched object dies: forget it (its side tears the
    // entries down itself).
    list->AddReference(ReferenceList(), [this](TObject* dying) {
        if (dying == FInput) FInput = nullptr;
        // A dying list also resets the index, so Element and Source return null until a new list
        // is set.
        if (dying == FInputs) {
            FInputs = nullptr;
            FInputsItemIndex = -1;
        }
    });
}

void TChartLinkItem::Unlink(TReferenceList* list) {
    list->RemoveReference(ReferenceList());
}

TAnalysis* TChartLinkItem::Element(int index) const {
    return FInputs && index >= 0 && index < FInputs->Count() ? FInputs->Items(index) : nullptr;
}

void TChartLinkItem::SetInput(TAnalysis* value) {
    if (value == FInput) return;
    if (FInput) Unlink(FInput->ReferenceList());
    if (value && FInputs) {
        // Input and Inputs exclude each other.
        if (TAnalysis* e = Element(FInputsItemIndex)) Unlink(e->ReferenceList());
        Unlink(FInputs->ReferenceList());
        FInputs = nullptr;
        FInputsItemIndex = -1;
    }
    FInput = value;
    if (value) Link(value, value->ReferenceList());
}

void TChartLinkItem::SetInputs(TAnalysisList* value) {
    if (value == FInputs) return;
    if (FInputs) {
        if (TAnalysis* e = Element(FInputsItemIndex)) Unlink(e->ReferenceList());
        Unlink(FInputs->ReferenceList());
    }
    if (value && FInput) {
        Unlink(FInput->ReferenceList());
        FInput = nullptr;
    }
    FInputs = value;
    if (!value) return;
    Link(value, value->ReferenceList());
    // An index past the new list's end is reset, e.g. index 5 with a 3-element list becomes -1;
    // Element also rejects negative indices.
    if (FInputsItemIndex >= value->Count()) FInputsItemIndex = -1;
    if (TAnalysis* e = Element(FInputsItemIndex)) Link(e, e->ReferenceList());
}

void TChartLinkItem::SetInputsItemIndex(int index) {
    if (index == FInputsItemIndex) return;
    // The link moves from the old element to the new one; an out-of-range index is still stored
    // but links nothing.
    if (TAnalysis* e = Element(FInputsItemIndex)) Unlink(e->ReferenceList());
    FInputsItemIndex = index;
    if (TAnalysis* e = Element(index)) Link(e, e->ReferenceList());
}

TAnalysis* TChartLinkItem::Source() const {
    return FInput ? FInput : Element(FInputsItemIndex);
}

void TChartLinkItem::Assign(const TBaseCollectionItem& source) {
    if (auto* s = dynamic_cast<const TChartLinkItem*>(&source)) {
        // Going through SetInputsItemIndex moves the element link too; Input and Inputs themselves
        // are not copied.
        SetInputsItemIndex(s->FInputsItemIndex);
        FSeries = s->FSeries;
        FCaption = s->FCaption;
    }
}
