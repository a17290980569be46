/*
 * Generates the same invoice lines twice: as the text file the load reads, with decimal commas and
 * day-first dates, and as the input for COPY. The word lists are converted to Windows-1250 once,
 * and every row is then put together from those bytes in the buffers of two Writers. Fields that
 * read alike in both go through Twin, the others are formatted once for each file. The random
 * generator has a fixed seed, so the same line count gives the same rows each time.
 */
#include "bench/sample_files.h"

#include <QString>
#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/date.h"

namespace bench {
namespace {

// Written here in UTF-8, stored in the files as Windows-1250 (ă â î ş ţ are
// 0xE3 0xE2 0xEE 0xBA 0xFE there).
constexpr std::array kNouns = {
    "Hârtie copiator",  "Pix cu pastă",        "Dosar plic",          "Ţiglă ceramică",   "Adeziv gresie şi faianţă",
    "Pâine albă",       "Făină de grâu",       "Covrigi cu susan",    "Ulei de floarea-soarelui", "Şurub autofiletant",
    "Cablu electric",   "Vopsea lavabilă",     "Ciment Portland",     "Cărămidă plină",   "Ţeavă PPR",
    "Mânere uşă",       "Brânză telemea",      "Ceai de mentă",       "Săpun lichid",     "Detergent rufe",
    "Şerveţele umede",  "Bec LED",             "Prelungitor",         "Înălbitor",        "Pânză de sac",
};
constexpr std::array kQualities = {
    "albastră",   "extra fină",  "de calitate superioară", "rezistent la apă", "ambalaj economic",
    "pentru exterior", "tip A",  "clasa întâi",            "fără gluten",      "cu mâner ergonomic",
    "românesc",   "import",      "ediţie limitată",        "în cutie",         "vrac",
};
constexpr std::array kDetails = {
    "A4 80 g/mp",  "set 10 bucăţi", "sac 40 kg", "rolă 50 m", "bidon 5 l",  "cutie 12 buc",
    "mărimea M",   "lot 2026/03",   "cod 4711",  "culoare gri", "ţară origine RO", "pachet 500 g",
};
constexpr std::array kUnits = {"buc", "kg", "l", "m", "set", "top", "rola", "sac"};
constexpr std::array kVat = {"19", "9", "5", "21", "11"};
// The four account columns of a row, in file order; the short ones fit varchar(7) and the long
// ones varchar(25) in the staging table.
struct Accounts {
    const char* shortExpense;
    const char* longExpense;
    const char* shortRevenue;
    const char* longRevenue;
};
constexpr std::array kAccounts = {
    Accounts{"6022", "602.2.01", "7070", "707.0.01"},
    Accounts{"6028", "602.8.03.depozit", "7070", "707.0.02.magazin"},
    Accounts{"371", "371.01.marfuri", "707", "707.01.marfuri"},
    Accounts{"303", "303.02.obiecte", "708", "708.05.diverse"},
    Accounts{"6021", "602.1.materiale", "704", "704.01.servicii"},
};

// Converting the lists up front spares a conversion per row, and a text that does not fit the code
// page stops the run before a file is opened.
std::vector<std::string> Encoded(const auto& texts) {
    std::vector<std::string> out;
    for (const char* text : texts) {
        const QString unicode = QString::fromUtf8(text);
        std::string bytes = platform::ToCp1250(unicode);
        if (bytes.find('?') != std::string::npos && !unicode.contains(u'?'))
            throw std::logic_error(std::string("no Windows-1250 form for: ") + text);
        out.push_back(std::move(bytes));
    }
    return out;
}

// Rows are appended straight to the buffer, which goes to disk in blocks of about 1 MiB. Close
// must be called at the end: the destructor closes the file but does not write what is still
// buffered.
class Writer {
public:
    explicit Writer(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
        if (!file_) throw std::runtime_error("cannot write " + path);
        // The buffer passes the limit by up to one row before it is flushed; the extra room keeps
        // that from reallocating it.
        buffer_.reserve(kFlushAt + 4096);
    }
    ~Writer() {
        if (file_) std::fclose(file_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    std::string& Buffer() { return buffer_; }
    void FlushIfFull() {
        if (buffer_.size() >= kFlushAt) Flush();
    }
    void Close() {
        Flush();
        const int closed = std::fclose(file_);
        // Cleared before the throw, so that the destructor does not close the file a second time.
        file_ = nullptr;
        if (closed != 0) throw std::runtime_error("cannot write " + path_);
    }

private:
    void Flush() {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
            throw std::runtime_error("cannot write " + path_);
        buffer_.clear();
    }
    static constexpr std::size_t kFlushAt = 1 << 20;
    std::string path_;
    std::FILE* file_;
    std::string buffer_;
};

// snprintf returns the full length even when it cuts the text, so a value must come to fewer than
// 32 characters. The longest one here is a date, with ten.
void AppendNumber(std::string& out, const char* format, auto... values) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, format, values...);
    out.append(text, static_cast<std::size_t>(n));
}

// One value written twice: as the file has it and as COPY takes it.
struct Twin {
    std::string& file;
    std::string& copy;
    void Both(std::string_view text) {
        file += text;
        copy += text;
    }
    void Tab() { Both("\t"); }
};

}  // namespace

SampleFiles WriteSampleFiles(const std::string& dir, std::size_t lineCount) {
    const auto nouns = Encoded(kNouns);
    const auto qualities = Encoded(kQualities);
    const auto details = Encoded(kDetails);

    SampleFiles files;
    files.lines = dir + "/pozitii_facturi.txt";
    files.copy = dir + "/pozitii_facturi.copy";
    files.lineCount = lineCount;
    Writer lines(files.lines);
    Writer copy(files.copy);

    // Plain remainders of this engine are used, because its sequence is fixed by the standard
    // while the results of the library's distributions are not.
    std::mt19937_64 random(20260105);
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };

