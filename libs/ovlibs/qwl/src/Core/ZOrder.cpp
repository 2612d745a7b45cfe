/*
 * Reorders a sibling list in place by rising z-index without changing the relative order of equal
 * ones. The public function picks the algorithm and the scratch storage from the count, and the
 * recursive merge falls back to insertion for short runs. Pointers are moved rather than copied,
 * and one scratch buffer serves every level of the recursion.
 */
#include "ZOrder.h"

#include <array>
#include <cstddef>
#include <utility>

namespace OV::QWL {

namespace {

using Entry = std::shared_ptr<Widget>;

constexpr std::size_t kInsertionSortBelow = 33;
constexpr std::size_t kStackBufferEntries = 256;

void insertionSort(Entry* first, std::size_t count) {
    for (std::size_t i = 1; i < count; ++i) {
        // An entry already in place costs one comparison and no move, so a sorted list passes
        // through untouched.
        if (first[i - 1]->getZIndex() <= first[i]->getZIndex())
            continue;
        Entry moving = std::move(first[i]);
        const std::int32_t z = moving->getZIndex();
        std::size_t j = i;
        // The strict comparison stops at an equal z-index, which keeps equal entries in child
        // order.
        for (; j > 0 && first[j - 1]->getZIndex() > z; --j)
            first[j] = std::move(first[j - 1]);
        first[j] = std::move(moving);
    }
}

// Sorts [first, first + count); buffer holds at least count / 2 entries.
void mergeSort(Entry* first, std::size_t count, Entry* buffer) {
    if (count < kInsertionSortBelow) {
        insertionSort(first, count);
        return;
    }
    const std::size_t half = count / 2;
    // Both halves can share the buffer because each call has finished with it before the next
    // starts.
    mergeSort(first, half, buffer);
    mergeSort(first + half, count - half, buffer);
    if (first[half - 1]->getZIndex() <= first[half]->getZIndex())
        return;
    for (std::size_t i = 0; i < half; ++i)
        buffer[i] = std::move(first[i]);
    // The left run, now in the buffer, is merged with the right run into place; ties take the left entry.
    std::size_t left = 0;
    std::size_t right = half;
    // out equals left + (right - half), so it cannot pass right while left entries remain, and no
    // unread entry is overwritten.
    std::size_t out = 0;
    while (left < half && right < count) {
        if (first[right]->getZIndex() < buffer[left]->getZIndex())
            first[out++] = std::move(first[right++]);
        else
            first[out++] = std::move(buffer[left++]);
    }
    while (left < half)
        first[out++] = std::move(buffer[left++]);
}

} // namespace

void stableSortByZ(std::vector<Entry>& widgets) {
    const std::size_t count = widgets.size();
    if (count < kInsertionSortBelow) {
        insertionSort(widgets.data(), count);
        return;
    }
    // 513 entries need 256 slots and use the stack; 514 need 257 and go to the heap.
    if (count / 2 <= kStackBufferEntries) {
        std::array<Entry, kStackBufferEntries> buffer;
        mergeSort(widgets.data(), count, buffer.data());
        return;
    }
    std::vector<Entry> buffer(count / 2);
    mergeSort(widgets.data(), count, buffer.data());
}

} // namespace OV::QWL
