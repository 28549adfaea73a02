/*
 * A connector collection for spectrum inputs: Items and AddItem are typed as TSpectrumItem, and
 * CreateConnector is the override for making its connectors.
 */
#pragma once
// TSpectrumCollection: connectors whose inputs are spectra (TSpectrumItem).

#include "analysis/AnalysisConnectorsCollection.h"

class TSpectrumItem;

class TSpectrumCollection : public TAnalysisConnectorsCollection {
public:
    explicit TSpectrumCollection(TObject* owner) : TAnalysisConnectorsCollection(owner) {}

    TSpectrumItem* Items(int index) const;
    TSpectrumItem* AddItem();

protected:
    std::unique_ptr<TSignalConnectItem> CreateConnector() override;
};
