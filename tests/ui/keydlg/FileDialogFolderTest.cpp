// Where the key function dialog's Import and Export open their file dialogs: in the user's
// home, then in the folder of the file chosen last; never in the current folder, which is the
// program's own (read-only when installed).
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "TestMain.h"
#include "keymap/MacroLibrary.h"
#include "ui/keydlg/MacroGroupFiles.h"

namespace {

// Once the next file dialog is up, keeps the folder it shows in `folder`, then chooses `file`
// (an absolute path) or, for an empty one, cancels.
void AnswerNextFileDialog(QString& folder, const QString& file) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, &folder, file] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        folder = dialog->directory().absolutePath();
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");  // as the Save button does
    });
    timer->start(20);
}

}  // namespace

class FileDialogFolderTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        savedHome_ = qgetenv("HOME");
        savedCurrent_ = QDir::currentPath();
    }
    void cleanup() {
        qputenv("HOME", savedHome_);
        QDir::setCurrent(savedCurrent_);
    }

    void theDialogsOpenAtHomeThenWhereTheLastFileWas() {
        QTemporaryDir home, program, other;
        QVERIFY(home.isValid() && program.isValid() && other.isValid());
        qputenv("HOME", home.path().toLocal8Bit());
        QVERIFY(QDir::setCurrent(program.path()));
        MacroGroupFiles::SetFileChoiceForTesting({});
        QWidget owner;
        MacroLibrary library;
        library.AddGroup();
        MacroGroupFiles files(owner, library);
        const QString homeFolder = QDir(home.path()).absolutePath();

        QString shown;
        AnswerNextFileDialog(shown, QString());
        files.Import([](std::vector<MacroGroup>) {});
        QVERIFY(!files.Importing());  // cancelled: no file is read
        QCOMPARE(shown, homeFolder);

        const QString exported = QDir(other.path()).absoluteFilePath("groups.xml");
        AnswerNextFileDialog(shown, exported);
        files.Export(-1);
        QCOMPARE(shown, homeFolder);
        QVERIFY(QFile::exists(exported));

        AnswerNextFileDialog(shown, QString());
        files.Import([](std::vector<MacroGroup>) {});
        QVERIFY(!files.Importing());  // cancelled: no file is read
        QCOMPARE(shown, QDir(other.path()).absolutePath());
    }

private:
    QByteArray savedHome_;
    QString savedCurrent_;
};

static RegisterTest<FileDialogFolderTest> registered;
#include "FileDialogFolderTest.moc"
