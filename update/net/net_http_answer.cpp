// Reading an answer: the status line and header fields, where the body
// ends (length, chunks or close), storing it, and failing an answer that
// cannot be read on. The byte-level parsing itself is in http_response.
#include "update/net/net_http_client.h"

#include "update/net/net_library.h"

#include <QFileDevice>

void THttpClient::TakeBody(const char* data, size_t len)
{
    QPointer<THttpClient> alive(this);
    size_t give = len;
    if (!FChunked && ContentLength >= 0)
        give = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(len), ContentLength - RcvdCount));
    FBodyData = data;
    FBodyDataLen = give;
    GetBodyLineNext();
    if (!alive)
        return;
    // What follows the body stays for the connection's next answer.
    if (FChunked && FNext == nullptr && FBodyDataLen < len)
        FRcvBuf.Append(data + FBodyDataLen, len - FBodyDataLen);
    else if (!FChunked && give < len)
        FRcvBuf.Append(data + give, len - give);
    if (FNext == nullptr && FLocationFlag && FState == httpBodyReceived)
        StartRelocation();
}

void THttpClient::GetHeaderLineNext()
{
    QPointer<THttpClient> alive(this);
    ++FHeaderLineCount;
    if (FHeaderLineCount == 1) {
        if (!FNextIsInterim && OnHeaderBegin)
            OnHeaderBegin(this);
        FNextIsInterim = false;
        if (!alive)
            return;
        if (http::IsHeaderlessHtml(FLine)) {
            FHeaderless = true;
            if (ContentType.empty())
                ContentType = "text/html";
            StateChange(httpWaitingBody);
            FNext = &THttpClient::GetBodyLineNext;
            FBodyExpected = true;
            if (OnHeaderEnd)
                OnHeaderEnd(this);
            if (!alive || FState != httpWaitingBody)
                return;
            const std::string raw = FRawLine;
            TakeBody(raw.data(), raw.size());
            return;
        }
    }
    // A NUL byte has no place in a header (RFC 9110, section 5.5): a field
    // read up to it or past it is not what the server meant.
    if (FLine.find('\0') != std::string::npos) {
        FailResponse(httperrBadResponse, "NUL byte in the response header");
        return;
    }
    // A line that begins with a blank goes on with the field before it (the
    // old folding of long fields): a field is read whole, once the next line
    // shows that it has ended. Right after the status line such a line
    // continues nothing and is passed over.
    const bool continues = FHeaderLineCount > 1 && !FLine.empty() && (FLine[0] == ' ' || FLine[0] == '\t');
    if (!continues && !FField.empty()) {
        TakeField();
        if (!alive)
            return;
    }
    if (FLine.empty()) {
        HeaderEnded();
        return;
    }
    RcvdHeader.push_back(FLine);
    if (FHeaderLineCount == 1) {
        const http::TStatusLine s = http::ParseStatusLine(FLine);
        if (!s.IsHttp) {
            if (OnDataPush2)
                OnDataPush2(this);
        } else {
            FResponseVer = s.Version;
            FCloseReq = FRequestVer == "1.0" || FResponseVer == "1.0";
            if (CheckLogOptions(loProtSpecDump))
                DebugLog(loProtSpecDump, std::string("FCloseReq=") + (FCloseReq ? "1" : "0"));
            StatusCode = s.Code;
            ReasonPhrase = s.Reason;
        }
    } else if (!continues) {
        FField = FLine;
    } else if (!FField.empty()) {
        const std::string more = netlib::trim(FLine);
        if (!more.empty())
            FField += " " + more;
    }
    if (alive && OnHeaderData)
        OnHeaderData(this);
}

