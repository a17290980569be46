// The connection layer against a real server: settings, fallbacks, the
// session's encoding, bound parameters, failures and the trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/monitor.h"
#include "platform/strings.h"
#include "platform/ui.h"
#include "tests/support/test_database.h"
#include "tests/support/trace_recorder.h"

namespace {

// Values splits an entry at its first '=', so "User_Name=rav=x" yields "rav=x", and of two entries
// with the same key the first wins. An empty value and a missing key both read as "".
TEST(SettingsTest, KeysAreFoundWithoutRegardToCase) {
    platform::TStrings params;
    params.Add("HostName=");
    params.Add("database=corvan");
    params.Add("User_Name=rav=x");
    params.Add("Database=second");
    EXPECT_EQ(params.Values("DATABASE"), "corvan");
    EXPECT_EQ(params.Values("user_name"), "rav=x");
    EXPECT_EQ(params.Values("hostname"), "");
    EXPECT_EQ(params.Values("Password"), "");
}

// The title starts after the last slash of either kind and ends at the first dot of the file name.
// The first letter keeps its case and the rest is lowered.
TEST(ApplicationTitleTest, MadeFromTheProgramFileName) {
    EXPECT_EQ(platform::ApplicationTitleFromPath("/usr/local/bin/ImportZelW"), "Importzelw");
    EXPECT_EQ(platform::ApplicationTitleFromPath("C:\\Program Files\\ImportZelW.exe"), "Importzelw");
    EXPECT_EQ(platform::ApplicationTitleFromPath("./import.zel.w"), "import");
}

class ConnectionTest : public testing::Test {
protected:
    // Nothing is opened here: the session starts at Open or at the first statement, so a test can
    // still change Params. The trace is attached beforehand and therefore catches the connect
    // message.
    ConnectionTest() : monitor(nullptr) {
        RecordTrace(monitor, connection, trace);
        connection.Params.Add("HostName=");
        connection.Params.Add("Database=" + db.Name());
        connection.Params.Add("User_Name=");
        connection.Params.Add("Password=");
        connection.Params.Add("RowsetSize=100");
    }

    // Goes straight to libpq, past ExecuteDirect. The value is copied into the returned string
    // before r frees the result; the query must yield at least one row.
    std::string Text(const std::string& sql) {
        platform::PgResult r(PQexec(connection.Handle(), sql.c_str()));
        return PQgetvalue(r.get(), 0, 0);
    }

    // Declared first and so destroyed last: the connection object is gone before db is.
    TestDatabase db;
    platform::TSQLConnection connection;
    platform::TSQLMonitor monitor;
    std::vector<std::string> trace;
    platform::MessageRecorder recorder;
};

TEST_F(ConnectionTest, OpensWithLibpqFallbacksAndTheWindowsCodePage) {
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(Text("show client_encoding"), "WIN1250");
    EXPECT_EQ(Text("select current_user"), std::getenv("PGUSER"));  // empty User_Name: PGUSER applies
    EXPECT_EQ(Text("select current_database()"), db.Name());
    EXPECT_EQ(recorder.cursorChanges, (std::vector<int>{platform::crHourGlass, platform::crDefault}));
    connection.Open();  // reused
    EXPECT_EQ(connection.OpenCount(), 1);
}

TEST_F(ConnectionTest, AFailedOpenRestoresTheCursorAndCarriesTheServersMessage) {
    connection.Params.Clear();
    connection.Params.Add("Database=no_such_database");
    try {
        connection.Open();
        FAIL() << "opened";
    } catch (const platform::EDatabaseError& e) {
        // libpq puts its own account of the attempt before the server's text, so only a part of
        // the message is compared.
        EXPECT_NE(std::string(e.what()).find("\"no_such_database\" does not exist"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(recorder.cursorChanges, (std::vector<int>{platform::crHourGlass, platform::crDefault}));
    EXPECT_EQ(platform::Screen::Cursor(), platform::crDefault);
}

TEST_F(ConnectionTest, BoundParametersTravelApartFromTheStatement) {
    db.Exec("create table t (a text, b text)");
    // The result is the number of rows inserted; std::nullopt arrives as a null, which Scalar
    // shows as "<null>".
    EXPECT_EQ(connection.ExecuteDirect("insert into t values ($1, $2)", {std::string("it's ; -- \\"), std::nullopt}),
              1);
    EXPECT_EQ(db.Scalar("select a from t"), "it's ; -- \\");
    EXPECT_EQ(db.Scalar("select b from t"), "<null>");
    for (const auto& t : trace) EXPECT_EQ(t.find("it's"), std::string::npos) << t;
    EXPECT_EQ(connection.RowsetSize(), 100);
}

TEST_F(ConnectionTest, FailuresCarryTheServersMessageAndState) {
    try {
        connection.ExecuteDirect("select * from no_such_table");
        FAIL() << "ran";
    } catch (const platform::EDatabaseError& e) {
        // The exact comparison shows that the message comes without a severity prefix. 42P01 is
        // PostgreSQL's state for an undefined table.
        EXPECT_STREQ(e.what(), "relation \"no_such_table\" does not exist");
        EXPECT_EQ(e.SqlState(), "42P01");
    }
    EXPECT_TRUE(connection.Connected());  // a failed statement keeps the session
}

TEST_F(ConnectionTest, RowsetSizeIsReadAtEveryStatement) {
    connection.ExecuteDirect("select 1");
    // The session is already open here, so the 7 read below cannot depend on a new connection.
    connection.Params.Clear();
    connection.Params.Add("RowsetSize=7");
    connection.ExecuteDirect("select 1");
    EXPECT_EQ(connection.RowsetSize(), 7);
}

TEST_F(ConnectionTest, OneTraceMessagePerOperationAndServerMessagesCarryTheMarker) {
    db.Exec(R"sql(create function talk() returns int language plpgsql as $$
        begin raise notice 'Facturi importate: %', 5; raise warning 'atentie'; return 1; end $$)sql");
    connection.ExecuteDirect("select talk()");
    connection.Begin();
    connection.Commit();
    connection.Begin();
    connection.Rollback();
    // ExecuteDirect opens the session itself, hence the leading connect entry. The user is traced
    // as the setting was given, empty, and not as the name libpq falls back to. Both kinds of
    // server message carry "(N):", but only the warning repeats its severity in the text.
    const std::vector<std::string> expected{
        "connect: database \"" + db.Name() + "\", user \"\"",
        "execute: select talk()",
        "server NOTICE (N):Facturi importate: 5",
        "server WARNING (N):WARNING: atentie",
        "transaction: begin",
        "transaction: commit",
        "transaction: begin",
        "transaction: rollback"};
    EXPECT_EQ(trace, expected);
}

TEST_F(ConnectionTest, TraceTextsAreCutTo1024Bytes) {
    // The name alone is longer than 1024 bytes, so a trace text that quotes it in full has to be
    // cut, whether it is the statement or the server's notice about the long identifier.
    const std::string longName(2000, 'x');
    EXPECT_THROW(connection.ExecuteDirect("select " + longName), platform::EDatabaseError);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().size(), 1024u);
}

TEST(MonitorTest, RefusesToStartWithoutAConnection) {
    // A null connection is accepted at construction; the refusal comes only when the monitor is
    // activated.
    platform::TSQLMonitor monitor(nullptr);
    try {
        monitor.SetActive(true);
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Connection name missing");
    }
}

}  // namespace
