// The login window in the running program: the operator check against
// table emitent on a real server, Enter in the boxes, closing, and what the
// trace relay shows of the attempts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "import/U_frmImportZel.h"
#include "login/Main.h"
#include "platform/monitor.h"
#include "platform/ui.h"
#include "tests/support/program_run.h"
#include "tests/support/test_database.h"
#include "tests/support/trace_recorder.h"

namespace {

// Compared whole wherever a login is refused. It does not tell which of the two boxes was wrong.
constexpr char kWrongLogin[] = "User si/sau Parola incorecte!";

// The steps given to `program` run in order once Run is called, and both windows exist only during
// that run. Tests therefore copy what they need into locals inside a step and check it afterwards.
class LoginTest : public testing::Test {
protected:
    void SetUp() override {
        // Three operators: a plain one, one with blanks and mixed case in both columns, and one
        // with quotes, doubled here as SQL wants. The credential cases count on these exact
        // spellings and on the number 3.
        db.Exec("insert into emitent (emitent, operator_parola) values ('ANA', 'secret-ana'), "
                "(' Ana ', 'PaRoLa '), ('O''Brien', 'q''uote')");
    }

    static void TypeAndClick(const QString& user, const QString& password) {
        // setText replaces what a box holds, so a second attempt needs no clearing first.
        u_frmLogIn->Edit1->setText(user);
        u_frmLogIn->Edit2->setText(password);
        QTest::mouseClick(u_frmLogIn->Button1, Qt::LeftButton);
    }

    // Records every trace text of the program's connection from now on.
    void RecordTrace() {
        // Call it from a step, when the login window exists, and before the first attempt if the
        // connect is to be traced too. The free function called below has the same name as this
        // member and needs the :: to be found.
        traceMonitor = new platform::TSQLMonitor(u_frmLogIn);
        ::RecordTrace(*traceMonitor, *u_frmLogIn->ConRavPg, trace);
    }

    // Finds the text as a part of any recorded line; with nothing recorded the answer is false.
    bool TraceHolds(const std::string& text) const {
        for (const auto& t : trace)
            if (t.find(text) != std::string::npos) return true;
        return false;
    }

    // Declared first and so destroyed last, after the program and its connection are gone.
    TestDatabase db;
    platform::MessageRecorder recorder;
    ProgramRun program;
    platform::TSQLMonitor* traceMonitor = nullptr;
    std::vector<std::string> trace;
};

TEST_F(LoginTest, ValidOperatorGetsTheImportWindowModally) {
    bool shownModally = false;
    std::string emitent;
    program.Then([&] { TypeAndClick("ANA", "secret-ana"); })
        .Then([&] {
            shownModally = Form1->isVisible() && QApplication::activeModalWidget() == Form1;
            // Read before the Close, because the form is released by the end of the run.
            emitent = Form1->Emitent;
            Form1->Close();
        });
    EXPECT_EQ(program.Run(), 0);
    EXPECT_TRUE(shownModally);
    EXPECT_EQ(emitent, "ANA");
    EXPECT_TRUE(recorder.messages.empty()) << recorder.Texts().front();
}

TEST_F(LoginTest, WrongPasswordThenRightOneOnTheOpenConnection) {
    // -1 cannot be a count of opens, so a step that was skipped fails the checks.
    int opensAfterFirst = -1, opensAfterSecond = -1;
    QString userKept, passwordKept;
    program.Then([&] {
                RecordTrace();
                TypeAndClick("ANA", "wrong");
                opensAfterFirst = u_frmLogIn->ConRavPg->OpenCount();
                userKept = u_frmLogIn->Edit1->text();
                passwordKept = u_frmLogIn->Edit2->text();
            })
        .Then([&] { TypeAndClick("ANA", "secret-ana"); })
        .Then([&] {
            // Still 1 after the second attempt: the refused login left the connection open and the
            // next one used it.
            opensAfterSecond = u_frmLogIn->ConRavPg->OpenCount();
            Form1->Close();
        });
    EXPECT_EQ(program.Run(), 0);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{kWrongLogin});
    EXPECT_EQ(recorder.messages.front().kind, platform::RecordedMessage::Kind::Plain);
    EXPECT_EQ(userKept, "ANA");
    EXPECT_EQ(passwordKept, "wrong");
    EXPECT_EQ(opensAfterFirst, 1);
    EXPECT_EQ(opensAfterSecond, 1);
    EXPECT_EQ(u_frmLogIn, nullptr);  // released at the end
}

