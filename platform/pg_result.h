#pragma once
// libpq results owned by RAII, checked once where they are made.
#include <libpq-fe.h>

#include <memory>
#include <string>

namespace platform {

struct PgResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

struct PgConnDeleter {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using PgConn = std::unique_ptr<PGconn, PgConnDeleter>;

// The server's primary message, with its detail on a second line where the
// server gave one; libpq's own message for failures that have no fields.
std::string ServerMessage(const PGresult* result, PGconn* conn);

// Throws EDatabaseError unless the result succeeded (command or rows).
PgResult CheckedResult(PGresult* result, PGconn* conn);

}  // namespace platform
