#pragma once
// The view of a table: its row keys in order, and each key's position.
//
// The keys sit in blocks of a few hundred, in view order, with a Fenwick
// tree over the blocks' sizes: finding a position, inserting or erasing one
// key costs O(log n) plus a short move inside one block, never a pass over
// a million keys. Each key knows its block through KeyIndex, so a key's
// position is found without searching the view.
//
// Memory counts at a million rows: a key is kept in 3 bytes, as its
// distance from the view's lowest key when loaded (row keys of one table lie
// close together; any other key gets a 3-byte stand-in), and the index
// holds 12 bits a key.
#include "platform/db/errors.h"
#include "platform/db/types.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace db {

// A key as the blocks hold it: below 2^24.
using KeySlot = int32_t;

// The slots of one block, 3 bytes each.
class SlotBlock
{
public:
    size_t size() const { return m_bytes.size() / 3; }
    bool empty() const { return m_bytes.empty(); }
    void reserve(size_t n) { m_bytes.reserve(3 * n); }
    KeySlot operator[](size_t i) const
    {
        const uint8_t* p = m_bytes.data() + 3 * i;
        return static_cast<KeySlot>(p[0] | p[1] << 8 | p[2] << 16);
    }
    void push_back(KeySlot s)
    {
        const auto b = bytes(s);
        m_bytes.insert(m_bytes.end(), b.begin(), b.end());
    }
    void insert(size_t i, KeySlot s)
    {
        const auto b = bytes(s);
        m_bytes.insert(m_bytes.begin() + static_cast<std::ptrdiff_t>(3 * i), b.begin(), b.end());
    }
    void erase(size_t i)
    {
        const auto at = m_bytes.begin() + static_cast<std::ptrdiff_t>(3 * i);
        m_bytes.erase(at, at + 3);
    }
    // Place of `s`, -1 when the block does not hold it.
    int find(KeySlot s) const
    {
        // Every move to a row asks: the low byte is looked for with memchr
        // (many bytes at a time), and only where it starts a slot are the
        // other two compared.
        const auto b = bytes(s);
        const uint8_t* p = m_bytes.data();
        const size_t n = m_bytes.size();
        for (size_t from = 0; from < n;) {
            const auto* q = static_cast<const uint8_t*>(std::memchr(p + from, b[0], n - from));
            if (!q)
                break;
            const auto at = static_cast<size_t>(q - p);
            if (at % 3 == 0 && q[1] == b[1] && q[2] == b[2])
                return static_cast<int>(at / 3);
            from = at + 1;
        }
        return -1;
    }
    // The slots from `i` on move to the block returned.
    SlotBlock splitAt(size_t i)
    {
        SlotBlock upper;
        const auto at = m_bytes.begin() + static_cast<std::ptrdiff_t>(3 * i);
        upper.m_bytes.assign(at, m_bytes.end());
        m_bytes.erase(at, m_bytes.end());
        return upper;
    }

private:
    static std::array<uint8_t, 3> bytes(KeySlot s)
    {
        return {static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s >> 16)};
    }
    std::vector<uint8_t> m_bytes;
};

// Block ids in as few bits each as the ids need (at a million keys, 12
// rather than 16): a slot whose bits are all ones is free.
class PackedIds
{
public:
    static constexpr int kMaxBits = 16;

    size_t size() const { return m_size; }
    // The largest id that fits; one more is the free mark.
    uint32_t maxId() const { return free() - 1; }
    bool isFree(size_t i) const { return get(i) == free(); }
    void assign(size_t n, int bits)
    {
        m_bits = std::clamp(bits, 1, kMaxBits);
        m_size = n;
        m_words.assign(wordsFor(n), ~uint64_t{0});
    }
    uint32_t get(size_t i) const
    {
        const size_t bit = i * static_cast<size_t>(m_bits);
        const size_t w = bit / 64;
        const unsigned off = bit % 64;
        uint64_t v = m_words[w] >> off;
        if (off + static_cast<unsigned>(m_bits) > 64)
            v |= m_words[w + 1] << (64 - off);
        return static_cast<uint32_t>(v) & free();
    }
    void set(size_t i, uint32_t id)
    {
        const size_t bit = i * static_cast<size_t>(m_bits);
        const size_t w = bit / 64;
        const unsigned off = bit % 64;
        const uint64_t mask = free();
        m_words[w] = (m_words[w] & ~(mask << off)) | (uint64_t{id} << off);
        if (off + static_cast<unsigned>(m_bits) > 64) {
            const unsigned done = 64 - off;
            m_words[w + 1] = (m_words[w + 1] & ~(mask >> done)) | (uint64_t{id} >> done);
        }
    }
    void clearAt(size_t i) { set(i, free()); }
    // Slots added at the end are free: bits past the last slot stay ones.
    void resize(size_t n)
    {
        m_words.resize(wordsFor(n), ~uint64_t{0});
        m_size = n;
    }
    // The same ids, each in `bits` bits.
    void widen(int bits)
    {
        PackedIds wider;
        wider.assign(m_size, bits);
        for (size_t i = 0; i < m_size; ++i)
            if (!isFree(i))
                wider.set(i, get(i));
        *this = std::move(wider);
    }
    // Bits enough for ids up to `id`, with room for as many again.
    static int bitsFor(size_t id)
    {
        int bits = 1;
        while (bits < kMaxBits && (size_t{1} << bits) - 1 <= 2 * id + 1)
            ++bits;
        return bits;
    }

private:
    uint32_t free() const { return (1u << m_bits) - 1; }
    // One word more than the bits need: a value may reach into it.
    size_t wordsFor(size_t n) const { return (n * static_cast<size_t>(m_bits) + 63) / 64 + 1; }