TEST_F(LoginTest, EachAttemptRewritesTheSettingsAndRunsTheQueryAgain) {
    std::vector<std::string> settings;
    int rowsetSize = 0;
    program.Then([&] {
                RecordTrace();
                TypeAndClick("ANA", "wrong");
                // A foreign line put in between the attempts. It is missing from the expected list
                // because the second attempt writes the settings anew instead of adding to them.
                u_frmLogIn->ConRavPg->Params.Add("Extra=1");
                TypeAndClick("ANA", "wrong again");
                settings = u_frmLogIn->ConRavPg->Params.Lines();
                rowsetSize = u_frmLogIn->ConRavPg->RowsetSize();
            })
        .Then([&] { u_frmLogIn->Close(); });
    EXPECT_EQ(program.Run(), 0);
    // The order counts, as the lists are compared element by element. PGUSER must be set in the
    // environment, since a std::string cannot be built from a null pointer.
    const std::vector<std::string> expected{"HostName=", "Database=" + db.Name(),
                                            "User_Name=" + std::string(std::getenv("PGUSER")), "Password=",
                                            "RowsetSize=100"};
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(rowsetSize, 100);
    // Two attempts, two trace texts with the query: the second answer is not taken from the first.
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const std::string& t) { return t.find("from emitent") != std::string::npos; }),
              2);
}

TEST_F(LoginTest, BothBoxesEmptyRunTheQueryWithEmptyTexts) {
    program.Then([&] {
                RecordTrace();
                TypeAndClick("", "");
            })
        .Then([&] { u_frmLogIn->Close(); });
    EXPECT_EQ(program.Run(), 0);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{kWrongLogin});
    // Empty boxes are not turned away in the window; the query goes to the server and finds no
    // such operator.
    EXPECT_TRUE(TraceHolds("from emitent"));
}

struct CredentialCase {
    const char* name;
    QString user;
    QString password;
    bool accepted;
};

class LoginCredentialTest : public LoginTest, public testing::WithParamInterface<CredentialCase> {};

TEST_P(LoginCredentialTest, TextsReachTheServerExactlyAsTyped) {
    const CredentialCase& c = GetParam();
    bool accepted = false;
    std::string emitent;
    program.Then([&] { TypeAndClick(c.user, c.password); })
        .Then([&] {
            // Form1 exists from the start, shown or not, so its visibility tells whether the login
            // was accepted.
            accepted = Form1->isVisible();
            emitent = Form1->Emitent;
            // Closes whichever window is in charge. Without it the refused cases would leave the
            // program running.
            if (accepted) Form1->Close();
            else u_frmLogIn->Close();
        });
    EXPECT_EQ(program.Run(), 0);
    EXPECT_EQ(accepted, c.accepted);
    // Holds for the refused cases too: Emitent takes the typed text once the query has run,
    // whether or not a row was found.
    EXPECT_EQ(emitent, c.user.toStdString());
    EXPECT_EQ(recorder.Texts(), c.accepted ? std::vector<std::string>{} : std::vector<std::string>{kWrongLogin});
    // In the last case the password contains a drop statement. The table and its three rows still
    // being there shows that it arrived as a value.
    EXPECT_TRUE(db.TableExists("emitent"));
    EXPECT_EQ(db.Scalar("select count(*) from emitent"), "3");
}

// The first two users differ in case alone and the third lacks the blanks, so the comparison
// neither folds case nor trims. The texts with or '1'='1 would match rows if they were pasted into
// the statement; as values they are just names and passwords that nobody has.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginCredentialTest,
    testing::Values(CredentialCase{"BlanksAndCaseKept", " Ana ", "PaRoLa ", true},
                    CredentialCase{"OtherCaseRefused", " ana ", "PaRoLa ", false},
                    CredentialCase{"TrimmedRefused", "Ana", "PaRoLa", false},
                    CredentialCase{"QuotesAreValues", "O'Brien", "q'uote", true},
                    CredentialCase{"InjectionIsAValue", "ANA' or '1'='1", "x' or '1'='1", false},
                    CredentialCase{"DropIsAValue", "ANA", "'; drop table emitent; --", false}),
    [](const testing::TestParamInfo<CredentialCase>& info) { return std::string(info.param.name); });

