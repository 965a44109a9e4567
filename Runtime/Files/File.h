#pragma once
// The engine's file layer over C standard I/O and POSIX calls. Relative paths resolve against the base folder.

#include <cstddef>
#include <cstdio>
#include <set>
#include <string>

enum FileOpenMode
{
    kReadPermission = 0,      // "rb"
    kWritePermission = 1,     // "wb": create or truncate
    kReadWritePermission = 2, // "r+b": an existing file
    kAppendPermission = 3,    // "ab"
};

enum FileOpenFlags
{
    kNoFileFlags = 0,
    kSilentReturnOnOpenFail = 1 << 0, // no report when opening fails
    kRetryOnOpenFail = 1 << 1,        // up to 4 more tries, 0.2 seconds apart
};

std::string PathToAbsolutePath(const std::string& path);
bool IsAbsoluteFilePath(const std::string& path);
std::string GetBaseFolder();
void SetBaseFolder(const std::string& path);
void ClearBaseFolder();

FILE* OpenFileWithMode(const std::string& path, int mode);
bool ReadFileBytes(const std::string& path, void* buffer, size_t size);
bool ReadStringFromFile(std::string* out, const std::string& path);
bool WriteBytesToFile(const void* data, size_t size, const std::string& path);
size_t GetFileLength(const std::string& path);

class File
{
public:
    File();
    // Does not close the stream: owners close first.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, int mode, int flags = kNoFileFlags);
    bool Close();
    // The number of bytes read, 0 on error.
    size_t Read(size_t position, void* buffer, size_t size);
    bool Write(size_t position, const void* data, size_t size);
    bool WriteSequential(const void* data, size_t size);

    bool IsOpen() const { return m_Stream != nullptr; }
    // The offset the stream is believed to be at; -1 after a failed read, write or seek.
    long long GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }
    FILE* GetStream() const { return m_Stream; }

private:
    bool SeekTo(size_t position);

    long long m_Position;
    std::string m_Path;
    FILE* m_Stream;
};

bool IsFileCreated(const std::string& path);
bool IsDirectoryCreated(const std::string& path);
bool CreateDirectory(const std::string& path);
bool CreateDirectoryRecursive(const std::string& path);
// Deletes a file, or a folder with everything below it. Symbolic links are removed, not followed.
bool DeleteFileOrDirectory(const std::string& path);
bool MoveFileOrDirectory(const std::string& from, const std::string& to);
// Adds the full paths of the folder's entries, skipping "." and ".." and ignored names.
bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& paths);
bool IsIgnoredFileName(const char* name, size_t length);
inline bool IsIgnoredFileName(const std::string& name) { return IsIgnoredFileName(name.c_str(), name.size()); }
// True when something below a folder, or the file itself, cannot be read or is locked by someone else.
bool IsFileOrDirectoryInUse(const std::string& path);