    std::vector<uint64_t> m_words;
    size_t m_size = 0;
    int m_bits = 8;
};

// Slot -> block id. Slots of row keys are mostly dense from 0, so a packed
// array holds them; slots far beyond the keys held go to a hash.
class KeyIndex
{
public:
    static constexpr int kNone = -1;

    void clear()
    {
        m_dense = {};
        m_sparse = {};
        m_noDense = false;
    }
    // Sizes the array for slots up to `maxSlot` of `count` keys in `blocks` blocks.
    void reserve(KeySlot maxSlot, size_t count, size_t blocks)
    {
        clear();
        if (fitsDense(maxSlot, count))
            m_dense.assign(static_cast<size_t>(maxSlot) + 1, PackedIds::bitsFor(blocks));
    }
    int get(KeySlot s) const
    {
        if (static_cast<size_t>(s) < m_dense.size())
            return m_dense.isFree(static_cast<size_t>(s)) ? kNone
                                                          : static_cast<int>(m_dense.get(static_cast<size_t>(s)));
        const auto it = m_sparse.find(s);
        return it == m_sparse.end() ? kNone : it->second;
    }
    void set(KeySlot s, int block, size_t count)
    {
        if (!m_noDense && static_cast<uint32_t>(block) > m_dense.maxId()) {
            if (block >= kMaxDenseBlocks)
                widen();
            else
                m_dense.widen(PackedIds::bitsFor(static_cast<size_t>(block)));
        }
        if (static_cast<size_t>(s) >= m_dense.size() && fitsDense(s, count))
            m_dense.resize(std::max(static_cast<size_t>(s) + 1, m_dense.size() + m_dense.size() / 2));
        if (static_cast<size_t>(s) < m_dense.size())
            m_dense.set(static_cast<size_t>(s), static_cast<uint32_t>(block));
        else
            m_sparse[s] = block;
    }
    void erase(KeySlot s)
    {
        if (static_cast<size_t>(s) < m_dense.size())
            m_dense.clearAt(static_cast<size_t>(s));
        else
            m_sparse.erase(s);
    }

private:
    static constexpr int kMaxDenseBlocks = 0xFFFF;
    // The array while it stays within a few times the keys it holds.
    bool fitsDense(KeySlot s, size_t count) const
    {
        return !m_noDense && s >= 0 && static_cast<uint64_t>(s) < 4 * static_cast<uint64_t>(count) + 65536;
    }
    // Block ids beyond 2 bytes (tens of millions of keys): all to the hash.
    void widen()
    {
        for (size_t s = 0; s < m_dense.size(); ++s)
            if (!m_dense.isFree(s))
                m_sparse.emplace(static_cast<KeySlot>(s), static_cast<int>(m_dense.get(s)));
        m_dense = {};
        m_noDense = true;
    }

    PackedIds m_dense;
    std::unordered_map<KeySlot, int> m_sparse;
    bool m_noDense = false;
};

