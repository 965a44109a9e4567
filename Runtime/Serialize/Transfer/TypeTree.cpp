#include "Runtime/Serialize/Transfer/TypeTree.h"

#include <cstdio>
#include <string_view>

#include "Runtime/Serialize/Transfer/TransferFlags.h"

TypeTree::TypeTree(const TypeTree& other)
{
    CopyFrom(other);
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this != &other)
    {
        // other may be one of our own descendants: copy it out first.
        TypeTree copy(other);
        children.clear();
        CopyFrom(copy);
        father = nullptr;
    }
    return *this;
}

void TypeTree::CopyFrom(const TypeTree& other)
{
    typeName = other.typeName;
    fieldName = other.fieldName;
    byteSize = other.byteSize;
    index = other.index;
    isArray = other.isArray;
    version = other.version;
    metaFlags = other.metaFlags;
    byteOffset = other.byteOffset;
    fieldAddress = other.fieldAddress;
    for (const TypeTree& child : other.children)
    {
        TypeTree& mine = AddChild();
        mine.CopyFrom(child);
    }
}

TypeTree& TypeTree::AddChild()
{
    children.emplace_back();
    TypeTree& child = children.back();
    child.father = this;
    return child;
}

bool IsSameTypeTree(const TypeTree& a, const TypeTree& b)
{
    if (a.byteSize != b.byteSize || a.fieldName != b.fieldName || a.typeName != b.typeName || a.version != b.version)
        return false;
    if ((a.metaFlags & kAlignBytesFlag) != (b.metaFlags & kAlignBytesFlag))
        return false;
    if (a.children.size() != b.children.size())
        return false;
    auto i = a.children.begin();
    auto j = b.children.begin();
    for (; i != a.children.end(); ++i, ++j)
        if (!IsSameTypeTree(*i, *j))
            return false;
    return true;
}

const TypeTree* FindFieldByPath(const TypeTree& root, const std::string& path)
{
    const TypeTree* node = &root;
    size_t start = 0;
    while (true)
    {
        const size_t dot = path.find('.', start);
        const std::string_view segment = std::string_view(path).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const TypeTree* match = nullptr;
        for (const TypeTree& child : node->children)
            if (std::string_view(child.fieldName) == segment)
            {
                match = &child;
                break;
            }
        if (match == nullptr)
            return nullptr;
        node = match;
        if (dot == std::string::npos)
            return node;
        start = dot + 1;
    }
}

namespace
{
    void AppendNode(std::string& out, const TypeTree& node, int depth)
    {
        char line[512];
        std::snprintf(line, sizeof(line), "%*s%s %s // ByteSize{%d}, Index{%d}, IsArray{%d}, Version{%d}, MetaFlag{%x}\n",
            depth * 2, "", node.typeName.c_str(), node.fieldName.c_str(), node.byteSize, node.index, node.isArray,
            node.version, node.metaFlags);
        out += line;
        for (const TypeTree& child : node.children)
            AppendNode(out, child, depth + 1);
    }
}

std::string TypeTreeToString(const TypeTree& tree)
{
    std::string out;
    AppendNode(out, tree, 0);
    return out;
}
