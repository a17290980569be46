#pragma once
// Has a monitor record every trace text of a connection, as the relay would
// see it (the text before its first NUL, at most 1024 bytes).
#include <cstring>
#include <string>
#include <vector>

#include "platform/connection.h"
#include "platform/monitor.h"

inline void RecordTrace(platform::TSQLMonitor& monitor, platform::TSQLConnection& connection,
                        std::vector<std::string>& into) {
    monitor.SetSQLConnection(&connection);
    monitor.OnLogTrace = [&into](platform::TSQLMonitor*, platform::pSQLTRACEDesc desc) {
        into.emplace_back(desc->pszTrace, strnlen(desc->pszTrace, sizeof desc->pszTrace));
    };
    monitor.SetActive(true);
}
