#pragma once
// The update's download through the program's HTTP client, set up as the
// update window always had it: a plain HTTP/1.0 GET, relocations followed up
// to five times, 30 seconds without activity ending the request.
#include "update/self_update.h"

namespace upd {

class PobieranieHttp : public Pobieranie
{
public:
    WynikPobrania Pobierz(const QString& url, QIODevice& cel) override;
};

} // namespace upd
