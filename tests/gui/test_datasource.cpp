// The grids' model over a real staging dataset on a real session: its shape,
// its batching of appended rows, the cell texts, and its speed with a million
// rows in the import window's own grid.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <chrono>
#include <string>
#include <vector>

#include "import/U_frmImportZel.h"
#include "login/Main.h"
#include "platform/datasource.h"
#include "tests/support/test_database.h"

namespace {

const std::vector<std::string> kLineColumns = {"nr_doc",      "data_doc",    "scv",         "articol", "pret",
                                               "cant",        "um",          "proc_tva",    "conts_chelt",
                                               "conta_chelt", "conts_venit", "conta_venit", "da_nu_discount"};

// Turns the model tester's complaints into test failures.
class ModelTesterFailures {
public:
    ModelTesterFailures() : previous_(qInstallMessageHandler(&Handle)) { current_ = this; }
    ~ModelTesterFailures() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    ModelTesterFailures(const ModelTesterFailures&) = delete;
    ModelTesterFailures& operator=(const ModelTesterFailures&) = delete;

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (current_ && context.category && std::string(context.category) == "qt.modeltest" && type != QtDebugMsg)
            ADD_FAILURE() << text.toStdString();
    }
    static inline ModelTesterFailures* current_ = nullptr;
    QtMessageHandler previous_;
};

// The two windows that the staging datasets live in, on a fresh database
// with both staging tables created in the session.
class DataSourceTest : public testing::Test {
protected:
    void SetUp() override {
        login_.ConRavPg->Params.Add("Database=" + db_.Name());
        login_.ConRavPg->Open();
        CreateTempTables();
    }

    platform::TSimpleDataSet& Lines() { return *window_.dsTempDoc_Poz; }
    platform::TDataSource& Model() { return *window_.dsouTempDoc_Poz; }

    // One invoice line, its pieces given as the file gives them.
    void AppendLine(const std::vector<std::string>& pieces) {
        Lines().Append();
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (!pieces[i].empty()) Lines().Fields(static_cast<int>(i)).SetAsString(pieces[i]);
        Lines().Post();
    }
    void AppendLine(int scv) {
        AppendLine({"ZEL-1", "05.01.2026", std::to_string(scv), "Pix", "1,75", "50", "buc", "19", "6022", "602.2",
                    "7070", "707.0", "False"});
    }

    static void Pump() { QCoreApplication::processEvents(); }

    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (int c = 0; c < Model().columnCount(); ++c)
            titles.push_back(Model().headerData(c, Qt::Horizontal).toString().toStdString());
        return titles;
    }
    std::string Text(int row, int column) {
        return Model().data(Model().index(row, column)).toString().toStdString();
    }

    TestDatabase db_;
    Tu_frmLogIn login_;
    TForm1 window_;
};

TEST_F(DataSourceTest, FollowsTheDataSetThroughOpenAppendApplyCloseAndReopen) {
    ModelTesterFailures failures;
    QAbstractItemModelTester tester(&Model(), QAbstractItemModelTester::FailureReportingMode::Warning);

    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(Model().columnCount(), 0);

    Lines().Open();
    EXPECT_EQ(Titles(), kLineColumns);
    EXPECT_EQ(Model().rowCount(), 0);

    for (int scv = 1; scv <= 3; ++scv) AppendLine(scv);
    Pump();
    ASSERT_EQ(Model().rowCount(), 3);
    for (int scv = 4; scv <= 5; ++scv) AppendLine(scv);
    Pump();
    ASSERT_EQ(Model().rowCount(), 5);
    // Rows in the dataset's order; the row indicator has no text of its own.
    for (int row = 0; row < 5; ++row) EXPECT_EQ(Text(row, 2), std::to_string(row + 1));
    EXPECT_EQ(Model().headerData(0, Qt::Vertical), QVariant(QString()));

    ASSERT_EQ(Lines().ApplyUpdates(0), 0);
    Lines().Close();
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(Model().columnCount(), 0);
    EXPECT_FALSE(Model().headerData(0, Qt::Horizontal).isValid());

    // Reopened, it shows what the table took, read back from the server.
    Lines().Open();
    EXPECT_EQ(Titles(), kLineColumns);
    ASSERT_EQ(Model().rowCount(), 5);
    EXPECT_EQ(Text(4, 2), "5");
    EXPECT_EQ(Text(4, 4), "1,75");
}

