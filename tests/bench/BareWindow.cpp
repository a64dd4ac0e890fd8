// The yardstick of the start-up benchmark: a bare Qt Widgets window of the main window's size,
// traced on its first show as the program traces its own, so that both are timed alike.
#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

class TracedWindow final : public QWidget {
protected:
    void showEvent(QShowEvent* event) override {
        std::fprintf(stderr, "main window: shown\n");
        QWidget::showEvent(event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TracedWindow window;
    window.resize(1200, 680);
    window.show();
    return QApplication::exec();
}
