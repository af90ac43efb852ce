#pragma once

#include <mutex>
#include <string>

namespace orkal::driversim {

// One line per event, with the time, to stderr and to the state folder's service.log.
class ServiceLog {
public:
    explicit ServiceLog(std::string path, bool toStderr = true)
        : m_path(std::move(path)), m_toStderr(toStderr) {}
    void Line(const std::string& text);

private:
    std::mutex m_mutex;
    std::string m_path;
    bool m_toStderr;
};

} // namespace orkal::driversim
