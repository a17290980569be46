#include "platform/connection.h"

#include <algorithm>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/monitor.h"
#include "platform/ui.h"

namespace platform {
namespace {

class HourGlass {
public:
    HourGlass() { Screen::SetCursor(crHourGlass); }
    ~HourGlass() { Screen::SetCursor(crDefault); }
};

}  // namespace

TSQLConnection::TSQLConnection() = default;

TSQLConnection::~TSQLConnection() {
    for (TSQLMonitor* monitor : std::vector<TSQLMonitor*>(monitors_)) monitor->SetSQLConnection(nullptr);
}

void TSQLConnection::Open() {
    if (conn_) return;
    const std::string host = Params.Values("HostName");
    const std::string database = Params.Values("Database");
    const std::string user = Params.Values("User_Name");
    const std::string password = Params.Values("Password");

    std::vector<const char*> keys;
    std::vector<const char*> values;
    auto add = [&](const char* key, const std::string& value) {
        if (value.empty()) return;
        keys.push_back(key);
        values.push_back(value.c_str());
    };
    add("host", host);
    add("dbname", database);
    add("user", user);
    add("password", password);
    const std::string encoding = "WIN1250";
    const std::string application = "ImportZelW";
    add("client_encoding", encoding);
    add("fallback_application_name", application);
    keys.push_back(nullptr);
    values.push_back(nullptr);

    HourGlass hourGlass;
    Trace(TRACECat::Connect, "connect: database \"" + database + "\", user \"" + user + "\"");
    PgConn conn(PQconnectdbParams(keys.data(), values.data(), 0));
    if (!conn) throw EDatabaseError("out of memory");
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        std::string message = PQerrorMessage(conn.get());
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        throw EDatabaseError(message);
    }
    PQsetNoticeReceiver(conn.get(), &TSQLConnection::OnServerMessage, this);
    conn_ = std::move(conn);
    ++openCount_;
}

void TSQLConnection::Close() {
    if (!conn_) return;
    Trace(TRACECat::Connect, "disconnect");
    conn_.reset();
}

PgResult TSQLConnection::Run(TRACECat category, std::string_view traceVerb, const std::string& sql,
                             const std::vector<ParamValue>& params, int resultFormat) {
    Open();
    rowsetSize_ = std::atoi(Params.Values("RowsetSize").c_str());
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    // The trace names the statement, never the values bound to it.
    Trace(category, std::string(traceVerb) + ": " + sql);
    return CheckedResult(PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                                      values.data(), nullptr, nullptr, resultFormat),
                         conn_.get());
}

int TSQLConnection::ExecuteDirect(const std::string& sql, const std::vector<ParamValue>& params) {
    PgResult result = Run(TRACECat::Execute, "execute", sql, params, 0);
    return std::atoi(PQcmdTuples(result.get()));
}

PgResult TSQLConnection::Query(const std::string& sql, const std::vector<ParamValue>& params) {
    return Run(TRACECat::Query, "query", sql, params, 1);
}

void TSQLConnection::Begin() { Run(TRACECat::Transact, "transaction", "begin", {}, 0); }

void TSQLConnection::Commit() { Run(TRACECat::Transact, "transaction", "commit", {}, 0); }

void TSQLConnection::Rollback() {
    if (!conn_) return;
    Trace(TRACECat::Transact, "transaction: rollback");
    PgResult(PQexec(conn_.get(), "rollback"));
}

void TSQLConnection::StartCopyIn(const std::string& sql) {
    PgResult result = Run(TRACECat::Copy, "copy", sql, {}, 0);
    if (PQresultStatus(result.get()) != PGRES_COPY_IN)
        throw EDatabaseError("the server did not start to take rows for: " + sql);
}

void TSQLConnection::AttachMonitor(TSQLMonitor* monitor) {
    if (std::find(monitors_.begin(), monitors_.end(), monitor) == monitors_.end()) monitors_.push_back(monitor);
}

void TSQLConnection::DetachMonitor(TSQLMonitor* monitor) {
    monitors_.erase(std::remove(monitors_.begin(), monitors_.end(), monitor), monitors_.end());
}

void TSQLConnection::Trace(TRACECat category, std::string_view text) {
    if (monitors_.empty()) return;
    SQLTRACEDesc desc;
    FillTraceDesc(desc, category, text);
    for (TSQLMonitor* monitor : std::vector<TSQLMonitor*>(monitors_)) monitor->PassOn(desc);
}

void TSQLConnection::OnServerMessage(void* self, const PGresult* message) {
    const char* severity = PQresultErrorField(message, PG_DIAG_SEVERITY);
    const char* nonLocalized = PQresultErrorField(message, PG_DIAG_SEVERITY_NONLOCALIZED);
    const char* primary = PQresultErrorField(message, PG_DIAG_MESSAGE_PRIMARY);
    std::string text = "server ";
    text += severity ? severity : "NOTICE";
    text += " ";
    text += kServerMessageMarker;
    // A notice shows as the server worded it; other kinds keep their name.
    if (severity && !(nonLocalized && std::string_view(nonLocalized) == "NOTICE")) {
        text += severity;
        text += ": ";
    }
    text += primary ? primary : "";
    static_cast<TSQLConnection*>(self)->Trace(TRACECat::ServerMessage, text);
}

}  // namespace platform
