/*
 * Creates a uniquely named database from a template, runs SQL in it and drops it at the end. One
 * connection, to the postgres database, issues the create and the drop; the other stays inside the
 * new database and carries the test's own statements. A failed connection or statement throws
 * std::runtime_error, except in the destructor, which reports it as a test failure.
 */
#include "tests/support/test_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace {

platform::PgConn Connect(const std::string& database) {
    // Keys and values are parallel arrays ended by nullptr. libpq takes what is not listed here,
    // such as host, port and user, from the PG* environment variables.
    const char* keys[] = {"dbname", "client_encoding", nullptr};
    const char* values[] = {database.c_str(), "UTF8", nullptr};
    platform::PgConn conn(PQconnectdbParams(keys, values, 0));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error("test database: cannot connect to " + database + ": " + PQerrorMessage(conn.get()) +
                                 " (run the tests through scripts/test, which starts the cluster)");
    // Replaces libpq's default processor, which prints notices to stderr.
    PQsetNoticeProcessor(conn.get(), [](void*, const char*) {}, nullptr);
    return conn;
}

platform::PgResult Run(PGconn* conn, const std::string& sql) {
    platform::PgResult result(PQexec(conn, sql.c_str()));
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("test database: " + sql + ": " + PQerrorMessage(conn));
    return result;
}

}  // namespace

TestDatabase::TestDatabase() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart and the counter keeps instances within
    // one process apart: process 4711 makes izw_t4711_0, then izw_t4711_1.
    name_ = "izw_t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    admin_ = Connect("postgres");
    Run(admin_.get(), "create database " + name_ + " template izw_template");
    session_ = Connect(name_);
    // The environment belongs to the whole process, so the instance built last decides which
    // database a later login reaches.
    setenv("PGDATABASE", name_.c_str(), 1);
}

TestDatabase::~TestDatabase() {
    // Closes the session in the database about to be dropped; "with (force)" ends any session that
    // is still open there.
    session_.reset();
    // An exception that left a destructor would end the whole test process.
    try {
        Run(admin_.get(), "drop database if exists " + name_ + " with (force)");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

void TestDatabase::Exec(const std::string& sql) { Run(session_.get(), sql); }

std::vector<std::string> TestDatabase::Column(const std::string& sql) {
    platform::PgResult result = Run(session_.get(), sql);
    std::vector<std::string> values;
    // PQgetvalue returns an empty string for a null, so only PQgetisnull tells the two apart.
    for (int r = 0; r < PQntuples(result.get()); ++r)
        values.push_back(PQgetisnull(result.get(), r, 0) ? "<null>" : PQgetvalue(result.get(), r, 0));
    return values;
}

std::string TestDatabase::Scalar(const std::string& sql) {
    const auto values = Column(sql);
    if (values.empty()) throw std::runtime_error("test database: no row from " + sql);
    return values.front();
}

bool TestDatabase::TableExists(const std::string& name) {
    // The count arrives as text, hence the comparison with "0". Relkind 'r' limits it to ordinary
    // tables, so a view of that name does not count.
    return Scalar("select count(*) from pg_class where relname = '" + name + "' and relkind = 'r'") != "0";
}
