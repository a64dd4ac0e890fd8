#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// Lets one executable run several Qt Test classes: each test file registers its class with a
// static RegisterTest<Class>.
using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<TestFactory>& RegisteredTests();

template <typename T>
struct RegisterTest {
    RegisterTest() {
        RegisteredTests().push_back([] { return std::make_unique<T>(); });
    }
};