void THttpClient::TakeField()
{
    const std::string line = std::move(FField);
    FField.clear();
    // An interim answer's fields say nothing of the answer that follows it.
    if (http::IsInterim(StatusCode))
        return;
    std::string name, value;
    if (!http::SplitField(line, name, value))
        return;
    if (name == "location") {
        if (FRequestType == httpPUT)
            Location = value;
        else
            NewLocation(value);
    } else if (name == "content-length") {
        FLengthFields.Add(value);
        ContentLength = FLengthFields.Length();
    } else if (name == "transfer-encoding") {
        // Several fields are one list, in order.
        TransferEncoding += (TransferEncoding.empty() ? "" : ", ") + netlib::lower(netlib::trim(value));
    } else if (name == "content-range") {
        http::ParseContentRange(value, ContentRangeBegin, ContentRangeEnd);
    } else if (name == "accept-ranges") {
        FAcceptRanges = value;
    } else if (name == "content-type") {
        ContentType = netlib::lower(value);
    } else if (name == "www-authenticate" || name == "proxy-authenticate") {
        FAuthChallenges.push_back(value);
    } else if (name == "set-cookie") {
        bool accept = true;
        if (OnCookie)
            OnCookie(this, value, accept);
    } else if (name == "connection" || name == "proxy-connection") {
        const std::string v = netlib::lower(netlib::trim(value));
        if (v == "close")
            FCloseReq = true;
        else if (v == "keep-alive")
            FCloseReq = false;
    } else if (name == "content-encoding") {
        ContentEncoding = value;
    }
}

void THttpClient::HeaderEnded()
{
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "End of header");
    // Every 1xx is an interim answer, never the final one: a new header
    // follows it.
    if (http::IsInterim(StatusCode)) {
        RcvdHeader.clear();
        FHeaderLineCount = 0;
        FNextIsInterim = true;
        StatusCode = 0;
        ReasonPhrase.clear();
        return;
    }
    FHeaderComplete = true;
    QPointer<THttpClient> alive(this);
    if (OnHeaderEnd)
        OnHeaderEnd(this);
    if (!alive)
        return;
    if (FState == httpReady) {
        FRcvBuf.Clear();
        return;
    }
    // Without a status there is nothing to go by, not even where the body ends.
    if (StatusCode == 0) {
        FailResponse(httperrBadResponse, "Invalid HTTP response");
        return;
    }
    FChunked = netlib::trim(TransferEncoding) == "chunked";
    const bool bodyPossible = FRequestType != httpHEAD && !http::StatusForbidsBody(StatusCode);
    // A transfer coding other than chunks cannot be undone here: the body
    // would be stored with its coding as if it were the document.
    if (!TransferEncoding.empty() && !FChunked && netlib::trim(TransferEncoding) != "identity" && bodyPossible) {
        FailResponse(httperrBadResponse, "Unsupported Transfer-Encoding");
        return;
    }
    // Chunks say where the body ends, whatever the lengths say.
    if (FLengthFields.Unusable() && !FChunked && bodyPossible) {
        FailResponse(httperrBadResponse, "Invalid Content-Length");
        return;
    }
    const bool noBody = FRequestType == httpHEAD || http::StatusForbidsBody(StatusCode) || ContentLength == 0
        || (ContentLength < 0 && !FChunked
            && (StatusCode < 200 || StatusCode == 301 || StatusCode == 302 || StatusCode == 401 || StatusCode == 407));
    if (noBody) {
        NoBodyFollows();
        return;
    }
    // The name a downloaded page is saved under.
    const auto dot = DocName.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : netlib::lower(DocName.substr(dot));
    const std::string media = netlib::trim(ContentType.substr(0, ContentType.find(';')));
    if ((ext.empty() || ext == ".exe") && media == "text/html")
        DocName = (dot == std::string::npos ? DocName : DocName.substr(0, dot)) + ".htm";
    FBodyExpected = true;
    StateChange(httpWaitingBody);
    FNext = &THttpClient::GetBodyLineNext;
}

void THttpClient::NoBodyFollows()
{
    FNext = nullptr;
    FDocComplete = true;
    if (FRequestType == httpHEAD)
        FRcvBuf.Clear();
    if (FLocationFlag) {
        StartRelocation();
    } else if (!FCloseReq) {
        if (FRequestType == httpHEAD)
            PostToSelf(msgSetReady);
        else
            SetReady();
    } else {
        StateChange(httpBodyReceived);
        FCtrlSocket->CloseDelayed();
    }
}

