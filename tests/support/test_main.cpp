// Runs the tests inside a real QApplication on the offscreen platform, under
// regional settings given here rather than read from the machine.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/format_settings.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::SetFormatSettings(platform::RegionalSettings::Romanian());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
