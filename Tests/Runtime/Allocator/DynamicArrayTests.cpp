/*
 * Pins down how dynamic_array grows, shrinks and owns its storage, for ints and for strings with
 * memory of their own. An array either owns its block or works in storage lent through
 * assign_external, which it edits in place while the contents fit and leaves for an owned block
 * once they don't. Comparing data() before and after a change shows whether the block was
 * replaced, and std::vector serves as the reference for contents.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Allocator/dynamic_array.h"

TEST(DynamicArray, AppendingDoublesTheCapacityFromOne)
{
    dynamic_array<int> array;
    // Entry i is the capacity once i + 1 elements are in: the fifth push finds 4 slots full and
    // doubles to 8, the ninth goes from 8 to 16.
    const size_t expected[] = { 1, 2, 4, 4, 8, 8, 8, 8, 16 };
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        array.push_back(int(i));
        EXPECT_EQ(expected[i], array.capacity()) << "after " << i + 1 << " elements";
    }
    for (size_t i = 0; i < array.size(); ++i)
        EXPECT_EQ(int(i), array[i]);
}

TEST(DynamicArray, GrowingWithinTheCapacityKeepsTheStorage)
{
    dynamic_array<int> array(kMemTexture);
    array.reserve(10);
    int* storage = array.data();
    array.reserve(4);
    array.resize_uninitialized(10);
    EXPECT_EQ(storage, array.data());
    EXPECT_EQ(10u, array.capacity());
    EXPECT_EQ(kMemTexture, array.get_label());
}

TEST(DynamicArray, StorageItDoesNotOwnIsCopiedWhenItGrows)
{
    int external[3] = { 7, 8, 9 };
    struct Case
    {
        const char* name;
        void (*change)(dynamic_array<int>&);
        std::vector<int> expected;
    };
    // Each change asks for more than the 3 lent slots, so the array must move to a block of its
    // own: the insert needs 4, the resize 5.
    const Case cases[] = {
        { "push_back", [](dynamic_array<int>& a) { a.push_back(10); }, { 7, 8, 9, 10 } },
        { "reserve", [](dynamic_array<int>& a) { a.reserve(100); }, { 7, 8, 9 } },
        { "insert", [](dynamic_array<int>& a) { a.insert(a.begin() + 1, 5); }, { 7, 5, 8, 9 } },
        { "resize", [](dynamic_array<int>& a) { a.resize_initialized(5, 1); }, { 7, 8, 9, 1, 1 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<int> array(kMemPhysics);
        array.assign_external(external, 3);
        EXPECT_FALSE(array.owns_data());
        EXPECT_EQ(external, array.data());
        c.change(array);
        EXPECT_TRUE(array.owns_data());
        EXPECT_NE(external, array.data());
        EXPECT_EQ(c.expected, std::vector<int>(array.begin(), array.end()));
        // The lender's values must survive: an insert that worked in place before copying out
        // would put 5 where 8 stands.
        EXPECT_EQ(7, external[0]);
        EXPECT_EQ(8, external[1]);
        EXPECT_EQ(9, external[2]);
    }
}

TEST(DynamicArray, ChangesWithinLentStorageAreMadeThere)
{
    int buffer[4] = { 1, 2, 3, 4 };
    {
        dynamic_array<int> array;
        array.assign_external(buffer, 4);
        // The erase leaves 2 3 4, the resize 2 3, the push 2 3 6, and a reserve of 4 equals the
        // capacity, so no step outgrows the buffer.
        array.erase(array.begin());
        array.resize_uninitialized(2);
        array.push_back(6);
        array.reserve(4);
        EXPECT_EQ(buffer, array.data());
        EXPECT_FALSE(array.owns_data());
        EXPECT_EQ(4u, array.capacity());
        EXPECT_EQ(std::vector<int>({ 2, 3, 6 }), std::vector<int>(array.begin(), array.end()));
    }
    // The array never frees what it does not own.
    EXPECT_EQ(2, buffer[0]);
    EXPECT_EQ(6, buffer[2]);
}

TEST(DynamicArray, ElementsWithOwnMemoryAreCopiedMovedAndDestroyed)
{
    dynamic_array<std::string> array(kMemString);
    for (int i = 0; i < 20; ++i)
        array.push_back(std::string(40, char('a' + i)));
    array.push_back(array[0]);  // an element of the array itself, while it grows
    EXPECT_EQ(std::string(40, 'a'), array.back());

    // The source range lies in the array itself, behind the insert position, so shifting the tail
    // moves it. From a b c d must come a c d b c d, with c and d read correctly all the same.
    array.insert(array.begin() + 1, array.data() + 2, array.data() + 4);
    ASSERT_EQ(23u, array.size());
    EXPECT_EQ(std::string(40, 'c'), array[1]);
    EXPECT_EQ(std::string(40, 'd'), array[2]);
    EXPECT_EQ(std::string(40, 'b'), array[3]);

    array.erase(array.begin(), array.begin() + 3);
    EXPECT_EQ(std::string(40, 'b'), array[0]);

    dynamic_array<std::string> copy(array);
    dynamic_array<std::string> moved(std::move(array));
    EXPECT_EQ(copy.size(), moved.size());
    EXPECT_EQ(kMemString, moved.get_label());
    EXPECT_TRUE(array.empty());
    moved.resize_initialized(2);
    moved.pop_back();
    EXPECT_EQ(1u, moved.size());
    copy = moved;
    EXPECT_EQ(std::vector<std::string>(moved.begin(), moved.end()), std::vector<std::string>(copy.begin(), copy.end()));
}

TEST(DynamicArray, InsertingGrowsGeometricallyAndShiftsInPlace)
{
    // Sorted inserts at the front, middle and back, as a remap table is built.
    dynamic_array<int> array;
    std::vector<int> expected;
    for (int i = 0; i < 1000; ++i)
    {
        // 7919 shares no factor with 1000, so the values 0, 919, 838 and so on visit each number
        // below 1000 once, in scattered order.
        const int value = (i * 7919) % 1000;
        const auto at = std::lower_bound(expected.begin(), expected.end(), value);
        const size_t index = size_t(at - expected.begin());
        expected.insert(at, value);
        array.insert(array.begin() + index, value);
        // With doubling, a block is at least half full right after it grows, and further inserts
        // only fill it.
        ASSERT_LE(array.capacity(), 2 * array.size()) << "after " << i + 1 << " inserts";
    }
    EXPECT_EQ(expected, std::vector<int>(array.begin(), array.end()));

    dynamic_array<std::string> strings(kMemString);
    strings.reserve(8);
    for (const char* text : { "a", "b", "e" })
        strings.push_back(std::string(30, text[0]));
    std::string* storage = strings.data();
    const std::string middle[] = { std::string(30, 'c'), std::string(30, 'd') };
    // This and the next insert bring 3 elements to 6, within the 8 reserved, so neither may
    // reallocate. Here one element follows the position: slot 2 holds a live string and slot 3 is
    // raw memory, so the two new strings need different treatment.
    strings.insert(strings.begin() + 2, std::begin(middle), std::end(middle));
    strings.insert(strings.begin(), std::string(30, '0'));
    EXPECT_EQ(storage, strings.data());
    std::string joined;
    for (const std::string& s : strings)
        joined += s[0];
    EXPECT_EQ("0abcde", joined);
}

TEST(DynamicArray, ConstructorsFillAndCopy)
{
    dynamic_array<int> filled(4, 3, kMemSerialization);
    EXPECT_EQ(std::vector<int>({ 3, 3, 3, 3 }), std::vector<int>(filled.begin(), filled.end()));
    dynamic_array<int> zeroed(3);
    EXPECT_EQ(std::vector<int>({ 0, 0, 0 }), std::vector<int>(zeroed.begin(), zeroed.end()));
    dynamic_array<int> listed = { 1, 2, 3 };
    EXPECT_EQ(kMemDynamicArray, listed.get_label());
    // The label is exchanged along with the elements, so each block stays paired with the label it
    // was allocated under.
    listed.swap(filled);
    EXPECT_EQ(4u, listed.size());
    EXPECT_EQ(kMemSerialization, listed.get_label());
}

TEST(DynamicArray, ShrinkingToFitKeepsTheElementsInExactlyOwnedStorage)
{
    dynamic_array<int> array(kMemTexture);
    for (int i = 0; i < 1000; ++i)
        array.push_back(i);
    array.resize_uninitialized(10);
    array.shrink_to_fit();
    EXPECT_EQ(10u, array.capacity());
    EXPECT_TRUE(array.owns_data());
    EXPECT_EQ(kMemTexture, array.get_label());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i, array[size_t(i)]);
    // Already exact: the storage stays.
    int* storage = array.data();
    array.shrink_to_fit();
    EXPECT_EQ(storage, array.data());

    // With no elements left the block goes altogether, and the next push has to start again from a
    // null pointer.
    array.clear();
    array.shrink_to_fit();
    EXPECT_EQ(0u, array.capacity());
    EXPECT_EQ(nullptr, array.data());
    array.push_back(5);
    EXPECT_EQ(5, array[0]);

    // Lent storage is not the array's to change.
    int external[3] = { 7, 8, 9 };
    dynamic_array<int> lent;
    lent.assign_external(external, 3);
    // One lent slot is now spare, which in owned storage would be a reason to move to a smaller
    // block.
    lent.resize_uninitialized(2);
    lent.shrink_to_fit();
    EXPECT_FALSE(lent.owns_data());
    EXPECT_EQ(external, lent.data());
    EXPECT_EQ(2u, lent.size());
}
