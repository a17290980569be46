// The client dataset against a real server: fields from the result's types,
// rows read and applied whatever the session's settings, COPY's escaping,
// and the apply that stores all rows or none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/date.h"
#include "platform/errors.h"
#include "platform/monitor.h"
#include "platform/ui.h"
#include "tests/support/test_database.h"
#include "tests/support/trace_recorder.h"

namespace {

using platform::TFieldType;

class DataSetTest : public testing::Test {
protected:
    // Creates the table and sets up the dataset but leaves it closed, so a test can still alter
    // the database or the name before the first Open. The columns mix types that get a field type
    // of their own with types that end up as ftUnknown.
    DataSetTest() {
        db.Exec(
            "create table probe (id int4 primary key, name varchar(20) not null, d date, f float8, b boolean, "
            "note text, big int8, amount numeric(10,2), code char(3), at timestamp, free varchar)");
        connection.Params.Add("Database=" + db.Name());
        RecordTrace(monitor, connection, trace);
        ds.Name = "dsProbe";
        ds.Connection = &connection;
        ds.SetCommandText("select * from probe order by id");
        // Keeps the whole message, detail lines included, and leaves the action argument as it
        // came. The number of entries tells how often a failed apply was reported.
        ds.OnReconcileError = [this](platform::TSimpleDataSet*, platform::EReconcileError& e, platform::TUpdateKind,
                                     platform::TReconcileAction&) { reconciled.push_back(e.Message()); };
    }

    // A row with the two columns that must have a value.
    void AppendRow(int id, const std::string& name) {
        // The row stays in insert state on return: the caller may set more fields and must then
        // call Post or Cancel.
        ds.Append();
        ds.Fields(0).SetAsInteger(id);
        ds.Fields(1).SetAsString(name);
    }

    // A value read on this dataset's own session.
    std::string SessionValue(const std::string& sql) {
        // Settings such as datestyle belong to a session, so they have to be asked through this
        // connection's handle and not through db.
        platform::PgResult result(PQexec(connection.Handle(), sql.c_str()));
        return PQgetvalue(result.get(), 0, 0);
    }

    TestDatabase db;
    platform::TSQLConnection connection;
    platform::TSQLMonitor monitor{nullptr};
    std::vector<std::string> trace;
    // Declared after connection, to which it holds a pointer, and so destroyed before it.
    platform::TSimpleDataSet ds;
    std::vector<std::string> reconciled;
    platform::MessageRecorder recorder;
};

TEST_F(DataSetTest, FieldsFollowTheResultTypes) {
    struct Expected {
        const char* name;
        TFieldType type;
        int size;
        bool required;
    };
    const std::vector<Expected> expected = {
        {"id", TFieldType::ftInteger, 0, true},     // primary key
        {"name", TFieldType::ftString, 20, true},   // not null
        {"d", TFieldType::ftDate, 0, false},        {"f", TFieldType::ftFloat, 0, false},
        {"b", TFieldType::ftBoolean, 0, false},     {"note", TFieldType::ftUnknown, 0, false},
        {"big", TFieldType::ftUnknown, 0, false},   {"amount", TFieldType::ftUnknown, 0, false},
        {"code", TFieldType::ftUnknown, 0, false},  {"at", TFieldType::ftUnknown, 0, false},
        {"free", TFieldType::ftUnknown, 0, false},  // varchar without a length
    };
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const auto& want = expected[static_cast<std::size_t>(i)];
        const platform::TField& field = ds.Fields(i);
        SCOPED_TRACE(want.name);
        EXPECT_EQ(field.FieldName(), want.name);
        EXPECT_EQ(field.DataType(), want.type);
        // Size is compared for ftString alone; the sizes listed for the other types are only
        // placeholders.
        if (want.type == TFieldType::ftString) {
            EXPECT_EQ(field.Size(), want.size);
        }
        EXPECT_EQ(field.Required(), want.required);
    }
    // The table has eleven columns, at indexes 0 to 10, so 11 is the first index out of range.
    EXPECT_THROW(ds.Fields(11), platform::EListError);
}

TEST_F(DataSetTest, DatesAndNumbersReadAndApplyWhateverTheSessionsDateStyle) {
    // Text forms would read 05/03/2024 as the fifth of March or of May, and
    // lose digits of a float under extra_float_digits -3.
    db.Exec("alter database " + db.Name() + " set datestyle = 'SQL, DMY'");
    // A setting made with alter database reaches only sessions that start later, so both
    // statements must run before ds.Open.
    db.Exec("alter database " + db.Name() + " set extra_float_digits = -3");
    db.Exec("insert into probe (id, name, d, f) values (1, 'read', '2024-03-05', 0.1::float8 * 3)");
    ds.Open();
    // Proves that the setting took hold; without it the comparisons below could pass under the
    // default style.
    ASSERT_EQ(SessionValue("show datestyle"), "SQL, DMY");
    ASSERT_EQ(ds.RecordCount(), 1u);
    // Counted with 2000-01-01 as day 0, this date is 8766 + 31 + 29 + 4 = 8830.
    EXPECT_EQ(ds.Cell(0, 2).number, platform::DaysSince2000({2024, 3, 5}));
    // The equality is exact on purpose: 0.1 * 3 is slightly more than 0.3, and a text form with 12
    // significant digits would come back as plain 0.3.
    EXPECT_EQ(ds.Cell(0, 3).real, 0.1 * 3);

    AppendRow(2, "applied");
    ds.Fields(2).SetAsDate({2024, 3, 5});
    ds.Fields(3).SetAsFloat(1.0 / 3);
    ds.Post();
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    // The server compares the float itself, so no text form of the number can hide a lost digit.
    EXPECT_EQ(db.Scalar("select to_char(d, 'YYYY-MM-DD') || ' ' || (f = 1::float8 / 3) from probe where id = 2"),
              "2024-03-05 true");
}

