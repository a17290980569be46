#include "platform/dataset.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "platform/application.h"
#include "platform/format_settings.h"
#include "platform/regional.h"
#include "platform/strings.h"

namespace platform {
namespace {

// Column types as the server numbers them (pg_type.oid).
constexpr Oid kBoolOid = 16;
constexpr Oid kNameOid = 19;
constexpr Oid kInt4Oid = 23;
constexpr Oid kTextOid = 25;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kBpcharOid = 1042;
constexpr Oid kVarcharOid = 1043;
constexpr Oid kDateOid = 1082;

bool IsTextual(Oid type) {
    return type == kTextOid || type == kVarcharOid || type == kBpcharOid || type == kNameOid;
}

uint32_t ReadBE32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t{u[0]} << 24) | (uint32_t{u[1]} << 16) | (uint32_t{u[2]} << 8) | uint32_t{u[3]};
}

uint64_t ReadBE64(const char* p) { return (uint64_t{ReadBE32(p)} << 32) | ReadBE32(p + 4); }

// ":name" markers become $1, $2, ... in their order; quoted text and "::"
// casts are passed over.
void ParseMarkers(const std::string& text, std::string& sql, std::vector<std::string>& names) {
    sql.clear();
    names.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = text.find(c, i + 1);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
            sql.append(text, i, stop - i);
            i = stop - 1;
        } else if (c == ':' && i + 1 < text.size() && text[i + 1] == ':') {
            sql += "::";
            ++i;
        } else if (c == ':' && i + 1 < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_')) {
            std::size_t j = i + 1;
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
            names.push_back(text.substr(i + 1, j - i - 1));
            sql += '$';
            sql += std::to_string(names.size());
            i = j - 1;
        } else {
            sql += c;
        }
    }
}

std::string QuoteIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

bool NeedsEscape(char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; }

