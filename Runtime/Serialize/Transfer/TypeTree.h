#pragma once
// The description of a class's serialized layout: one node per field, in transfer order.

#include <cstdint>
#include <list>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"

// Names of type-tree nodes, under the type trees' memory label.
typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char, kMemTypeTreeId>> TypeTreeString;

class TypeTree
{
public:
    typedef std::list<TypeTree, STLAllocator<TypeTree, kMemTypeTreeId>> TypeTreeList;

    TypeTree() = default;
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // Appends a default child whose father is this node.
    TypeTree& AddChild();
    // Assigns a default node (no children).
    void Reset() { *this = TypeTree(); }

    TypeTreeList children;
    TypeTree* father = nullptr;
    TypeTreeString typeName;
    TypeTreeString fieldName;
    int32_t byteSize = -1;
    int32_t index = -1;
    int32_t isArray = 0;
    int32_t version = 1;
    uint32_t metaFlags = 0;
    int32_t byteOffset = -1;
    void* fieldAddress = nullptr;

private:
    void CopyFrom(const TypeTree& other);
};

// Same sizes, names, versions, alignment flag and children (recursively).
bool IsSameTypeTree(const TypeTree& a, const TypeTree& b);
// '.'-separated field names from the root's children; null when a segment matches nothing.
const TypeTree* FindFieldByPath(const TypeTree& root, const std::string& path);
// Indented text form, one node a line: type, name, size, index, isArray, version, meta flags.
std::string TypeTreeToString(const TypeTree& tree);
