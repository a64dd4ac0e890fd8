/*
 * Marks a main window with a dynamic Qt property named after the instance name, so that a later
 * start can find every marked top-level window and bring it forward.
 */
#include "ui/main/InstanceMark.h"

#include <QApplication>
#include <QWidget>

#include "ui/kit/SApplication.h"
#include "ui/kit/Text.h"
#include "ui/kit/TrayHiding.h"

namespace {

// The temporary array outlives each constData call, ending with the full expression.
QByteArray PropertyName(const std::wstring& name) {
    return kit::ToQString(name).toUtf8();
}

}  // namespace

std::wstring InstanceName(const kit::SApplication& app) {
    std::wstring name = app.Strings().At(0);
    // Without its string table the program still keeps to one instance.
    return name.empty() ? std::wstring(L"vhidkey") : name;
}

void SetInstanceMark(QWidget& window, const std::wstring& name) {
    window.setProperty(PropertyName(name).constData(), 1);
}

void RemoveInstanceMark(QWidget& window, const std::wstring& name) {
    // Storing an invalid QVariant deletes the dynamic property.
    window.setProperty(PropertyName(name).constData(), QVariant());
}

bool HasInstanceMark(const QWidget& window, const std::wstring& name) {
    // An empty name never matches.
    return !name.empty() && window.property(PropertyName(name).constData()).isValid();
}

int ShowMarkedWindows(const std::wstring& name) {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!HasInstanceMark(*window, name)) {
            continue;
        }
        ++count;
        kit::BringBackWithModal(*window);
    }
    return count;
}
