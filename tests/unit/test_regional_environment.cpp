// RegionalSettings::FromEnvironment() under a Romanian environment. Qt reads
// the locale environment once, at the first use of QLocale::system(), so the
// variables are set by a global constructor, before main() and before any Qt
// object exists; this file is its own test executable, so nothing else in the
// process sees them.
#include <gtest/gtest.h>

#include <QLocale>
#include <QtGlobal>

#include "platform/regional.h"

namespace platform {
namespace {

const bool kEnvironmentSet = [] {
    qputenv("LC_ALL", "ro_RO.UTF-8");
    qputenv("LC_TIME", "ro_RO.UTF-8");
    qputenv("LC_NUMERIC", "ro_RO.UTF-8");
    qputenv("LANG", "ro_RO.UTF-8");
    return true;
}();

TEST(RegionalEnvironmentTest, RomanianEnvironmentGivesRomanianSettings) {
    ASSERT_TRUE(kEnvironmentSet);
    ASSERT_EQ(QLocale::system().name(), QStringLiteral("ro_RO"))
        << "QLocale::system() was used before the environment was set";
    const RegionalSettings s = RegionalSettings::FromEnvironment();
    const RegionalSettings r = RegionalSettings::Romanian();
    EXPECT_EQ(s.shortDateFormat, r.shortDateFormat);
    EXPECT_EQ(s.dateSeparator, r.dateSeparator);
    EXPECT_EQ(s.decimalSeparator, r.decimalSeparator);
    EXPECT_EQ(s.Order(), DateOrder::DayMonthYear);
    EXPECT_EQ(StrToDate("05.01.2024", s, 2026), (CivilDate{2024, 1, 5}));
    EXPECT_EQ(StrToFloat("12,5", s), 12.5);
}

}  // namespace
}  // namespace platform
