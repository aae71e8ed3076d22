#pragma once
// The HTTP client for the tests: the body kept in memory, and a synchronous
// request that gives the code of the exception it raised instead of raising.
#include "update/net/net_http_client.h"

#include <QBuffer>
#include <string>

struct MemoryClient
{
    MemoryClient()
    {
        body.open(QIODevice::ReadWrite);
        http.RcvdStream = &body;
    }
    // Get, returning the code of the exception it raised (0 for none).
    int get(const std::string& url)
    {
        http.URL = url;
        try {
            http.Get();
        } catch (const EHttpException& e) {
            message = e.what();
            return e.ErrorCode;
        }
        return 0;
    }
    std::string received() const { return body.data().toStdString(); }

    THttpClient http;
    QBuffer body;
    std::string message;
};
