#pragma once
// Today's date and time for the whole program; tests can stop the clock.
#include <QDateTime>
#include <optional>

namespace clk {
QDateTime now();
inline QDate today()
{
    return now().date();
}
// Fixes the clock (tests); nullopt lets it run again.
void setForTests(std::optional<QDateTime> fixed);
} // namespace clk