void THttpClient::GetBodyLineNext()
{
    if (CheckLogOptions(loProtSpecDump))
        DebugLog(loProtSpecDump, "GetBodyLineNext begin");
    QPointer<THttpClient> alive(this);
    if (FBodyLineCount++ == 0) {
        FChunk.Reset();
        if (OnDocBegin)
            OnDocBegin(this);
        if (!alive)
            return;
        FContentCoding->Prepare(ContentEncoding);
        FRcvdStreamStartSize = RcvdStream ? RcvdStream->size() : -1;
    }
    if (FBodyDataLen == 0)
        return;
    if (!FChunked) {
        RcvdCount += static_cast<int64_t>(FBodyDataLen);
        FContentCoding->WriteBuffer(FBodyData, static_cast<int>(FBodyDataLen));
        if (!alive || StreamFailed())
            return;
        if (ContentLength >= 0 && RcvdCount >= ContentLength)
            DocumentEnded();
    } else {
        const size_t used = FChunk.Feed(FBodyData, FBodyDataLen, [this](const char* p, size_t n) {
            RcvdCount += static_cast<int64_t>(n);
            FContentCoding->WriteBuffer(p, static_cast<int>(n));
        });
        if (!alive || StreamFailed())
            return;
        FBodyDataLen = used;
        if (FChunk.Result() == http::TChunkDecoder::Done) {
            if (CheckLogOptions(loProtSpecInfo))
                DebugLog(loProtSpecInfo, "httpChunkDone, end of document");
            DocumentEnded();
        } else if (FChunk.Result() == http::TChunkDecoder::Error) {
            FailResponse(httperrBadResponse, "Invalid chunked body");
            return;
        }
    }
    if (CheckLogOptions(loProtSpecDump))
        DebugLog(loProtSpecDump, "GetBodyLineNext end");
}

void THttpClient::DocumentEnded()
{
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "End of document");
    FBodyLineCount = 0;
    FNext = nullptr;
    FDocComplete = true;
    StateChange(httpBodyReceived);
    if (FBandwidthTimer)
        FBandwidthTimer->SetEnabled(false);
    FContentCoding->Complete();
    if (auto* file = qobject_cast<QFileDevice*>(RcvdStream))
        file->flush();
    if (StreamFailed())
        return;
    if (!ContentEncoding.empty() && CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo,
                 ContentEncoding + " content uncompressed from " + std::to_string(ContentLength) + " bytes to "
                     + std::to_string(RcvdStream ? RcvdStream->size() : 0) + " bytes");
    QPointer<THttpClient> alive(this);
    if (OnDocEnd)
        OnDocEnd(this);
    if (!alive)
        return;
    if (FCloseReq)
        FCtrlSocket->CloseDelayed();
    else if (!FLocationFlag)
        SetReady();
}

// A response that cannot be read on: the request ends as failed and the
// connection goes, since nothing after it can be trusted.
void THttpClient::FailResponse(int error, const std::string& reason)
{
    FRcvBuf.Clear();
    FNext = nullptr;
    FLocationFlag = false;
    FRelocationClosing = false;
    FRequestDoneError = error;
    StatusCode = 404;
    ReasonPhrase = reason;
    FCtrlSocket->Abort();
    if (FState != httpReady)
        SetReady();
}

// A document that could not be stored whole (a full disk, a stream not open
// for writing) ends the request as failed.
bool THttpClient::StreamFailed()
{
    if (!RcvdStream)
        return false;
    const auto* file = qobject_cast<QFileDevice*>(RcvdStream);
    const bool failed = !RcvdStream->isWritable() || (file && file->error() != QFileDevice::NoError);
    if (!failed)
        return false;
    FailResponse(httperrWriteFailed,
                 "Cannot write the document"
                     + (file && file->error() != QFileDevice::NoError ? ": " + file->errorString().toStdString()
                                                                      : std::string()));
    return true;
}
