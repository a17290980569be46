#pragma once
// Running a command line and reading what it prints.
#include <string>

namespace bench {

std::string QuotedForShell(const std::string& text);
// A file name as psql's meta-commands take it: in single quotes, quotes doubled.
std::string QuotedForPsql(const std::string& text);
// Runs the command through the shell; throws unless it exits with 0.
std::string RunAndRead(const std::string& command);

}  // namespace bench