    const int32_t firstDay = platform::DaysSince2000({2024, 1, 2});
    int invoice = 0;
    int linesLeft = 0;
    int scv = 0;
    platform::CivilDate date;
    char number[32];
    for (std::size_t i = 0; i < lineCount; ++i) {
        // An invoice gets 1 to 9 lines, and scv counts them from 1. Date, number and scv form the
        // table's primary key, so the three together must not repeat.
        if (linesLeft == 0) {
            ++invoice;
            linesLeft = 1 + static_cast<int>(pick(9));
            scv = 0;
            // The date moves on a day every 400 invoices: numbers 1 to 399 fall on 2 January 2024,
            // number 400 on the 3rd.
            date = platform::CivilFromDays(firstDay + invoice / 400);
            // "ZEL-2024-000001" has 15 characters, just what varchar(15) holds, so the counter is
            // kept to six digits. When it wraps after a million invoices the date is 2500 days on,
            // and the key is still new.
            std::snprintf(number, sizeof number, "ZEL-%04d-%06d", date.year, invoice % 1000000);
        }
        --linesLeft;
        ++scv;

        std::string& f = lines.Buffer();
        std::string& c = copy.Buffer();
        Twin row{f, c};
        row.Both(number);
        row.Tab();
        // The same day reads 02.01.2024 in the file and 2024-01-02 for COPY.
        AppendNumber(f, "%02d.%02d.%04d", date.day, date.month, date.year);
        AppendNumber(c, "%04d-%02d-%02d", date.year, date.month, date.day);
        row.Tab();
        AppendNumber(f, "%d", scv);
        AppendNumber(c, "%d", scv);
        row.Tab();

        std::string article = nouns[pick(nouns.size())] + " " + qualities[pick(qualities.size())];
        // Seven articles in eight get a detail, which varies the length of the texts.
        if (pick(8) != 0) article += " " + details[pick(details.size())];
        // Cut to the 80 characters of the column. Windows-1250 has one byte a letter, so the cut
        // cannot split one.
        row.Both(std::string_view(article).substr(0, 80));
        row.Tab();

        // Prices run from 0.10 to 2500.09, kept in whole cents so that both files show the same
        // digits: 12345 gives 123,45 and 123.45.
        const unsigned cents = 10 + static_cast<unsigned>(pick(250000));
        AppendNumber(f, "%u,%02u", cents / 100, cents % 100);
        AppendNumber(c, "%u.%02u", cents / 100, cents % 100);
        row.Tab();
        const unsigned quantity = 1 + static_cast<unsigned>(pick(500));
        // About a third of the quantities end in a half, so the load meets both whole and decimal
        // numbers.
        if (pick(3) == 0) {
            AppendNumber(f, "%u,5", quantity);
            AppendNumber(c, "%u.5", quantity);
        } else {
            AppendNumber(f, "%u", quantity);
            AppendNumber(c, "%u", quantity);
        }
        row.Tab();
        row.Both(kUnits[pick(kUnits.size())]);
        row.Tab();
        row.Both(kVat[pick(kVat.size())]);
        // One pick for all four columns keeps accounts that belong together in the same row.
        const Accounts& accounts = kAccounts[pick(kAccounts.size())];
        for (const char* account :
             {accounts.shortExpense, accounts.longExpense, accounts.shortRevenue, accounts.longRevenue}) {
            row.Tab();
            row.Both(account);
        }
        row.Tab();
        row.Both(pick(5) == 0 ? "True" : "False");
        // The load's file has Windows line ends, the COPY file bare line feeds.
        f += "\r\n";
        c += '\n';
        lines.FlushIfFull();
        copy.FlushIfFull();
    }
    // Both must be closed before the size is taken, or the rows still in the buffer would be
    // missing from it.
    lines.Close();
    copy.Close();
    files.lineBytes = static_cast<std::size_t>(std::filesystem::file_size(files.lines));
    return files;
}

}  // namespace bench
