/*
 * Keeps a monitor registered with its connection: attached while active, detached before the
 * connection is swapped or the monitor dies. Trace messages enter through PassOn and leave through
 * OnLogTrace.
 */
#include "platform/monitor.h"

#include "platform/application.h"
#include "platform/connection.h"
#include "platform/errors.h"

namespace platform {

TSQLMonitor::TSQLMonitor(QObject* owner) : QObject(owner) {}

TSQLMonitor::~TSQLMonitor() {
    if (connection_) connection_->DetachMonitor(this);
}

void TSQLMonitor::SetSQLConnection(TSQLConnection* connection) {
    if (connection_) connection_->DetachMonitor(this);
    connection_ = connection;
    if (connection_ && active_) connection_->AttachMonitor(this);
    // An active monitor has to have a connection, so dropping the connection also switches the
    // monitor off.
    if (!connection_) active_ = false;
}

void TSQLMonitor::SetActive(bool active) {
    if (active && !connection_) throw Exception("Connection name missing");
    active_ = active;
    if (active_) connection_->AttachMonitor(this);
    else if (connection_) connection_->DetachMonitor(this);
}

void TSQLMonitor::PassOn(const SQLTRACEDesc& desc) {
    // Once the application releases its windows, nothing is handed on.
    if (!active_ || Application().Releasing()) return;
    if (OnLogTrace) OnLogTrace(this, &desc);
}

}  // namespace platform
