/*
 * Joins, splits and compares path names purely as text, with '/' as the separator, and returns new
 * strings without changing the arguments. The extension and component functions look from the end,
 * so the last '/' and the last '.' decide.
 */
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    char FoldCase(char c)
    {
        return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
    }
}

std::string AppendPathName(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    // Drops one of the two slashes: "a/" and "/b" give "a/b".
    if (aSlash && bSlash)
        return a + b.substr(1);
    if (aSlash || bSlash)
        return a + b;
    std::string result;
    result.reserve(a.size() + 1 + b.size());
    result += a;
    result += '/';
    result += b;
    return result;
}

std::string AppendPathNameExtension(const std::string& name, const std::string& extension)
{
    if (extension.empty())
        return name;
    return name + "." + extension;
}

std::string GetPathNameExtension(const std::string& path)
{
    // The decrement inside the test lets the unsigned index reach 0 without wrapping. A slash met
    // before a point means the point belongs to a folder: "a.b/c" has no extension.
    for (size_t i = path.size(); i-- > 0;)
    {
        if (path[i] == '/')
            return std::string();
        if (path[i] == '.')
            return path.substr(i + 1);
    }
    return std::string();
}

std::string DeletePathNameExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > dot)
        return path;
    return path.substr(0, dot);
}

std::string DeleteLastPathNameComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string GetLastPathNameComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> SplitNonEmpty(const char* text, size_t length, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // Runs one step past the text to close the last piece; the length test comes first, so
    // text[length] is not read. "a//b" gives "a" and "b".
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

bool PathBeginsWithFolder(const std::string& path, const std::string& folder)
{
    if (path.size() < folder.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i)
        if (FoldCase(path[i]) != FoldCase(folder[i]))
            return false;
    // A matching prefix must also end at a folder boundary: "Data/Foo/x" lies in "Data/Foo", but
    // "Data/Foobar" does not.
    return path.size() == folder.size() || folder.empty() || path[folder.size()] == '/' || folder.back() == '/';
}
