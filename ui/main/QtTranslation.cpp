/*
 * Keeps at most one Qt translator installed for the process, held in a function-local static. Each
 * call removes the one installed before, so switching back to English leaves Qt's stock texts
 * untranslated.
 */
#include "ui/main/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

#include "platform/Trace.h"

namespace {

std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

bool InstallQtTranslation(Language language) {
    // The old translator is removed before loading, so a failed load for Chinese also ends with no
    // translator installed.
    if (Installed()) {
        QCoreApplication::removeTranslator(Installed().get());
        Installed().reset();
    }
    if (language != Language::Chinese) {
        return true;
    }
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The widgets' texts; "qt_zh_CN" would pull in modules this program does not use.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        platform::Trace("language: no Chinese translation of Qt in %s\n",
                        folder.toLocal8Bit().constData());
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // An installed translator must stay alive, so it is kept in the static instead of being freed
    // when this function returns.
    Installed() = std::move(translator);
    return true;
}