TEST_F(DataSourceTest, AnnouncesAppendedRowsInOneBatchPerPump) {
    Lines().Open();
    QSignalSpy inserted(&Model(), &QAbstractItemModel::rowsInserted);
    for (int scv = 1; scv <= 100; ++scv) AppendLine(scv);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(Model().rowCount(), 0);

    Pump();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 99);

    AppendLine(101);
    Pump();
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 100);
    EXPECT_EQ(inserted.at(1).at(2).toInt(), 100);
}

TEST_F(DataSourceTest, ClosingBeforeThePumpAnnouncesNothing) {
    ModelTesterFailures failures;
    QAbstractItemModelTester tester(&Model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    Lines().Open();
    QSignalSpy inserted(&Model(), &QAbstractItemModel::rowsInserted);
    AppendLine(1);
    AppendLine(2);
    Lines().Close();
    Pump();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_FALSE(Model().data(Model().index(0, 0)).isValid());

    // Nothing was applied: the reopened dataset is empty and stays so.
    Lines().Open();
    Pump();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(Model().columnCount(), static_cast<int>(kLineColumns.size()));
}

// Each cell as the grid shows it, in the cache and once read back from the table.
TEST_F(DataSourceTest, ShowsCellsInTheOperatorsForm) {
    struct Cell {
        int column;
        std::string expected;  // UTF-8
        bool rightAligned;
    };
    const std::vector<Cell> cells = {
        {0, "ZEL-2026-0002", false},
        {1, "05.01.2026", false},
        {2, "2", true},
        {3, "\xc5\xa2igl\xc4\x83 ceramic\xc4\x83 \xc5\xa1i \xc5\x9f", false},  // "Ţiglă ceramică ši ş"
        {4, "4,9771", true},
        {5, "40,5", true},
        {6, "", false},  // a null
        {7, "0,0001", true},
        {12, "True", false},
    };
    Lines().Open();
    // Windows-1250: 0xDE T-cedilla, 0xE3 a-breve, 0x9A s-caron, 0xBA s-cedilla.
    AppendLine({"ZEL-2026-0002", "05.01.2026", "2",
                "\xde"
                "igl\xe3 ceramic\xe3 \x9a"
                "i \xba",
                "4,9771", "40,5", "", "0,0001", "6022", "602.2", "7070", "707.0", "true"});
    Pump();
    ASSERT_EQ(Model().rowCount(), 1);
    const auto check = [&](const char* when) {
        for (const Cell& c : cells) {
            SCOPED_TRACE(std::string(when) + ", column " + kLineColumns[static_cast<std::size_t>(c.column)]);
            const QModelIndex index = Model().index(0, c.column);
            EXPECT_EQ(Model().data(index).toString().toStdString(), c.expected);
            const QVariant alignment = Model().data(index, Qt::TextAlignmentRole);
            EXPECT_EQ(alignment.isValid() && (alignment.toInt() & Qt::AlignRight), c.rightAligned);
        }
    };
    check("cached");
    ASSERT_EQ(Lines().ApplyUpdates(0), 0);
    Lines().Close();
    Lines().Open();
    ASSERT_EQ(Model().rowCount(), 1);
    check("read back");
}

TEST_F(DataSourceTest, GridCellsCannotBeEdited) {
    Lines().Open();
    AppendLine(1);
    Pump();
    const QModelIndex cell = Model().index(0, 3);
    EXPECT_FALSE(Model().flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(Model().setData(cell, QStringLiteral("altceva")));
    window_.show();
    window_.DBGrid2->edit(cell);
    EXPECT_EQ(window_.DBGrid2->viewport()->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(Text(0, 3), "Pix");
}

// A million rows in the window's own grid: the model announces them at once
// and the grid paints only what it shows, top and bottom alike.
TEST_F(DataSourceTest, AMillionRowsStayFast) {
    constexpr int kRows = 1'000'000;
    window_.show();
    Lines().Open();
    AppendLine(1);
    Pump();
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    for (int i = 1; i < kRows; ++i) AppendLine(i + 1);
    const auto appended = Clock::now();
    Pump();
    window_.DBGrid2->repaint();
    window_.DBGrid2->scrollToBottom();
    window_.DBGrid2->repaint();
    const auto shown = Clock::now();

    ASSERT_EQ(Model().rowCount(), kRows);
    EXPECT_EQ(Text(kRows - 1, 2), std::to_string(kRows));
    const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    RecordProperty("append_ms", static_cast<int>(ms(appended - started)));
    RecordProperty("show_ms", static_cast<int>(ms(shown - appended)));
    // Generous for a sanitized build; a grid that measured every row, or a
    // model that held an item per cell, takes far longer.
    EXPECT_LT(ms(shown - appended), 2000);
}

}  // namespace
