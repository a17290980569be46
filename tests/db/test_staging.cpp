// The session's staging tables: what CreateTempTables makes, how both
// procedures fail, and that sessions and permanent tables are left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "import/Loader.h"
#include "import/U_frmImportZel.h"
#include "login/Main.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/monitor.h"
#include "platform/ui.h"
#include "tests/support/test_database.h"
#include "tests/support/trace_recorder.h"
#include "tests/support/test_files.h"

namespace {

// The first value of a query run on one session, as text ("<null>" for a null).
std::string Value(Tu_frmLogIn& session, const std::string& sql) {
    // The result wrapper owns the libpq result, so it is released on the throw below as well as on
    // return.
    platform::PgResult result(PQexec(session.ConRavPg->Handle(), sql.c_str()));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + PQresultErrorMessage(result.get()));
    // Reads row 0, column 0 only, so a query has to yield a row. The aggregates used here, such as
    // count(*) and string_agg, do so even over an empty table; string_agg then gives a null, which
    // comes back as "<null>".
    return PQgetisnull(result.get(), 0, 0) ? "<null>" : PQgetvalue(result.get(), 0, 0);
}

// The message of the failure that `run` raises; empty when it raises none.
template <class Run>
std::string FailureOf(Run run) {
    try {
        // Only EDatabaseError is turned into text; another exception type passes through and fails
        // the test. As success gives an empty string, comparing with an expected message also
        // fails when nothing was raised.
        run();
    } catch (const platform::EDatabaseError& e) {
        return e.Message();
    }
    return {};
}

// Each test gets a new fixture, and so its own database, session and trace. CreateTempTables and
// DropTempTables take no session argument; the test with two sessions chooses one by setting
// u_frmLogIn.
class StagingTest : public testing::Test {
protected:
    StagingTest() {
        login.ConRavPg->Params.Add("Database=" + db.Name());
        // Attached before Open, so the trace can already hold statements when a test starts. Tests
        // that check what one call sent clear it first.
        RecordTrace(monitor, *login.ConRavPg, trace);
        login.ConRavPg->Open();
    }

    bool Traced(std::string_view word) const {
        // A plain substring search: "tempzeldoc" would also match a statement on tempzeldoc_poz,
        // so callers must pick a word that tells the two apart.
        for (const auto& text : trace)
            if (text.find(word) != std::string::npos) return true;
        return false;
    }

    // The leading :: is needed because this member hides the free function of the same name.
    std::string Value(const std::string& sql) { return ::Value(login, sql); }

    // Whether this session holds a temporary table of that name.
    bool HasTempTable(const std::string& name) {
        // pg_my_temp_schema() is 0 for a session without a temporary schema, so the count is then
        // "0" and the answer false. A permanent table of the same name sits in another schema and
        // is not counted.
        return Value("select count(*) from pg_class where relname = '" + name +
                     "' and relnamespace = pg_my_temp_schema()") == "1";
    }

    // Declared before the session so that it is built first, as the constructor needs its name,
    // and destroyed last; PostgreSQL refuses to drop a database that still has connections.
    TestDatabase db;
    Tu_frmLogIn login;
    platform::TSQLMonitor monitor{nullptr};
    std::vector<std::string> trace;
    platform::MessageRecorder recorder;
};

// Columns in order with their types, and the key.
std::string ColumnsQuery(const char* table) {
    // Builds one line such as "nr_doc character varying(15) not null, ... / tempdoc_pkey PRIMARY
    // KEY (...)". The pg_temp prefix keeps a permanent namesake out, and the regclass cast makes
    // the query fail if the table is missing. System columns have attnum below 1 and are skipped.
    return std::string("select string_agg(attname || ' ' || format_type(atttypid, atttypmod) || "
                       "case when attnotnull then ' not null' else '' end, ', ' order by attnum) || ' / ' || "
                       "(select string_agg(conname || ' ' || pg_get_constraintdef(oid), '; ') from pg_constraint "
                       "where conrelid = 'pg_temp.") +
           table + "'::regclass) from pg_attribute where attrelid = 'pg_temp." + table +
           "'::regclass and attnum > 0 and not attisdropped";
}