class KeyView
{
public:
    // Fills a view key by key in view order: a million keys never sit in
    // one more array beside the blocks.
    class Loader
    {
    public:
        // `lowest`: the lowest key expected, from which keys are counted.
        explicit Loader(KeyView& view, Bookmark lowest = 1)
            : m_view(view)
        {
            m_view.clear();
            m_view.m_base = lowest;
        }
        void add(Bookmark k)
        {
            auto& blocks = m_view.m_blocks;
            if (blocks.empty() || blocks.back().size() == kBlock) {
                m_view.m_order.push_back(static_cast<int>(blocks.size()));
                blocks.emplace_back().reserve(kBlock);
            }
            const KeySlot s = m_view.slotFor(k);
            blocks.back().push_back(s);
            m_maxSlot = std::max(m_maxSlot, s);
            ++m_view.m_size;
        }
        void finish()
        {
            m_view.m_where.reserve(m_maxSlot, m_view.m_size, m_view.m_blocks.size());
            for (size_t id = 0; id < m_view.m_blocks.size(); ++id) {
                const SlotBlock& block = m_view.m_blocks[id];
                for (size_t i = 0; i < block.size(); ++i)
                    m_view.m_where.set(block[i], static_cast<int>(id), m_view.m_size);
            }
            m_view.renumber();
        }

    private:
        KeyView& m_view;
        KeySlot m_maxSlot = 0;
    };

    void assign(const std::vector<Bookmark>& keys)
    {
        Loader load(*this, keys.empty() ? 1 : *std::min_element(keys.begin(), keys.end()));
        for (Bookmark k : keys)
            load.add(k);
        load.finish();
    }
    void clear()
    {
        m_blocks = {};
        m_order.clear();
        m_rank.clear();
        m_tree.clear();
        m_where.clear();
        m_wide = {};
        m_wideSlot = {};
        m_size = 0;
    }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    Bookmark operator[](size_t i) const
    {
        const auto [rank, in] = locate(static_cast<int>(i));
        return keyOf(m_blocks[static_cast<size_t>(m_order[static_cast<size_t>(rank)])][static_cast<size_t>(in)]);
    }

    // View position of `b`, -1 when not in view.
    int indexOf(Bookmark b) const
    {
        const KeySlot s = findSlot(b);
        const int id = s < 0 ? KeyIndex::kNone : m_where.get(s);
        if (id == KeyIndex::kNone)
            return -1;
        const int in = m_blocks[static_cast<size_t>(id)].find(s);
        if (in < 0)
            return -1;
        return prefix(m_rank[static_cast<size_t>(id)]) + in;
    }
    bool contains(Bookmark b) const
    {
        const KeySlot s = findSlot(b);
        return s >= 0 && m_where.get(s) != KeyIndex::kNone;
    }

    void erase(int i)
    {
        const auto [rank, in] = locate(i);
        const int id = m_order[static_cast<size_t>(rank)];
        auto& block = m_blocks[static_cast<size_t>(id)];
        m_where.erase(block[static_cast<size_t>(in)]);
        block.erase(static_cast<size_t>(in));
        --m_size;
        if (block.empty()) {
            m_order.erase(m_order.begin() + rank);
            renumber(); // block ids stay; only ranks move
            return;
        }
        add(rank, -1);
    }

    // Puts `b` at view position `i` (at the end when i >= size()).
    void insert(int i, Bookmark b)
    {
        if (m_order.empty()) {
            assign({b});
            return;
        }
        int rank, in;
        if (i >= static_cast<int>(m_size)) {
            rank = static_cast<int>(m_order.size()) - 1;
            in = static_cast<int>(m_blocks[static_cast<size_t>(m_order.back())].size());
        } else {
            std::tie(rank, in) = locate(std::max(i, 0));
        }
        const int id = m_order[static_cast<size_t>(rank)];
        const KeySlot s = slotFor(b);
        auto& block = m_blocks[static_cast<size_t>(id)];
        block.insert(static_cast<size_t>(in), s);
        ++m_size;
        m_where.set(s, id, m_size);
        if (block.size() < 2 * kBlock) {
            add(rank, +1);
            return;
        }
        // A full block gives its upper half to a new block after it.
        const int fresh = static_cast<int>(m_blocks.size());
        SlotBlock upper = block.splitAt(kBlock);
        for (size_t k = 0; k < upper.size(); ++k)
            m_where.set(upper[k], fresh, m_size);
        m_blocks.push_back(std::move(upper));
        m_order.insert(m_order.begin() + rank + 1, fresh);
        renumber();
    }

