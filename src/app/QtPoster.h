#pragma once
// TQtPoster: runs posted work on the Qt event loop of the thread that created
// it. Work still queued when the poster is destroyed is dropped, so a device
// thread can never reach a component that is gone.

#include "platform/Poster.h"

#include <QObject>

class TQtPoster : public QObject, public TPoster {
    Q_OBJECT
public:
    explicit TQtPoster(QObject* parent = nullptr) : QObject(parent) {}
    void Post(std::function<void()> work) override;
};
