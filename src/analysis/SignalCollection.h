/*
 * A connector collection for signal inputs: Items and AddItem are typed as TSignalItem, and
 * CreateConnector is the override for making its connectors.
 */
#pragma once
// TSignalCollection: connectors whose inputs are signals (TSignalItem).

#include "analysis/AnalysisConnectorsCollection.h"

class TSignalItem;

class TSignalCollection : public TAnalysisConnectorsCollection {
public:
    explicit TSignalCollection(TObject* owner) : TAnalysisConnectorsCollection(owner) {}

    TSignalItem* Items(int index) const;
    TSignalItem* AddItem();

protected:
    std::unique_ptr<TSignalConnectItem> CreateConnector() override;
};