TEST_F(LoginTest, UnreachableServerThenALaterAttemptSucceeds) {
    // Kept so that the variable can be put back below; it must be set before the test starts.
    const std::string realHost = std::getenv("PGHOST");
    std::string emitentAfterFailure = "untouched";
    int opensAfterFailure = -1;
    bool datasetOpen = true;
    std::vector<int> cursors;
    program.Then([&] {
                // libpq takes the host from PGHOST when the connection names none, and a value
                // starting with a slash is a directory for the socket. No such directory exists,
                // so the connect fails at once.
                setenv("PGHOST", "/nonexistent-socket-dir", 1);
                // A mark: if the failed attempt wrote to Emitent, it would be overwritten.
                Form1->Emitent = "untouched";
                TypeAndClick("ANA", "secret-ana");
                emitentAfterFailure = Form1->Emitent;
                opensAfterFailure = u_frmLogIn->ConRavPg->OpenCount();
                datasetOpen = u_frmLogIn->dsEmitent->Active();
                // Copied now, because the next attempt adds its own changes to the list.
                cursors = recorder.cursorChanges;
                // Put back in the same step, before the next attempt reads the variable.
                setenv("PGHOST", realHost.c_str(), 1);
            })
        .Then([&] { TypeAndClick("ANA", "secret-ana"); })
        .Then([&] { Form1->Close(); });
    EXPECT_EQ(program.Run(), 0);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].kind, platform::RecordedMessage::Kind::Error);
    EXPECT_NE(recorder.messages[0].text.find("/nonexistent-socket-dir"), std::string::npos) << recorder.messages[0].text;
    EXPECT_EQ(recorder.messages[0].cursor, platform::crDefault);
    EXPECT_EQ(cursors, (std::vector<int>{platform::crHourGlass, platform::crDefault}));
    // The connect fails before Emitent is set, unlike a refused password, after which it holds the
    // typed name.
    EXPECT_EQ(emitentAfterFailure, "untouched");
    EXPECT_EQ(opensAfterFailure, 0);
    EXPECT_FALSE(datasetOpen);
}

TEST_F(LoginTest, MissingTableOnTheOpenConnectionThenItIsBack) {
    int opens = -1;
    program.Then([&] {
                // The wrong password serves to open the connection, so that the error below meets
                // one already in use.
                TypeAndClick("ANA", "wrong");
                db.Exec("alter table emitent rename to emitent_away");
                TypeAndClick("ANA", "secret-ana");
                // An error of the server does not cost the connection: it is neither dropped nor
                // opened again.
                opens = u_frmLogIn->ConRavPg->OpenCount();
                // The old name returns before the next step, whose login then succeeds on the same
                // connection.
                db.Exec("alter table emitent_away rename to emitent");
            })
        .Then([&] { TypeAndClick("ANA", "secret-ana"); })
        .Then([&] { Form1->Close(); });
    EXPECT_EQ(program.Run(), 0);
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0].text, kWrongLogin);
    EXPECT_EQ(recorder.messages[1].kind, platform::RecordedMessage::Kind::Error);
    EXPECT_EQ(recorder.messages[1].text, "relation \"emitent\" does not exist");
    EXPECT_EQ(opens, 1);
}

