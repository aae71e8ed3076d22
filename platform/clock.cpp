#include "platform/clock.h"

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
    return fixedTime() ? *fixedTime() : QDateTime::currentDateTime();
}

void setForTests(std::optional<QDateTime> fixed)
{
    fixedTime() = std::move(fixed);
}
} // namespace clk
