#include "platform/application.h"

#include <QApplication>
#include <QWidget>

#include "platform/ui.h"

namespace platform {

TApplication& TApplication::Instance() {
    static TApplication application;
    return application;
}

void TApplication::Run(QWidget* mainForm) {
    if (terminated_) return;
    mainForm->show();
    mainForm->activateWindow();
    QApplication::exec();
}

void TApplication::Terminate() {
    terminated_ = true;
    QCoreApplication::exit(0);
}

void TApplication::Reset() {
    terminated_ = false;
    releasing_ = false;
}

void TApplication::ProcessMessages() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < kPumpInterval) return;
    ProcessMessagesNow();
}

void TApplication::ProcessMessagesNow() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastPump_ = std::chrono::steady_clock::now();
}

void TApplication::HandleException(const std::exception& failure) { ShowErrorMessage(failure.what()); }

}  // namespace platform
