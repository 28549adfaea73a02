#pragma once
// Shared helpers of the application tests: a recorder for message boxes and a
// scratch folder.

#include "app/AppPaths.h"
#include "app/MessageBox.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

// Answers every message box while it lives and remembers the texts: the
// boxes of the dialogs through the process-wide handler (the previous one
// comes back on the way out), and a window's through Handler() passed in its
// services.
class TMessageLog {
public:
    explicit TMessageLog(bool answer = true) : Answer(answer), FPrevious(TMessageBox::Handler()) {
        TMessageBox::SetHandler(Handler());
    }
    ~TMessageLog() { TMessageBox::SetHandler(FPrevious); }
    TMessageLog(const TMessageLog&) = delete;
    TMessageLog& operator=(const TMessageLog&) = delete;
    TMessageBox::THandler Handler() {
        return [this](TMessageKind kind, const QString& text) {
            Texts << text;
            Kinds.push_back(kind);
            return Answer;
        };
    }
    bool Answer; // what every question is answered
    QStringList Texts;
    std::vector<TMessageKind> Kinds;

private:
    TMessageBox::THandler FPrevious;
};

inline QByteArray ReadFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// The 33-byte header of the data files.
inline QByteArray DataHeader(const char* version) {
    QByteArray b(1, char(16));
    b.append(version, 16);
    b.append(QByteArray(16, '\0'));
    return b;
}

inline QByteArray Int32Bytes(std::initializer_list<int32_t> values) {
    QByteArray b;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i) b.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
    return b;
}

template <typename T> T ReadLE(const QByteArray& b, int offset) {
    T v;
    std::memcpy(&v, b.constData() + offset, sizeof(T));
    return v;
}

// Makes a folder refuse new files while it lives: by its permissions, or, for
// a user whom permissions do not stop, by the immutable attribute.
class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(const QString& folder) : FFolder(folder) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (!Refuses()) FImmutable = QProcess::execute("chattr", {"+i", folder}) == 0;
        FOk = Refuses();
    }
    ~TReadOnlyFolder() {
        if (FImmutable) QProcess::execute("chattr", {"-i", FFolder});
        QFile::setPermissions(FFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // False when the folder could not be made read-only here.
    bool Ok() const { return FOk; }

private:
    bool Refuses() const {
        QFile probe(FFolder + "/.probe");
        if (!probe.open(QIODevice::WriteOnly)) return true;
        probe.close();
        probe.remove();
        return false;
    }
    QString FFolder;
    bool FImmutable = false;
    bool FOk = false;
};

#include <QApplication>
#include <QPointer>
#include <exception>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Drives the next modal dialog once it is shown (the code under test then
// sits in exec()). The driver should close the dialog; whatever it does, a
// failed assertion or an exception included, the dialog is closed afterwards
// so that the command under test returns instead of hanging the run.
template <typename TDialog> void WhenModal(std::function<void(TDialog*)> drive) {
    QTimer::singleShot(0, [drive] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dlg = qobject_cast<TDialog*>(modal);
        if (!dlg) {
            ADD_FAILURE() << "no modal dialog of the expected kind";
            if (modal) modal->close();
            return;
        }
        struct TCloser {
            QPointer<TDialog> Dialog;
            ~TCloser() {
                if (Dialog && Dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog driver left the dialog open";
                    Dialog->reject();
                }
            }
        } closer{dlg};
        try {
            drive(dlg);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the dialog driver threw: " << e.what();
        }
    });
}

#include <QRadioButton>
#include <QTest>

// A radio button reacts only to clicks on its indicator or its text, so
// click where the indicator is rather than in the middle of the widget.
inline void ClickRadio(QRadioButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Points the program's data folder and settings store at a scratch folder
// while it lives (or leaves them for the code under test to set) and puts
// all three paths back at their defaults on the way out, also when an
// assertion leaves early. Only for code that has no services of its own (the
// batch command, the command line); a window takes them through
// TAudioFrmServices.
class TScopedAppPaths {
public:
    TScopedAppPaths() = default;
    TScopedAppPaths(const QString& dataFolder, const QString& settingsFile) {
        TAppPaths::SetDataFolder(dataFolder);
        TAppPaths::SetSettingsFile(settingsFile);
    }
    ~TScopedAppPaths() {
        TAppPaths::SetDataFolder(QString());
        TAppPaths::SetSettingsFile(QString());
        TAppPaths::SetAudioPath(QString());
    }
    TScopedAppPaths(const TScopedAppPaths&) = delete;
    TScopedAppPaths& operator=(const TScopedAppPaths&) = delete;
};
