#pragma once
// The SQL monitor: watches a connection's driver trace and hands every
// message to its OnLogTrace handler, synchronously, inside the database call
// that produced it.
#include <QObject>
#include <functional>

#include "platform/trace.h"

namespace platform {

class TSQLConnection;

class TSQLMonitor : public QObject {
public:
    explicit TSQLMonitor(QObject* owner);
    ~TSQLMonitor() override;

    TSQLConnection* SQLConnection() const { return connection_; }
    void SetSQLConnection(TSQLConnection* connection);

    bool Active() const { return active_; }
    // Refused without a connection: "Connection name missing".
    void SetActive(bool active);

    std::function<void(TSQLMonitor* Sender, pSQLTRACEDesc CBInfo)> OnLogTrace;

    // Called by the connection for every trace message.
    void PassOn(const SQLTRACEDesc& desc);

private:
    TSQLConnection* connection_ = nullptr;
    bool active_ = false;
};

}  // namespace platform
