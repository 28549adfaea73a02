#include "app/OffscreenPictures.h"

#include "charts/ModalPictures.h"

#include <QApplication>
#include <cstdio>
#include <memory>

namespace {

void QuietNotes(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    // The offscreen platform chats about what it cannot do; only real
    // failures matter to someone drawing pictures.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "harkon3: %s\n", qPrintable(msg));
}

// An application object for as long as it lives, on the offscreen platform,
// unless the program has one.
class TDrawingApplication {
public:
    TDrawingApplication() {
        if (QCoreApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        FPrevious = qInstallMessageHandler(QuietNotes);
        FApp = std::make_unique<QApplication>(FArgc, FArgv);
    }
    ~TDrawingApplication() {
        if (!FApp) return;
        FApp.reset();
        qInstallMessageHandler(FPrevious);
    }

private:
    int FArgc = 1;
    char FName[8] = "harkon3";
    char* FArgv[2] = {FName, nullptr};
    QtMessageHandler FPrevious = nullptr;
    std::unique_ptr<QApplication> FApp;
};

} // namespace

std::vector<std::pair<std::string, std::string>>
TOffscreenPictures::Draw(const TFrfSet& set, const TModalFit& fit, const TShapeGeometry& geometry) {
    TDrawingApplication app;
    return TModalPictures::PngFiles(set, fit, geometry);
}
