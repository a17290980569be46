// The text-file loader against the real staging tables of one session:
// small real files in, messages, LoadErrors and the stored rows out.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "import/Loader.h"
#include "import/U_frmImportZel.h"
#include "login/Main.h"
#include "platform/application.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/monitor.h"
#include "platform/regional.h"
#include "platform/ui.h"
#include "tests/support/test_database.h"
#include "tests/support/trace_recorder.h"
#include "tests/support/test_files.h"

namespace {

// LoaderCase::file must point at one of these two arrays and not at an equal literal, because the
// Load test chooses the dataset by comparing the pointer.
const char kDocsFile[] = "facturi.txt";
const char kLinesFile[] = "pozitii_facturi.txt";

// One operator's session on a fresh database: the login window's
// connection, the staging tables made by the window's own statements, both
// staging datasets open on them, and a recorder in place of message boxes.
class StagingSession {
public:
    // The order matters: the database name must be set before anything connects, the trace must be
    // attached before the first statement, and the temporary tables must exist before Prepare
    // opens a dataset on them. The recorder and the directory are members, so both are already in
    // place when this body runs.
    StagingSession() {
        login.ConRavPg->Params.Add("Database=" + db.Name());
        RecordTrace(monitor, *login.ConRavPg, trace);
        CreateTempTables();
        Prepare(docs, "dsTempDoc", "select * from tempzeldoc");
        Prepare(lines, "dsTempDoc_Poz", "select * from tempzeldoc_poz");
    }

    // Runs a query on this session, where the temporary tables live; each
    // row's values joined by "|", a null as "<null>".
    std::vector<std::string> Rows(const std::string& sql) {
        platform::PgResult result(PQexec(login.ConRavPg->Handle(), sql.c_str()));
        // A wrong query ends the test with the server's message instead of passing for a result
        // without rows.
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            throw std::runtime_error(sql + ": " + PQresultErrorMessage(result.get()));
        std::vector<std::string> rows;
        for (int r = 0; r < PQntuples(result.get()); ++r) {
            std::string row;
            for (int f = 0; f < PQnfields(result.get()); ++f) {
                if (f > 0) row += '|';
                // The null flag is asked for first because PQgetvalue returns an empty string for
                // a null, which would look the same as an empty text.
                row += PQgetisnull(result.get(), r, f) ? "<null>" : PQgetvalue(result.get(), r, f);
            }
            rows.push_back(row);
        }
        return rows;
    }

    bool Traced(std::string_view word) const {
        for (const auto& text : trace)
            if (text.find(word) != std::string::npos) return true;
        return false;
    }

    // Members are destroyed in reverse order: both datasets go before the login window whose
    // connection they point to, and the database object goes last.
    TestDatabase db;
    Tu_frmLogIn login;
    platform::TSQLMonitor monitor{nullptr};
    std::vector<std::string> trace;
    platform::TSimpleDataSet docs;
    platform::TSimpleDataSet lines;
    std::vector<std::string> reconciled;  // first line of each reconcile message
    // The tests write files here and then give the loader the bare name, which it resolves against
    // the current directory.
    CurrentDirectory dir;
    platform::MessageRecorder recorder;

private:
    // The handler captures this, so the session object must stay where it was built. The dataset
    // is open when Prepare returns, which means that its table must exist and that the connect is
    // already in the trace.
    void Prepare(platform::TSimpleDataSet& ds, const char* name, const char* sql) {
        ds.Name = name;
        ds.Connection = login.ConRavPg.get();
        ds.SetCommandText(sql);
        ds.OnReconcileError = [this](platform::TSimpleDataSet*, platform::EReconcileError& e, platform::TUpdateKind,
                                     platform::TReconcileAction&) {
            // The detail line names the key as the server formats it.
            const std::string message = e.Message();
            // Without a line break find returns npos and the whole message is kept.
            reconciled.push_back(message.substr(0, message.find('\n')));
        };
        ds.Open();
    }
};

// ---- lines of the two files -------------------------------------------------------

const std::vector<std::string> kDocPieces = {
    "F1", "15.03.2024", "Alfa SRL", "Sediu", "Depozit", "BCR", "RO49AAAA1B31007593840000", "BRD",
    "RO09BRDE445SV12345678900", "RON", "4,9512", "14.04.2024", "V", "N", "15.03.2024", "", "RO123456", "FACT",
    "Iasi", "C1", "M01"};
// The numbers follow the default settings, with a decimal comma as in "12,5". "602.8" and "707.1"
// keep their point because those columns hold texts. The last piece is the boolean.
const std::vector<std::string> kPozPieces = {"F1",    "15.03.2024", "1",    "Surub M8", "12,5",  "100",  "buc",
                                             "19",    "6028",       "602.8", "7071",    "707.1", "False"};

using Changes = std::vector<std::pair<int, std::string>>;  // position from 1, piece

// Delimiters go only between pieces: there is none at the end and no line break, so each case adds
// its own.
std::string Joined(const std::vector<std::string>& pieces, char delimiter = '\t') {
    std::string line;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) line += delimiter;
        line += pieces[i];
    }
    return line;
}

// Takes the pieces by value, so the templates stay unchanged. Positions count from 1: {3, "Beta"}
// replaces index 2. A position outside the line makes at() throw.
std::string LineOf(std::vector<std::string> pieces, const Changes& changes) {
    for (const auto& [position, piece] : changes) pieces.at(static_cast<std::size_t>(position - 1)) = piece;
    return Joined(pieces);
}

