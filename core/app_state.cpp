/*
 * Gives every caller one shared AppState, lets tests reset it to defaults, and switches two
 * posting flags for a SerialWork's lifetime.
 */
#include "core/app_state.h"

AppState& app()
{
    static AppState s;
    return s;
}

void resetAppStateForTests()
{
    app() = AppState{};
}

// Saves both flags before changing them, so nested SerialWork scopes each restore what they found.
SerialWork::SerialWork()
    : m_edycja(app().EdycjaZFormularza)
    , m_seryjna(app().PracaSeryjna)
{
    app().EdycjaZFormularza = false;
    app().PracaSeryjna = true;
}

SerialWork::~SerialWork()
{
    app().EdycjaZFormularza = m_edycja;
    app().PracaSeryjna = m_seryjna;
}
