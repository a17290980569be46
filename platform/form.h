#pragma once
// The platform's window: shown plainly (the main window) or modally. Closing
// a modally shown window only ends its modal showing; the window's OnClose
// runs once the handler that asked has returned to the modal loop.
#include <QWidget>
#include <functional>

class QEventLoop;

namespace platform {

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // Shows the window over the disabled others and runs a loop of its own
    // until the modal result is set; returns the result.
    int ShowModal();
    bool Showing() const { return modalLoop_ != nullptr; }
    // While shown modally: sets the modal result to mrCancel. Otherwise
    // closes the window; closing the main window terminates the application.
    void Close();

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);

    // Makes this the window whose closing ends the program.
    void SetMainForm() { mainForm_ = true; }

    std::function<void(QObject* Sender, TCloseAction& Action)> OnClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs OnClose; false when it refused with caNone.
    bool ConfirmClose();

    QEventLoop* modalLoop_ = nullptr;
    int modalResult_ = mrNone;
    bool mainForm_ = false;
};

}  // namespace platform
