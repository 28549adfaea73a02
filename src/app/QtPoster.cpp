#include "app/QtPoster.h"

#include <QMetaObject>
#include <QtGlobal>
#include <exception>

void TQtPoster::Post(std::function<void()> work) {
    // A queued call on this object runs on its thread and dies with it. An
    // exception must not unwind through the event loop: it ends that piece
    // of work only.
    QMetaObject::invokeMethod(
        this,
        [w = std::move(work)] {
            try {
                w();
            } catch (const std::exception& e) {
                qWarning("harkon3: %s", e.what());
            }
        },
        Qt::QueuedConnection);
}