TEST_F(StagingTest, CreateMakesBothTablesEmptyWithTheirColumnsInOrder) {
    CreateTempTables();
    EXPECT_EQ(Value(ColumnsQuery("tempzeldoc")),
              "nr_doc character varying(15) not null, data_doc date not null, partener character varying(100), "
              "partener_punct_lucru character varying(30), eu_punct_lucru character varying(30), "
              "banca character varying(100), cont_banca character varying(25), banca_eu character varying(100), "
              "cont_banca_eu character varying(25), moneda character varying(3), curs double precision, "
              "data_scadenta date, stare_factura character varying(1), tip_taxa character varying(1), "
              "data_listare date, data_anulare date, cod_fiscal character varying(15), "
              "tip_doc_fel character varying(15), loc character varying(25), com_int character varying(12), "
              "magazie_sursa character varying(5) / tempdoc_pkey PRIMARY KEY (data_doc, nr_doc)");
    EXPECT_EQ(Value(ColumnsQuery("tempzeldoc_poz")),
              "nr_doc character varying(15) not null, data_doc date not null, scv integer not null, "
              "articol character varying(80), pret double precision, cant double precision, "
              "um character varying(4), proc_tva double precision, conts_chelt character varying(7), "
              "conta_chelt character varying(25), conts_venit character varying(7), "
              "conta_venit character varying(25), da_nu_discount boolean / "
              "tempdoc_poz_pkey PRIMARY KEY (data_doc, nr_doc, scv)");
    EXPECT_TRUE(HasTempTable("tempzeldoc"));
    EXPECT_TRUE(HasTempTable("tempzeldoc_poz"));
    // Counts cannot be negative, so a sum of 0 proves both tables empty.
    EXPECT_EQ(Value("select (select count(*) from tempzeldoc) + (select count(*) from tempzeldoc_poz)"), "0");
}

TEST_F(StagingTest, ASecondCreateFailsAtTheFirstTableAndKeepsTheRows) {
    CreateTempTables();
    // These two columns form the key and are the only ones that must be filled.
    login.ConRavPg->ExecuteDirect("insert into tempzeldoc (nr_doc, data_doc) values ('F1', '2024-03-15')");
    trace.clear();
    EXPECT_EQ(FailureOf(CreateTempTables), "relation \"tempzeldoc\" already exists");
    // The trailing space keeps this from matching the create of tempzeldoc_poz.
    EXPECT_TRUE(Traced("create temp table tempzeldoc "));
    EXPECT_FALSE(Traced("tempzeldoc_poz"));
    EXPECT_EQ(Value("select count(*) from tempzeldoc"), "1");
}

TEST_F(StagingTest, ADropWithoutTablesFailsAtTheFirstTable) {
    // A session that never made a temporary table has no temporary schema
    // yet, and the server says so instead of naming the table.
    const std::string fresh = FailureOf(DropTempTables);
    EXPECT_TRUE(fresh == "table \"tempzeldoc\" does not exist" || fresh == "schema \"pg_temp\" does not exist")
        << fresh;
    // Creating and dropping once leaves the session with a temporary schema, so the next failure
    // has a single possible message.
    CreateTempTables();
    DropTempTables();
    trace.clear();
    EXPECT_EQ(FailureOf(DropTempTables), "table \"tempzeldoc\" does not exist");
    EXPECT_FALSE(Traced("tempzeldoc_poz"));
}