    // Keys of positions [from, to).
    std::vector<Bookmark> slice(int from, int to) const
    {
        std::vector<Bookmark> out;
        if (from >= to)
            return out;
        out.reserve(static_cast<size_t>(to - from));
        auto [rank, in] = locate(from);
        while (out.size() < static_cast<size_t>(to - from)) {
            const auto& block = m_blocks[static_cast<size_t>(m_order[static_cast<size_t>(rank)])];
            for (size_t i = static_cast<size_t>(in); i < block.size() && out.size() < static_cast<size_t>(to - from);
                 ++i)
                out.push_back(keyOf(block[i]));
            ++rank;
            in = 0;
        }
        return out;
    }

private:
    static constexpr size_t kBlock = 512;
    // Keys less than this above the base are their own distance from it;
    // others get a stand-in from here up to the last 3-byte slot.
    static constexpr KeySlot kWideBase = 0xC00000;
    static constexpr KeySlot kLastSlot = 0xFFFFFF;

    Bookmark keyOf(KeySlot s) const { return s < kWideBase ? m_base + s : m_wide[static_cast<size_t>(s - kWideBase)]; }
    // The slot of `b`, -1 when it has none.
    KeySlot findSlot(Bookmark b) const
    {
        // Counted without overflow whatever the two keys are.
        if (b >= m_base && static_cast<uint64_t>(b) - static_cast<uint64_t>(m_base) < uint64_t{kWideBase})
            return static_cast<KeySlot>(static_cast<uint64_t>(b) - static_cast<uint64_t>(m_base));
        const auto it = m_wideSlot.find(b);
        return it == m_wideSlot.end() ? -1 : it->second;
    }
    KeySlot slotFor(Bookmark b)
    {
        if (const KeySlot s = findSlot(b); s >= 0)
            return s;
        if (m_wide.size() > static_cast<size_t>(kLastSlot - kWideBase))
            throw Error("Too many rows with scattered keys in one view");
        const auto s = static_cast<KeySlot>(kWideBase + static_cast<KeySlot>(m_wide.size()));
        m_wide.push_back(b);
        m_wideSlot.emplace(b, s);
        return s;
    }

    // Block rank and place inside it of view position i (0 <= i < size()).
    std::pair<int, int> locate(int i) const
    {
        // Fenwick descent: the last rank whose blocks before it hold <= i keys.
        size_t pos = 0;
        int left = i;
        for (size_t step = m_top; step > 0; step /= 2) {
            if (pos + step < m_tree.size() && m_tree[pos + step] <= left) {
                pos += step;
                left -= m_tree[pos];
            }
        }
        return {static_cast<int>(pos), left};
    }
    // Keys in the blocks before rank r.
    int prefix(int r) const
    {
        int sum = 0;
        for (size_t i = static_cast<size_t>(r); i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }
    void add(int r, int delta)
    {
        for (size_t i = static_cast<size_t>(r) + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += delta;
    }
    // Ranks and the tree again after blocks came or went.
    void renumber()
    {
        const size_t n = m_order.size();
        m_rank.assign(m_blocks.size(), -1);
        m_tree.assign(n + 1, 0);
        for (size_t r = 0; r < n; ++r) {
            const size_t id = static_cast<size_t>(m_order[r]);
            m_rank[id] = static_cast<int>(r);
            m_tree[r + 1] += static_cast<int>(m_blocks[id].size());
            const size_t up = (r + 1) + ((r + 1) & (~(r + 1) + 1));
            if (up <= n)
                m_tree[up] += m_tree[r + 1];
        }
        m_top = 1;
        while (m_top * 2 <= n)
            m_top *= 2;
        // Emptied blocks are dropped once they are most of the store.
        if (m_blocks.size() > 2 * n + 16)
            compact();
    }
    void compact()
    {
        std::vector<SlotBlock> blocks;
        blocks.reserve(m_order.size());
        for (int& id : m_order) {
            const int fresh = static_cast<int>(blocks.size());
            blocks.push_back(std::move(m_blocks[static_cast<size_t>(id)]));
            for (size_t i = 0; i < blocks.back().size(); ++i)
                m_where.set(blocks.back()[i], fresh, m_size);
            id = fresh;
        }
        m_blocks = std::move(blocks);
        renumber();
    }

    std::vector<SlotBlock> m_blocks; // by block id
    std::vector<int> m_order; // block ids in view order
    std::vector<int> m_rank; // block id -> place in m_order, -1 when dropped
    std::vector<int> m_tree; // Fenwick tree over the sizes of m_order's blocks
    size_t m_top = 0; // highest power of two within m_order.size()
    KeyIndex m_where; // slot -> block id
    std::vector<Bookmark> m_wide; // keys of the stand-in slots
    std::unordered_map<Bookmark, KeySlot> m_wideSlot;
    Bookmark m_base = 1; // the key of slot 0
    size_t m_size = 0;
};

} // namespace db