TEST_F(LoginTest, EnterInEitherBoxStartsAnAttemptEscapeDoesNothing) {
    std::vector<std::string> afterEnter1, afterEscape, afterEnter2;
    bool stillShown = false;
    program.Then([&] {
                QTest::keyClicks(u_frmLogIn->Edit1, "ANA");
                // Return here and Enter on the keypad below are different key codes in Qt; both
                // have to start an attempt.
                QTest::keyClick(u_frmLogIn->Edit1, Qt::Key_Return);
                // The messages are copied after each group of keys, so each comparison shows what
                // that group added: one, then none for Escape, then one more.
                afterEnter1 = recorder.Texts();
                QTest::keyClick(u_frmLogIn->Edit1, Qt::Key_Escape);
                QTest::keyClick(u_frmLogIn->Edit2, Qt::Key_Escape);
                afterEscape = recorder.Texts();
                stillShown = u_frmLogIn->isVisible();
                QTest::keyClicks(u_frmLogIn->Edit2, "nope");
                QTest::keyClick(u_frmLogIn->Edit2, Qt::Key_Enter);
                afterEnter2 = recorder.Texts();
            })
        .Then([&] { QTest::keyClicks(u_frmLogIn->Edit2, QString()); })
        .Then([&] {
            // Replaces the "nope" typed before; keyClicks would have added to it.
            u_frmLogIn->Edit2->setText("secret-ana");
            QTest::keyClick(u_frmLogIn->Edit2, Qt::Key_Return);
        })
        .Then([&] { Form1->Close(); });
    EXPECT_EQ(program.Run(), 0);
    EXPECT_EQ(afterEnter1, std::vector<std::string>{kWrongLogin});
    EXPECT_EQ(afterEscape, std::vector<std::string>{kWrongLogin});
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(afterEnter2, (std::vector<std::string>{kWrongLogin, kWrongLogin}));
}

TEST_F(LoginTest, ClosingTheLoginWindowFirstEndsTheProgramWithoutTheServer) {
    int opens = -1;
    program.Then([&] {
        // Read before the close, since the login window is gone after the run.
        opens = u_frmLogIn->ConRavPg->OpenCount();
        u_frmLogIn->close();  // the close box
    });
    EXPECT_EQ(program.Run(), 0);
    EXPECT_EQ(opens, 0);
    EXPECT_TRUE(recorder.messages.empty());
    // Asks the server itself whether a session of the program is left in this database, which the
    // window's own counter could not show.
    EXPECT_EQ(db.Scalar("select count(*) from pg_stat_activity where datname = current_database() "
                        "and application_name = 'ImportZelW'"),
              "0");
}

TEST_F(LoginTest, TheLoginWindowTakesNoCloseWhileTheImportWindowIsShown) {
    bool loginVisibleAfterClose = false;
    program.Then([&] { TypeAndClick("ANA", "secret-ana"); })
        .Then([&] {
            u_frmLogIn->close();
            // Both windows must still be there after the attempt. The close of the import window
            // on the next line is what ends the program.
            loginVisibleAfterClose = u_frmLogIn->isVisible() && Form1->isVisible();
            Form1->close();  // the import window's close box
        });
    EXPECT_EQ(program.Run(), 0);
    EXPECT_TRUE(loginVisibleAfterClose);
}

// The server says something during the check: a notice from the table the
// query reads, so the relay has lines to show.
void MakeTheCheckTalk(TestDatabase& db) {
    // The table gets another name and a view takes its place, so the program's query runs
    // unchanged. The view's condition calls the function, which raises the notice and returns
    // true, so no row is lost.
    db.Exec(R"sql(
        alter table emitent rename to emitent_rows;
        create function checking_notice() returns boolean stable language plpgsql as $$
        begin raise notice 'verificare operator'; return true; end $$;
        create view emitent as select * from emitent_rows where checking_notice();
    )sql");
}

TEST_F(LoginTest, LinesOfAFailedAttemptAreInTheMemoWhenTheWindowIsShown) {
    MakeTheCheckTalk(db);
    QString memoWhenShown, memoWhileHidden;
    program.Then([&] {
                RecordTrace();
                TypeAndClick("ANA", "wrong-password-1");
                // Read while the import window is still hidden: the line goes into the memo at
                // once and does not wait for the window to be shown.
                memoWhileHidden = Form1->Memo1->toPlainText();
            })
        .Then([&] { TypeAndClick("ANA", "secret-ana"); })
        .Then([&] {
            memoWhenShown = Form1->Memo1->toPlainText();
            Form1->Close();
        });
    EXPECT_EQ(program.Run(), 0);
    EXPECT_TRUE(memoWhileHidden.contains("verificare operator")) << memoWhileHidden.toStdString();
    // Two attempts give at least one notice each. A count below 2 would mean that the memo was
    // emptied when the window opened.
    EXPECT_GE(memoWhenShown.count("verificare operator"), 2) << memoWhenShown.toStdString();
    // The lines are what follows "(N):", nothing of the statement texts.
    EXPECT_FALSE(memoWhenShown.contains("select")) << memoWhenShown.toStdString();
    // Goes through each recorded text, the statements included: the passwords are bound values and
    // must not appear in the trace.
    for (const auto& t : trace) {
        EXPECT_EQ(t.find("wrong-password-1"), std::string::npos) << t;
        EXPECT_EQ(t.find("secret-ana"), std::string::npos) << t;
    }
    EXPECT_FALSE(memoWhenShown.contains("secret-ana"));
    EXPECT_TRUE(TraceHolds("connect"));
}

