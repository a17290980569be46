/*
 * Turns a raw libpq result into an owned one or an exception, with ServerMessage choosing the
 * exception's text.
 */
#include "platform/pg_result.h"

#include "platform/errors.h"

namespace platform {
namespace {

std::string TrimmedLines(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

std::string ServerMessage(const PGresult* result, PGconn* conn) {
    if (result) {
        if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) {
            std::string message = primary;
            if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
                message += std::string("\n") + detail;
            return message;
        }
        const std::string text = TrimmedLines(PQresultErrorMessage(result));
        if (!text.empty()) return text;
    }
    // With neither a result nor a connection to ask, a failed allocation is the assumed cause.
    return TrimmedLines(conn ? PQerrorMessage(conn) : "out of memory");
}

PgResult CheckedResult(PGresult* raw, PGconn* conn) {
    // Ownership is taken before the check, so the result is also freed when this throws.
    PgResult result(raw);
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN) return result;
    // Failures that libpq raises itself carry no SQLSTATE; the exception then gets an empty one.
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    throw EDatabaseError(ServerMessage(result.get(), conn), state ? state : "");
}

}  // namespace platform