// Text with backslash, tab, CR and LF escaped; the runs between them go in whole.
void AppendEscaped(std::string_view text, std::string& out) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!NeedsEscape(c)) continue;
        out.append(text.data() + from, i - from);
        const char escaped[2] = {'\\', c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\'};
        out.append(escaped, 2);
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

// "YYYY-MM-DD" for the years 1 to 9999.
void AppendIsoDate(int32_t days, std::string& out) {
    const CivilDate d = CivilFromDays(days);
    const char text[10] = {static_cast<char>('0' + d.year / 1000),      static_cast<char>('0' + d.year / 100 % 10),
                           static_cast<char>('0' + d.year / 10 % 10),   static_cast<char>('0' + d.year % 10),
                           '-',
                           static_cast<char>('0' + d.month / 10),       static_cast<char>('0' + d.month % 10),
                           '-',
                           static_cast<char>('0' + d.day / 10),         static_cast<char>('0' + d.day % 10)};
    out.append(text, sizeof text);
}

// One row in COPY's text format: tab between fields, a null as \N,
// backslash, tab, CR and LF escaped; dates in ISO form and numbers in C
// form, so the server reads them whatever its DateStyle and locale.
void AppendCopyRow(const RowStore& rows, std::size_t row, std::string& out) {
    const auto& kinds = rows.Kinds();
    rows.ForEachCell(row, [&](std::size_t f, const CellView& cell) {
        if (f > 0) out += '\t';
        if (cell.isNull) {
            out.append("\\N", 2);
            return;
        }
        char buffer[64];
        switch (kinds[f]) {
            case TFieldType::ftString:
            case TFieldType::ftUnknown: AppendEscaped(cell.text, out); break;
            case TFieldType::ftDate: AppendIsoDate(cell.number, out); break;
            case TFieldType::ftFloat: {
                const auto r = std::to_chars(buffer, buffer + sizeof buffer, cell.real);
                out.append(buffer, r.ptr);
                break;
            }
            case TFieldType::ftInteger: {
                const auto r = std::to_chars(buffer, buffer + sizeof buffer, cell.number);
                out.append(buffer, r.ptr);
                break;
            }
            case TFieldType::ftBoolean: out += cell.number ? 't' : 'f'; break;
        }
    });
    out += '\n';
}

// COPY's binary format carries these kinds exactly as the text format
// would, and spares the server parsing every number and date; a column of any
// other type goes as text.
bool BinaryCopyable(const RowStore& rows) {
    const auto& kinds = rows.Kinds();
    return std::find(kinds.begin(), kinds.end(), TFieldType::ftUnknown) == kinds.end();
}

void AppendBE32(std::string& out, uint32_t v) {
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    out.append(bytes, 4);
}

// A field's length, then its four bytes.
void AppendBE32Field(std::string& out, uint32_t v) {
    const char bytes[8] = {0, 0, 0, 4, static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    out.append(bytes, 8);
}

void AppendBE64Field(std::string& out, uint64_t v) {
    char bytes[12] = {0, 0, 0, 8};
    for (int i = 0; i < 8; ++i) bytes[4 + i] = static_cast<char>(v >> (56 - 8 * i));
    out.append(bytes, 12);
}

// The signature, no flags, no header extension.
constexpr char kBinaryHeader[19] = {'P', 'G', 'C', 'O', 'P', 'Y', '\n', '\377', '\r', '\n', '\0'};
constexpr char kBinaryTrailer[2] = {'\377', '\377'};

// One row in COPY's binary format: the field count, then each field's
// length (-1 for a null) and value: texts as their bytes in the session's
// encoding, dates as days since 2000-01-01, numbers in network byte order.
void AppendBinaryCopyRow(const RowStore& rows, std::size_t row, std::string& out) {
    const auto& kinds = rows.Kinds();
    const auto count = static_cast<uint16_t>(kinds.size());
    const char header[2] = {static_cast<char>(count >> 8), static_cast<char>(count)};
    out.append(header, 2);
    rows.ForEachCell(row, [&](std::size_t f, const CellView& cell) {
        if (cell.isNull) {
            AppendBE32(out, 0xFFFFFFFFu);
            return;
        }
        switch (kinds[f]) {
            case TFieldType::ftString:
            case TFieldType::ftUnknown:
                AppendBE32(out, static_cast<uint32_t>(cell.text.size()));
                out.append(cell.text);
                break;
            case TFieldType::ftDate:
            case TFieldType::ftInteger: AppendBE32Field(out, static_cast<uint32_t>(cell.number)); break;
            case TFieldType::ftFloat: {
                uint64_t bits;
                std::memcpy(&bits, &cell.real, sizeof bits);
                AppendBE64Field(out, bits);
                break;
            }
            case TFieldType::ftBoolean: {
                const char value[5] = {0, 0, 0, 1, static_cast<char>(cell.number ? 1 : 0)};
                out.append(value, 5);
                break;
            }
        }
    });
}

// The row that COPY refused, from its CONTEXT ("COPY t, line 3, ..."); 0 if unknown.
std::size_t CopyLineOf(const PGresult* result) {
    const char* context = result ? PQresultErrorField(result, PG_DIAG_CONTEXT) : nullptr;
    if (!context) return 0;
    const char* line = std::strstr(context, ", line ");
    if (!line) return 0;
    std::size_t n = 0;
    std::from_chars(line + 7, context + std::strlen(context), n);
    return n;
}

// Keeps the connection out of COPY mode whatever happens: a copy that is not
// finished is ended with an error and its results drained. Never throws.
class CopyInGuard {
public:
    explicit CopyInGuard(PGconn* conn) : conn_(conn) {}
    ~CopyInGuard() {
        if (finished_) return;
        PQputCopyEnd(conn_, "the client stopped sending rows");
        Drain();
    }
    CopyInGuard(const CopyInGuard&) = delete;
    CopyInGuard& operator=(const CopyInGuard&) = delete;

    void Send(const std::string& data) {
        if (PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) != 1)
            throw EDatabaseError(PQerrorMessage(conn_));
    }
    // Ends the copy; returns the first failing result, or null on success.
    PgResult Finish() {
        finished_ = true;
        if (PQputCopyEnd(conn_, nullptr) != 1) throw EDatabaseError(PQerrorMessage(conn_));
        PgResult failure;
        while (PGresult* raw = PQgetResult(conn_)) {
            PgResult result(raw);
            if (PQresultStatus(raw) != PGRES_COMMAND_OK && !failure) failure = std::move(result);
        }
        return failure;
    }

private:
    void Drain() {
        while (PGresult* raw = PQgetResult(conn_)) PQclear(raw);
    }
    PGconn* conn_;
    bool finished_ = false;
};

}  // namespace

// ---- TField ---------------------------------------------------------------

TField::TField(TSimpleDataSet* dataSet, int index, std::string name, TFieldType type, int size, bool required)
    : dataSet_(dataSet), index_(index), name_(std::move(name)), type_(type), size_(size), required_(required) {}