// A complete line of facturi.txt (21 pieces) or pozitii_facturi.txt (13).
std::string Doc(const Changes& changes = {}) { return LineOf(kDocPieces, changes); }
std::string Poz(const Changes& changes = {}) { return LineOf(kPozPieces, changes); }

// The text of a line from its piece at `position` on, as a field message shows it.
std::string From(const std::string& line, int position) {
    // Each round jumps just past the next tab. For "a\tb\tc" and position 3 the start moves from 0
    // to 2 to 4 and "c" is left; position 1 returns the whole line. The line must really have that
    // many pieces.
    std::size_t at = 0;
    for (int k = 1; k < position; ++k) at = line.find('\t', at) + 1;
    return line.substr(at);
}

// A message about a field joins three parts with single spaces: the failure, the unread text from
// the bad piece on, and the piece itself. For the last piece of a line the second and third parts
// are the same.
std::string FieldMessage(const std::string& failure, const std::string& remaining, const std::string& piece) {
    return failure + " " + remaining + " " + piece;
}

// A line of facturi.txt whose text after the first tab is `length`
// characters long, padded with the blank piece data_anulare, ending in `last`.
std::string DocWithTextAfterFirstTab(std::size_t length, const std::string& last) {
    // The template with "M01" has 155 characters after its first tab, 136 of text and 19 tabs, so
    // a length of 999 needs 844 spaces. The length asked for must not be smaller than the plain
    // one, as the subtraction is unsigned.
    const std::size_t plain = From(Doc({{21, last}}), 2).size();
    return Doc({{16, std::string(length - plain, ' ')}, {21, last}});
}

// What a select of every column gives for one row: the values given, then nulls.
std::string Row(std::vector<std::string> values, std::size_t columns) {
    // Row({"F1", "Alfa"}, 3) gives "F1|Alfa|<null>". The column count must be at least the number
    // of values, or resize would drop some.
    values.resize(columns, "<null>");
    std::string row = values[0];
    for (std::size_t i = 1; i < values.size(); ++i) row += "|" + values[i];
    return row;
}

// The columns stand in the order of the pieces in the file, so an expected row reads like the line
// that made it. to_char fixes the form of the dates whatever the session's DateStyle.
const char kAllDocColumns[] =
    "select nr_doc, to_char(data_doc, 'YYYY-MM-DD'), partener, partener_punct_lucru, eu_punct_lucru, banca, "
    "cont_banca, banca_eu, cont_banca_eu, moneda, curs, to_char(data_scadenta, 'YYYY-MM-DD'), stare_factura, "
    "tip_taxa, to_char(data_listare, 'YYYY-MM-DD'), to_char(data_anulare, 'YYYY-MM-DD'), cod_fiscal, tip_doc_fel, "
    "loc, com_int, magazie_sursa from tempzeldoc order by nr_doc";
// The boolean at the end has no conversion and comes back as libpq gives it, "t" or "f".
const char kAllPozColumns[] =
    "select nr_doc, to_char(data_doc, 'YYYY-MM-DD'), scv, articol, pret, cant, um, proc_tva, conts_chelt, "
    "conta_chelt, conts_venit, conta_venit, da_nu_discount from tempzeldoc_poz order by nr_doc, scv";
// These counts see only what was applied to the server. A case with datasetRows above 0 and a
// count of 0 is one whose rows were posted but never stored.
const char kDocCount[] = "select count(*) from tempzeldoc";
const char kPozCount[] = "select count(*) from tempzeldoc_poz";
const char kDocNumbers[] = "select nr_doc from tempzeldoc order by nr_doc";

// Fits only cases where the long line is the first one; the line number is part of the text.
const std::string kCutReport = "Line 1: the text beyond 999 characters after the first delimiter was not read";

// ---- the table of cases -----------------------------------------------------------

struct LoaderCase {
    std::string name;
    const char* file = kDocsFile;
    std::string bytes;
    // A dot between the parts of a date and a decimal comma. The braces in some cases give the
    // date format, the date separator and the decimal separator, in that order.
    platform::RegionalSettings settings = platform::RegionalSettings::Romanian();
    char delimiter = '\t';
    std::vector<std::string> messages = {};  // shown by the loader, in order
    // Also decides which dataset state the Load test expects: insert when a failure is named,
    // browse otherwise.
    std::string failure = {};                // what passes out of the loader; empty when it returns
    // Never above 1 in these cases, even where several messages are shown for one file, so it does
    // not count messages.
    int loadErrors = 0;
    std::vector<std::string> reconciled = {};
    std::size_t datasetRows = 0;  // rows the dataset holds afterwards
    std::string query = {};       // on the session, afterwards
    std::vector<std::string> rows = {};
};

// GoogleTest finds this overload by argument type and prints the case by name, not as the raw
// bytes of the struct.
void PrintTo(const LoaderCase& c, std::ostream* out) { *out << c.name; }

