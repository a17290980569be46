#pragma once
// A fresh database for one test, made from the template that the test
// script prepares (the demo schema: emitent, o_import_zel and its tables),
// on the throwaway cluster that PGHOST/PGPORT/PGUSER name. It becomes
// PGDATABASE, so the program's own login reaches it; it is dropped at the end.
#include <string>
#include <vector>

#include "platform/pg_result.h"

class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& Name() const { return name_; }

    // Runs SQL on a session of its own in this database (UTF-8 client).
    void Exec(const std::string& sql);
    // The first column of every row, as text; "<null>" for a null.
    std::vector<std::string> Column(const std::string& sql);
    std::string Scalar(const std::string& sql);
    bool TableExists(const std::string& name);

private:
    std::string name_;
    platform::PgConn admin_;  // to the maintenance database
    platform::PgConn session_;
};
