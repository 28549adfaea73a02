#pragma once
// TAnalysisConnectorsCollection: the input connectors of an analysis (or of a
// chart binding). Every item is a TSignalConnectItem.

#include "analysis/ConnectorsCollection.h"
#include "analysis/SignalConnectItem.h"

class TAnalysis;

class TAnalysisConnectorsCollection : public TConnectorsCollection {
public:
    explicit TAnalysisConnectorsCollection(TObject* owner) : TConnectorsCollection(owner) {}

    TSignalConnectItem* Items(int index) const {
        return static_cast<TSignalConnectItem*>(Item(index));
    }
    TSignalConnectItem* AddItem() { return static_cast<TSignalConnectItem*>(Add()); }
    // The owner when it is an analysis.
    TAnalysis* AnalysisOwner() const;

protected:
    std::unique_ptr<TBaseCollectionItem> CreateItem() final;
    virtual std::unique_ptr<TSignalConnectItem> CreateConnector();
};