TEST_F(DataSetTest, TextsWithCopysSpecialCharactersRoundTrip) {
    // Eleven characters, within the column's 20: backslash, tab, carriage return and line feed
    // each stand between letters, and the end looks like COPY's null mark.
    const std::string name = "a\\b\tc\rd\ne\\N";
    ds.Open();
    AppendRow(1, name);
    ds.Fields(5).SetAsString("\\N");  // a text, not a null
    ds.Post();
    ASSERT_EQ(ds.ApplyUpdates(0), 0);
    // Hex shows the control characters byte by byte: 5c is the backslash, 09 the tab, 0d and 0a
    // the line breaks, and 5c4e the final "\N".
    EXPECT_EQ(db.Scalar("select encode(convert_to(name, 'UTF8'), 'hex') || ' ' || note from probe"),
              "615c6209630d640a655c4e \\N");
    // Reopening reads the row back from the server instead of checking the copy the dataset still
    // holds.
    ds.Close();
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 1u);
    EXPECT_EQ(ds.Cell(0, 1).text, name);
    EXPECT_FALSE(ds.Cell(0, 5).isNull);
    EXPECT_EQ(ds.Cell(0, 5).text, "\\N");
}

TEST_F(DataSetTest, AnApplyWithoutNewRowsSendsNothing) {
    ds.Open();
    ds.Append();
    ds.Cancel();  // a discarded row is no new row
    // Opening left entries of its own; clearing them means that anything found afterwards came
    // from ApplyUpdates.
    trace.clear();
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_TRUE(trace.empty()) << trace.front();
}

TEST_F(DataSetTest, AnApplyStoresEveryRowInOneTransaction) {
    ds.Open();
    AppendRow(1, "one");
    ds.Post();
    AppendRow(2, "two");
    ds.Post();
    trace.clear();
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_EQ(db.Scalar("select string_agg(name, ',' order by id) from probe"), "one,two");
    // Two rows make one copy between one begin and one commit. The column list names every field,
    // quoted and in result order, including those the rows never set.
    EXPECT_EQ(trace, (std::vector<std::string>{"transaction: begin",
                                               "copy: copy public.probe (\"id\", \"name\", \"d\", \"f\", \"b\", "
                                               "\"note\", \"big\", \"amount\", \"code\", \"at\", \"free\") from stdin",
                                               "transaction: commit"}));
    EXPECT_EQ(ds.ChangeCount(), 0u);
    EXPECT_TRUE(reconciled.empty());
}

TEST_F(DataSetTest, ARefusedRowIsReportedOnceAndNoRowStays) {
    // Enough rows for several chunks of the stream, the refused one late in it.
    ds.Open();
    for (int id = 1; id <= 5000; ++id) {
        // Row 4000 reuses the id of row 1. ReconciledRow counts from 0, which makes it 3999 below.
        AppendRow(id == 4000 ? 1 : id, std::string(18, 'x'));
        ds.Post();
    }
    EXPECT_EQ(ds.ApplyUpdates(0), 1);
    ASSERT_EQ(reconciled.size(), 1u);
    // The server's detail line follows the first line break and is left out of the comparison.
    EXPECT_EQ(reconciled[0].substr(0, reconciled[0].find('\n')),
              "duplicate key value violates unique constraint \"probe_pkey\"");
    EXPECT_EQ(ds.ReconciledRow(), 3999u);
    EXPECT_EQ(db.Scalar("select count(*) from probe"), "0");
    // The session is back to normal: no transaction or copy left open.
    EXPECT_EQ(PQtransactionStatus(connection.Handle()), PQTRANS_IDLE);
    EXPECT_EQ(SessionValue("select 1"), "1");
}

TEST_F(DataSetTest, AByteTheServerCannotConvertIsRefusedAtTheApply) {
    // WIN1250 has no letter for 0x81.
    ds.Open();
    AppendRow(1, "clean");
    ds.Post();
    // Post accepts the byte; the refusal comes from the server during the apply and takes the
    // valid first row with it.
    AppendRow(2, "Caf\x81");
    ds.Post();
    EXPECT_EQ(ds.ApplyUpdates(0), 1);
    ASSERT_EQ(reconciled.size(), 1u);
    EXPECT_NE(reconciled[0].find("0x81"), std::string::npos) << reconciled[0];
    EXPECT_EQ(db.Scalar("select count(*) from probe"), "0");
}

TEST_F(DataSetTest, AClosedDataSetRefusesWithItsName) {
    ds.Name = "dsX";
    try {
        ds.Append();
        FAIL() << "appended";
    } catch (const platform::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "dsX: Cannot perform this operation on a closed dataset");
    }
    EXPECT_THROW(ds.ApplyUpdates(0), platform::EDatabaseError);
    // Not even a connect entry appears: the closed state is checked before the session is needed.
    EXPECT_TRUE(trace.empty());
}

}  // namespace
