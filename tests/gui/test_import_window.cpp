// The import window in the running program: an operator logs in, presses
// "Incarca" and "Importa" in the real window, on a real server, with real
// files in the current directory. What the recorder saw (messages, cursor)
// and what the session and the database hold are checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "import/Loader.h"
#include "import/U_frmImportZel.h"
#include "login/Main.h"
#include "platform/datasource.h"
#include "platform/pg_result.h"
#include "platform/ui.h"
#include "tests/support/program_run.h"
#include "tests/support/test_database.h"
#include "tests/support/test_files.h"

namespace {

using platform::RecordedMessage;

// DemoFile and dir.Write take the same constant, so the demo folder and the current directory of a
// test hold the files under equal names.
constexpr char kDocsFile[] = "facturi.txt";
constexpr char kLinesFile[] = "pozitii_facturi.txt";
constexpr char kImported[] = "S-au importat datele !";
constexpr char kRefused[] = "Rezolvati intai erorile si apoi reincercati!";

// Climbs three levels from this source (the file, then gui, then tests) to the root and looks in
// its demo folder. If the compiler was given a relative path, __FILE__ is relative too, and the
// result then depends on the current directory. A file that cannot be opened gives an empty
// string, not an error.
std::string DemoFile(const char* name) {
    const auto path = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "demo" / name;
    // Binary mode keeps CR LF and the letters byte for byte, so the copy a test writes equals the
    // demo file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Lines of a file as the Windows side writes them: TAB between pieces, CR LF after each.
std::string FileOf(const std::vector<std::vector<std::string>>& lines) {
    // {{"a", "", "b"}, {"c"}} becomes a TAB TAB b CR LF c CR LF. An empty piece still gets its
    // TAB, so the pieces after it keep their column.
    std::string text;
    for (const auto& pieces : lines) {
        for (std::size_t i = 0; i < pieces.size(); ++i) text += (i ? "\t" : "") + pieces[i];
        text += "\r\n";
    }
    return text;
}

// Thirteen pieces, one for each column of DBGrid2. With the other values fixed, two lines made
// with the same nr and scv collide on the primary key of tempzeldoc_poz, and lines that differ in
// scv do not. Price and discount are parameters because the refusal cases spoil them.
std::vector<std::string> InvoiceLine(const std::string& nr, int scv, const std::string& price = "1,75",
                                     const std::string& discount = "False") {
    return {nr, "05.01.2026", std::to_string(scv), "Pix", price, "50", "buc", "19", "6022", "602.2", "7070",
            "707.0", discount};
}

// Twenty-one pieces, one for each column of DBGrid1. The rate is the piece at index 10 and the
// empty data_anulare the one at index 15, the same indexes the tests pass to Cell.
std::vector<std::string> Invoice(const std::string& nr, const std::string& rate = "1") {
    return {nr,    "05.01.2026", "Client SRL", "", "Sediu", "Banca", "RO01", "Banca eu", "RO02", "RON", rate,
            "04.02.2026", "V", "N", "05.01.2026", "", "RO1", "FACTURA", "Iasi", "CMD", "M01"};
}

std::string Utf8(const QString& text) { return text.toStdString(); }

// Each test prepares files, then hands RunLoggedIn the work to do in the open window. Form1 and
// the program's session are gone once the run has ended, so whatever is checked later must be
// copied into locals of the test while the step runs.
class ImportWindowTest : public testing::Test {
protected:
    // The members are already constructed here, so the database exists. The operator has to be in
    // the table before the run, or the login in the first step would be refused.
    void SetUp() override { AddOperator("OP1", "pw1"); }

    void AddOperator(const std::string& code, const std::string& password) {
        db.Exec("insert into emitent (emitent, operator_parola) values (" + Literal(code) + ", " + Literal(password) +
                ")");
    }
    // Makes an SQL literal by doubling each single quote: O'Brien becomes 'O''Brien'. Backslashes
    // pass as they are, which is right while the server has standard_conforming_strings on. Going
    // byte by byte does not harm UTF-8, whose multibyte characters contain no quote byte.
    static std::string Literal(const std::string& text) {
        std::string quoted = "'";
        for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    }

    void WriteDemoFiles() const {
        dir.Write(kDocsFile, DemoFile(kDocsFile));
        dir.Write(kLinesFile, DemoFile(kLinesFile));
    }

    // Logs in by typing into the login window and clicking Ok; `inside` then
    // runs while the import window is shown modally. Returns the exit code.
    int RunLoggedIn(const std::function<void()>& inside, const QString& user = "OP1",
                    const QString& password = "pw1") {
        // The two steps are queued here and nothing happens before Run. Looking at the import
        // window is a step of its own, because the window opens as a result of the click in the
        // first one.
        program
            .Then([user, password] {
                Type(u_frmLogIn->Edit1, user);
                Type(u_frmLogIn->Edit2, password);
                QTest::mouseClick(u_frmLogIn->Button1, Qt::LeftButton);
            })
            .Then([this, inside] {
                // Taken before `inside` runs, since many tests close the window in there. It stays
                // false if this step is not reached, so a login that failed shows up in the tests
                // that check it.
                windowShown = Form1->isVisible() && QApplication::activeModalWidget() == Form1;
                inside();
            });
        return program.Run();
    }

    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Key by key; QTest::keyClicks knows only ASCII.
    static void Type(QWidget* box, const QString& text) {
        // The key code is unknown on purpose, since the box takes the text of the event. A
        // character outside the basic plane would arrive as two halves; the operator codes used
        // here have none.
        for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // A query on the program's own session, where the staging tables live.
    static std::string Session(const std::string& sql) {
        // Temporary tables can be seen by no other connection, so db cannot answer these queries.
        // The statement must give at least one row and one column. The value is copied into the
        // returned string before the result is freed at the end of the scope.
        PGconn* conn = u_frmLogIn->ConRavPg->Handle();
        const platform::PgResult result = platform::CheckedResult(PQexec(conn, sql.c_str()), conn);
        return PQgetvalue(result.get(), 0, 0);
    }
    static bool Staged(const std::string& table) {
        // to_regclass gives null for an unknown table where a plain select would fail, so this can
        // be asked before the first load and after the tables are dropped.
        return Session("select to_regclass('pg_temp." + table + "') is not null") == "t";
    }
    // Fails if the table does not exist. Ask for it after a load that got as far as creating the
    // tables.
    static int StagedRows(const std::string& table) { return std::stoi(Session("select count(*) from pg_temp." + table)); }

    static int Rows(QTableView* grid) { return grid->model()->rowCount(); }
    static int Columns(QTableView* grid) { return grid->model()->columnCount(); }
    static std::string Cell(QTableView* grid, int row, int column) {
        // Reads the display role, so it gives the text the operator sees in the grid: a decimal
        // comma and a day-first date, not the form the server stores.
        return Utf8(grid->model()->data(grid->model()->index(row, column)).toString());
    }
    static std::string Title(QTableView* grid, int column) {
        return Utf8(grid->model()->headerData(column, Qt::Horizontal).toString());
    }

    // Asked on the test's own connection, so it counts what the program has committed, over all
    // operators.
    int ImportedRows(const std::string& table) { return std::stoi(db.Scalar("select count(*) from " + table)); }

    // Members are destroyed in reverse order: the program goes first, then the recorder and the
    // directory, and the database last, when nothing uses it any more.
    TestDatabase db;
    CurrentDirectory dir;
    platform::MessageRecorder recorder;
    ProgramRun program;
    bool windowShown = false;
};

TEST_F(ImportWindowTest, WindowAsDesignedAndClosingItBeforeALoadEndsTheProgram) {
    // The starting values are the wrong answers (no focus, tables staged, -1 cells). If the step
    // did not run, the checks below would fail instead of passing by accident.
    bool focusOnLoad = false, stagedAny = true;
    QPoint place;
    QSize clientSize;
    QRect button1, button2, grid1, grid2, memo;
    QString caption, caption1, caption2;
    QSize minimum, maximum;
    QColor gridColour;
    int cells = -1;
    EXPECT_EQ(RunLoggedIn([&] {
                  caption = Form1->windowTitle();
                  place = Form1->pos();  // of the frame, as designed
                  clientSize = Form1->size();
                  minimum = Form1->minimumSize();
                  maximum = Form1->maximumSize();
                  button1 = Form1->Button1->geometry();
                  button2 = Form1->Button2->geometry();
                  caption1 = Form1->Button1->text();
                  caption2 = Form1->Button2->text();
                  grid1 = Form1->DBGrid1->geometry();
                  grid2 = Form1->DBGrid2->geometry();
                  memo = Form1->Memo1->geometry();
                  gridColour = Form1->DBGrid1->palette().color(QPalette::Base);
                  focusOnLoad = Form1->focusWidget() == Form1->Button1;
                  // Four counts in one sum: none can be negative, so 0 means that each grid has
                  // neither rows nor columns.
                  cells = Rows(Form1->DBGrid1) + Columns(Form1->DBGrid1) + Rows(Form1->DBGrid2) +
                          Columns(Form1->DBGrid2);
                  // Has to be asked before the close, while the session is still there.
                  stagedAny = Staged("tempzeldoc") || Staged("tempzeldoc_poz");
                  Form1->close();  // the close box
              }),
              0);
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(caption, "ImportZel");
    EXPECT_EQ(place, QPoint(372, 213));
    // size() leaves the frame out, while pos() above counts it. The equal minimum and maximum
    // below mean that the window cannot be resized.
    EXPECT_EQ(clientSize, QSize(814, 581));
    EXPECT_EQ(minimum, QSize(814, 581));
    EXPECT_EQ(maximum, QSize(814, 581));
    EXPECT_EQ(button1, QRect(736, 3, 75, 25));
    EXPECT_EQ(button2, QRect(737, 29, 74, 25));
    EXPECT_EQ(caption1, "Incarca");
    EXPECT_EQ(caption2, "Importa");
    EXPECT_EQ(grid1, QRect(1, 3, 729, 221));
    EXPECT_EQ(grid2, QRect(2, 227, 727, 206));
    EXPECT_EQ(memo, QRect(3, 438, 725, 133));
    EXPECT_EQ(gridColour, QColor(255, 255, 225));
    EXPECT_TRUE(focusOnLoad);
    EXPECT_EQ(cells, 0);
    EXPECT_FALSE(stagedAny);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(ImportedRows("zel_doc"), 0);
    EXPECT_EQ(Form1, nullptr);  // released at the end
}

TEST_F(ImportWindowTest, FirstLoadOfCleanFilesFillsBothGridsAndTables) {
    WriteDemoFiles();
    EXPECT_EQ(RunLoggedIn([&] {
                  // The login switches the cursor as well. Clearing leaves the changes of this
                  // load alone in the list.
                  recorder.cursorChanges.clear();
                  Click(Form1->Button1);

                  // The streamed text is evaluated when the check fails, so front() is not called
                  // on an empty list.
                  EXPECT_TRUE(recorder.messages.empty()) << recorder.Texts().front();
                  EXPECT_EQ(LoadErrors, 0);
                  // Exactly one switch to the hourglass and one back: reading two files does not
                  // make the cursor flicker in between.
                  EXPECT_EQ(recorder.cursorChanges, (std::vector<int>{platform::crHourGlass, platform::crDefault}));
                  EXPECT_EQ(platform::Screen::Cursor(), platform::crDefault);
                  EXPECT_EQ(StagedRows("tempzeldoc"), 5);
                  EXPECT_EQ(StagedRows("tempzeldoc_poz"), 12);

                  // An ASSERT here returns from the lambda and not from the test. It guards the
                  // reads of titles and cells below against columns and rows that do not exist.
                  ASSERT_EQ(Columns(Form1->DBGrid1), 21);
                  ASSERT_EQ(Columns(Form1->DBGrid2), 13);
                  EXPECT_EQ(Title(Form1->DBGrid1, 0), "nr_doc");
                  EXPECT_EQ(Title(Form1->DBGrid1, 20), "magazie_sursa");
                  EXPECT_EQ(Title(Form1->DBGrid2, 12), "da_nu_discount");
                  ASSERT_EQ(Rows(Form1->DBGrid1), 5);
                  ASSERT_EQ(Rows(Form1->DBGrid2), 12);
                  // In the file's order, its letters, dates and numbers as the operator writes them.
                  EXPECT_EQ(Cell(Form1->DBGrid1, 4, 0), "ZEL-2026-0005");
                  // The escapes are the UTF-8 bytes of the letters Ş and ş. A hexadecimal escape
                  // runs on as long as hexadecimal digits follow; here t and a blank end it.
                  EXPECT_EQ(Cell(Form1->DBGrid1, 0, 2), "\xc5\x9etefan \xc5\x9fi Fiii SRL");
                  EXPECT_EQ(Cell(Form1->DBGrid1, 1, 1), "05.01.2026");  // written 05/01/2026
                  // The operator sees a decimal comma. After an import the same rate is read from
                  // zel_doc as 4.9771.
                  EXPECT_EQ(Cell(Form1->DBGrid1, 1, 10), "4,9771");
                  EXPECT_EQ(Cell(Form1->DBGrid1, 0, 15), "");  // data_anulare left empty
                  EXPECT_EQ(Cell(Form1->DBGrid2, 8, 5), "40,5");
                  EXPECT_EQ(Cell(Form1->DBGrid2, 2, 12), "True");
                  EXPECT_TRUE(Form1->isVisible());
                  Form1->Close();
              }),
              0);
    EXPECT_EQ(ImportedRows("zel_doc"), 0);  // closing after a load imports nothing
}

TEST_F(ImportWindowTest, SecondLoadFailsAtTheCreateAndChangesNothingElse) {
    WriteDemoFiles();
    EXPECT_EQ(RunLoggedIn([&] {
                  Click(Form1->Button1);
                  ASSERT_TRUE(recorder.messages.empty());
                  // A second read of the files would show in the grids.
                  dir.Write(kDocsFile, FileOf({Invoice("ALTA")}));
                  // The first load already recorded an hourglass and a return to default, and the
                  // comparison below is meant for the second load alone.
                  recorder.cursorChanges.clear();
                  Click(Form1->Button1);

                  ASSERT_EQ(recorder.messages.size(), 1u);
                  const RecordedMessage& shown = recorder.messages.front();
                  EXPECT_EQ(shown.kind, RecordedMessage::Kind::Error);
                  // The server's own words, with no severity or statement added in front.
                  EXPECT_EQ(shown.text, "relation \"tempzeldoc\" already exists");
                  // The recorder notes the cursor at the moment of the message. The default one
                  // means that the hourglass was taken back before the operator had to answer.
                  EXPECT_EQ(shown.cursor, platform::crDefault);
                  EXPECT_EQ(recorder.cursorChanges, (std::vector<int>{platform::crHourGlass, platform::crDefault}));
                  // The failure counts although no line of a file was at fault, and that is enough
                  // for a following import to be refused; see the TablesThatExist case.
                  EXPECT_EQ(LoadErrors, 1);
                  EXPECT_TRUE(Form1->dsTempDoc->Active());
                  EXPECT_TRUE(Form1->dsTempDoc_Poz->Active());
                  EXPECT_EQ(Rows(Form1->DBGrid1), 5);
                  EXPECT_EQ(Rows(Form1->DBGrid2), 12);
                  // The file now holds one invoice named ALTA. The old first row shows that the
                  // load stopped before it reached the file, and the data sets still hold what the
                  // first load put there.
                  EXPECT_EQ(Cell(Form1->DBGrid1, 0, 0), "ZEL-2026-0001");
                  EXPECT_EQ(StagedRows("tempzeldoc"), 5);
                  EXPECT_EQ(StagedRows("tempzeldoc_poz"), 12);
                  Form1->Close();
              }),
              0);
}

// A file that is missing ends the load with the loader's failure, which
// names the file's full path; what was done before it stays.
struct MissingFileCase {
    // Becomes the last part of the test's name, so it must be unique in its suite and made of
    // letters and digits.
    const char* name;
    const char* missing;
    // The invoices are loaded first. Without their file nothing is staged; without the file of
    // lines the five invoices are already in and stay.
    int invoicesStaged;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; otherwise it would print
// the bytes of the struct.
void PrintTo(const MissingFileCase& c, std::ostream* os) { *os << c.name; }

// ImportWindowTest already is a testing::Test, so the parameter comes in through
// WithParamInterface, not through TestWithParam, which would bring in a second Test base.
class MissingFileTest : public ImportWindowTest, public testing::WithParamInterface<MissingFileCase> {};

TEST_P(MissingFileTest, EndsTheLoadAndLeavesWhatWasDone) {
    const MissingFileCase& c = GetParam();
    WriteDemoFiles();
    // Both files are written and one is taken away again, so the missing file is the one thing
    // wrong in each case.
    std::filesystem::remove(dir.Path(c.missing));
    EXPECT_EQ(RunLoggedIn([&] {
                  Click(Form1->Button1);
                  ASSERT_EQ(recorder.messages.size(), 1u);
                  const RecordedMessage& shown = recorder.messages.front();
                  EXPECT_EQ(shown.kind, RecordedMessage::Kind::Error);
                  // Looks for the quoted full path anywhere in the text, so the words around it,
                  // which may come from the system, do not matter.
                  EXPECT_NE(shown.text.find("\"" + dir.Path(c.missing) + "\""), std::string::npos) << shown.text;
                  EXPECT_EQ(shown.cursor, platform::crDefault);
                  EXPECT_EQ(platform::Screen::Cursor(), platform::crDefault);
                  EXPECT_EQ(LoadErrors, 1);
                  // The columns are there even when the first file is missing: both tables are
                  // created and both data sets opened before a file is read.
                  EXPECT_EQ(Columns(Form1->DBGrid1), 21);
                  EXPECT_EQ(Columns(Form1->DBGrid2), 13);
                  EXPECT_EQ(Rows(Form1->DBGrid1), c.invoicesStaged);
                  EXPECT_EQ(Rows(Form1->DBGrid2), 0);
                  EXPECT_EQ(StagedRows("tempzeldoc"), c.invoicesStaged);
                  EXPECT_EQ(StagedRows("tempzeldoc_poz"), 0);
                  Form1->Close();
              }),
              0);
}

INSTANTIATE_TEST_SUITE_P(Files, MissingFileTest,
                         testing::Values(MissingFileCase{"Invoices", kDocsFile, 0},
                                         MissingFileCase{"Lines", kLinesFile, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportWindowTest, RowRefusedAtApplyGivesOneMessageAndLeavesNoRowOfItsFile) {
    // The invoices are good, so the single message must come from the file of lines.
    dir.Write(kDocsFile, DemoFile(kDocsFile));
    // The third line repeats the key of the first: only the server knows.
    dir.Write(kLinesFile, FileOf({InvoiceLine("ZEL-2026-0001", 1), InvoiceLine("ZEL-2026-0001", 2),
                                  InvoiceLine("ZEL-2026-0001", 1)}));
    EXPECT_EQ(RunLoggedIn([&] {
                  Click(Form1->Button1);
                  ASSERT_EQ(recorder.messages.size(), 1u) << recorder.Texts().back();
                  const RecordedMessage& shown = recorder.messages.front();
                  EXPECT_EQ(shown.kind, RecordedMessage::Kind::Plain);
                  // Compares the first line alone, since the server may add details below it. With
                  // no line break, find gives npos and substr takes the whole text.
                  EXPECT_EQ(shown.text.substr(0, shown.text.find('\n')),
                            "duplicate key value violates unique constraint \"tempdoc_poz_pkey\"");
                  EXPECT_EQ(StagedRows("tempzeldoc"), 5);
                  // Two of the three lines were good, yet none is staged: the rows of a file go in
                  // together or not at all. The invoices, applied before, remain.
                  EXPECT_EQ(StagedRows("tempzeldoc_poz"), 0);
                  EXPECT_EQ(LoadErrors, 1);
                  EXPECT_EQ(platform::Screen::Cursor(), platform::crDefault);
                  Form1->Close();
              }),
              0);
}

TEST_F(ImportWindowTest, SuccessfulImportReportsTheCallsNoticesDropsTheTablesAndEnds) {
    WriteDemoFiles();
    // The state at the moment the message is up. By the time the click returns, the tables and the
    // data sets are gone.
    struct AtMessage {
        bool docsOpen = false, linesOpen = false, docsStaged = false, linesStaged = false;
        std::string memo;
    };
    // Stays empty if no message comes, which ASSERT_TRUE(at) below tells apart from a message that
    // found everything closed.
    std::optional<AtMessage> at;
    bool droppedAfter = false, closedAfter = false, stillShownAfter = false;
    std::vector<int> cursorChanges;
    EXPECT_EQ(RunLoggedIn([&] {
                  Click(Form1->Button1);
                  ASSERT_TRUE(recorder.messages.empty()) << recorder.Texts().front();
                  // Typed so that the exact comparison of the memo also proves that the import
                  // empties it before the notices arrive.
                  QTest::keyClicks(Form1->Memo1, "scris de operator");
                  recorder.onShow = [&](const RecordedMessage&) {
                      at = AtMessage{Form1->dsTempDoc->Active(), Form1->dsTempDoc_Poz->Active(), Staged("tempzeldoc"),
                                     Staged("tempzeldoc_poz"), Utf8(Form1->Memo1->toPlainText())};
                  };
                  recorder.cursorChanges.clear();
                  Click(Form1->Button2);
                  // The callback refers to locals of the test, so it is taken away as soon as the
                  // click it was meant for is over.
                  recorder.onShow = nullptr;
                  cursorChanges = recorder.cursorChanges;
                  // Read inside the step, because the session that could see the tables ends with
                  // the program.
                  droppedAfter = !Staged("tempzeldoc") && !Staged("tempzeldoc_poz");
                  closedAfter = !Form1->dsTempDoc->Active() && !Form1->dsTempDoc_Poz->Active() &&
                                Rows(Form1->DBGrid1) + Columns(Form1->DBGrid1) + Rows(Form1->DBGrid2) == 0;
                  // The close takes effect once the command has returned.
                  stillShownAfter = Form1->isVisible();
              }),
              0);
    // Ends the test if the list is not exactly this one, which makes front() on the next line
    // valid.
    ASSERT_EQ(recorder.Texts(), std::vector<std::string>{kImported});
    EXPECT_EQ(recorder.messages.front().kind, RecordedMessage::Kind::Plain);
    ASSERT_TRUE(at);
    EXPECT_TRUE(at->docsOpen && at->linesOpen && at->docsStaged && at->linesStaged);
    // The counts are those of the demo files, 5 invoices and 12 lines. The comparison is exact, so
    // a line left from the operator or a notice shown twice would fail it.
    EXPECT_EQ(at->memo,
              "Facturi importate: 5\n"
              "Pozi\xc5\xa3ii importate: 12\n"
              "Import terminat pentru emitentul OP1");
    EXPECT_EQ(cursorChanges, (std::vector<int>{platform::crHourGlass, platform::crDefault}));
    EXPECT_TRUE(droppedAfter);
    EXPECT_TRUE(closedAfter);
    EXPECT_TRUE(stillShownAfter);
    // Counted per operator: the rows must carry the code that was typed at the login, not just be
    // present.
    EXPECT_EQ(db.Scalar("select count(*) from zel_doc where emitent = 'OP1'"), "5");
    EXPECT_EQ(db.Scalar("select count(*) from zel_doc_poz where emitent = 'OP1'"), "12");
    EXPECT_EQ(db.Scalar("select curs from zel_doc where nr_doc = 'ZEL-2026-0002'"), "4.9771");
}

TEST_F(ImportWindowTest, ImportCallFailingOnTheServerIsShownAfterTheCleanUpThenTheProgramEnds) {
    WriteDemoFiles();
    bool cleanedUpFirst = false, shownOverTheWindow = false;
    EXPECT_EQ(RunLoggedIn([&] {
                  Click(Form1->Button1);
                  ASSERT_TRUE(recorder.messages.empty()) << recorder.Texts().front();
                  // The function knows the operators from table emitent.
                  db.Exec("delete from emitent where emitent = 'OP1'");
                  // Runs while the message is up, which is the one moment when the order of
                  // clean-up and message can be seen.
                  recorder.onShow = [&](const RecordedMessage& m) {
                      if (m.kind != RecordedMessage::Kind::Error) return;
                      // The reverse of a successful import, where the tables are still there
                      // during the message. Here the data sets are closed, the tables dropped and
                      // the cursor restored before the error reaches the operator.
                      cleanedUpFirst = !Form1->dsTempDoc->Active() && !Form1->dsTempDoc_Poz->Active() &&
                                       !Staged("tempzeldoc") && !Staged("tempzeldoc_poz") &&
                                       m.cursor == platform::crDefault;
                      shownOverTheWindow = Form1->isVisible();
                  };
                  Click(Form1->Button2);
                  recorder.onShow = nullptr;
              }),
              0);
    // One message in all: the text of success must not appear beside the error.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages.front().kind, RecordedMessage::Kind::Error);
    EXPECT_EQ(recorder.messages.front().text, "Emitent necunoscut: OP1");
    EXPECT_TRUE(cleanedUpFirst);
    EXPECT_TRUE(shownOverTheWindow);
    // The call failed as a whole, so neither invoices nor lines may be left behind.
    EXPECT_EQ(ImportedRows("zel_doc"), 0);
    EXPECT_EQ(ImportedRows("zel_doc_poz"), 0);
}

TEST_F(ImportWindowTest, ImportWithoutALoadFailsAtTheDropKeepsTheWindowAndALoadThenWorks) {
    WriteDemoFiles();
    EXPECT_EQ(RunLoggedIn([&] {
                  // Text to lose: the memo found empty below shows that the import had begun
                  // before it failed at the drop.
                  QTest::keyClicks(Form1->Memo1, "de sters");
                  recorder.cursorChanges.clear();
                  Click(Form1->Button2);

                  ASSERT_EQ(recorder.messages.size(), 1u);
                  EXPECT_EQ(recorder.messages.front().kind, RecordedMessage::Kind::Error);
                  // A session that never made a temporary table has no temporary
                  // schema yet, and the server names that instead of the table.
                  const std::string& drop = recorder.messages.front().text;
                  EXPECT_TRUE(drop == "table \"tempzeldoc\" does not exist" ||
                              drop == "schema \"pg_temp\" does not exist")
                      << drop;
                  EXPECT_EQ(recorder.cursorChanges, (std::vector<int>{platform::crHourGlass, platform::crDefault}));
                  EXPECT_EQ(platform::Screen::Cursor(), platform::crDefault);
                  EXPECT_EQ(Form1->Memo1->toPlainText(), "");  // emptied when the import started
                  EXPECT_EQ(Form1->ModalResult(), platform::mrNone);  // no close was asked

                  // Drops the recorded failure, so that the check after the run sees the messages
                  // of the good load and the second import alone.
                  recorder.messages.clear();
                  Click(Form1->Button1);
                  EXPECT_TRUE(recorder.messages.empty()) << recorder.Texts().front();
                  EXPECT_EQ(Rows(Form1->DBGrid1), 5);
                  // A failed import does not count as a load error. If it did, the next click
                  // would be refused instead of importing.
                  EXPECT_EQ(LoadErrors, 0);
                  // No Close follows, because a successful import ends the program by itself.
                  Click(Form1->Button2);
              }),
              0);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{kImported});
    EXPECT_EQ(ImportedRows("zel_doc"), 5);
    EXPECT_EQ(ImportedRows("zel_doc_poz"), 12);
}

// Every problem that a load reports stands in the way of an import: the
// import is refused and the window closes; the server function is not
// called and nothing is dropped.
struct RefusalCase {
    const char* name;
    std::optional<std::string> lines;  // nullopt: the file is missing
    // Two for the case whose first load succeeds and whose second fails on the tables that already
    // exist; one for the others.
    int loads;
    const char* firstMessage;  // its beginning
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public ImportWindowTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, ImportAfterAReportedProblemIsRefused) {
    const RefusalCase& c = GetParam();
    dir.Write(kDocsFile, DemoFile(kDocsFile));
    // With nullopt nothing is written, so the loader meets a missing file rather than an empty
    // one.
    if (c.lines) dir.Write(kLinesFile, *c.lines);
    int loadErrors = 0;
    bool keptMemo = false, keptTables = false, keptDataSets = false;
    EXPECT_EQ(RunLoggedIn([&] {
                  for (int i = 0; i < c.loads; ++i) Click(Form1->Button1);
                  ASSERT_FALSE(recorder.messages.empty());
                  // Copied in the step and before the import, so it is the count the import bases
                  // its refusal on.
                  loadErrors = LoadErrors;
                  // Replaces whatever the loads left in the memo. An import that got going would
                  // empty it, so finding the text again shows that the refusal came first.
                  Form1->Memo1->setPlainText("scris de operator");
                  recorder.cursorChanges.clear();
                  Click(Form1->Button2);
                  keptMemo = Form1->Memo1->toPlainText() == "scris de operator";
                  keptTables = Staged("tempzeldoc") && Staged("tempzeldoc_poz");
                  keptDataSets = Form1->dsTempDoc->Active() && Form1->dsTempDoc_Poz->Active();
              }),
              0);
    // The problem of the load comes first and the refusal last. The first of two loads adds no
    // message, since it succeeds.
    ASSERT_GE(recorder.messages.size(), 2u);
    // rfind with start 0 can match at the very beginning alone: 0 means the text starts with
    // firstMessage, npos that it does not.
    EXPECT_EQ(recorder.messages.front().text.rfind(c.firstMessage, 0), 0u) << recorder.messages.front().text;
    EXPECT_EQ(recorder.messages.back().text, kRefused);
    EXPECT_EQ(recorder.messages.back().kind, RecordedMessage::Kind::Plain);
    EXPECT_EQ(loadErrors, 1);
    EXPECT_TRUE(keptMemo);
    EXPECT_TRUE(keptTables);
    EXPECT_TRUE(keptDataSets);
    // The refusal comes before the hourglass, so the import click leaves no cursor change at all.
    EXPECT_TRUE(recorder.cursorChanges.empty());
    EXPECT_EQ(ImportedRows("zel_doc"), 0);
}

// Each case stops the load at another point: a decimal point where a comma is expected, a repeated
// key found by the server, a discount that is neither True nor False, a file that is not there,
// and tables left from an earlier load.
INSTANTIATE_TEST_SUITE_P(
    Problems, RefusalTest,
    testing::Values(
        RefusalCase{"FieldMessage", FileOf({InvoiceLine("ZEL-2026-0001", 1, "1.75")}), 1,
                    "'1.75' is not a valid floating point value"},
        RefusalCase{"ReconcileMessage", FileOf({InvoiceLine("ZEL-2026-0001", 1), InvoiceLine("ZEL-2026-0001", 1)}), 1,
                    "duplicate key value"},
        RefusalCase{"RefusedLastPiece", FileOf({InvoiceLine("ZEL-2026-0001", 1, "1,75", "poate")}), 1,
                    "Invalid value for field 'da_nu_discount'"},
        RefusalCase{"MissingFile", std::nullopt, 1, "Cannot open file"},
        RefusalCase{"TablesThatExist", DemoFile(kLinesFile), 2, "relation \"tempzeldoc\" already exists"}),
    [](const auto& info) { return std::string(info.param.name); });

// The operator code is a bound value: the same statement whatever it holds.
struct OperatorCase {
    const char* name;
    std::string code;  // UTF-8
};

void PrintTo(const OperatorCase& c, std::ostream* os) { *os << c.name; }

class OperatorCodeTest : public ImportWindowTest, public testing::WithParamInterface<OperatorCase> {};

TEST_P(OperatorCodeTest, ReachesTheFunctionUnchanged) {
    const std::string& code = GetParam().code;
    // Added beside OP1, so a code that got changed on the way could not pass as the only operator
    // in the table.
    AddOperator(code, "pw");
    WriteDemoFiles();
    std::string memo;
    EXPECT_EQ(RunLoggedIn(
                  [&] {
                      Click(Form1->Button1);
                      // The memo is read while the message is up, since the form no longer exists
                      // after the run.
                      recorder.onShow = [&](const RecordedMessage&) { memo = Utf8(Form1->Memo1->toPlainText()); };
                      Click(Form1->Button2);
                      recorder.onShow = nullptr;
                  },
                  QString::fromStdString(code), "pw"),
              0);
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{kImported});
    // distinct returning just this code proves that each imported invoice carries it unchanged.
    EXPECT_EQ(db.Column("select distinct emitent from zel_doc"), std::vector<std::string>{code});
    EXPECT_EQ(db.Scalar("select count(*) from zel_doc_poz where emitent = " + Literal(code)), "12");
    EXPECT_NE(memo.find("Import terminat pentru emitentul " + code), std::string::npos) << memo;
}

// Characters that would matter if the code were pasted into a statement or a format text: quotes
// and a comment mark, a backslash with $1 and %s, and letters of two bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(Codes, OperatorCodeTest,
                         testing::Values(OperatorCase{"Quotes", "O'Br\"ien; --"},
                                         OperatorCase{"BackslashAndDollar", "a\\b $1 %s"},
                                         OperatorCase{"Diacritics", "\xc5\x9e" "tef\xc4\x83n"}),  // Ştefăn
                         [](const auto& info) { return std::string(info.param.name); });

// A close request while a load runs takes effect once the load is over.
TEST_F(ImportWindowTest, CloseAskedFromALoaderMessageWaitsForTheLoad) {
    // The rate "unu" of F2 is no number and raises one message. It stands in the middle, so a
    // further invoice and the whole second file are still to come when the close is asked.
    auto docs = FileOf({Invoice("F1"), Invoice("F2", "unu"), Invoice("F3")});
    dir.Write(kDocsFile, docs);
    dir.Write(kLinesFile, DemoFile(kLinesFile));
    bool stillShownAfterClose = false, loadedAfter = false, shownAfterLoad = false;
    EXPECT_EQ(RunLoggedIn([&] {
                  recorder.onShow = [&](const RecordedMessage&) {
                      Form1->close();
                      stillShownAfterClose = Form1->isVisible();
                  };
                  Click(Form1->Button1);
                  recorder.onShow = nullptr;
                  // All three invoices are staged, F2 with its bad rate included, and so are the
                  // 12 lines read after the message: the close cut nothing short.
                  loadedAfter = StagedRows("tempzeldoc") == 3 && StagedRows("tempzeldoc_poz") == 12;
                  shownAfterLoad = Form1->isVisible();
              }),
              0);
    EXPECT_EQ(recorder.messages.size(), 1u);
    EXPECT_TRUE(stillShownAfterClose);
    EXPECT_TRUE(loadedAfter);
    EXPECT_TRUE(shownAfterLoad);
    EXPECT_EQ(ImportedRows("zel_doc"), 0);
}

// A file long enough that the message loop runs many times while it loads.
std::string ManyLines(int count) {
    std::vector<std::vector<std::string>> lines;
    // Each line gets its own scv, from 1 to count, so no two share a key and the whole file can be
    // staged.
    for (int scv = 1; scv <= count; ++scv) lines.push_back(InvoiceLine("ZEL-2026-0001", scv));
    return FileOf(lines);
}

TEST_F(ImportWindowTest, CloseAskedByATimerDuringALargeFileWaitsForTheLoad) {
    constexpr int kLines = 20000;
    dir.Write(kDocsFile, DemoFile(kDocsFile));
    dir.Write(kLinesFile, ManyLines(kLines));
    bool askedDuringLoad = false;
    int stagedAfter = -1;
    EXPECT_EQ(RunLoggedIn([&] {
                  // Click keeps this step busy until the load is over, so the timer can fire only
                  // when the load itself lets the message loop run.
                  QTimer::singleShot(0, [&] {
                      askedDuringLoad = Form1->CommandRunning();
                      Form1->close();
                  });
                  Click(Form1->Button1);
                  // No Close follows: the request made by the timer is still pending and ends the
                  // program after this step.
                  stagedAfter = StagedRows("tempzeldoc_poz");
              }),
              0);
    // Without this the test could pass with a close that came after the load and prove nothing.
    EXPECT_TRUE(askedDuringLoad);
    EXPECT_EQ(stagedAfter, kLines);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(ImportWindowTest, ClicksOnEitherButtonDuringALoadDoNothing) {
    constexpr int kLines = 5000;
    dir.Write(kDocsFile, DemoFile(kDocsFile));
    dir.Write(kLinesFile, ManyLines(kLines));
    int clicksDuringLoad = 0;
    EXPECT_EQ(RunLoggedIn([&] {
                  Form1->Memo1->setPlainText("scris de operator");
                  // Clicks at every pass of the message loop until the load is over.
                  QTimer clicker;
                  QObject::connect(&clicker, &QTimer::timeout, [&] {
                      // With no command running a click would start a real load or import, so such
                      // a pass is skipped.
                      if (!Form1->CommandRunning()) return;
                      ++clicksDuringLoad;
                      // Had this click been taken, a second load would report that the table
                      // exists; the click below would empty the memo or bring a refusal. The
                      // checks after the load look for those traces.
                      Click(Form1->Button1);
                      Click(Form1->Button2);
                  });
                  clicker.start(0);
                  Click(Form1->Button1);
                  // Stopped before the checks, so that no later pass of the message loop can click
                  // again.
                  clicker.stop();

                  EXPECT_TRUE(recorder.messages.empty()) << recorder.Texts().front();
                  EXPECT_EQ(Form1->Memo1->toPlainText(), "scris de operator");
                  EXPECT_EQ(StagedRows("tempzeldoc"), 5);
                  EXPECT_EQ(StagedRows("tempzeldoc_poz"), kLines);
                  EXPECT_EQ(LoadErrors, 0);
                  EXPECT_EQ(Form1->ModalResult(), platform::mrNone);
                  Form1->Close();
              }),
              0);
    // Guards against a load that finished before the timer fired, in which case no click would
    // have been tried.
    EXPECT_GT(clicksDuringLoad, 0);
    EXPECT_EQ(ImportedRows("zel_doc"), 0);
}

}  // namespace
