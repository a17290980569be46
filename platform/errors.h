#pragma once
// The platform's failures. Messages are 8-bit text (Windows-1250), as the
// server sends them in the session's client encoding and as the files hold them.
#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A text that does not convert to a date or a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A position outside a list ("List index out of bounds (%d)").
class EListError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A failure of the database layer, of libpq or of the server; sqlState is
// empty where neither the server nor libpq gave one.
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const std::string& message, std::string sqlState = {})
        : Exception(message), sqlState_(std::move(sqlState)) {}
    const std::string& SqlState() const { return sqlState_; }

private:
    std::string sqlState_;
};

// The failure that one cached row met when it was applied.
class EReconcileError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

}  // namespace platform
