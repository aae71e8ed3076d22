#pragma once
// The view of a table: its row keys in order, and each key's position.
//
// The keys sit in blocks of a few hundred, in view order, with a Fenwick
// tree over the blocks' sizes: finding a position, inserting or erasing one
// key costs O(log n) plus a short move inside one block, never a pass over
// a million keys. Each key knows its block through KeyIndex, so a key's
// position is found without searching the view.
//
// Memory counts at a million rows: a key is kept in 4 bytes (row keys are
// small positive numbers; any other key gets a 4-byte stand-in), and the
// index holds 2 bytes a key.
#include "platform/db/types.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace db {

// A key as the blocks hold it.
using KeySlot = int32_t;

// Slot -> block id. Slots of row keys are mostly dense from 1, so a plain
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
    // Sizes the array for slots up to `maxSlot` of `count` keys.
    void reserve(KeySlot maxSlot, size_t count)
    {
        clear();
        if (fitsDense(maxSlot, count))
            m_dense.assign(static_cast<size_t>(maxSlot) + 1, kFree);
    }
    int get(KeySlot s) const
    {
        if (static_cast<size_t>(s) < m_dense.size())
            return m_dense[static_cast<size_t>(s)] == kFree ? kNone : m_dense[static_cast<size_t>(s)];
        const auto it = m_sparse.find(s);
        return it == m_sparse.end() ? kNone : it->second;
    }
    void set(KeySlot s, int block, size_t count)
    {
        if (block >= kFree && !m_noDense)
            widen();
        if (static_cast<size_t>(s) >= m_dense.size() && fitsDense(s, count))
            m_dense.resize(std::max(static_cast<size_t>(s) + 1, m_dense.size() + m_dense.size() / 2), kFree);
        if (static_cast<size_t>(s) < m_dense.size())
            m_dense[static_cast<size_t>(s)] = static_cast<uint16_t>(block);
        else
            m_sparse[s] = block;
    }
    void erase(KeySlot s)
    {
        if (static_cast<size_t>(s) < m_dense.size())
            m_dense[static_cast<size_t>(s)] = kFree;
        else
            m_sparse.erase(s);
    }

private:
    static constexpr uint16_t kFree = 0xFFFF;
    // The array while it stays within a few times the keys it holds.
    bool fitsDense(KeySlot s, size_t count) const
    {
        return !m_noDense && s >= 0 && static_cast<uint64_t>(s) < 4 * static_cast<uint64_t>(count) + 65536;
    }
    // Block ids beyond 2 bytes (tens of millions of keys): all to the hash.
    void widen()
    {
        for (size_t s = 0; s < m_dense.size(); ++s)
            if (m_dense[s] != kFree)
                m_sparse.emplace(static_cast<KeySlot>(s), m_dense[s]);
        m_dense = {};
        m_noDense = true;
    }

    std::vector<uint16_t> m_dense;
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
        explicit Loader(KeyView& view)
            : m_view(view)
        {
            m_view.clear();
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
            m_view.m_where.reserve(m_maxSlot, m_view.m_size);
            for (size_t id = 0; id < m_view.m_blocks.size(); ++id)
                for (KeySlot s : m_view.m_blocks[id])
                    m_view.m_where.set(s, static_cast<int>(id), m_view.m_size);
            m_view.renumber();
        }

    private:
        KeyView& m_view;
        KeySlot m_maxSlot = 0;
    };

    void assign(const std::vector<Bookmark>& keys)
    {
        Loader load(*this);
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
        const auto& block = m_blocks[static_cast<size_t>(id)];
        const auto it = std::find(block.begin(), block.end(), s);
        if (it == block.end())
            return -1;
        return prefix(m_rank[static_cast<size_t>(id)]) + static_cast<int>(it - block.begin());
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
        block.erase(block.begin() + in);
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
        block.insert(block.begin() + in, s);
        ++m_size;
        m_where.set(s, id, m_size);
        if (block.size() < 2 * kBlock) {
            add(rank, +1);
            return;
        }
        // A full block gives its upper half to a new block after it.
        const int fresh = static_cast<int>(m_blocks.size());
        std::vector<KeySlot> upper(block.begin() + kBlock, block.end());
        block.resize(kBlock);
        for (KeySlot k : upper)
            m_where.set(k, fresh, m_size);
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
    // Keys below this are their own slot; others get a stand-in from it up.
    static constexpr KeySlot kWideBase = 0x40000000;

    Bookmark keyOf(KeySlot s) const { return s < kWideBase ? s : m_wide[static_cast<size_t>(s - kWideBase)]; }
    // The slot of `b`, -1 when it has none.
    KeySlot findSlot(Bookmark b) const
    {
        if (b >= 0 && b < kWideBase)
            return static_cast<KeySlot>(b);
        const auto it = m_wideSlot.find(b);
        return it == m_wideSlot.end() ? -1 : it->second;
    }
    KeySlot slotFor(Bookmark b)
    {
        if (const KeySlot s = findSlot(b); s >= 0)
            return s;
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
        std::vector<std::vector<KeySlot>> blocks;
        blocks.reserve(m_order.size());
        for (int& id : m_order) {
            const int fresh = static_cast<int>(blocks.size());
            blocks.push_back(std::move(m_blocks[static_cast<size_t>(id)]));
            for (KeySlot s : blocks.back())
                m_where.set(s, fresh, m_size);
            id = fresh;
        }
        m_blocks = std::move(blocks);
        renumber();
    }

    std::vector<std::vector<KeySlot>> m_blocks; // by block id
    std::vector<int> m_order; // block ids in view order
    std::vector<int> m_rank; // block id -> place in m_order, -1 when dropped
    std::vector<int> m_tree; // Fenwick tree over the sizes of m_order's blocks
    size_t m_top = 0; // highest power of two within m_order.size()
    KeyIndex m_where; // slot -> block id
    std::vector<Bookmark> m_wide; // keys of the stand-in slots
    std::unordered_map<Bookmark, KeySlot> m_wideSlot;
    size_t m_size = 0;
};

} // namespace db
