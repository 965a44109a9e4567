#pragma once
// Operations on "/"-separated path names; none touches the file system.

#include <cstddef>
#include <string>
#include <vector>

std::string AppendPathName(const std::string& a, const std::string& b);
std::string AppendPathNameExtension(const std::string& name, const std::string& extension);
std::string GetPathNameExtension(const std::string& path);
std::string DeletePathNameExtension(const std::string& path);
std::string DeleteLastPathNameComponent(const std::string& path);
std::string GetLastPathNameComponent(const std::string& path);
std::vector<std::string> SplitNonEmpty(const char* text, size_t length, char separator);
// Case-insensitive (ASCII letters) test that path lies in folder.
bool PathBeginsWithFolder(const std::string& path, const std::string& folder);
// The platform's form is already the engine's.
inline void ConvertPathSeparators(std::string& /*path*/) {}
