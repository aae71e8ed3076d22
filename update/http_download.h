#pragma once
// The update's download through the program's HTTP client, set up as the
// update window always had it: a plain HTTP/1.0 GET, relocations followed up
// to five times, 30 seconds without activity ending the request. On top of
// that the whole download has an hour, and the user may stop it at any time.
#include "update/self_update.h"

class THttpClient;

namespace upd {

class PobieranieHttp : public Pobieranie
{
public:
    // Seconds the whole download may take: an update of the program's
    // largest size over a line of 600 kbit/s still fits.
    static constexpr int kCzasPobierania = 3600;

    WynikPobrania Pobierz(const QString& url, QIODevice& cel) override;
    void Przerwij() override;
    // Tests: a shorter overall limit (seconds).
    int czasPobierania = kCzasPobierania;

private:
    THttpClient* m_http = nullptr;
    bool m_anulowane = false;
};

} // namespace upd
