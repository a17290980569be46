#pragma once
// The database connection: one libpq session, opened from its settings
// (Params), reused once open. Every statement goes through Run(), where the
// trace fires; server notices reach the same trace.
#include <libpq-fe.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pg_result.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace platform {

class TSQLMonitor;

// A bound text parameter; nullopt is a null.
using ParamValue = std::optional<std::string>;

class TSQLConnection {
public:
    TSQLConnection();
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection&) = delete;
    TSQLConnection& operator=(const TSQLConnection&) = delete;

    // The properties the connection is described with. The driver behind
    // them is this layer's own libpq code: nothing is loaded by these names.
    std::string DriverName = "PostgreSQL";
    std::string LibraryName = "dbexppge.dll";
    std::string GetDriverFunc = "getSQLDriverPOSTGRESQL";
    std::string VendorLib = "libpq.dll";
    bool LoginPrompt = false;
    bool KeepConnection = true;

    // HostName, Database, User_Name, Password (read when it opens) and
    // RowsetSize (read at every statement).
    TStrings Params;

    bool Connected() const { return conn_ != nullptr; }
    // Opens the session from Params unless it is open already. Empty
    // settings are left out, so libpq's own fallbacks apply (PGHOST,
    // PGPORT, PGPASSWORD, ~/.pgpass, PGSERVICE, PGDATABASE, PGUSER).
    void Open();
    void Close();

    // Runs a statement with bound text parameters; rows are not read.
    // Returns the count of affected rows.
    int ExecuteDirect(const std::string& sql, const std::vector<ParamValue>& params = {});
    // Runs a query for a dataset; rows come in binary form, so that their
    // reading does not depend on the session's DateStyle or locale.
    PgResult Query(const std::string& sql, const std::vector<ParamValue>& params);

    void Begin();
    void Commit();
    void Rollback();  // never throws

    // COPY ... FROM STDIN: returns once the server waits for rows.
    void StartCopyIn(const std::string& sql);

    PGconn* Handle() const { return conn_.get(); }
    // The rowset size that the last statement was run with.
    int RowsetSize() const { return rowsetSize_; }
    // How many sessions this connection has opened (for tests and the trace).
    int OpenCount() const { return openCount_; }

    // Monitors attach and detach themselves.
    void AttachMonitor(TSQLMonitor* monitor);
    void DetachMonitor(TSQLMonitor* monitor);
    void Trace(TRACECat category, std::string_view text);

private:
    PgResult Run(TRACECat category, std::string_view traceVerb, const std::string& sql,
                 const std::vector<ParamValue>& params, int resultFormat);
    static void OnServerMessage(void* self, const PGresult* message);

    PgConn conn_;
    int rowsetSize_ = 0;
    int openCount_ = 0;
    std::vector<TSQLMonitor*> monitors_;
};

}  // namespace platform
