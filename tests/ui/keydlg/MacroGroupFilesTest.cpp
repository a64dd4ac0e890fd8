// The key function dialog's Import and Export buttons: the file the user chooses stands in for
// the file dialog; the export menu and the message boxes are answered as a user does.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "KeyDlgHarness.h"
#include "TestMain.h"
#include "fakes/TempFolder.h"
#include "keymap/MacroTransfer.h"
#include "ui/keydlg/MacroGroupFiles.h"
#include "ui/kit/SButton.h"
#include "ui/kit/SHostDialog.h"
#include "ui/kit/SListView.h"

namespace {

// The export menu's entries, shown when a group is selected.
constexpr int kExportSelected = 0;

// Answers the next export menu with its entry at `entry`. The watch ends with `owner` at the
// latest.
void ChooseInNextMenu(QObject& owner, int entry) {
    auto* timer = new QTimer(&owner);
    QObject::connect(timer, &QTimer::timeout, [timer, entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        menu->setActiveAction(menu->actions().value(entry));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    timer->start(20);
}

// Once a message box is up, keeps its text and answers it with OK.
void AnswerLaterMessage(QObject& owner, std::wstring& text) {
    auto* timer = new QTimer(&owner);
    QObject::connect(timer, &QTimer::timeout, [timer, &text] {
        auto* box = dynamic_cast<kit::SHostDialog*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        kit::Control* message = box->FindChildByName(L"msgtext");
        text = message ? message->GetWindowText() : L"<no text>";
        box->FindChildByName2<kit::SButton>(L"button1st")->click();
    });
    timer->start(20);
}

MacroGroup Group(const std::wstring& name, std::initializer_list<uint32_t> codes) {
    MacroGroup group{name, {}};
    for (const uint32_t code : codes) {
        group.AppendStep({code, 1, 10, L"K"});
        group.AppendStep({code, 0, 20, L"K"});
    }
    return group;
}

// The import reads its file on a thread of its own and hands the groups back through the event
// loop: waits, turning the loop, until `done`. Generous: a bound for a hang, never a speed.
bool WaitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 60000);
}

std::vector<MacroGroup> Groups(const MacroLibrary& library) {
    std::vector<MacroGroup> groups;
    for (int32_t i = 0; i < library.GroupCount(); ++i) {
        groups.push_back(*library.GetGroup(i));
    }
    return groups;
}

}  // namespace

class MacroGroupFilesTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(files_.isValid());
        MacroGroupFiles::SetFileChoiceForTesting([this](bool save) {
            chosen_.push_back(save ? "save" : "open");
            return path_;
        });
        harness_ = std::make_unique<KeyDlgHarness>();
        harness_->library.AppendGroups(
            {Group(L"Fire", {0x70004, 0x70005}), Group(L"Jump", {0x7002c})});
        harness_->Open();
        groups_ = harness_->Find<kit::SListView>(L"macro_group");
        QVERIFY(groups_);
        chosen_.clear();
    }
    void cleanup() {
        harness_.reset();
        MacroGroupFiles::SetFileChoiceForTesting({});
    }

    // All groups out and back in: the copies come beside the originals under new names, with
    // the same steps, and are saved.
    void allGroupsRoundTrip() {
        groups_->SetSel(-1, true);
        path_ = files_.filePath("all.xml");
        harness_->Command(L"groupExport");
        QVERIFY(QFile::exists(path_));
        const std::vector<MacroGroup> before = Groups(harness_->library);
        harness_->Command(L"groupImport");
        QCOMPARE(chosen_, (QStringList{"save", "open"}));
        QVERIFY(WaitFor([&] { return harness_->library.GroupCount() == 4; }));
        std::vector<MacroGroup> expected = before;
        for (MacroGroup copy : before) {
            copy.name += L" (2)";
            expected.push_back(copy);
        }
        QVERIFY(Groups(harness_->library) == expected);
        QVERIFY(harness_->SavedLibrary().find("Jump (2)") != std::string::npos);
        QCOMPARE(groups_->GetAdapter()->GetCount(), 4);
    }

    // With a group selected the menu offers it alone; only it goes into the file.
    void theSelectedGroupAloneRoundTrips() {
        groups_->SetSel(1, true);
        path_ = files_.filePath("one.xml");
        ChooseInNextMenu(harness_->Dialog(), kExportSelected);
        harness_->Command(L"groupExport");
        harness_->Command(L"groupImport");
        QVERIFY(WaitFor([&] { return harness_->library.GroupCount() == 3; }));
        MacroGroup copy = *harness_->library.GetGroup(1);
        copy.name = L"Jump (2)";
        QVERIFY(*harness_->library.GetGroup(2) == copy);
    }

    // A cancelled file choice writes and imports nothing.
    void aCancelledChoiceDoesNothing() {
        groups_->SetSel(-1, true);
        path_.clear();
        const std::string saved = harness_->SavedLibrary();
        harness_->Command(L"groupExport");
        harness_->Command(L"groupImport");
        QCOMPARE(chosen_, (QStringList{"save", "open"}));
        QCOMPARE(harness_->library.GroupCount(), 2);
        QCOMPARE(harness_->SavedLibrary(), saved);
    }

    // A damaged, foreign or empty file is told and changes nothing, in memory or on disk.
    void anUnfitFileChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("cut short")
            << QByteArray("<?xml version=\"1.0\"?><macro><group name=\"a\">")
            << "The file is damaged: it is not well-formed XML. Nothing was imported.";
        QTest::newRow("foreign") << QByteArray("<ledeffect sel=\"1\"/>")
                                 << "The file does not hold macro groups. Nothing was imported.";
        const QString outOfRange =
            "The file is damaged: a step holds a key state other than 0 or 1, or a delay above "
            "600000 ms (ten minutes). Nothing was imported.";
        QTest::newRow("a delay of 49.7 days")
            << QByteArray(
                   "<macro><group name=\"Hold\"><item code=\"458756\" state=\"1\" "
                   "delay=\"4294967295\" name=\"A\"/></group></macro>")
            << outOfRange;
        QTest::newRow("a state that is no press or release")
            << QByteArray(
                   "<macro><group name=\"Odd\"><item code=\"458756\" state=\"2\" "
                   "delay=\"10\" name=\"A\"/></group></macro>")
            << outOfRange;
        // Well-formed and of the right shape, but larger than any file of macro groups: told,
        // and never read into memory.
        QByteArray large = "<macro>";
        const QByteArray group =
            "<group name=\"x\"><item code=\"458756\" state=\"1\" "
            "delay=\"10\" name=\"A\"/></group>";
        while (large.size() <= 4 * 1024 * 1024) {
            large += group;
        }
        QTest::newRow("larger than 4 MB")
            << large + "</macro>"
            << "The file is larger than 4 MB, far larger than any file of macro groups: it is "
               "not one. Nothing was imported.";
    }
    void anUnfitFileChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        path_ = files_.filePath("bad.xml");
        fakes::WriteText(path_.toStdString(), bytes.toStdString());
        const std::vector<MacroGroup> before = Groups(harness_->library);
        const std::string saved = harness_->SavedLibrary();
        std::wstring told;
        AnswerLaterMessage(harness_->Dialog(), told);
        harness_->Command(L"groupImport");
        QVERIFY(WaitFor([&] { return !told.empty(); }));
        QCOMPARE(QString::fromStdWString(told), message);
        QVERIFY(Groups(harness_->library) == before);
        QCOMPARE(harness_->SavedLibrary(), saved);
        QCOMPARE(groups_->GetAdapter()->GetCount(), 2);
    }

    // The file is read off the window's thread: the click returns to the event loop at once,
    // and the groups come with a later turn of it, named beside the existing ones.
    void theFileIsReadOffTheWindowThread() {
        path_ = files_.filePath("many.xml");
        const std::vector<MacroGroup> many(300, Group(L"Fire", {0x70004}));
        QVERIFY(keymap::ExportMacroGroups(many, path_.toStdWString()));
        harness_->Command(L"groupImport");
        QCOMPARE(harness_->library.GroupCount(), 2);
        QVERIFY(WaitFor([&] { return harness_->library.GroupCount() == 302; }));
        QVERIFY(harness_->library.GetGroup(2)->name == L"Fire (2)");
        QVERIFY(harness_->library.GetGroup(301)->name == L"Fire (301)");
        QCOMPARE(groups_->GetAdapter()->GetCount(), 302);
    }

    // The dialog closed while its file is read: the groups are dropped, nothing breaks.
    void closingWhileReadingDropsTheGroups() {
        path_ = files_.filePath("many.xml");
        QVERIFY(keymap::ExportMacroGroups({Group(L"Late", {0x70004})}, path_.toStdWString()));
        harness_->Command(L"groupImport");
        harness_->Close();
        QTest::qWait(0);
        QCOMPARE(harness_->library.GroupCount(), 2);
    }

private:
    std::unique_ptr<KeyDlgHarness> harness_;
    kit::SListView* groups_ = nullptr;
    QTemporaryDir files_;
    QString path_;
    QStringList chosen_;
};

static RegisterTest<MacroGroupFilesTest> registerMacroGroupFilesTest;

#include "MacroGroupFilesTest.moc"
