// Connector items and their collections.
#include "analysis/Analysis.h"
#include "analysis/AnalysisConnectorsCollection.h"
#include "analysis/ConnectorsCollection.h"
#include "analysis/Signal.h"
#include "analysis/SignalCollection.h"
#include "analysis/SignalItem.h"
#include "analysis/SpectrumCollection.h"
#include "analysis/SpectrumItem.h"

#include <stdexcept>

// --- TConnectorsCollection ------------------------------------------------------

void TConnectorsCollection::SetOnInputUpdate(TNotifyEvent handler) {
    // Storing the handler first gives it to items created later through ItemCreated. The loop then
    // replaces the handler on every existing item.
    FOnInputUpdate = std::move(handler);
    for (int i = 0; i < Count(); ++i)
        Connector(i)->OnInputUpdate = FOnInputUpdate;
}

std::unique_ptr<TBaseCollectionItem> TConnectorsCollection::CreateItem() {
    return std::make_unique<TConnectItem>(this);
}

void TConnectorsCollection::ItemCreated(TBaseCollectionItem* item) {
    // Hands each newly created item the collection's current handler.
    static_cast<TConnectItem*>(item)->OnInputUpdate = FOnInputUpdate;
}

// --- TAnalysisConnectorsCollection ------------------------------------------------

TAnalysis* TAnalysisConnectorsCollection::AnalysisOwner() const {
    // Null when the owner is absent or is not an analysis.
    return dynamic_cast<TAnalysis*>(Owner());
}

std::unique_ptr<TBaseCollectionItem> TAnalysisConnectorsCollection::CreateItem() {
    // Creation goes through CreateConnector, so subclasses override only that to choose the item
    // class.
    return CreateConnector();
}

std::unique_ptr<TSignalConnectItem> TAnalysisConnectorsCollection::CreateConnector() {
    return std::make_unique<TSignalConnectItem>(this);
}

// --- TSignalCollection / TSpectrumCollection ------------------------------------------

TSignalItem* TSignalCollection::Items(int index) const {
    // The static_cast holds because this collection's CreateConnector makes only TSignalItem.
    return static_cast<TSignalItem*>(Item(index));
}
TSignalItem* TSignalCollection::AddItem() {
    return static_cast<TSignalItem*>(Add());
}
std::unique_ptr<TSignalConnectItem> TSignalCollection::CreateConnector() {
    return std::make_unique<TSignalItem>(this);
}

TSpectrumItem* TSpectrumCollection::Items(int index) const {
    return static_cast<TSpectrumItem*>(Item(index));
}
TSpectrumItem* TSpectrumCollection::AddItem() {
    return static_cast<TSpectrumItem*>(Add());
}
std::unique_ptr<TSignalConnectItem> TSpectrumCollection::CreateConnector() {
    return std::make_unique<TSpectrumItem>(this);
}

// --- TSignalConnectItem -----------------------------------------------------------

TSignalConnectItem::~TSignalConnectItem() {
    // Detaching removes this item's reference list from the input before the item goes away.
    SetInput(nullptr);
}

void TSignalConnectItem::SetInput(TAnalysis* value) {
    // Setting the same input again returns early and keeps FUpdated.
    if (value == FInput) return;
    // The old input's link is removed before the switch, so at most one input holds this item's
    // references.
    if (FInput) FInput->ReferenceList()->RemoveReference(ReferenceList());
    FInput = value;
    if (value) {
        // Raised when value dies: only forget it, the reference entries are
        // being torn down by the dying side.
        value->ReferenceList()->AddReference(ReferenceList(), [this](TObject*) {
            FInput = nullptr;
            FUpdated = false;
        });
    }
    // Any change of input, including to null, clears FUpdated.
    FUpdated = false;
}

void TSignalConnectItem::Assign(const TBaseCollectionItem& source) {
    // A source of another class is ignored, and the input stays as it was.
    if (auto* s = dynamic_cast<const TSignalConnectItem*>(&source)) SetInput(s->Input());
}

// --- TSignalItem / TSpectrumItem -----------------------------------------------------

TSignalItem::TSignalItem(TBaseCollection* collection) : TSignalConnectItem(collection) {
    // dynamic_cast of a null collection also gives null, so both a null collection and one of the
    // wrong class throw.
    if (!dynamic_cast<TSignalCollection*>(collection))
        throw std::invalid_argument("Collection = nil!");
}

// The base setter accepts any analysis, so the typed view checks.
TSignal* TSignalItem::Input() const {
    // Returns null when the input is an analysis but not a signal.
    return dynamic_cast<TSignal*>(TSignalConnectItem::Input());
}
void TSignalItem::SetInput(TSignal* value) {
    TSignalConnectItem::SetInput(value);
}

TSpectrumItem::TSpectrumItem(TBaseCollection* collection) : TSignalConnectItem(collection) {
    // Refuses a null collection and any collection that is not a spectrum collection.
    if (!dynamic_cast<TSpectrumCollection*>(collection))
        throw std::invalid_argument("Collection = nil!");
}
