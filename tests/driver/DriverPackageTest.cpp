#include "driver/devcon/DriverPackage.h"

#include <gtest/gtest.h>

namespace devcon {
namespace {

TEST(DriverPackageTest, TheDaemonsSectionListsPlainNamesInOrder) {
    const auto package = ParseDriverPackage(
        "; comment\n[Version]\nPackage=vhidflt\n\n[Daemons]\nvhidev ; the device\r\nvhidflt\n",
        "/usr/lib/x/driver/x64");
    ASSERT_TRUE(package);
    EXPECT_EQ(package->folder, "/usr/lib/x/driver/x64");
    EXPECT_EQ(package->daemons, (std::vector<std::string>{"vhidev", "vhidflt"}));
}

TEST(DriverPackageTest, PackagesThatWouldStartAnythingElseAreRefused) {
    const char* refused[] = {
        "[Daemons]\n../vhidev\n",  "[Daemons]\n/bin/sh\n",      "[Daemons]\n.hidden\n",
        "[Daemons]\nvhidev --x\n", "[Version]\nPackage=none\n", "",
        "[Daemons]\nsub\\dir\n",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(ParseDriverPackage(text, ".")) << text;
    }
}

}  // namespace
}  // namespace devcon
