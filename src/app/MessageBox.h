#pragma once
// TMessageBox: every modal message of the application goes through here, so
// tests and headless runs can answer it instead of a person.

#include <QString>
#include <functional>

class QWidget;

enum TMessageKind { mkInformation, mkError, mkQuestion };
// The answers to "save before ...?", as a document program asks it.
enum TSaveAnswer { saSave, saDiscard, saCancel };

class TMessageBox {
public:
    // Answers a message instead of showing it; returns the answer of a
    // question (true = OK). Null: real message boxes.
    using THandler = std::function<bool(TMessageKind kind, const QString& text)>;

    static void ShowMessage(QWidget* parent, const QString& text);
    static void ShowError(QWidget* parent, const QString& text);
    // OK / Cancel with a question icon; true for OK.
    static bool Confirm(QWidget* parent, const QString& text);
    // Save / Discard / Cancel, Save the default. A handler set answers
    // Discard for OK, Cancel otherwise.
    static TSaveAnswer AskSave(QWidget* parent, const QString& text);

    static void SetHandler(THandler handler);
    static const THandler& Handler();
};
