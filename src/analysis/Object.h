#pragma once
// TObject: the common polymorphic root of everything that can send an event or
// own a reference list, so handlers can receive any sender through one pointer
// type and identify it with dynamic_cast.

#include <functional>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
