// Authentication of the HTTP client against servers and proxies. These are
// the points the client calls; authentication fills them in.
#include "update/net/net_http_client.h"

void THttpClient::AuthPrepareRequest() { }

void THttpClient::AuthAddHeaderLines(const std::string&, std::vector<std::string>&) { }

bool THttpClient::AuthTakesResponse()
{
    return false;
}

void THttpClient::StartAuthNTLM() { }

void THttpClient::StartProxyAuthNTLM() { }

void THttpClient::StartAuthDigest() { }

void THttpClient::StartProxyAuthDigest() { }

void THttpClient::StartAuthBasic() { }

void THttpClient::StartProxyAuthBasic() { }
