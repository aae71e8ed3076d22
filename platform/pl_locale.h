#pragma once
// The fixed Polish formats the program sets at start: date "yyyy-mm-dd",
// time "hh:mm:ss", decimal ",", thousands the non-breaking space (byte 0xA0
// in Windows-1250), currency "zł" after the amount. Results are Windows-1250.
#include "platform/amount.h"

#include <QDate>
#include <QTime>
#include <string>
#include <string_view>

namespace pl {
std::string formatDate(const QDate& d); // "2015-03-16"
std::string formatTime(const QTime& t); // "09:05:07"
// Digits grouped by three with 0xA0, decimal ",", e.g. "1\xA0234,56".
std::string formatNumber(Amount a, int decimals = 2);
// "1\xA0234,56 zł", negative "-1\xA0234,56 zł".
std::string formatCurrency(Amount a, int decimals = 2);
// The message for typed text that Amount::parse refused, naming the largest
// amount when the text was too big.
std::string amountError(std::string_view text, Amount::ParseError e);
} // namespace pl