// Builds the form alone, without the program or a database, and does not show it. The values are
// therefore those of the constructor.
TEST(LoginWindowTest, FormReadsBackItsDesign) {
    Tu_frmLogIn login;
    EXPECT_EQ(login.windowTitle(), "LogIn");
    EXPECT_EQ(login.size(), QSize(177, 87));
    EXPECT_EQ(login.minimumSize(), login.maximumSize());  // no resizing
    EXPECT_FALSE(login.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(login.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(login.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(login.Label1->geometry(), QRect(22, 8, 22, 13));
    EXPECT_EQ(login.Label2->geometry(), QRect(2, 32, 46, 13));
    EXPECT_EQ(login.Edit1->geometry(), QRect(50, 4, 121, 21));
    EXPECT_EQ(login.Edit2->geometry(), QRect(50, 28, 121, 21));
    EXPECT_EQ(login.Button1->geometry(), QRect(108, 60, 61, 25));
    EXPECT_EQ(login.Label1->text(), "User");
    EXPECT_EQ(login.Label2->text(), "Password");
    EXPECT_EQ(login.Button1->text(), "Ok");
    // Neither default nor automatic default, so Qt's own handling of Enter does not press the
    // button.
    EXPECT_FALSE(login.Button1->isDefault());
    EXPECT_FALSE(login.Button1->autoDefault());
    for (QLineEdit* box : {login.Edit1, login.Edit2}) {
        EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 255, 225));
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_EQ(box->maxLength(), 32767);  // Qt's default: no limit of ours
    }
    EXPECT_EQ(login.Edit1->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(login.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login.font().pixelSize(), 11);
    EXPECT_EQ(login.Edit1->font().pixelSize(), 11);
    EXPECT_EQ(login.Label1->focusPolicy(), Qt::NoFocus);
    // The chain is the Tab order: user, password, button.
    EXPECT_EQ(login.Edit1->nextInFocusChain(), login.Edit2);
    EXPECT_EQ(login.Edit2->nextInFocusChain(), login.Button1);
    EXPECT_EQ(login.ConRavPg->DriverName, "PostgreSQL");
    EXPECT_EQ(login.ConRavPg->LibraryName, "dbexppge.dll");
    EXPECT_EQ(login.ConRavPg->GetDriverFunc, "getSQLDriverPOSTGRESQL");
    EXPECT_EQ(login.ConRavPg->VendorLib, "libpq.dll");
    EXPECT_FALSE(login.ConRavPg->LoginPrompt);
    EXPECT_TRUE(login.ConRavPg->KeepConnection);
    // Building the window sets the connection up but does not open it.
    EXPECT_FALSE(login.ConRavPg->Connected());
    EXPECT_EQ(login.dsEmitent->CommandText(),
              "select emitent,operator_parola from emitent where emitent= :pEmitent and operator_parola= :pPass");
    // Ends the test when the count is wrong, so that the two index reads below stay in range.
    ASSERT_EQ(login.dsEmitent->Params().size(), 2u);
    EXPECT_EQ(login.dsEmitent->Params()[0].Name, "pEmitent");
    EXPECT_EQ(login.dsEmitent->Params()[1].Name, "pPass");
    // The monitor is there and active as soon as the login window is built, and it listens to that
    // window's connection.
    EXPECT_TRUE(SQLMonitor1 && SQLMonitor1->Active());
    EXPECT_EQ(SQLMonitor1->SQLConnection(), login.ConRavPg.get());
}

TEST(LoginWindowTest, FocusStartsInTheUserBox) {
    Tu_frmLogIn login;
    login.show();
    // Without an active window focusWidget() gives null, so the window is activated and waited for
    // before the focus is read.
    QApplication::setActiveWindow(&login);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&login));
    EXPECT_EQ(QApplication::focusWidget(), login.Edit1);
}

}  // namespace
