#pragma once
// Data a socket has accepted but not yet handed to the network: a chain of
// fixed-size blocks written at the tail and sent from the head. Drained blocks
// go to a free list, so a busy connection does not allocate for every send.
#include <memory>
#include <mutex>

class TNetBuffer
{
public:
    explicit TNetBuffer(int size);
    TNetBuffer(const TNetBuffer&) = delete;
    TNetBuffer& operator=(const TNetBuffer&) = delete;

    // Copies what fits from data + offset; returns the count copied.
    int Write(const char* data, int offset, int len);
    // Points data at the first waiting byte; returns the count waiting.
    int Peek(const char*& data) const;
    int Remove(int len);
    int DataCount() const { return FWrCount - FRdCount; }
    int Size() const { return FSize; }
    void Clear() { FWrCount = FRdCount = 0; }

    TNetBuffer* Next = nullptr;
    TNetBuffer* Prev = nullptr;

private:
    std::unique_ptr<char[]> FData;
    int FSize;
    int FWrCount = 0;
    int FRdCount = 0;
};

class TNetBufferLinkedList
{
public:
    TNetBufferLinkedList() = default;
    TNetBufferLinkedList(const TNetBufferLinkedList&) = delete;
    TNetBufferLinkedList& operator=(const TNetBufferLinkedList&) = delete;
    ~TNetBufferLinkedList();

    void AddToHead(TNetBuffer* buf);
    void AddToTail(TNetBuffer* buf);
    TNetBuffer* RemoveFromHead();
    TNetBuffer* Head() const { return FHead; }
    TNetBuffer* Tail() const { return FTail; }

private:
    TNetBuffer* FHead = nullptr;
    TNetBuffer* FTail = nullptr;
};

class TNetBufferHandler
{
public:
    static constexpr int DefaultBufSize = 1460;

    void Write(const char* data, int len);
    int Peek(const char*& data) const;
    // Takes up to len bytes from the head block.
    int Remove(int len);
    void DeleteAllData();
    bool IsEmpty() const;

    int BufSize = DefaultBufSize;

    // Recursive: a handler of OnSendData may queue more while the socket sends.
    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }

private:
    TNetBuffer* GetBuffer();

    TNetBufferLinkedList FInUseList;
    TNetBufferLinkedList FFreeList;
    std::recursive_mutex FLock;
};
