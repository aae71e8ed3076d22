/*
 * Queues outgoing bytes in fixed-size blocks kept on two intrusive lists. Write fills the in-use
 * tail and takes a block from the free list, or allocates one, when it runs out of room. Peek and
 * Remove work only on the head block, so a sender loops Peek, send, Remove until IsEmpty. A head
 * block is moved back to the free list once it is drained. Lock and Unlock guard these calls.
 */
#include "update/net/net_buffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

TNetBuffer::TNetBuffer(int size)
    : FSize(size > 0 ? size : TNetBufferHandler::DefaultBufSize)
{
    FData = std::make_unique<char[]>(static_cast<size_t>(FSize));
}

int TNetBuffer::Write(const char* data, int offset, int len)
{
    // Returns 0 when the block is full, which tells the handler to take a new block.
    const int count = std::min(len, FSize - FWrCount);
    if (count <= 0)
        return 0;
    std::memcpy(FData.get() + FWrCount, data + offset, static_cast<size_t>(count));
    FWrCount += count;
    return count;
}

int TNetBuffer::Peek(const char*& data) const
{
    const int count = FWrCount - FRdCount;
    data = count > 0 ? FData.get() + FRdCount : nullptr;
    return count > 0 ? count : 0;
}

int TNetBuffer::Remove(int len)
{
    const int count = std::max(0, std::min(len, FWrCount - FRdCount));
    FRdCount += count;
    // Drained: start again from the beginning of the block.
    if (FRdCount >= FWrCount)
        FRdCount = FWrCount = 0;
    return count;
}

TNetBufferLinkedList::~TNetBufferLinkedList()
{
    // Both lists own their blocks, so any block still linked is deleted here.
    while (TNetBuffer* b = RemoveFromHead())
        delete b;
}

void TNetBufferLinkedList::AddToHead(TNetBuffer* buf)
{
    buf->Prev = nullptr;
    buf->Next = FHead;
    if (FHead)
        FHead->Prev = buf;
    else
        FTail = buf;
    FHead = buf;
}

void TNetBufferLinkedList::AddToTail(TNetBuffer* buf)
{
    buf->Next = nullptr;
    buf->Prev = FTail;
    if (FTail)
        FTail->Next = buf;
    else
        FHead = buf;
    FTail = buf;
}

TNetBuffer* TNetBufferLinkedList::RemoveFromHead()
{
    TNetBuffer* b = FHead;
    if (!b)
        return nullptr;
    FHead = b->Next;
    if (FHead)
        FHead->Prev = nullptr;
    else
        FTail = nullptr;
    b->Next = b->Prev = nullptr;
    return b;
}

TNetBuffer* TNetBufferHandler::GetBuffer()
{
    // The free list is filled at its head, so the most recently drained block is reused first.
    TNetBuffer* b = FFreeList.RemoveFromHead();
    if (!b)
        b = new TNetBuffer(BufSize);
    FInUseList.AddToTail(b);
    return b;
}

void TNetBufferHandler::Write(const char* data, int len)
{
    TNetBuffer* b = FInUseList.Tail();
    if (!b)
        b = GetBuffer();
    int offset = 0;
    while (offset < len) {
        const int n = b->Write(data, offset, len - offset);
        offset += n;
        // With 1460-byte blocks, 3000 bytes into an empty handler fill 1460, then 1460, then 80 in
        // three blocks.
        if (offset < len)
            b = GetBuffer();
    }
}

int TNetBufferHandler::Peek(const char*& data) const
{
    // Only the head block is shown; bytes in later blocks wait until it drains.
    const TNetBuffer* b = FInUseList.Head();
    if (!b) {
        data = nullptr;
        return 0;
    }
    return b->Peek(data);
}

int TNetBufferHandler::Remove(int len)
{
    if (len < 0)
        throw std::runtime_error("TNetBufferHandler.Remove: Invalid Len " + std::to_string(len));
    TNetBuffer* b = FInUseList.Head();
    if (!b)
        throw std::runtime_error("TNetBufferHandler.Remove: nothing to remove");
    const int n = b->Remove(len);
    // The head's counters are already zero after a full drain, so it goes to the free list ready
    // for reuse.
    if (b->DataCount() == 0)
        FFreeList.AddToHead(FInUseList.RemoveFromHead());
    return n;
}

void TNetBufferHandler::DeleteAllData()
{
    while (TNetBuffer* b = FInUseList.RemoveFromHead()) {
        b->Clear();
        FFreeList.AddToHead(b);
    }
}

bool TNetBufferHandler::IsEmpty() const
{
    const TNetBuffer* b = FInUseList.Head();
    return !b || b->DataCount() == 0;
}
