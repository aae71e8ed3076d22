#include "platform/clock.h"

#include <chrono>

namespace clk {
namespace {
std::optional<QDateTime>& fixedTime()
{
    static std::optional<QDateTime> t;
    return t;
}
} // namespace

QDateTime now()
{
    if (fixedTime())
        return *fixedTime();
    // The local time looks at the zone file on every call, and a walk over
    // a million orders stamps each: one reading serves for a millisecond.
    thread_local std::chrono::steady_clock::time_point read{};
    thread_local QDateTime last;
    const auto t = std::chrono::steady_clock::now();
    if (!last.isValid() || t - read >= std::chrono::milliseconds(1)) {
        last = QDateTime::currentDateTime();
        read = t;
    }
    return last;
}

void setForTests(std::optional<QDateTime> fixed)
{
    fixedTime() = std::move(fixed);
}
} // namespace clk