std::vector<LoaderCase> Cases() {
    // A date of two numbers such as "5/3" takes the current year, so the expected row cannot have
    // a fixed one.
    const int year = platform::CurrentYear();
    std::vector<LoaderCase> cases;

    // Lines and line breaks.
    cases.push_back({.name = "EmptyFile", .bytes = "", .query = kDocCount, .rows = {"0"}});
    cases.push_back({.name = "FinalLineBreakAddsNoRow",
                     .bytes = Doc() + "\n",
                     .datasetRows = 1,
                     .query = kDocNumbers,
                     .rows = {"F1"}});
    // Each of the three styles ends a line once, even mixed in one file. magazie_sursa is the last
    // piece, so a carriage return left on the line would show up in it.
    cases.push_back({.name = "CrLfCrAndLfEndLines",
                     .bytes = Doc({{1, "F1"}}) + "\r\n" + Doc({{1, "F2"}}) + "\r" + Doc({{1, "F3"}}) + "\n" +
                              Doc({{1, "F4"}}),
                     .datasetRows = 4,
                     .query = "select nr_doc || ':' || magazie_sursa from tempzeldoc order by 1",
                     .rows = {"F1:M01", "F2:M01", "F3:M01", "F4:M01"}});
    // Only CR followed by LF is taken as a pair. In this order there is an empty line between F1
    // and F2, and its empty text goes to data_doc, which cannot take it.
    cases.push_back({.name = "LfCrIsTwoLineBreaks",
                     .bytes = Doc({{1, "F1"}}) + "\n\r" + Doc({{1, "F2"}}),
                     .failure = "Invalid value for field 'data_doc'",
                     .datasetRows = 1,
                     .query = kDocCount,
                     .rows = {"0"}});
    cases.push_back({.name = "TwoFinalLineBreaksEndTheLoad",
                     .bytes = Doc() + "\n\n",
                     .failure = "Invalid value for field 'data_doc'",
                     .datasetRows = 1,
                     .query = kDocCount,
                     .rows = {"0"}});
    cases.push_back({.name = "EmptyLineInTheMiddleEndsTheLoad",
                     .bytes = Doc({{1, "F1"}}) + "\n\n" + Doc({{1, "F2"}}) + "\n",
                     .failure = "Invalid value for field 'data_doc'",
                     .datasetRows = 1,
                     .query = kDocCount,
                     .rows = {"0"}});
    // The whole line counts as a last piece and is put in the second field, data_doc. nr_doc stays
    // null and the post is refused, with the last piece added to the message without a space. The
    // row is discarded and F2 loads.
    cases.push_back({.name = "LineWithoutDelimiterGoesToPositionTwo",
                     .bytes = "15.03.2024\n" + Doc({{1, "F2"}}) + "\n",
                     .messages = {"Field 'nr_doc' must have a value15.03.2024"},
                     .loadErrors = 1,
                     .datasetRows = 1,
                     .query = kDocNumbers,
                     .rows = {"F2"}});
    // Here the text lands in the date field and fails to convert. A last piece that cannot be
    // converted ends the load, while the same failure in an earlier piece is only reported.
    cases.push_back({.name = "LineWithoutDelimiterNotADate",
                     .bytes = "Alfa SRL\n",
                     .failure = "Invalid value for field 'data_doc'",
                     .query = kDocCount,
                     .rows = {"0"}});

    // Pieces and positions.
    cases.push_back({.name = "TwentyOnePieces",
                     .bytes = Doc() + "\n",
                     .datasetRows = 1,
                     .query = kAllDocColumns,
                     .rows = {"F1|2024-03-15|Alfa SRL|Sediu|Depozit|BCR|RO49AAAA1B31007593840000|BRD|"
                              "RO09BRDE445SV12345678900|RON|4.9512|2024-04-14|V|N|2024-03-15|<null>|RO123456|FACT|"
                              "Iasi|C1|M01"}});
    cases.push_back({.name = "ThirteenPieces",
                     .file = kLinesFile,
                     .bytes = Poz() + "\n",
                     .datasetRows = 1,
                     .query = kAllPozColumns,
                     .rows = {"F1|2024-03-15|1|Surub M8|12.5|100|buc|19|6028|602.8|7071|707.1|f"}});
    // The text after the final tab is an empty piece 22, and index 21 does not exist. An empty
    // last piece still looks up its field, unlike an empty piece in the middle. F1 was posted, but
    // nothing is stored.
    cases.push_back({.name = "TrailingDelimiterInvoices",
                     .bytes = Doc({{1, "F1"}}) + "\n" + Doc({{1, "F2"}}) + "\t\n",
                     .failure = "List index out of bounds (21)",
                     .datasetRows = 1,
                     .query = kDocCount,
                     .rows = {"0"}});
    // No line precedes the failing one, so the dataset holds no posted row either.
    cases.push_back({.name = "TrailingDelimiterLines",
                     .file = kLinesFile,
                     .bytes = Poz() + "\t\n",
                     .failure = "List index out of bounds (13)",
                     .query = kPozCount,
                     .rows = {"0"}});
    // Pieces 22 to 24 have no field. "X" is an earlier piece, so index 21 is reported and reading
    // goes on; the blank piece 23 is passed over without a message; "Y" is the last piece, and
    // index 23 passes out of the loader.
    cases.push_back({.name = "MorePiecesThanFields",
                     .bytes = Doc() + "\tX\t \tY\n",
                     .messages = {"List index out of bounds (21) X\t \tY X"},
                     .failure = "List index out of bounds (23)",
                     .loadErrors = 1,
                     .query = kDocCount,
                     .rows = {"0"}});
    // "Alfa" is the last piece here and still goes to the third field; the other eighteen columns
    // stay null.
    cases.push_back({.name = "FewerPiecesInvoices",
                     .bytes = "F1\t15.03.2024\tAlfa\n",
                     .datasetRows = 1,
                     .query = kAllDocColumns,
                     .rows = {Row({"F1", "2024-03-15", "Alfa"}, 21)}});
    // With twelve pieces the last one is the text "707.1". The boolean field is never reached and
    // stays null, which is accepted, whereas an empty thirteenth piece is refused.
    cases.push_back({.name = "FewerPiecesLines",
                     .file = kLinesFile,
                     .bytes = Joined(std::vector<std::string>(kPozPieces.begin(), kPozPieces.end() - 1)) + "\n",
                     .datasetRows = 1,
                     .query = kAllPozColumns,
                     .rows = {"F1|2024-03-15|1|Surub M8|12.5|100|buc|19|6028|602.8|7071|707.1|<null>"}});
    // Control characters count as blank too, so the sixth piece becomes null. The last piece
    // follows another rule: its seven spaces are kept as text and cut to the five characters of
    // the field, without a report.
    cases.push_back({.name = "BlankPiecesAreNullSpacesAroundTextKept",
                     .bytes = Doc({{3, "   "}, {4, "  Sediu  "}, {6, "\x01\x1f "}, {11, "  "}, {12, " "},
                                   {21, "       "}}) + "\n",
                     .datasetRows = 1,
                     .query = "select partener, '[' || partener_punct_lucru || ']', banca, curs, data_scadenta, "
                              "'[' || magazie_sursa || ']' from tempzeldoc",
                     .rows = {"<null>|[  Sediu  ]|<null>|<null>|<null>|[     ]"}});
    // None of the template pieces contains a semicolon, so the same 21 positions come out.
    cases.push_back({.name = "OtherDelimiterTabIsText",
                     .bytes = Joined(kDocPieces, ';') + "\n",
                     .delimiter = ';',
                     .datasetRows = 1,
                     .query = "select nr_doc, magazie_sursa from tempzeldoc",
                     .rows = {"F1|M01"}});
    {
        // The tab must not split the piece, or "SRL" would move to the next field and shift the
        // rest. The query replaces the tab with a visible mark.
        std::vector<std::string> pieces = kDocPieces;
        pieces[2] = "Alfa\tSRL";
        cases.push_back({.name = "TabInsideAPieceOfAnotherDelimiter",
                         .bytes = Joined(pieces, ';') + "\n",
                         .delimiter = ';',
                         .datasetRows = 1,
                         .query = "select replace(partener, E'\\t', '<TAB>') from tempzeldoc",
                         .rows = {"Alfa<TAB>SRL"}});
    }

    // Dates.
    cases.push_back({.name = "DatesWithSlashesDotsAndTwoNumbers",
                     .bytes = Doc({{2, "15/03/24"}, {12, "14.04.24"}, {15, "5/3"}, {16, " 1.4.2024. "}}) + "\n",
                     .datasetRows = 1,
                     .query = "select to_char(data_doc, 'YYYY-MM-DD'), to_char(data_scadenta, 'YYYY-MM-DD'), "
                              "to_char(data_listare, 'YYYY-MM-DD'), to_char(data_anulare, 'YYYY-MM-DD') "
                              "from tempzeldoc",
                     .rows = {"2024-03-15|2024-04-14|" + std::to_string(year) + "-03-05|2024-04-01"}});
    {
        // Slashes are turned into dots before the conversion, so the failure quotes '31.02.2024'
        // while the rest of the message shows the text as written. data_scadenta may be null, and
        // the row is stored without it.
        const std::string line = Doc({{12, "31/02/2024"}});
        cases.push_back({.name = "ThirtyFirstOfFebruaryRefused",
                         .bytes = line + "\n",
                         .messages = {FieldMessage("'31.02.2024' is not a valid date", From(line, 12), "31/02/2024")},
                         .loadErrors = 1,
                         .datasetRows = 1,
                         .query = "select data_scadenta, magazie_sursa from tempzeldoc",
                         .rows = {"<null>|M01"}});
    }
    {
        // The slash in "14/04/2024" becomes a dot as well, and a dot does not match the separator
        // in these settings, so both spellings fail. With data_doc left null the post is refused:
        // four messages, yet LoadErrors is 1.
        const std::string line = Doc({{12, "14/04/2024"}});
        cases.push_back({.name = "SlashSeparatorRefusesSlashAndDotDates",
                         .bytes = line + "\n",
                         .settings = {"dd/MM/yyyy", '/', ','},
                         .messages = {FieldMessage("'15.03.2024' is not a valid date", From(line, 2), "15.03.2024"),
                                      FieldMessage("'14.04.2024' is not a valid date", From(line, 12), "14/04/2024"),
                                      FieldMessage("'15.03.2024' is not a valid date", From(line, 15), "15.03.2024"),
                                      "Field 'data_doc' must have a valueM01"},
                         .loadErrors = 1,
                         .query = kDocCount,
                         .rows = {"0"}});
    }

    // Numbers.
    {
        // The point is no decimal mark here, and a thousands separator is refused even where the
        // decimal comma is right. Both columns may be null, so the row is stored with pret alone.
        const std::string line = Poz({{5, "12,5"}, {6, "12.5"}, {8, "1.234,5"}});
        cases.push_back({.name = "DecimalComma",
                         .file = kLinesFile,
                         .bytes = line + "\n",
                         .messages = {FieldMessage("'12.5' is not a valid floating point value", From(line, 6), "12.5"),
                                      FieldMessage("'1.234,5' is not a valid floating point value", From(line, 8),
                                                   "1.234,5")},
                         .loadErrors = 1,
                         .datasetRows = 1,
                         .query = "select pret, cant, proc_tva from tempzeldoc_poz",
                         .rows = {"12.5|<null>|<null>"}});
    }
    {
        // The mirror image of the case above: now "12.5" is read and "12,5" is refused.
        const std::string line = Poz({{5, "12,5"}, {6, "12.5"}, {8, "1,234.5"}});
        cases.push_back({.name = "DecimalPoint",
                         .file = kLinesFile,
                         .bytes = line + "\n",
                         .settings = {"dd.MM.yyyy", '.', '.'},
                         .messages = {FieldMessage("'12,5' is not a valid floating point value", From(line, 5), "12,5"),
                                      FieldMessage("'1,234.5' is not a valid floating point value", From(line, 8),
                                                   "1,234.5")},
                         .loadErrors = 1,
                         .datasetRows = 1,
                         .query = "select pret, cant, proc_tva from tempzeldoc_poz",
                         .rows = {"<null>|12.5|<null>"}});
    }
    {
        // A space before the digits is accepted and one after them is not. scv must have a value,
        // so the second line gives two messages, one for the piece and one for the refused row,
        // and only the 7 is stored.
        const std::string second = Poz({{3, "8 "}});
        cases.push_back({.name = "IntegerSpaceBeforeReadAfterRefused",
                         .file = kLinesFile,
                         .bytes = Poz({{3, " 7"}}) + "\n" + second + "\n",
                         .messages = {FieldMessage("'8 ' is not a valid integer value", From(second, 3), "8 "),
                                      "Field 'scv' must have a valueFalse"},
                         .loadErrors = 1,
                         .datasetRows = 1,
                         .query = "select scv from tempzeldoc_poz",
                         .rows = {"7"}});
    }

    // Text as written.
    cases.push_back({.name = "BackslashesArriveUnchanged",
                     .bytes = Doc({{3, "C:\\new\\tab"}, {4, "\\N"}, {19, "a\\tb\\\\"}}) + "\n",
                     .datasetRows = 1,
                     .query = "select partener, partener_punct_lucru, loc from tempzeldoc",
                     .rows = {"C:\\new\\tab|\\N|a\\tb\\\\"}});
    // The bytes are WIN1250, the encoding of the session, and the server converts them. The query
    // returns hex and a comparison made by the server, so the expected row needs no letters
    // outside ASCII.
    cases.push_back({.name = "Windows1250LettersArriveAsTheSameLetters",
                     .bytes = Doc({{3, "\xAAtefan \xE3\xBA\xFE\xDE"}, {21, "\xAA\xDE"}}) + "\n",
                     .datasetRows = 1,
                     // "Ştefan ăşţŢ" and "ŞŢ" in UTF-8
                     .query = "select encode(convert_to(partener, 'UTF8'), 'hex'), "
                              "magazie_sursa = convert_from('\\xc59ec5a2'::bytea, 'UTF8') from tempzeldoc",
                     .rows = {"c59e746566616e20c483c59fc5a3c5a2|t"}});

    // Keys.
    cases.push_back({.name = "EmptyKeyRowDiscardedNextLineLoads",
                     .bytes = Doc({{1, " "}}) + "\n" + Doc({{1, "F2"}}) + "\n",
                     .messages = {"Field 'nr_doc' must have a valueM01"},
                     .loadErrors = 1,
                     .datasetRows = 1,
                     .query = kDocNumbers,
                     .rows = {"F2"}});
    // The dataset accepts the repeated key and holds all three rows; only the server refuses it.
    // The report goes to the reconcile handler, so the loader returns without a failure and
    // LoadErrors stays 0.
    cases.push_back({.name = "RepeatedKeyRefusedAtApplyNoRowStays",
                     .bytes = Doc({{1, "F1"}}) + "\n" + Doc({{1, "F2"}}) + "\n" + Doc({{1, "F1"}, {3, "Beta"}}) + "\n",
                     .reconciled = {"duplicate key value violates unique constraint \"tempdoc_pkey\""},
                     .datasetRows = 3,
                     .query = kDocCount,
                     .rows = {"0"}});
    // The key covers the date together with the number: F1 on another day is another document.
    cases.push_back({.name = "SameNumberOnTwoDatesBothStored",
                     .bytes = Doc() + "\n" + Doc({{2, "16.03.2024"}}) + "\n",
                     .datasetRows = 2,
                     .query = "select nr_doc, to_char(data_doc, 'YYYY-MM-DD') from tempzeldoc order by 2",
                     .rows = {"F1|2024-03-15", "F1|2024-03-16"}});

    // The boolean last piece of pozitii_facturi.txt.
    cases.push_back({.name = "BooleanWordsAndNumbers",
                     .file = kLinesFile,
                     .bytes = Poz({{3, "1"}, {13, "true"}}) + "\n" + Poz({{3, "2"}, {13, "FALSE"}}) + "\n" +
                              Poz({{3, "3"}, {13, "0"}}) + "\n" + Poz({{3, "4"}, {13, "2"}}) + "\n",
                     .datasetRows = 4,
                     .query = "select scv, da_nu_discount from tempzeldoc_poz order by scv",
                     .rows = {"1|t", "2|f", "3|f", "4|t"}});
    // The boolean is the last piece, so a refused one passes out of the loader and the good first
    // line is not stored either. The name is joined to the test name and must keep to letters and
    // digits.
    for (const auto& [name, piece] : std::vector<std::pair<std::string, std::string>>{
             {"Empty", ""}, {"LeadingSpace", " True"}, {"OtherWord", "Da"}})
        cases.push_back({.name = "BooleanRefused" + name,
                         .file = kLinesFile,
                         .bytes = Poz({{3, "1"}}) + "\n" + Poz({{3, "2"}, {13, piece}}) + "\n",
                         .failure = "Invalid value for field 'da_nu_discount'",
                         .datasetRows = 1,
                         .query = kPozCount,
                         .rows = {"0"}});

    // What is read of a long line, and the reports of what is not.
    cases.push_back({.name = "ExactlyNineHundredNinetyNineAfterTheFirstTab",
                     .bytes = DocWithTextAfterFirstTab(999, "M01") + "\n",
                     .datasetRows = 1,
                     .query = "select magazie_sursa, data_anulare from tempzeldoc",
                     .rows = {"M01|<null>"}});
    // One character longer than the case before, with the same 844 spaces of padding: the "2" of
    // "M012" is number 1000 and is lost.
    cases.push_back({.name = "OneCharacterBeyondIsLostAndReported",
                     .bytes = DocWithTextAfterFirstTab(1000, "M012") + "\n",
                     .messages = {kCutReport},
                     .loadErrors = 1,
                     .datasetRows = 1,
                     .query = "select magazie_sursa from tempzeldoc",
                     .rows = {"M01"}});
    // After the cut the line ends inside piece 4, which is then handled as a last piece. "Sediu"
    // with 25 spaces fills the 30 characters of its field; the excess is only spaces and gives no
    // message of its own. The later columns stay null.
    cases.push_back({.name = "TheCutPieceBecomesTheLastPiece",
                     .bytes = Doc({{4, "Sediu" + std::string(2000, ' ')}}) + "\n",
                     .messages = {kCutReport},
                     .loadErrors = 1,
                     .datasetRows = 1,
                     .query = kAllDocColumns,
                     .rows = {Row({"F1", "2024-03-15", "Alfa SRL", "Sediu" + std::string(25, ' ')}, 21)}});
    // The limit counts from the first delimiter, so the 1202 characters before it are read in
    // full. The field then keeps 15 of them, "F1" and 13 spaces.
    cases.push_back({.name = "LongFirstPieceIsReadWhole",
                     .bytes = Doc({{1, "F1" + std::string(1200, ' ')}}) + "\n",
                     .datasetRows = 1,
                     .query = "select '[' || nr_doc || ']', magazie_sursa from tempzeldoc",
                     .rows = {"[F1             ]|M01"}});
    {
        const std::string longer = "Sediu" + std::string(1200, ' ');
        cases.push_back({.name = "OnlyTheFirstLongLineIsReported",
                         .bytes = Doc({{1, "F1"}}) + "\n" + Doc({{1, "F2"}, {4, longer}}) + "\n" +
                                  Doc({{1, "F3"}, {4, longer}}) + "\n",
                         .messages = {"Line 2: the text beyond 999 characters after the first delimiter was not read"},
                         .loadErrors = 1,
                         .datasetRows = 3,
                         .query = "select nr_doc, coalesce(magazie_sursa, '-') from tempzeldoc order by 1",
                         .rows = {"F1|M01", "F2|-", "F3|-"}});
    }
    // With no delimiter the limit applies to the line from its start: 10 characters of date and
    // 989 spaces make the 999 that are kept. The spaces after the date do not stop it from being
    // read, so the only complaint is about the null nr_doc.
    cases.push_back({.name = "LongLineWithoutDelimiter",
                     .bytes = "15.03.2024" + std::string(1500, ' ') + "\n",
                     .messages = {kCutReport, "Field 'nr_doc' must have a value15.03.2024" + std::string(989, ' ')},
                     .loadErrors = 1,
                     .query = kDocCount,
                     .rows = {"0"}});
    // What stands before the NUL still loads: F2 becomes a short line that ends in "Be".
    // Everything after it is dropped, the whole F3 line included, and the report names the line
    // where the text stopped.
    cases.push_back({.name = "NulEndsTheText",
                     .bytes = Doc({{1, "F1"}}) + "\nF2\t15.03.2024\tBe" + std::string(1, '\0') + "ta\tSediu\n" +
                              Doc({{1, "F3"}}) + "\n",
                     .messages = {"Line 2: the text after a NUL byte was not read"},
                     .loadErrors = 1,
                     .datasetRows = 2,
                     .query = "select nr_doc, partener, partener_punct_lucru from tempzeldoc order by 1",
                     .rows = {"F1|Alfa SRL|Sediu", "F2|Be|<null>"}});
    // There is no text before the NUL, so no line is read and no row is begun; the report is the
    // only trace of the lost content.
    cases.push_back({.name = "NulFirst",
                     .bytes = std::string(1, '\0') + Doc() + "\n",
                     .messages = {"Line 1: the text after a NUL byte was not read"},
                     .loadErrors = 1,
                     .query = kDocCount,
                     .rows = {"0"}});
    cases.push_back({.name = "NulAfterTheLastLineBreak",
                     .bytes = Doc() + "\r\n" + std::string(1, '\0') + "rest\r\n",
                     .messages = {"Line 2: the text after a NUL byte was not read"},
                     .loadErrors = 1,
                     .datasetRows = 1,
                     .query = kDocNumbers,
                     .rows = {"F1"}});
    // Padding of NUL bytes at the end hides no text: nothing to report.
    cases.push_back({.name = "TrailingNulPaddingOnly",
                     .bytes = Doc() + "\r\n" + std::string(3, '\0'),
                     .datasetRows = 1,
                     .query = kDocNumbers,
                     .rows = {"F1"}});

    // Texts longer than their fields.
    {
        // The value has 17 characters and the field takes 15, so the last two are dropped and the
        // shortened key is stored. As the first piece is at fault, the remaining text in the
        // message is the whole line.
        const std::string line = Doc({{1, "F1234567890123456"}});
        cases.push_back(
            {.name = "TooLongTextReportedFirstBytesKept",
             .bytes = line + "\n",
             .messages = {FieldMessage("'F1234567890123456' is too long for field 'nr_doc' of size 15", line,
                                       "F1234567890123456")},
             .loadErrors = 1,
             .datasetRows = 1,
             .query = kDocNumbers,
             .rows = {"F12345678901234"}});
    }
    // Being too long is reported even for a last piece and does not end the load, unlike a value
    // that cannot be converted.
    cases.push_back({.name = "TooLongLastPieceReportedRowGoesOn",
                     .bytes = Doc({{21, "M012345"}}) + "\n",
                     .messages = {FieldMessage("'M012345' is too long for field 'magazie_sursa' of size 5", "M012345",
                                               "M012345")},
                     .loadErrors = 1,
                     .datasetRows = 1,
                     .query = "select magazie_sursa from tempzeldoc",
                     .rows = {"M0123"}});
    // Both pieces are longer than their fields, 22 characters against 15 and 13 against 5, but the
    // part cut off holds only spaces. The spaces that fit are kept.
    cases.push_back({.name = "OnlySpacesBeyondTheSizeNotReported",
                     .bytes = Doc({{1, "F1" + std::string(20, ' ')}, {21, "M01" + std::string(10, ' ')}}) + "\n",
                     .datasetRows = 1,
                     .query = "select '[' || nr_doc || ']', '[' || magazie_sursa || ']' from tempzeldoc",
                     .rows = {"[F1             ]|[M01  ]"}});
    return cases;
}

