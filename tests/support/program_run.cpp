#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "login/Startup.h"
#include "platform/application.h"

ProgramRun& ProgramRun::Then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    return *this;
}

void ProgramRun::RunStep(std::size_t index) {
    if (index >= steps_.size()) return;
    // Queue the next step first: this one may not return until a modal
    // window that it opens has closed.
    QTimer::singleShot(0, [this, index] { RunStep(index + 1); });
    steps_[index]();
}

int ProgramRun::Run(int timeoutMs) {
    platform::Application().Reset();
    QTimer::singleShot(0, [this] { RunStep(0); });
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        platform::Application().Terminate();
    });
    watchdog.start(timeoutMs);
    const int code = RunImportZelW("/usr/local/bin/ImportZelW");
    EXPECT_FALSE(timedOut) << "the program did not end by itself";
    return code;
}
