/*
 * Logs the operator in and opens the import window. A click or the Enter key opens the connection,
 * then looks for an emitent row matching both the typed code and password; an empty result means
 * refusal, otherwise the import window is shown modally with the code stored in it. A monitor
 * attached at construction passes trace messages through TraceLineOf, and the lines it accepts go
 * to the import window's text box. Form1 must exist before the first login attempt.
 */
#include "login/Main.h"

#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <cstring>

#include "import/U_frmImportZel.h"
#include "platform/application.h"
#include "platform/codepage.h"
#include "platform/form_look.h"
#include "platform/key_press.h"
#include "platform/ui.h"
#include "ui_Main.h"

Tu_frmLogIn* u_frmLogIn = nullptr;
platform::TSQLMonitor* SQLMonitor1 = nullptr;

namespace {

constexpr char kOperatorQuery[] =
    "select emitent,operator_parola from emitent where emitent= :pEmitent and operator_parola= :pPass";

// The database and user: the defaults, unless the installation names
// others through libpq's own variables.
std::string SettingOr(const char* variable, const char* fallback) {
    // An empty variable counts as unset: PGUSER="" still gives the default user.
    const char* value = std::getenv(variable);
    return value && *value ? value : fallback;
}

}  // namespace

Tu_frmLogIn::Tu_frmLogIn(QWidget* parent)
    : platform::TForm(parent), ConRavPg(std::make_unique<platform::TSQLConnection>()),
      ui_(std::make_unique<Ui::Tu_frmLogIn>()) {
    u_frmLogIn = this;
    ui_->setupUi(this);
    Edit1 = ui_->Edit1;
    Edit2 = ui_->Edit2;
    Label1 = ui_->Label1;
    Label2 = ui_->Label2;
    Button1 = ui_->Button1;

    platform::ApplyWindowFont(this);
    platform::SetDialogFrame(this, 177, 87);
    platform::SetBaseColour(Edit1, platform::kPaleYellow);
    platform::SetBaseColour(Edit2, platform::kPaleYellow);
    Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    Label1->setFocusPolicy(Qt::NoFocus);
    Label2->setFocusPolicy(Qt::NoFocus);
    Edit1->setFocus();

    dsEmitent = new platform::TSimpleDataSet(this);
    dsEmitent->Name = "dsEmitent";
    dsEmitent->Connection = ConRavPg.get();
    dsEmitent->SetCommandText(kOperatorQuery);

    connect(Button1, &QPushButton::clicked, this,
            [this] { platform::Application().Guarded([this] { Button1Click(Button1); }); });
    platform::SetOnKeyPress(Edit1, [this](QObject* sender, char& key) { Edit1KeyPress(sender, key); });
    platform::SetOnKeyPress(Edit2, [this](QObject* sender, char& key) { Edit2KeyPress(sender, key); });

    // The window's own creation event, once every component exists.
    platform::Application().Guarded([this] { FormCreate(this); });
}

Tu_frmLogIn::~Tu_frmLogIn() {
    // The monitor goes ahead of the connection.
    delete SQLMonitor1;
    SQLMonitor1 = nullptr;
    // Deleted by hand because Qt would delete this child only in the base destructor, after the
    // connection it points to had gone.
    delete dsEmitent;
    ConRavPg.reset();
    if (u_frmLogIn == this) u_frmLogIn = nullptr;
}

// Centred on the first showing only, so a later one leaves the window where the operator moved it.
void Tu_frmLogIn::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        platform::CentreOnDesktop(this);
    }
    platform::TForm::showEvent(event);
}

void Tu_frmLogIn::Button1Click(QObject* /*Sender*/) {
    // Emptied on each attempt, or a second login would append the same settings again.
    ConRavPg->Params.Clear();
    ConRavPg->Params.Add("HostName=");
    ConRavPg->Params.Add("Database=" + SettingOr("PGDATABASE", "corvan"));
    ConRavPg->Params.Add("User_Name=" + SettingOr("PGUSER", "rav"));
    ConRavPg->Params.Add("Password=");
    ConRavPg->Params.Add("RowsetSize=100");
    ConRavPg->Open();
    // Closed first so that a repeated attempt runs the query anew with the values typed now.
    dsEmitent->Close();
    const std::string user = platform::ToCp1250(Edit1->text());
    dsEmitent->ParamByName("pemitent").SetAsString(user);
    dsEmitent->ParamByName("ppass").SetAsString(platform::ToCp1250(Edit2->text()));
    dsEmitent->Open();
    // Stored before the result is known, but the import window opens only when a row was found.
    Form1->Emitent = user;
    if (dsEmitent->IsEmpty()) platform::ShowMessage("User si/sau Parola incorecte!");
    else Form1->ShowModal();
}

void Tu_frmLogIn::Edit2KeyPress(QObject* /*Sender*/, char& Key) {
    // Goes through the button's click, so Enter takes the same guarded path as the mouse.
    if (Key == '\r') Button1->click();
}

void Tu_frmLogIn::Edit1KeyPress(QObject* /*Sender*/, char& Key) {
    if (Key == '\r') Button1->click();
}

// Runs at the end of the constructor, so the monitor is active before Button1Click first opens the
// connection.
void Tu_frmLogIn::FormCreate(QObject* /*Sender*/) {
    SQLMonitor1 = new platform::TSQLMonitor(this);
    SQLMonitor1->SetSQLConnection(ConRavPg.get());
    SQLMonitor1->OnLogTrace = [this](platform::TSQLMonitor* sender, platform::pSQLTRACEDesc info) {
        SQLMonitor1LogTrace(sender, info);
    };
    SQLMonitor1->SetActive(true);
}

std::optional<std::string> TraceLineOf(const platform::SQLTRACEDesc& desc) {
    // The search is bounded, so a text that fills the whole buffer without a NUL is taken at full
    // length.
    const void* nul = std::memchr(desc.pszTrace, '\0', platform::SQLTRACEDesc::kTextSize);
    const std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - desc.pszTrace) : platform::SQLTRACEDesc::kTextSize;
    const std::string_view text(desc.pszTrace, length);
    if (text.find("(N)") == std::string_view::npos) return std::nullopt;
    const std::size_t marker = text.find("(N):");
    if (marker == std::string_view::npos) return std::nullopt;
    // Skips the four characters of the marker and keeps the rest as it is: "a (N): b" gives " b",
    // with its leading space.
    return std::string(text.substr(marker + 4));
}

void Tu_frmLogIn::SQLMonitor1LogTrace(platform::TSQLMonitor* /*Sender*/, platform::pSQLTRACEDesc CBInfo) {
    const auto line = TraceLineOf(*CBInfo);
    // Trace lines that arrive while no import window exists are dropped.
    if (line && Form1) Form1->AddMemoLine(*line);
}
