// The program itself, started as its own process against the simulator: killed while a macro
// holds a key, it leaves no key held and no key withheld.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "SimulatorProcess.h"
#include "TestMain.h"

namespace {

constexpr int kPatienceMs = 10000;

// Key C plays "A down, wait 60 s, A up" while it is held.
const char* const kRecords =
    "<?xml version=\"1.0\"?>\n"
    "<record code=\"70006\" play=\"3\" type=\"0\" repeat=\"1\" name=\"C\" group=\"Hold A\">\n"
    "\t<item code=\"70004\" state=\"1\" delay=\"60000\" name=\"A\" />\n"
    "\t<item code=\"70004\" state=\"0\" delay=\"0\" name=\"A\" />\n"
    "</record>\n";

}  // namespace

class ProgramKillTest : public QObject {
    Q_OBJECT

private slots:
    void theProgramKilledMidMacroLeavesNoKeyHeld() {
        SimulatorProcess sim(VHIDSIM_PATH, VHK_SHIPPED_CONFIG);
        QVERIFY(sim.Started());
        QTemporaryDir program;
        QTemporaryDir runtime;
        QTemporaryDir configHome;
        QVERIFY(program.isValid() && runtime.isValid() && configHome.isValid());
        // A program folder of its own (the binary, its configuration and the built resource
        // folder) and a configuration folder of its own holding the data files.
        const QString built = QFileInfo(QStringLiteral(VHIDKEY_PATH)).path();
        QVERIFY(QFile::copy(VHIDKEY_PATH, program.filePath("vhidkey")));
        QVERIFY(QFile::copy(built + "/config.xml", program.filePath("config.xml")));
        QVERIFY(QFile::link(built + "/uires", program.filePath("uires")));
        QVERIFY(QDir(configHome.path()).mkpath("vhidkey"));
        QFile records(configHome.filePath("vhidkey/record.xml"));
        QVERIFY(records.open(QIODevice::WriteOnly));
        records.write(kRecords);
        records.close();

        QProcess vhidkey;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VHID_ROOT", QString::fromStdString(sim.Root()));
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("XDG_CONFIG_HOME", configHome.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        vhidkey.setProcessEnvironment(environment);
        vhidkey.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        vhidkey.start(program.filePath("vhidkey"), {"-hid"});
        QVERIFY(vhidkey.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return sim.Diverted() == std::vector<std::string>{"C"}; },
                                kPatienceMs));

        const uint64_t after = sim.LastSeq();
        QVERIFY(sim.Command("press C"));
        QVERIFY(QTest::qWaitFor([&] { return StillHeld(sim.VirtualKeys(after)).size() == 1; },
                                kPatienceMs));
        vhidkey.kill();
        QVERIFY(vhidkey.waitForFinished());
        QVERIFY(QTest::qWaitFor([&] { return StillHeld(sim.VirtualKeys(after)).empty(); },
                                kPatienceMs));
        QCOMPARE(Texts(sim.VirtualKeys(after)), (std::vector<std::string>{"A+", "A-"}));
        QVERIFY(QTest::qWaitFor([&] { return sim.Diverted().empty(); }, kPatienceMs));
        QVERIFY(sim.Command("release C"));
    }
};

static RegisterTest<ProgramKillTest> registered;
#include "ProgramKillTest.moc"