TEST_F(StagingTest, CreateAfterADropStartsAfresh) {
    CreateTempTables();
    login.ConRavPg->ExecuteDirect("insert into tempzeldoc (nr_doc, data_doc) values ('F1', '2024-03-15')");
    DropTempTables();
    EXPECT_FALSE(HasTempTable("tempzeldoc"));
    EXPECT_FALSE(HasTempTable("tempzeldoc_poz"));
    CreateTempTables();
    EXPECT_EQ(Value("select count(*) from tempzeldoc"), "0");
}

TEST_F(StagingTest, ADropThatFailsAtTheLinesTableLeavesTheInvoicesTableDropped) {
    CreateTempTables();
    // Removes only the lines table, so the drop succeeds on tempzeldoc and then fails on the
    // second table. The first drop is not undone.
    login.ConRavPg->ExecuteDirect("drop table pg_temp.tempzeldoc_poz");
    EXPECT_EQ(FailureOf(DropTempTables), "table \"tempzeldoc_poz\" does not exist");
    EXPECT_FALSE(HasTempTable("tempzeldoc"));
}

TEST_F(StagingTest, TwoSessionsCreateAndFillTheirOwnTablesAtOnce) {
    Tu_frmLogIn other;  // a second operator's session
    other.ConRavPg->Params.Add("Database=" + db.Name());
    CurrentDirectory dir;
    // Points u_frmLogIn at the given session, then loads a one-line file into that session's
    // tempzeldoc. Both sessions load the same key, F1 on 15.03.2024, which would collide in a
    // shared table.
    auto load = [&](Tu_frmLogIn& session, const std::string& partener) {
        u_frmLogIn = &session;
        platform::TSimpleDataSet docs;
        docs.Name = "dsTempDoc";
        docs.Connection = session.ConRavPg.get();
        docs.SetCommandText("select * from tempzeldoc");
        docs.Open();
        dir.Write("facturi.txt", "F1\t15.03.2024\t" + partener + "\n");
        LoadFileToDataSet("facturi.txt", '\t', docs);
    };

    u_frmLogIn = &login;
    CreateTempTables();
    // The first session holds a transaction with a row of its own while the second works.
    login.ConRavPg->Begin();
    login.ConRavPg->ExecuteDirect(
        "insert into tempzeldoc (nr_doc, data_doc, partener) values ('F0', '2024-03-15', 'A')");
    u_frmLogIn = &other;
    CreateTempTables();
    load(other, "B");
    login.ConRavPg->Commit();
    load(login, "A");

    EXPECT_EQ(Value("select string_agg(nr_doc || partener, ',' order by nr_doc) from tempzeldoc"), "F0A,F1A");
    EXPECT_EQ(::Value(other, "select string_agg(nr_doc || partener, ',' order by nr_doc) from tempzeldoc"), "F1B");
    EXPECT_TRUE(recorder.messages.empty());
    // The other session is destroyed when this body ends, before the fixture, so the global must
    // not be left pointing at it.
    u_frmLogIn = &login;
}

TEST_F(StagingTest, APermanentTableOfTheSameNameSurvivesTheDrops) {
    db.Exec("create table tempzeldoc (nr_doc varchar(15)); insert into tempzeldoc values ('kept')");
    const char kPermanent[] = "select string_agg(nr_doc, ',') from public.tempzeldoc";

    // No temporary table in the session: the drop fails rather than reach the permanent one.
    EXPECT_FALSE(FailureOf(DropTempTables).empty());
    EXPECT_EQ(db.Scalar(kPermanent), "kept");

    CreateTempTables();
    EXPECT_EQ(Value("select count(*) from tempzeldoc"), "0");  // the temporary table hides it
    DropTempTables();
    EXPECT_EQ(db.Scalar(kPermanent), "kept");
    // With the temporary table gone, the unqualified name resolves to the permanent one and its
    // single row.
    EXPECT_EQ(Value("select count(*) from tempzeldoc"), "1");

    EXPECT_EQ(FailureOf(DropTempTables), "table \"tempzeldoc\" does not exist");
    EXPECT_EQ(db.Scalar(kPermanent), "kept");
}

}  // namespace