class LoaderCases : public testing::TestWithParam<LoaderCase> {};

// Runs one case on a session of its own, so no table content, message or dataset state is carried
// over from another case.
TEST_P(LoaderCases, Load) {
    const LoaderCase& c = GetParam();
    StagingSession session;
    platform::TSimpleDataSet& dataSet = c.file == kDocsFile ? session.docs : session.lines;
    session.dir.Write(c.file, c.bytes);
    // LoadErrors is a global that outlives the session, so it must be reset before each load.
    LoadErrors = 0;
    std::string failure;
    try {
        LoadFileToDataSet(c.file, c.delimiter, dataSet, c.settings);
    } catch (const platform::Exception& e) {
        failure = e.Message();
    }
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(session.recorder.Texts(), c.messages);
    EXPECT_EQ(LoadErrors, c.loadErrors);
    EXPECT_EQ(session.reconciled, c.reconciled);
    // Counts the rows in the dataset, which can differ from those on the server after a failure or
    // a refused apply.
    EXPECT_EQ(dataSet.RecordCount(), c.datasetRows);
    // A refused row is discarded; only a failure that ends the load leaves one being built.
    using platform::TDataSetState;
    EXPECT_EQ(dataSet.State(), c.failure.empty() ? TDataSetState::dsBrowse : TDataSetState::dsInsert);
    // The tables are temporary and visible only to the session that made them, so the query must
    // go through session.Rows and not through db.
    EXPECT_EQ(session.Rows(c.query), c.rows);
}

