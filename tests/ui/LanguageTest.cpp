// The language the program starts in, the user's choice kept in a file, and Qt's own texts.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestMain.h"
#include "ui/main/LanguageChoice.h"
#include "ui/main/QtTranslation.h"

// Declaring Language as a metatype lets it serve as a QTest data column type and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(Language)

class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    // The user's choice first; then the desktop's locale where it is one of the two languages;
    // else the program folder's "config.xml".
    void theStartLanguageInItsOrder_data() {
        QTest::addColumn<int>("saved");  // -1 none, else the Language
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("configChinese");
        QTest::addColumn<Language>("expected");
        // The saved column holds ints so that -1 can stand for no saved choice.
        const int chinese = static_cast<int>(Language::Chinese);
        const int english = static_cast<int>(Language::English);
        // A saved choice wins over the desktop locale and over config.xml.
        QTest::newRow("chosen English on a Chinese desktop")
            << english << "zh_CN" << true << Language::English;
        QTest::newRow("chosen Chinese on an English desktop")
            << chinese << "en_US" << false << Language::Chinese;
        // zh_TW counts as Chinese as well as zh_CN, and an English locale wins over a Chinese
        // config.
        QTest::newRow("Chinese desktop") << -1 << "zh_TW" << false << Language::Chinese;
        QTest::newRow("English desktop") << -1 << "en_GB" << true << Language::English;
        // Locales that are neither Chinese nor English, "C" included, fall back to the config
        // flag.
        QTest::newRow("German desktop, config Chinese")
            << -1 << "de_DE" << true << Language::Chinese;
        QTest::newRow("C locale, config English") << -1 << "C" << false << Language::English;
    }
    void theStartLanguageInItsOrder() {
        QFETCH(int, saved);
        QFETCH(QString, locale);
        QFETCH(bool, configChinese);
        QFETCH(Language, expected);
        const std::optional<Language> choice =
            saved < 0 ? std::nullopt : std::optional<Language>(static_cast<Language>(saved));
        QCOMPARE(StartLanguage(choice, locale.toStdString(), configChinese), expected);
    }

    void theChoiceIsKeptAndReadBack() {
        QTemporaryDir folder;
        const std::wstring path = (folder.path() + "/language.xml").toStdWString();
        // Before anything is saved, reading the file gives no choice.
        QVERIFY(!ReadLanguageChoice(path));
        for (const Language language : {Language::Chinese, Language::English}) {
            // Saving again overwrites the file, and each choice reads back as saved.
            QVERIFY(SaveLanguageChoice(path, language));
            QCOMPARE(ReadLanguageChoice(path), std::optional<Language>(language));
        }
        // An empty path and a folder that does not exist both make saving fail.
        QVERIFY(!SaveLanguageChoice(L"", Language::Chinese));
        QVERIFY(!SaveLanguageChoice((folder.path() + "/missing/language.xml").toStdWString(),
                                    Language::Chinese));
    }

    // A file that is damaged or names another language is no choice.
    void aDamagedChoiceIsNone_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not XML") << QByteArray("<local language=\"cn\"");
        // Only the exact lowercase value is taken, so "CN" is no choice.
        QTest::newRow("another language") << QByteArray("<local language=\"jp\"/>");
        QTest::newRow("capitals") << QByteArray("<local language=\"CN\"/>");
        QTest::newRow("no element") << QByteArray("<other language=\"cn\"/>");
    }
    void aDamagedChoiceIsNone() {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        QFile file(folder.path() + "/language.xml");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QVERIFY(!ReadLanguageChoice(file.fileName().toStdWString()));
    }

    // Qt's stock texts (a dialog's buttons, the file dialog) follow the language.
    void qtsOwnTextsFollowTheLanguage() {
        // The texts are read while Chinese is installed and compared only after the switch back,
        // which checks the switch as well.
        QVERIFY(InstallQtTranslation(Language::Chinese));
        const QString chinese = QCoreApplication::translate("QPlatformTheme", "Cancel");
        const QString fileDialog = QCoreApplication::translate("QFileDialog", "Look in:");
        // Installing English replaces the Chinese texts, so the stock text is back to its source
        // and English is left installed when the test ends.
        QVERIFY(InstallQtTranslation(Language::English));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
        QCOMPARE(chinese, QString::fromUtf8("取消"));
        // QVERIFY2 prints the text actually found if the file dialog text was not translated.
        QVERIFY2(fileDialog != QString("Look in:"), qPrintable(fileDialog));
    }
};

static RegisterTest<LanguageTest> registered;
#include "LanguageTest.moc"
