/*
 * Routes every modal message through one handler held in a function-local static. While a handler
 * is set, each call hands it the kind and text and takes its answer; without one, a real Qt
 * message box titled with the application name is shown. A set handler can only ever produce
 * Discard or Cancel from AskSave.
 */
#include "app/MessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {
// Function-local static, created on first use, so it exists however early the first message comes.
TMessageBox::THandler& CurrentHandler() {
    static TMessageBox::THandler h;
    return h;
}
QString Title() { return QCoreApplication::applicationName(); }
} // namespace

void TMessageBox::SetHandler(THandler handler) { CurrentHandler() = std::move(handler); }

const TMessageBox::THandler& TMessageBox::Handler() { return CurrentHandler(); }

void TMessageBox::ShowMessage(QWidget* parent, const QString& text) {
    if (CurrentHandler()) {
        // The handler's return value means nothing for an information message and is ignored.
        CurrentHandler()(mkInformation, text);
        return;
    }
    QMessageBox::information(parent, Title(), text);
}

void TMessageBox::ShowError(QWidget* parent, const QString& text) {
    if (CurrentHandler()) {
        CurrentHandler()(mkError, text);
        return;
    }
    QMessageBox::critical(parent, Title(), text);
}

TSaveAnswer TMessageBox::AskSave(QWidget* parent, const QString& text) {
    // True maps to Discard and false to Cancel; a handler can never make this return saSave.
    if (CurrentHandler()) return CurrentHandler()(mkQuestion, text) ? saDiscard : saCancel;
    switch (QMessageBox::question(parent, Title(), text,
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                  QMessageBox::Save)) {
    case QMessageBox::Save: return saSave;
    case QMessageBox::Discard: return saDiscard;
    default: return saCancel;
    }
}

bool TMessageBox::Confirm(QWidget* parent, const QString& text) {
    if (CurrentHandler()) return CurrentHandler()(mkQuestion, text);
    // Cancel is the default button, so pressing Enter without choosing declines.
    return QMessageBox::question(parent, Title(), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}
