#include "platform/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>

#include "platform/application.h"

namespace platform {

TForm::TForm(QWidget* parent) : QWidget(parent) {}

TForm::~TForm() = default;

int TForm::ShowModal() {
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    for (;;) {
        if (modalResult_ == mrNone) loop.exec();
        if (modalResult_ == mrNone) {
            // The loop ended without a result: the application is ending.
            if (Application().Terminated()) modalResult_ = mrCancel;
            else continue;
        }
        if (ConfirmClose()) break;
        modalResult_ = mrNone;
    }
    modalLoop_ = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TForm::SetModalResult(int result) {
    modalResult_ = result;
    if (modalLoop_ && result != mrNone) modalLoop_->exit();
}

void TForm::Close() {
    if (modalLoop_) {
        SetModalResult(mrCancel);
        return;
    }
    if (!ConfirmClose()) return;
    hide();
    if (mainForm_) Application().Terminate();
}

bool TForm::ConfirmClose() {
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) Application().Guarded([&] { OnClose(this, action); });
    return action != TCloseAction::caNone;
}

void TForm::closeEvent(QCloseEvent* event) {
    // The window decides for itself, through Close(), when it goes.
    event->ignore();
    if (!isVisible()) return;
    // While another window is shown modally this one takes no input.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this) return;
    Close();
}

}  // namespace platform