// GoogleTest accepts only letters, digits and underscores in these names and requires each to be
// unique.
INSTANTIATE_TEST_SUITE_P(Cases, LoaderCases, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<LoaderCase>& info) { return info.param.name; });

// ---- around the cases -------------------------------------------------------------

class LoaderTest : public testing::Test {
protected:
    StagingSession session;
};

TEST_F(LoaderTest, AnEmptyFileSendsNothingToTheServer) {
    session.dir.Write(kLinesFile, "");
    // Setting up the session has already filled the trace; from here on it shows the loader alone.
    session.trace.clear();
    // No settings are passed here, so the loader uses its default ones.
    LoadFileToDataSet(kLinesFile, '\t', session.lines);
    EXPECT_TRUE(session.trace.empty()) << session.trace.front();
}

TEST_F(LoaderTest, AMissingFileNamesItsFullPathAndLeavesTheDataSetAlone) {
    session.trace.clear();
    try {
        LoadFileToDataSet(kDocsFile, '\t', session.docs);
        FAIL() << "loaded";
    } catch (const platform::EFOpenError& e) {
        // The path is made canonical because a temporary directory can be reached through a
        // symbolic link, while the message has the resolved name.
        const std::string path = std::filesystem::canonical(std::filesystem::current_path()).string() + "/facturi.txt";
        EXPECT_EQ(e.Message(), "Cannot open file \"" + path + "\". No such file or directory");
    }
    // Browse state and no rows show that the file is opened before the first row is begun.
    EXPECT_EQ(session.docs.State(), platform::TDataSetState::dsBrowse);
    EXPECT_EQ(session.docs.RecordCount(), 0u);
    EXPECT_TRUE(session.recorder.messages.empty());
    EXPECT_TRUE(session.trace.empty());
}

