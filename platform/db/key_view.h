#pragma once
// The view of a table: its row keys in order, and each key's position.
//
// The keys sit in blocks of a few hundred, in view order, with a Fenwick
// tree over the blocks' sizes: finding a position, inserting or erasing one
// key costs O(log n) plus a short move inside one block, never a pass over
// a million keys. Each key knows its block through KeyIndex, so a key's
// position is found without searching the view.
#include "platform/db/types.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace db {

// Key -> small integer. Row keys are mostly dense from 1 (the file's rowid),
// so a plain array holds them in 4 bytes each; keys far apart go to a hash.
class KeyIndex
{
public:
    static constexpr int kNone = -1;

    void clear()
    {
        m_dense.clear();
        m_dense.shrink_to_fit();
        m_sparse.clear();
        m_useSparse = false;
    }
    // Sizes the index for keys up to `maxKey` of `count` keys.
    void reserve(Bookmark maxKey, size_t count)
    {
        clear();
        if (maxKey >= 0 && fitsDense(maxKey, count))
            m_dense.assign(static_cast<size_t>(maxKey) + 1, kNone);
        else
            m_useSparse = true;
    }
    int get(Bookmark key) const
    {
        if (!m_useSparse)
            return key >= 0 && static_cast<size_t>(key) < m_dense.size() ? m_dense[static_cast<size_t>(key)] : kNone;
        const auto it = m_sparse.find(key);
        return it == m_sparse.end() ? kNone : it->second;
    }
    void set(Bookmark key, int value, size_t count)
    {
        if (!m_useSparse && key >= 0 && static_cast<size_t>(key) >= m_dense.size()) {
            if (fitsDense(key, count))
                m_dense.resize(std::max(static_cast<size_t>(key) + 1, m_dense.size() + m_dense.size() / 2), kNone);
            else
                toSparse();
        } else if (!m_useSparse && key < 0) {
            toSparse();
        }
        if (m_useSparse)
            m_sparse[key] = value;
        else
            m_dense[static_cast<size_t>(key)] = value;
    }
    void erase(Bookmark key)
    {
        if (m_useSparse)
            m_sparse.erase(key);
        else if (key >= 0 && static_cast<size_t>(key) < m_dense.size())
            m_dense[static_cast<size_t>(key)] = kNone;
    }

private:
    // Dense while the array stays within a few times the keys it holds.
    static bool fitsDense(Bookmark maxKey, size_t count)
    {
        return static_cast<uint64_t>(maxKey) < 4 * static_cast<uint64_t>(count) + 65536;
    }
    void toSparse()
    {
        m_sparse.reserve(m_dense.size() / 2);
        for (size_t k = 0; k < m_dense.size(); ++k)
            if (m_dense[k] != kNone)
                m_sparse.emplace(static_cast<Bookmark>(k), m_dense[k]);
        m_dense.clear();
        m_dense.shrink_to_fit();
        m_useSparse = true;
    }

    std::vector<int32_t> m_dense;
    std::unordered_map<Bookmark, int> m_sparse;
    bool m_useSparse = false;
};

class KeyView
{
public:
    void assign(const std::vector<Bookmark>& keys)
    {
        m_blocks.clear();
        m_order.clear();
        m_size = keys.size();
        Bookmark maxKey = 0;
        for (Bookmark k : keys)
            maxKey = std::max(maxKey, k);
        m_where.reserve(maxKey, keys.size());
        for (size_t at = 0; at < keys.size(); at += kBlock) {
            const size_t end = std::min(at + kBlock, keys.size());
            const int id = static_cast<int>(m_blocks.size());
            m_blocks.emplace_back(keys.begin() + static_cast<std::ptrdiff_t>(at),
                                  keys.begin() + static_cast<std::ptrdiff_t>(end));
            m_order.push_back(id);
            for (size_t i = at; i < end; ++i)
                m_where.set(keys[i], id, m_size);
        }
        renumber();
    }
    void clear()
    {
        m_blocks.clear();
        m_order.clear();
        m_rank.clear();
        m_tree.clear();
        m_where.clear();
        m_size = 0;
    }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    Bookmark operator[](size_t i) const
    {
        const auto [rank, in] = locate(static_cast<int>(i));
        return m_blocks[static_cast<size_t>(m_order[static_cast<size_t>(rank)])][static_cast<size_t>(in)];
    }

    // View position of `b`, -1 when not in view.
    int indexOf(Bookmark b) const
    {
        const int id = m_where.get(b);
        if (id == KeyIndex::kNone)
            return -1;
        const auto& block = m_blocks[static_cast<size_t>(id)];
        for (size_t i = 0; i < block.size(); ++i)
            if (block[i] == b)
                return prefix(m_rank[static_cast<size_t>(id)]) + static_cast<int>(i);
        return -1;
    }
    bool contains(Bookmark b) const { return m_where.get(b) != KeyIndex::kNone; }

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
        auto& block = m_blocks[static_cast<size_t>(id)];
        block.insert(block.begin() + in, b);
        ++m_size;
        m_where.set(b, id, m_size);
        if (block.size() < 2 * kBlock) {
            add(rank, +1);
            return;
        }
        // A full block gives its upper half to a new block after it.
        const int fresh = static_cast<int>(m_blocks.size());
        std::vector<Bookmark> upper(block.begin() + kBlock, block.end());
        block.resize(kBlock);
        for (Bookmark k : upper)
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
                out.push_back(block[i]);
            ++rank;
            in = 0;
        }
        return out;
    }

private:
    static constexpr size_t kBlock = 512;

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
        std::vector<std::vector<Bookmark>> blocks;
        blocks.reserve(m_order.size());
        for (int& id : m_order) {
            const int fresh = static_cast<int>(blocks.size());
            blocks.push_back(std::move(m_blocks[static_cast<size_t>(id)]));
            for (Bookmark k : blocks.back())
                m_where.set(k, fresh, m_size);
            id = fresh;
        }
        m_blocks = std::move(blocks);
        renumber();
    }

    std::vector<std::vector<Bookmark>> m_blocks; // by block id
    std::vector<int> m_order; // block ids in view order
    std::vector<int> m_rank; // block id -> place in m_order, -1 when dropped
    std::vector<int> m_tree; // Fenwick tree over the sizes of m_order's blocks
    size_t m_top = 0; // highest power of two within m_order.size()
    KeyIndex m_where; // key -> block id
    size_t m_size = 0;
};

} // namespace db
