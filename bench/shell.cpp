/*
 * Runs a shell command through a pipe and returns what it prints, and quotes text for use inside
 * such a command or a psql meta-command.
 */
#include "bench/shell.h"

#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace bench {
namespace {

// For it's the shell form gives 'it'\''s' (close, escaped quote, reopen) and the psql form
// 'it''s'.
std::string Quoted(const std::string& text, const char* quoteInside) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += quoteInside;
        else out += c;
    }
    return out + "'";
}

struct PipeCloser {
    void operator()(std::FILE* pipe) const {
        if (pipe) pclose(pipe);
    }
};

}  // namespace

std::string QuotedForShell(const std::string& text) { return Quoted(text, "'\\''"); }

std::string QuotedForPsql(const std::string& text) { return Quoted(text, "''"); }

std::string RunAndRead(const std::string& command) {
    std::unique_ptr<std::FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    std::string output;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
    // Released first, so the deleter cannot close the pipe again; closing here yields the exit
    // status.
    const int status = pclose(pipe.release());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("failed: " + command + "\n" + output);
    return output;
}

}  // namespace bench