TEST_F(LoaderTest, AFolderCannotBeReadAsAFile) {
    // On POSIX systems a directory can often be opened for reading and fails only when it is read.
    // The loader must report that as the same kind of error as a missing file.
    std::filesystem::create_directory(session.dir.Path(kDocsFile));
    try {
        LoadFileToDataSet(kDocsFile, '\t', session.docs);
        FAIL() << "loaded";
    } catch (const platform::EFOpenError& e) {
        // rfind with position 0 tests for a prefix; the path between the two checked parts is not
        // compared.
        EXPECT_EQ(e.Message().rfind("Cannot open file \"", 0), 0u) << e.Message();
        EXPECT_NE(e.Message().find("/facturi.txt\". Is a directory"), std::string::npos) << e.Message();
    }
}

TEST_F(LoaderTest, ACleanFileLeavesAnEarlierLoadErrorSet) {
    // facturi.txt reported a problem; a clean pozitii_facturi.txt must not hide it.
    session.dir.Write(kLinesFile, Poz() + "\n");
    // Stands for a problem in an earlier file. The loader must leave the value as it is, so
    // resetting it is up to the caller.
    LoadErrors = 1;
    LoadFileToDataSet(kLinesFile, '\t', session.lines);
    EXPECT_EQ(LoadErrors, 1);
    EXPECT_EQ(session.Rows(kPozCount), std::vector<std::string>{"1"});
}

