/*
 * Checks version text: the build's own version reads 4.2.1.1. fileVersionText passes a four-part
 * numeric string through but gives "0" for null, empty, two-part, non-numeric or 70000-sized
 * parts.
 */
#include "platform/appinfo.h"
#include "testfolder.h"

#include <gtest/gtest.h>

namespace {

TEST(GetFileVersionText, BuildVersionAndMissingVersion)
{
    EXPECT_EQ(GetFileVersionText(), QStringLiteral("4.2.1.1"));
    const std::pair<const char *, const char *> cases[] = {
        {"10.1.0.3", "10.1.0.3"}, {"", "0"}, {"4.2", "0"}, {"4.2.x.1", "0"}, {"1.2.3.70000", "0"},
    };
    for (const auto &[build, expected] : cases)
        EXPECT_EQ(fileVersionText(build), QString::fromLatin1(expected)) << build;
    EXPECT_EQ(fileVersionText(nullptr), QStringLiteral("0"));
}

} // namespace
