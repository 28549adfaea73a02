#pragma once
// TSpectrumItem: a connector whose input is a TSpectrum. Must be created in a
// TSpectrumCollection ("Collection = nil!" otherwise).
//
// TSpectrum lives in a higher layer; the typed accessors are templates so that
// they are only instantiated where TSpectrum is complete:
//   TSpectrum* s = item->Input();   item->SetInput(spectrum);
// Input() is none when the linked analysis is not a spectrum.

#include "analysis/SignalConnectItem.h"

#include <cstddef>
#include <type_traits>

class TSpectrum;

class TSpectrumItem : public TSignalConnectItem {
public:
    explicit TSpectrumItem(TBaseCollection* collection);

    template <class T = TSpectrum> T* Input() const {
        return dynamic_cast<T*>(TSignalConnectItem::Input());
    }
    template <class T> void SetInput(T* value) {
        static_assert(std::is_base_of_v<TSpectrum, T>,
                      "the input of a TSpectrumItem is a TSpectrum");
        TSignalConnectItem::SetInput(value);
    }
    void SetInput(std::nullptr_t) { TSignalConnectItem::SetInput(nullptr); }
};