TEST_F(LoaderTest, ADataSetClosedBetweenLinesEndsTheLoad) {
    // A command that runs while the loader lets messages through closes the dataset.
    session.dir.Write(kDocsFile, Doc({{1, "F1"}}) + "\n" + Doc({{1, "F2"}}) + "\n");
    // A timer of 0 ms fires as soon as events are processed, which during this test happens inside
    // the loader.
    QTimer::singleShot(0, [this] { session.docs.Close(); });
    // Waiting longer than the pump interval makes the loader's first chance to process events due
    // at once; otherwise two short lines could be finished before the timer fires.
    std::this_thread::sleep_for(platform::TApplication::kPumpInterval + std::chrono::milliseconds(10));
    try {
        LoadFileToDataSet(kDocsFile, '\t', session.docs);
        FAIL() << "loaded";
    } catch (const platform::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "dsTempDoc: Cannot perform this operation on a closed dataset");
    }
    // F1 is lost as well: closing the dataset stops the load before anything is applied.
    EXPECT_EQ(session.Rows(kDocCount), std::vector<std::string>{"0"});
}

TEST_F(LoaderTest, TheLastPieceIsReadUnderTheSettingsGivenToTheLoader) {
    // The program's settings have a decimal comma; these have a decimal point.
    platform::RegionalSettings settings = platform::RegionalSettings::Romanian();
    // Copies the Romanian settings and changes only the decimal mark, so the dates of the template
    // lines stay valid.
    settings.decimalSeparator = '.';
    // pret is replaced in both lines because the template's "12,5" would be refused under a
    // decimal point. The last pieces are numbers, where any value but zero means true: "0.5" gives
    // t and "0.0" gives f. Read with a decimal comma, neither would be a number.
    session.dir.Write(kLinesFile, Poz({{5, "12.5"}, {13, "0.5"}}) + "\n" + Poz({{3, "2"}, {5, "1"}, {13, "0.0"}}) + "\n");
    LoadFileToDataSet(kLinesFile, '\t', session.lines, settings);
    EXPECT_TRUE(session.recorder.messages.empty()) << session.recorder.Texts().front();
    EXPECT_EQ(session.Rows("select pret, da_nu_discount from tempzeldoc_poz order by scv"),
              (std::vector<std::string>{"12.5|t", "1|f"}));
}

