// A plain Wayland window of a given application id and title, for tests of what follows the
// active window on a Wayland desktop; it stays until it is killed or the compositor goes.
//   app_id_window <app id> <title>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class PlainWindow final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        qCritical("usage: app_id_window <app id> <title>");
        return 2;
    }
    QGuiApplication app(argc, argv);
    // The Wayland platform names the window's app_id after the desktop file.
    QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(argv[1]));
    PlainWindow window;
    window.setTitle(QString::fromLocal8Bit(argv[2]));
    window.resize(200, 100);
    window.show();
    return app.exec();
}