namespace {

// Out of line, so that the check before every assignment stays small enough to inline.
[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void NotEditing(const std::string& dataSetName) {
    throw EDatabaseError(dataSetName + ": Dataset not in edit or insert mode");
}

}  // namespace

FieldValue& TField::Edit() {
    if (dataSet_->state_ != TDataSetState::dsInsert) NotEditing(dataSet_->Name);
    return dataSet_->editRow_[static_cast<std::size_t>(index_)];
}

void TField::InvalidValue() const { throw EDatabaseError("Invalid value for field '" + name_ + "'"); }

bool TField::IsNull() const {
    if (dataSet_->state_ != TDataSetState::dsInsert) return true;
    return dataSet_->editRow_[static_cast<std::size_t>(index_)].isNull;
}

void TField::Clear() {
    FieldValue& v = Edit();
    v = FieldValue{};
}

void TField::SetAsString(std::string_view text) { SetAsString(text, FormatSettings()); }

void TField::SetAsString(std::string_view text, const RegionalSettings& settings) {
    FieldValue& v = Edit();
    try {
        switch (type_) {
            case TFieldType::ftString:
                v.text.assign(text.substr(0, size_ > 0 ? static_cast<std::size_t>(size_) : text.size()));
                break;
            case TFieldType::ftUnknown: v.text.assign(text); break;
            case TFieldType::ftDate:
                v.number = DaysSince2000(StrToDate(text, settings, CurrentYear()));
                break;
            case TFieldType::ftFloat: v.real = StrToFloat(text, settings); break;
            case TFieldType::ftInteger: v.number = StrToInt(text); break;
            case TFieldType::ftBoolean: {
                if (SameText(text, "True")) v.number = 1;
                else if (SameText(text, "False")) v.number = 0;
                else v.number = StrToFloat(text, settings) != 0.0 ? 1 : 0;
                break;
            }
        }
    } catch (const EConvertError&) {
        InvalidValue();
    }
    v.isNull = false;
}

void TField::SetAsDate(const CivilDate& date) {
    FieldValue& v = Edit();
    switch (type_) {
        case TFieldType::ftDate: v.number = DaysSince2000(date); break;
        case TFieldType::ftString:
        case TFieldType::ftUnknown: v.text = DateToStr(date, FormatSettings()); break;
        default: InvalidValue();
    }
    v.isNull = false;
}

void TField::SetAsFloat(double value) {
    FieldValue& v = Edit();
    switch (type_) {
        case TFieldType::ftFloat: v.real = value; break;
        case TFieldType::ftString:
        case TFieldType::ftUnknown: v.text = FloatToStr(value, FormatSettings()); break;
        default: InvalidValue();
    }
    v.isNull = false;
}

void TField::SetAsInteger(int32_t value) {
    FieldValue& v = Edit();
    switch (type_) {
        case TFieldType::ftInteger: v.number = value; break;
        case TFieldType::ftFloat: v.real = value; break;
        case TFieldType::ftBoolean: v.number = value != 0; break;
        case TFieldType::ftString:
        case TFieldType::ftUnknown: v.text = std::to_string(value); break;
        default: InvalidValue();
    }
    v.isNull = false;
}

void TField::SetAsBoolean(bool value) {
    FieldValue& v = Edit();
    switch (type_) {
        case TFieldType::ftBoolean: v.number = value; break;
        case TFieldType::ftString:
        case TFieldType::ftUnknown: v.text = value ? "True" : "False"; break;
        default: InvalidValue();
    }
    v.isNull = false;
}

// ---- TSimpleDataSet -----------------------------------------------------------

TSimpleDataSet::TSimpleDataSet(QObject* owner) : QObject(owner) {}

TSimpleDataSet::~TSimpleDataSet() = default;

void TSimpleDataSet::SetCommandText(const std::string& text) {
    commandText_ = text;
    std::vector<std::string> names;
    ParseMarkers(text, sql_, names);
    params_.clear();
    for (auto& name : names) params_.push_back(TParam{std::move(name), std::nullopt});
}

TParam& TSimpleDataSet::ParamByName(const std::string& name) {
    for (auto& p : params_)
        if (SameText(p.Name, name)) return p;
    throw EDatabaseError(Name + ": Parameter '" + name + "' not found");
}

void TSimpleDataSet::CheckActive() const {
    if (state_ == TDataSetState::dsInactive)
        throw EDatabaseError(Name + ": Cannot perform this operation on a closed dataset");
}

template <class Event>
void TSimpleDataSet::Notify(Event event) {
    // Over a copy, since an observer may come or go while it is told; the
    // usual single observer (the grid) is told directly, once per row.
    if (observers_.size() == 1) {
        (observers_.front()->*event)();
        return;
    }
    for (DataSetObserver* o : std::vector<DataSetObserver*>(observers_)) (o->*event)();
}

void TSimpleDataSet::AddObserver(DataSetObserver* observer) { observers_.push_back(observer); }

void TSimpleDataSet::RemoveObserver(DataSetObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TSimpleDataSet::Open() {
    if (Active()) return;
    if (!Connection) throw EDatabaseError(Name + ": Missing SQLConnection property");
    std::vector<ParamValue> values;
    for (const auto& p : params_) values.push_back(p.Value);
    PgResult result = Connection->Query(sql_, values);
    BuildFields(result.get());
    ReadTableMetadata(result.get());
    ReadRows(result.get());
    firstPending_ = rows_.Count();
    state_ = TDataSetState::dsBrowse;
    ++generation_;
    Notify(&DataSetObserver::DataSetOpened);
}

void TSimpleDataSet::Close() {
    if (!Active()) return;
    state_ = TDataSetState::dsInactive;
    ++generation_;
    fields_.clear();
    editRow_.clear();
    rows_.Reset({});
    firstPending_ = 0;
    updateTable_.clear();
    Notify(&DataSetObserver::DataSetClosed);
}

void TSimpleDataSet::BuildFields(const PGresult* result) {
    fields_.clear();
    std::vector<TFieldType> kinds;
    const int n = PQnfields(result);
    for (int f = 0; f < n; ++f) {
        const Oid type = PQftype(result, f);
        const int mod = PQfmod(result, f);
        TFieldType kind = TFieldType::ftUnknown;
        int size = 0;
        if (type == kVarcharOid && mod >= 4) {
            kind = TFieldType::ftString;
            size = mod - 4;
        } else if (type == kDateOid) kind = TFieldType::ftDate;
        else if (type == kFloat8Oid) kind = TFieldType::ftFloat;
        else if (type == kInt4Oid) kind = TFieldType::ftInteger;
        else if (type == kBoolOid) kind = TFieldType::ftBoolean;
        fields_.push_back(std::make_unique<TField>(this, f, PQfname(result, f), kind, size, false));
        kinds.push_back(kind);
    }
    rows_.Reset(std::move(kinds));
}

void TSimpleDataSet::ReadTableMetadata(const PGresult* result) {
    updateTable_.clear();
    const int n = PQnfields(result);
    if (n == 0) return;
    const Oid table = PQftable(result, 0);
    for (int f = 0; f < n; ++f)
        if (table == InvalidOid || PQftable(result, f) != table) return;  // not a plain one-table query
    PgResult meta = Connection->Query(
        "select quote_ident(n.nspname) || '.' || quote_ident(c.relname), "
        "array_to_string(array(select a.attnum from pg_attribute a where a.attrelid = c.oid "
        "and a.attnotnull and a.attnum > 0 and not a.attisdropped), ',') "
        "from pg_class c join pg_namespace n on n.oid = c.relnamespace where c.oid = $1",
        {std::to_string(table)});
    if (PQntuples(meta.get()) != 1) return;
    updateTable_.assign(PQgetvalue(meta.get(), 0, 0), static_cast<std::size_t>(PQgetlength(meta.get(), 0, 0)));
    const std::string notNull(PQgetvalue(meta.get(), 0, 1), static_cast<std::size_t>(PQgetlength(meta.get(), 0, 1)));
    std::vector<int> required;
    for (std::size_t i = 0; i < notNull.size();) {
        int attnum = 0;
        const auto r = std::from_chars(notNull.data() + i, notNull.data() + notNull.size(), attnum);
        required.push_back(attnum);
        i = static_cast<std::size_t>(r.ptr - notNull.data()) + 1;
    }
    for (int f = 0; f < n; ++f) {
        if (std::find(required.begin(), required.end(), PQftablecol(result, f)) == required.end()) continue;
        const TField& old = *fields_[static_cast<std::size_t>(f)];
        fields_[static_cast<std::size_t>(f)] =
            std::make_unique<TField>(this, f, old.FieldName(), old.DataType(), old.Size(), true);
    }
}

void TSimpleDataSet::ReadRows(const PGresult* result) {
    const int rows = PQntuples(result);
    const int n = PQnfields(result);
    std::vector<FieldValue> values(static_cast<std::size_t>(n));
    for (int r = 0; r < rows; ++r) {
        for (int f = 0; f < n; ++f) {
            FieldValue& v = values[static_cast<std::size_t>(f)];
            v = FieldValue{};
            if (PQgetisnull(result, r, f)) continue;
            const char* p = PQgetvalue(result, r, f);
            const int length = PQgetlength(result, r, f);
            switch (fields_[static_cast<std::size_t>(f)]->DataType()) {
                case TFieldType::ftString: v.text.assign(p, static_cast<std::size_t>(length)); break;
                case TFieldType::ftUnknown:
                    // Only text-like columns are readable as they come.
                    if (!IsTextual(PQftype(result, f))) continue;
                    v.text.assign(p, static_cast<std::size_t>(length));
                    break;
                case TFieldType::ftDate:
                case TFieldType::ftInteger: v.number = static_cast<int32_t>(ReadBE32(p)); break;
                case TFieldType::ftFloat: {
                    const uint64_t bits = ReadBE64(p);
                    std::memcpy(&v.real, &bits, sizeof bits);
                    break;
                }
                case TFieldType::ftBoolean: v.number = p[0] != 0; break;
            }
            v.isNull = false;
        }
        rows_.Append(values);
    }
}

TField& TSimpleDataSet::Fields(int index) {
    if (index < 0 || index >= FieldCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *fields_[static_cast<std::size_t>(index)];
}

TField* TSimpleDataSet::FindField(const std::string& name) {
    for (auto& f : fields_)
        if (SameText(f->FieldName(), name)) return f.get();
    return nullptr;
}

void TSimpleDataSet::Append() {
    CheckActive();
    // Unset is all a new row needs: a value is read only once its field is
    // set, and keeping the texts keeps their buffers (once per line of a load).
    if (editRow_.size() != fields_.size()) editRow_.assign(fields_.size(), FieldValue{});
    else
        for (FieldValue& v : editRow_) v.isNull = true;
    state_ = TDataSetState::dsInsert;
}

void TSimpleDataSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsInsert) return;
    for (const auto& f : fields_)
        if (f->Required() && editRow_[static_cast<std::size_t>(f->Index())].isNull)
            throw EDatabaseError("Field '" + f->FieldName() + "' must have a value");
    rows_.Append(editRow_);
    state_ = TDataSetState::dsBrowse;
    Notify(&DataSetObserver::RowsAppended);
}

void TSimpleDataSet::Cancel() {
    if (state_ == TDataSetState::dsInsert) state_ = TDataSetState::dsBrowse;
}

int TSimpleDataSet::ApplyUpdates(int /*maxErrors: every refusal stops the apply*/) {
    CheckActive();
    if (ChangeCount() == 0) return 0;
    if (updateTable_.empty()) throw EDatabaseError(Name + ": Unable to find the table to apply the rows to");

    const bool binary = BinaryCopyable(rows_);
    std::string copy = "copy " + updateTable_ + " (";
    for (const auto& f : fields_) copy += (f->Index() ? ", " : "") + QuoteIdentifier(f->FieldName());
    copy += binary ? ") from stdin with (format binary)" : ") from stdin";
    const auto appendRow = binary ? &AppendBinaryCopyRow : &AppendCopyRow;

    Connection->Begin();
    PgResult failure;
    try {
        Connection->StartCopyIn(copy);
        CopyInGuard guard(Connection->Handle());
        const unsigned generation = generation_;
        constexpr std::size_t kChunk = 64 * 1024;
        std::string chunk;
        chunk.reserve(kChunk + 4096);
        if (binary) chunk.append(kBinaryHeader, sizeof kBinaryHeader);
        for (std::size_t row = firstPending_; row < rows_.Count(); ++row) {
            appendRow(rows_, row, chunk);
            if (chunk.size() < kChunk) continue;
            guard.Send(chunk);
            chunk.clear();
            // The window keeps repainting while the rows stream.
            Application().ProcessMessages();
            if (generation != generation_) CheckActive();
        }
        if (binary) chunk.append(kBinaryTrailer, sizeof kBinaryTrailer);
        if (!chunk.empty()) guard.Send(chunk);
        // The server still has what is in flight to store (some 20 ms for a
        // large file): the window repaints first, not up to a pump interval later.
        Application().ProcessMessagesNow();
        if (generation != generation_) CheckActive();
        failure = guard.Finish();
    } catch (...) {
        Connection->Rollback();
        throw;
    }
    if (failure) {
        Connection->Rollback();
        const std::size_t line = CopyLineOf(failure.get());
        reconciledRow_ = line ? firstPending_ + line - 1 : firstPending_;
        const char* state = PQresultErrorField(failure.get(), PG_DIAG_SQLSTATE);
        EReconcileError error(ServerMessage(failure.get(), Connection->Handle()), state ? state : "");
        TReconcileAction action = TReconcileAction::raAbort;
        if (OnReconcileError) OnReconcileError(this, error, TUpdateKind::ukInsert, action);
        return 1;
    }
    Connection->Commit();
    firstPending_ = rows_.Count();
    return 0;
}

}  // namespace platform