// A measurement, not a check: IZW_LOAD_FILE names a pozitii_facturi.txt.
TEST_F(LoaderTest, DISABLED_Load100kLines) {
    // The DISABLED_ prefix keeps this test out of normal runs; it has to be asked for with
    // GoogleTest's option for disabled tests.
    const char* path = std::getenv("IZW_LOAD_FILE");
    if (!path) GTEST_SKIP() << "IZW_LOAD_FILE is not set";
    const auto start = std::chrono::steady_clock::now();
    LoadFileToDataSet(path, '\t', session.lines);
    // The time covers reading, converting and storing, since the loader applies the rows before it
    // returns.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    // ru_maxrss is the peak of the whole process, test setup included. Linux gives it in
    // kilobytes, hence the division by 1024 for MB.
    getrusage(RUSAGE_SELF, &usage);
    const auto rows = session.lines.RecordCount();
    std::cout << "rows " << rows << ", " << seconds << " s, " << static_cast<double>(rows) / seconds
              << " rows/s, peak RSS " << usage.ru_maxrss / 1024 << " MB\n";
    // A file that causes messages would distort the timing, so the figures count only for one that
    // loads without them.
    EXPECT_TRUE(session.recorder.messages.empty());
    // Compares the rows held by the dataset with those stored, so a refused apply cannot pass for
    // a fast load.
    EXPECT_EQ(session.Rows(kPozCount), std::vector<std::string>{std::to_string(rows)});
}

}  // namespace
