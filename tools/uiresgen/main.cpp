// uiresgen: draws the pictures of the resource folder and the keyboard's coordinates file.
// Usage: uiresgen <resource folder>
#include <QGuiApplication>

#include <cstdio>

#include "ControlPictures.h"
#include "KeyboardPictures.h"
#include "WindowPictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resource folder>\n", argv[0]);
        return 2;
    }
    // Text needs the font database, which needs an application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!uiresgen::WriteKeyboard(folder) || !uiresgen::WriteControlPictures(folder) ||
        !uiresgen::WriteWindowPictures(folder)) {
        std::fprintf(stderr, "uiresgen: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
