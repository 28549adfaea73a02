#pragma once
// TMessageBox: every modal message of the application goes through here, so
// tests and headless runs can answer it instead of a person.

#include <QString>
#include <functional>

class QWidget;

enum TMessageKind { mkInformation, mkError, mkQuestion };

class TMessageBox {
public:
    // Answers a message instead of showing it; returns the answer of a
    // question (true = OK). Null: real message boxes.
    using THandler = std::function<bool(TMessageKind kind, const QString& text)>;

    static void ShowMessage(QWidget* parent, const QString& text);
    static void ShowError(QWidget* parent, const QString& text);
    // OK / Cancel with a question icon; true for OK.
    static bool Confirm(QWidget* parent, const QString& text);

    static void SetHandler(THandler handler);
    static const THandler& Handler();
};
