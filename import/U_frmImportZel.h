#pragma once
// The import window: "Incarca" creates the session's staging tables and
// loads the two invoice files into them, "Importa" has the server function
// o_import_zel import them for the operator; closing the window ends the
// program.
#include <memory>
#include <string>

#include "import/Loader.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/form.h"

class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace Ui {
class TForm1;
}

class TForm1 : public platform::TForm {
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QPushButton* Button1;
    QPushButton* Button2;
    platform::TSimpleDataSet* dsTempDoc;
    platform::TSimpleDataSet* dsTempDoc_Poz;
    platform::TDataSource* dsouTempDoc;
    platform::TDataSource* dsouTempDoc_Poz;
    QTableView* DBGrid1;
    QTableView* DBGrid2;
    QPlainTextEdit* Memo1;

    // The operator code, 8-bit text as typed at login.
    std::string Emitent;

    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void dsTempDocReconcileError(platform::TSimpleDataSet* DataSet, platform::EReconcileError& E,
                                 platform::TUpdateKind UpdateKind, platform::TReconcileAction& Action);
    void dsTempDoc_PozReconcileError(platform::TSimpleDataSet* DataSet, platform::EReconcileError& E,
                                     platform::TUpdateKind UpdateKind, platform::TReconcileAction& Action);
    void FormClose(QObject* Sender, platform::TCloseAction& Action);

    // Memo1.Lines.Add: a new last line, decoded from Windows-1250.
    void AddMemoLine(const std::string& line);
    // True while "Incarca" or "Importa" runs.
    bool CommandRunning() const { return commandRunning_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TForm1> ui_;
    bool commandRunning_ = false;
};

extern TForm1* Form1;

// The session's staging tables, on the login window's connection.
void CreateTempTables();
void DropTempTables();
