#pragma once
// The quicksort the bars and toolbar children are ordered with. Kept as its
// own routine because the order of equal keys matters: it comes out reversed
// for pairs and triples, which a library sort would not reproduce.
#include <cstddef>
#include <utility>
#include <vector>

namespace detail {

template <typename T, typename Compare>
void quickSortList(std::vector<T>& list, long left, long right, Compare& compare)
{
    long i;
    do {
        i = left;
        long j = right;
        // The pivot item is taken once per pass; re-reading the middle slot
        // after the swaps would give a different order.
        const T pivot = list[static_cast<size_t>(static_cast<unsigned long>(left + right) >> 1)];
        do {
            while (compare(list[static_cast<size_t>(i)], pivot) < 0)
                ++i;
            while (compare(list[static_cast<size_t>(j)], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j)
            quickSortList(list, left, j, compare);
        left = i;
    } while (i < right);
}

} // namespace detail

// Compare(item, pivot) returns negative, zero or positive. Lists of fewer
// than two items are left alone.
template <typename T, typename Compare> void SortList(std::vector<T>& list, Compare compare)
{
    if (list.size() < 2)
        return;
    detail::quickSortList(list, 0, static_cast<long>(list.size()) - 1, compare);
}
