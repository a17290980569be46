/*
 * Stages two invoice files in temporary tables and has the server import them, all on the login
 * window's connection. The first button creates the tables, opens a dataset on each and loads the
 * files; the second calls the server function, closes the datasets, drops the tables and closes
 * the window. LoadErrors links the two steps: a problem reported by the loader or by a reconcile
 * handler sets it, and the import is then refused. The commandRunning_ flag keeps either button
 * from starting while the other's work is still in progress.
 */
#include "import/U_frmImportZel.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <exception>

#include "login/Main.h"
#include "platform/application.h"
#include "platform/codepage.h"
#include "platform/form_look.h"
#include "platform/ui.h"
#include "ui_U_frmImportZel.h"

TForm1* Form1 = nullptr;

namespace {

// Column order is the file format: the dataset selects * and the loader fills fields by position,
// so the third piece of a line in facturi.txt lands in partener. Moving or inserting a column
// shifts every later piece. The column types also decide how the loader converts each piece.
constexpr char kCreateDocuments[] =
    "create temp table tempzeldoc ( nr_doc varchar(15), data_doc date, partener varchar(100), "
    "partener_punct_lucru varchar(30), eu_punct_lucru varchar(30), banca varchar(100), cont_banca varchar(25), "
    "banca_eu varchar(100), cont_banca_eu varchar(25), moneda varchar(3), curs float8, data_scadenta date, "
    "stare_factura varchar(1), tip_taxa varchar(1), data_listare date, data_anulare date, cod_fiscal varchar(15), "
    "tip_doc_fel varchar(15), loc varchar(25), com_int varchar(12), magazie_sursa varchar(5), "
    "CONSTRAINT tempdoc_pkey PRIMARY KEY (data_doc, nr_doc)); ";
// The key adds scv to the document's date and number, so one document can have many lines. On a
// line with twelve tabs, the thirteenth piece reaches da_nu_discount as text, because the loader
// does not convert the last piece by field kind.
constexpr char kCreateLines[] =
    "create temp table  tempzeldoc_poz ( nr_doc varchar(15), data_doc date, scv int4, articol varchar(80), "
    "pret float8, cant float8, um varchar(4), proc_tva float8, conts_chelt varchar(7), conta_chelt varchar(25), "
    "conts_venit varchar(7), conta_venit varchar(25), da_nu_discount boolean, "
    "CONSTRAINT tempdoc_poz_pkey PRIMARY KEY (data_doc, nr_doc, scv));";
// The session's own temporary schema: a drop never reaches a permanent table.
constexpr char kDropDocuments[] = "drop table pg_temp.tempzeldoc";
constexpr char kDropLines[] = "drop table pg_temp.tempzeldoc_poz";
// Button2Click binds $1 to Emitent, the operator code taken at login.
constexpr char kImport[] = "select o_import_zel($1)";

// Holds a flag true for the length of a scope. The destructor clears it on early returns and
// exceptions too, so a failed command does not leave both buttons blocked.
class RunningFlag {
public:
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

void SetUpGrid(QTableView* grid, platform::TDataSource* source) {
    grid->setModel(source);
    // A view only: nothing would ever apply what is typed into a grid.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    platform::SetBaseColour(grid, platform::kPaleYellow);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(17);
    grid->verticalHeader()->setFixedWidth(12);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

// Precondition: the login window exists and still owns its connection, since both pointers are
// followed unchecked.
platform::TSQLConnection& Connection() { return *u_frmLogIn->ConRavPg; }

}  // namespace

// Neither table may exist in the session yet, as PostgreSQL refuses to create a duplicate;
// DropTempTables clears the way again.
void CreateTempTables() {
    Connection().ExecuteDirect(kCreateDocuments);
    Connection().ExecuteDirect(kCreateLines);
}

void DropTempTables() {
    Connection().ExecuteDirect(kDropDocuments);
    Connection().ExecuteDirect(kDropLines);
}

TForm1::TForm1(QWidget* parent) : platform::TForm(parent), ui_(std::make_unique<Ui::TForm1>()) {
    Form1 = this;
    ui_->setupUi(this);
    Button1 = ui_->Button1;
    Button2 = ui_->Button2;
    DBGrid1 = ui_->DBGrid1;
    DBGrid2 = ui_->DBGrid2;
    Memo1 = ui_->Memo1;

    platform::ApplyWindowFont(this);
    platform::SetDialogFrame(this, 814, 581);
    move(372, 213);

    dsTempDoc = new platform::TSimpleDataSet(this);
    dsTempDoc->Name = "dsTempDoc";
    dsTempDoc_Poz = new platform::TSimpleDataSet(this);
    dsTempDoc_Poz->Name = "dsTempDoc_Poz";
    for (platform::TSimpleDataSet* ds : {dsTempDoc, dsTempDoc_Poz}) {
        ds->Connection = u_frmLogIn ? u_frmLogIn->ConRavPg.get() : nullptr;
        ds->MaxBlobSize = -1;
    }
    // Only the text is set here. The tables do not exist until Button1Click creates them, so
    // opening has to wait until then.
    dsTempDoc->SetCommandText("select * from tempzeldoc");
    dsTempDoc_Poz->SetCommandText("select * from tempzeldoc_poz");
    dsTempDoc->OnReconcileError = [this](auto* ds, auto& e, auto kind, auto& action) {
        dsTempDocReconcileError(ds, e, kind, action);
    };
    dsTempDoc_Poz->OnReconcileError = [this](auto* ds, auto& e, auto kind, auto& action) {
        dsTempDoc_PozReconcileError(ds, e, kind, action);
    };

    dsouTempDoc = new platform::TDataSource(this);
    dsouTempDoc->SetDataSet(dsTempDoc);
    dsouTempDoc_Poz = new platform::TDataSource(this);
    dsouTempDoc_Poz->SetDataSet(dsTempDoc_Poz);
    SetUpGrid(DBGrid1, dsouTempDoc);
    SetUpGrid(DBGrid2, dsouTempDoc_Poz);

    connect(Button1, &QPushButton::clicked, this,
            [this] { platform::Application().Guarded([this] { Button1Click(Button1); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { platform::Application().Guarded([this] { Button2Click(Button2); }); });
    OnClose = [this](QObject* sender, platform::TCloseAction& action) { FormClose(sender, action); };
}

TForm1::~TForm1() {
    // The grids let go of their models before the datasets go.
    DBGrid1->setModel(nullptr);
    DBGrid2->setModel(nullptr);
    // Cleared only if it still points here, so a window created later keeps its own registration.
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::showEvent(QShowEvent* event) {
    platform::TForm::showEvent(event);
    Button1->setFocus();
}

void TForm1::AddMemoLine(const std::string& line) { Memo1->appendPlainText(platform::FromCp1250(line)); }

void TForm1::Button1Click(QObject* /*Sender*/) {
    // A load or an import is already running: a second command would only fail.
    if (commandRunning_) return;
    RunningFlag running(commandRunning_);
    try {
        platform::Screen::SetCursor(platform::crHourGlass);
        // Reset before anything can report, so that errors from an earlier load do not block this
        // one's import.
        LoadErrors = 0;
        // The tables come first because opening the datasets selects from them.
        CreateTempTables();
        dsTempDoc->Open();
        dsTempDoc_Poz->Open();
        // The name is relative, so the file is looked for in the working directory. Rows that fail
        // are reported without an exception: the load then carries on and returns normally, with
        // only LoadErrors telling Button2Click about it.
        LoadFileToDataSet("facturi.txt", '\t', *dsTempDoc);
        platform::Application().ProcessMessagesNow();
        LoadFileToDataSet("pozitii_facturi.txt", '\t', *dsTempDoc_Poz);
        platform::Application().ProcessMessagesNow();
    } catch (...) {
        // A load that ends early leaves staging tables the operator cannot trust.
        LoadErrors = 1;
        platform::Screen::SetCursor(platform::crDefault);
        throw;
    }
    platform::Screen::SetCursor(platform::crDefault);
}

void TForm1::Button2Click(QObject* /*Sender*/) {
    if (commandRunning_) return;
    RunningFlag running(commandRunning_);
    // Nothing is imported after a reported problem. The staging tables are not dropped on this
    // path; being temporary, they last until the database session ends.
    if (LoadErrors != 0) {
        platform::ShowMessage("Rezolvati intai erorile si apoi reincercati!");
        Close();
        return;
    }
    // Keeps a failed import's exception while the datasets are closed and the tables dropped, so
    // cleanup runs whether or not the import succeeded.
    std::exception_ptr importFailure;
    try {
        // Emptied before the call, so the trace lines that the login window relays during the
        // import are not mixed with older ones.
        Memo1->clear();
        platform::Screen::SetCursor(platform::crHourGlass);
        Connection().ExecuteDirect(kImport, {Emitent});
        platform::ShowMessage("S-au importat datele !");
    } catch (...) {
        importFailure = std::current_exception();
    }
    try {
        // Both datasets are closed before the tables they read from are dropped.
        dsTempDoc->Close();
        dsTempDoc_Poz->Close();
        DropTempTables();
    } catch (...) {
        // The window stays open; an hourglass over it would say it is busy.
        platform::Screen::SetCursor(platform::crDefault);
        throw;
    }
    platform::Screen::SetCursor(platform::crDefault);
    Close();
    // Raised last, once the cursor is restored and the window closed, for the Guarded wrapper
    // around the click to receive.
    if (importFailure) std::rethrow_exception(importFailure);
}

// Action stays as the dataset passed it in; the handler only shows the message and blocks the
// import through LoadErrors.
void TForm1::dsTempDocReconcileError(platform::TSimpleDataSet* /*DataSet*/, platform::EReconcileError& E,
                                     platform::TUpdateKind /*UpdateKind*/, platform::TReconcileAction& /*Action*/) {
    LoadErrors = 1;
    platform::ShowMessage(E.Message());
}

void TForm1::dsTempDoc_PozReconcileError(platform::TSimpleDataSet* /*DataSet*/, platform::EReconcileError& E,
                                         platform::TUpdateKind /*UpdateKind*/,
                                         platform::TReconcileAction& /*Action*/) {
    LoadErrors = 1;
    platform::ShowMessage(E.Message());
}

void TForm1::FormClose(QObject* /*Sender*/, platform::TCloseAction& /*Action*/) { platform::Application().Terminate(); }
