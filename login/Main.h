#pragma once
// The login window: the database connection, the operator check against
// table emitent, and the relay of the driver's "(N):" trace lines into the
// import window's text box.
#include <memory>
#include <optional>
#include <string>

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/form.h"
#include "platform/monitor.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class Tu_frmLogIn;
}

class Tu_frmLogIn : public platform::TForm {
public:
    explicit Tu_frmLogIn(QWidget* parent = nullptr);
    ~Tu_frmLogIn() override;

    std::unique_ptr<platform::TSQLConnection> ConRavPg;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button1;
    platform::TSimpleDataSet* dsEmitent;

    void Button1Click(QObject* Sender);
    void Edit2KeyPress(QObject* Sender, char& Key);
    void Edit1KeyPress(QObject* Sender, char& Key);
    void FormCreate(QObject* Sender);
    void SQLMonitor1LogTrace(platform::TSQLMonitor* Sender, platform::pSQLTRACEDesc CBInfo);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::Tu_frmLogIn> ui_;
    bool placed_ = false;
};

extern Tu_frmLogIn* u_frmLogIn;
extern platform::TSQLMonitor* SQLMonitor1;

// The line that a trace message gives the text box: what follows the first
// "(N):" of a text that holds "(N)"; nothing for any other text (also for
// one with "(N)" but no "(N):"). The text ends at the first NUL or after
// 1024 bytes.
std::optional<std::string> TraceLineOf(const platform::SQLTRACEDesc& desc);
