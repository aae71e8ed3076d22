#include "update/http_download.h"

#include "update/net/net_errors.h"
#include "update/net/net_http_client.h"

#include <QFileDevice>
#include <QTimer>
#include <algorithm>

namespace upd {

WynikPobrania PobieranieHttp::Pobierz(const QString& url, QIODevice& cel)
{
    THttpClient http;
    http.LocalAddr = "0.0.0.0";
    http.ProxyPort = "80";
    http.Agent = "Mozilla/3.0 (compatible)";
    http.Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
    http.NoCache = false;
    http.ContentTypePost = "application/x-www-form-urlencoded";
    http.SetRequestVer("1.0");
    http.FollowRelocation = true;
    http.LocationChangeMaxCount = 5;
    http.Timeout = 30;
    // Every byte that comes counts against the limit, so no endless header
    // line, chunk extension or trailer outlasts it.
    http.MaxReceived = NajwiekszyPlik();
    http.URL = url.toStdString();
    // Every document of the exchange (a relocation's page too) starts the
    // target afresh, so only the last one is left in it.
    http.OnDocBegin = [&cel](THttpClient* h) {
        if (auto* f = qobject_cast<QFileDevice*>(&cel)) {
            f->flush();
            f->resize(0);
        }
        cel.seek(0);
        h->RcvdStream = &cel;
    };
    http.OnDocEnd = [](THttpClient* h) { h->RcvdStream = nullptr; };

    // The synchronous request looks at Terminated each time its event loop
    // wakes, so each of these ends it at once.
    QString limit;
    const auto stop = [&](const QString& powod) {
        if (limit.isEmpty())
            limit = powod;
        http.Terminated = true;
    };
    const QString zaDuzy = QStringLiteral("plik jest większy niż %1 MB").arg(NajwiekszyPlik() / (1024 * 1024));
    qint64 dokument = 0;
    http.OnHeaderEnd = [&](THttpClient* h) {
        dokument = 0;
        if (h->StatusCode == 200 && h->ContentLength > NajwiekszyPlik())
            stop(zaDuzy);
    };
    http.OnDocData = [&](THttpClient* h, const char*, int len) {
        dokument += len;
        if (dokument > NajwiekszyPlik())
            stop(zaDuzy);
        else if (h->ContentLength >= 0 && dokument > h->ContentLength)
            stop(QStringLiteral("serwer przysłał więcej danych, niż zapowiedział"));
    };
    QTimer czas;
    czas.setSingleShot(true);
    QObject::connect(&czas, &QTimer::timeout, [&] {
        stop(czasPobierania >= 60 ? QStringLiteral("plik nie został pobrany w ciągu %1 min").arg(czasPobierania / 60)
                                  : QStringLiteral("plik nie został pobrany w ciągu %1 s").arg(czasPobierania));
    });
    czas.start(std::max(1, czasPobierania) * 1000);

    m_http = &http;
    m_anulowane = false;
    WynikPobrania w;
    try {
        http.Get();
    } catch (const EHttpException&) {
        // A final status of 400 or more, or a failed request: told below.
    } catch (const std::exception& e) {
        w.blad = QString::fromUtf8(e.what());
    }
    m_http = nullptr;
    if (m_anulowane) {
        w.anulowane = true;
        return w;
    }
    if (!limit.isEmpty()) {
        w.status = http.StatusCode;
        w.blad = limit;
        return w;
    }
    w.status = http.StatusCode;
    w.powod = QString::fromStdString(http.ReasonPhrase);
    w.dlugosc = http.ContentLength;
    w.odebrane = http.RcvdCount;
    w.adres = http.LocationChangeCurCount() > 0 ? QString::fromStdString(http.Location) : url;
    // A failed request carries a status of the client's own making; the
    // error says what happened.
    switch (const int err = http.RequestDoneError()) {
    case 0:
        break;
    case httperrTimeout:
        w.blad = QStringLiteral("serwer nie odpowiada od %1 s").arg(http.Timeout);
        break;
    case httperrIncomplete:
        w.blad = w.dlugosc >= 0
            ? QStringLiteral("połączenie zostało przerwane po %1 z %2 bajtów").arg(w.odebrane).arg(w.dlugosc)
            : QStringLiteral("połączenie zostało przerwane przed końcem pliku");
        break;
    case httperrBadResponse:
        w.blad = QStringLiteral("serwer nie odpowiedział poprawnie");
        break;
    case httperrWriteFailed:
        w.blad = QStringLiteral("nie można zapisać pobieranego pliku");
        break;
    case httperrUnsupportedAddress:
        w.blad = QStringLiteral("adresy IPv6 nie są obsługiwane; proszę podać nazwę serwera albo adres IPv4");
        break;
    case httperrBadAddress:
        w.blad = QStringLiteral("nazwa serwera zawiera niedozwolone znaki");
        break;
    case httperrBadPort:
        w.blad = QStringLiteral("numer portu w adresie serwera jest błędny");
        break;
    case httperrTooLarge:
        w.blad = zaDuzy;
        break;
    default:
        w.blad = QString::fromStdString(NetSocketErrorMsgFromCode(err));
    }
    if (w.blad.isEmpty() && w.status == 200 && !http.DocumentComplete())
        w.blad = QStringLiteral("plik nie dotarł w całości");
    return w;
}

void PobieranieHttp::Przerwij()
{
    m_anulowane = true;
    if (m_http)
        m_http->Terminated = true;
}

} // namespace upd
