#pragma once
// The view of a table: its row keys in order, and each key's position.
#include "platform/db/types.h"

#include <unordered_map>
#include <vector>

namespace db {

// The keys of a view in order, with each key's position. A delete leaves a
// hole that a Fenwick tree counts, so deleting row after row costs O(log n)
// each and never rebuilds the key -> position map; the holes are squeezed
// out once they are half of the slots.
class KeyView
{
public:
    void assign(std::vector<Bookmark> keys)
    {
        m_slots = std::move(keys);
        m_alive.assign(m_slots.size(), 1);
        m_tree.clear();
        m_holes = 0;
        m_slotOf.clear();
        m_mapValid = false;
    }
    void clear() { assign({}); }
    size_t size() const { return m_slots.size() - static_cast<size_t>(m_holes); }
    bool empty() const { return size() == 0; }

    Bookmark operator[](size_t i) const { return m_slots[static_cast<size_t>(slot(static_cast<int>(i)))]; }

    // View position of `b`, -1 when not in view.
    int indexOf(Bookmark b) const
    {
        ensureMap();
        const auto it = m_slotOf.find(b);
        if (it == m_slotOf.end())
            return -1;
        return m_holes ? prefix(it->second) : it->second;
    }

    void erase(int i)
    {
        ensureMap();
        const int s = slot(i);
        if (!m_holes)
            buildTree();
        m_slotOf.erase(m_slots[static_cast<size_t>(s)]);
        m_alive[static_cast<size_t>(s)] = 0;
        add(s, -1);
        ++m_holes;
        if (m_holes > 64 && 2 * static_cast<size_t>(m_holes) > m_slots.size())
            compact();
    }

    void insert(int i, Bookmark b)
    {
        if (m_holes)
            compact();
        const auto n = static_cast<int>(m_slots.size());
        if (i >= n) {
            m_slots.push_back(b);
            m_alive.push_back(1);
            if (m_mapValid)
                m_slotOf[b] = n;
            return;
        }
        m_slots.insert(m_slots.begin() + i, b);
        m_alive.insert(m_alive.begin() + i, 1);
        m_mapValid = false;
    }

    // Keys of positions [from, to).
    std::vector<Bookmark> slice(int from, int to) const
    {
        std::vector<Bookmark> out;
        if (from >= to)
            return out;
        out.reserve(static_cast<size_t>(to - from));
        for (size_t s = static_cast<size_t>(slot(from)); out.size() < static_cast<size_t>(to - from); ++s)
            if (m_alive[s])
                out.push_back(m_slots[s]);
        return out;
    }

private:
    int slot(int i) const { return m_holes ? select(i) : i; }

    void ensureMap() const
    {
        if (m_mapValid)
            return;
        m_slotOf.clear();
        m_slotOf.reserve(m_slots.size());
        for (size_t s = 0; s < m_slots.size(); ++s)
            if (m_alive[s])
                m_slotOf.emplace(m_slots[s], static_cast<int>(s));
        m_mapValid = true;
    }

    // Fenwick tree over the alive flags (1-based inside).
    void buildTree()
    {
        const size_t n = m_slots.size();
        m_tree.assign(n + 1, 0);
        for (size_t i = 1; i <= n; ++i) {
            m_tree[i] += m_alive[i - 1];
            const size_t up = i + (i & (~i + 1));
            if (up <= n)
                m_tree[up] += m_tree[i];
        }
    }
    void add(int s, int delta)
    {
        for (size_t i = static_cast<size_t>(s) + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += delta;
    }
    // Alive slots before slot s.
    int prefix(int s) const
    {
        int sum = 0;
        for (size_t i = static_cast<size_t>(s); i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }
    // The slot of the i-th (0-based) alive key.
    int select(int i) const
    {
        size_t pos = 0;
        int left = i + 1;
        size_t step = 1;
        while (step * 2 < m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (pos + step < m_tree.size() && m_tree[pos + step] < left) {
                pos += step;
                left -= m_tree[pos];
            }
        }
        return static_cast<int>(pos); // 1-based pos+1 is the slot's tree index
    }

    void compact()
    {
        size_t w = 0;
        for (size_t s = 0; s < m_slots.size(); ++s)
            if (m_alive[s])
                m_slots[w++] = m_slots[s];
        m_slots.resize(w);
        m_alive.assign(w, 1);
        m_tree.clear();
        m_holes = 0;
        m_mapValid = false;
    }

    std::vector<Bookmark> m_slots;
    std::vector<char> m_alive;
    std::vector<int> m_tree;
    int m_holes = 0;
    mutable std::unordered_map<Bookmark, int> m_slotOf;
    mutable bool m_mapValid = false;
};

} // namespace db
