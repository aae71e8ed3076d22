/*
 * Turns a database exception into a Polish error text through db::polishFailure, shows it in an
 * OK-only error box, and picks the failure description for a table.
 */
#include "windows/table_errors.h"

#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/msgbox.h"

QString TekstBleduTabeli(const char* coSieNieStalo, const std::exception& e)
{
    return QString::fromUtf8(db::polishFailure(coSieNieStalo, e));
}

void BladTabeli(QWidget* okno, const char* coSieNieStalo, const std::exception& e)
{
    msg::show(okno, TekstBleduTabeli(coSieNieStalo, e), msg::Kind::Error, msg::Buttons::Ok);
}

const char* CoSieNieStalo(const db::Table& t, const char* inaczej)
{
    // A table open in edit or insert state has an unsaved row, which replaces the caller's text
    // inaczej.
    if (t.isOpen() && (t.state() == db::State::Edit || t.state() == db::State::Insert))
        return "Nie zapisano pozycji";
    return inaczej;
}
