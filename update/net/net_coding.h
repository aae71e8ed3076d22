#pragma once
// Content codings of HTTP bodies: the registry of decoders, the chain a
// response's "Content-Encoding" builds, and the "Accept-Encoding" value.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QIODevice;

class EHttpCodingException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One stage of the chain: takes bytes and passes them on.
class THttpCodingWriter
{
public:
    virtual ~THttpCodingWriter() = default;
    virtual void WriteBuffer(const char* buffer, int length) = 0;
};

class THttpCoding : public THttpCodingWriter
{
public:
    explicit THttpCoding(THttpCodingWriter* output)
        : FOutput(output)
    {
    }
    virtual void Complete() { }

protected:
    THttpCodingWriter* FOutput;
};

// What the registry keeps of a decoder class.
struct THttpCodingClass
{
    std::string Coding;
    bool Active = true;
    std::function<std::unique_ptr<THttpCoding>(THttpCodingWriter*)> Create;
};

// The process-wide registry; "identity" and "*" are there from the start.
namespace THttpCodingList {
void RegisterCoding(const THttpCodingClass& cls, float quality);
struct Entry
{
    THttpCodingClass Class;
    float Quality;
};
const std::vector<Entry>& Entries();
} // namespace THttpCodingList

struct THttpCodingItem
{
    THttpCodingClass Class;
    bool Enabled = true;
    float Quality = 0;
};

class THttpCodingHandler
{
public:
    using DocDataFn = std::function<void(const char* data, int len)>;
    // rcvdStream points at the client's field, so the current stream is used.
    THttpCodingHandler(QIODevice** rcvdStream, DocDataFn onDocData);
    ~THttpCodingHandler();

    std::string HeaderText();
    bool Prepare(const std::string& contentEncoding);
    void Complete();
    // Body bytes as received.
    void WriteBuffer(const char* buffer, int length);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool UseQuality() const { return FUseQuality; }
    void SetUseQuality(bool v);
    // Changing an item's flag or quality needs Invalidate() for HeaderText.
    std::vector<THttpCodingItem>& Items() { return FItems; }
    void Invalidate() { FDirty = true; }

private:
    class PlainWriter;
    void ClearChain();

    std::unique_ptr<PlainWriter> FPlain;
    std::vector<THttpCodingItem> FItems;
    std::vector<std::unique_ptr<THttpCoding>> FChain;
    THttpCodingWriter* FTarget;
    bool FEnabled = false;
    bool FUseQuality = false;
    std::string FHeaderText;
    bool FDirty = true;
};
