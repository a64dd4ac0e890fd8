#include "TestMain.h"

#include <QApplication>
#include <QTest>

std::vector<TestFactory>& RegisteredTests() {
    static std::vector<TestFactory> tests;
    return tests;
}

namespace {

// True unless test functions are named on the command line ("name" or "name:tag") and the class
// has none of them: a run of one function skips the other classes of the executable.
bool HasNamedFunction(const QObject& test, int argc, char** argv) {
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            return true;  // options take values that are no function names
        }
        named = true;
        const QByteArray name = QByteArray(argv[i]).split(':').front() + "()";
        if (test.metaObject()->indexOfMethod(name.constData()) >= 0) {
            return true;
        }
    }
    return !named;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int failures = 0;
    for (const auto& make : RegisteredTests()) {
        const auto test = make();
        if (HasNamedFunction(*test, argc, argv)) {
            failures += QTest::qExec(test.get(), argc, argv);
        }
    }
    return failures == 0 ? 0 : 1;
}
