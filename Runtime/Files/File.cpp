/*
 * Wraps stdio streams and POSIX folder calls behind paths that may be relative to one process-wide
 * base folder. Most functions pass their path through PathToAbsolutePath just before the system
 * call, so changing the base folder affects later calls but not streams already open. The File
 * class adds positioned reads and writes over one stream and caches the offset to avoid needless
 * seeks. Its failures are reported through ErrorString and make the cached offset unknown, which
 * forces a real seek next time.
 */
#include "Runtime/Files/File.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Constant-initialised, so usable from static initialisers; released at static shutdown.
    std::string s_BaseFolder;

    std::string& BaseFolder()
    {
        return s_BaseFolder;
    }

    // Indexed by FileOpenMode, so the order must match the enum's values; OpenFileWithMode checks
    // the range first.
    const char* const kOpenModes[] = {"rb", "wb", "r+b", "ab"};

    bool StatPath(const std::string& path, struct stat& status)
    {
        return stat(PathToAbsolutePath(path).c_str(), &status) == 0;
    }

    // Works depth first, since rmdir accepts only an empty folder. The first failure ends the
    // walk, and whatever was deleted before it stays deleted. The path must already be absolute,
    // because nothing here resolves it against the base folder.
    bool DeleteRecursive(const std::string& path)
    {
        struct stat status;
        // lstat describes a link itself, so a link to a folder fails the S_ISDIR test and is
        // unlinked without its target being entered.
        if (lstat(path.c_str(), &status) != 0)
            return false;
        if (!S_ISDIR(status.st_mode))
            return unlink(path.c_str()) == 0;
        DIR* folder = opendir(path.c_str());
        if (folder == nullptr)
            return false;
        while (dirent* entry = readdir(folder))
        {
            // Following ".." would climb out of the folder being deleted, and "." would recurse
            // without end.
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
                continue;
            if (!DeleteRecursive(AppendPathName(path, entry->d_name)))
            {
                // Each level of the recursion holds its own folder handle, so the early return has
                // to close it too.
                closedir(folder);
                return false;
            }
        }
        closedir(folder);
        return rmdir(path.c_str()) == 0;
    }
}

std::string PathToAbsolutePath(const std::string& path)
{
    if (IsAbsoluteFilePath(path))
        return path;
    return AppendPathName(BaseFolder(), path);
}

bool IsAbsoluteFilePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

std::string GetBaseFolder()
{
    return BaseFolder();
}

void SetBaseFolder(const std::string& path)
{
    BaseFolder() = path;
}

void ClearBaseFolder()
{
    BaseFolder().clear();
}

FILE* OpenFileWithMode(const std::string& path, int mode)
{
    if (mode < 0 || mode > 3)
        return nullptr;
    FILE* stream = fopen(PathToAbsolutePath(path).c_str(), kOpenModes[mode]);
    // A folder opens for reading but has no bytes: its length would read as the largest offset.
    struct stat status;
    if (stream != nullptr && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode))
    {
        // Closed before errno is set, because fclose may change errno itself.
        fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    return stream;
}

bool ReadFileBytes(const std::string& path, void* buffer, size_t size)
{
    FILE* stream = OpenFileWithMode(path, kReadPermission);
    if (stream == nullptr)
        return false;
    // A file shorter than size counts as failure, though the bytes that were read are already in
    // the buffer; a longer file succeeds with its first size bytes.
    bool ok = fread(buffer, 1, size, stream) == size;
    fclose(stream);
    return ok;
}

// Measures the file by seeking to its end, then reads it in one call. The output is left as it was
// when opening or seeking fails, and cleared when fewer bytes arrive than were measured.
bool ReadStringFromFile(std::string* out, const std::string& path)
{
    FILE* stream = OpenFileWithMode(path, kReadPermission);
    if (stream == nullptr)
        return false;
    long length = -1;
    if (fseek(stream, 0, SEEK_END) == 0)
        length = ftell(stream);
    if (length < 0 || fseek(stream, 0, SEEK_SET) != 0)
    {
        fclose(stream);
        return false;
    }
    out->resize((size_t)length);
    // An empty file skips the read and still succeeds with an empty string, as 0 equals the
    // measured length.
    size_t read = length > 0 ? fread(out->data(), 1, (size_t)length, stream) : 0;
    fclose(stream);
    if (read != (size_t)length)
    {
        out->clear();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, size_t size, const std::string& path)
{
    File file;
    if (!file.Open(path, kWritePermission, kNoFileFlags))
        return false;
    bool written = file.Write(0, data, size);
    file.Close();
    return written;
}

// Returns 0 for a file that cannot be opened as well as for an empty one, so callers cannot tell
// the two apart.
size_t GetFileLength(const std::string& path)
{
    FILE* stream = OpenFileWithMode(path, kReadPermission);
    if (stream == nullptr)
        return 0;
    long length = 0;
    if (fseek(stream, 0, SEEK_END) == 0)
        length = ftell(stream);
    fclose(stream);
    return length > 0 ? (size_t)length : 0;
}

File::File() : m_Position(0), m_Stream(nullptr)
{
}

File::~File()
{
}

// Any stream already held is closed first, so one File can be reused for several paths. Retries
// block the calling thread: with kRetryOnOpenFail a path that never opens costs five attempts and
// about 0.8 seconds before the failure is reported.
bool File::Open(const std::string& path, int mode, int flags)
{
    Close();
    m_Path = path;
    m_Stream = OpenFileWithMode(path, mode);
    m_Position = 0;
    if (m_Stream == nullptr && (flags & kRetryOnOpenFail))
    {
        for (int attempt = 0; attempt < 4 && m_Stream == nullptr; ++attempt)
        {
            Thread::Sleep(0.2);
            m_Stream = OpenFileWithMode(path, mode);
        }
    }
    if (m_Stream != nullptr)
    {
        // Appending does not begin at offset 0, so the cached offset is taken from the stream.
        if (mode == kAppendPermission)
            m_Position = ftell(m_Stream);
        return true;
    }
    if (!(flags & kSilentReturnOnOpenFail))
        ErrorString("Failed to open file at path: " + path);
    return false;
}

bool File::Close()
{
    if (m_Stream != nullptr)
    {
        // fclose flushes buffered bytes, so an earlier write's error may first appear here. The
        // path is cleared only afterwards because the report names it.
        if (fclose(m_Stream) != 0)
            ErrorString("Closing file " + m_Path);
    }
    m_Stream = nullptr;
    m_Path.clear();
    return true;
}

// Skips the seek when the stream is already there: after 10 bytes written at 0, a write at 10 goes
// straight on. Needs an open stream, which Read and Write check beforehand.
bool File::SeekTo(size_t position)
{
    if ((long long)position == m_Position)
        return true;
    if (fseeko(m_Stream, (off_t)position, SEEK_SET) != 0)
    {
        ErrorString("Seeking in file " + m_Path);
        // After a failure the real offset is unknown; -1 keeps the shortcut above from matching an
        // ordinary position.
        m_Position = -1;
        return false;
    }
    m_Position = (long long)position;
    return true;
}

size_t File::Read(size_t position, void* buffer, size_t size)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (!SeekTo(position))
        return 0;
    size_t read = fread(buffer, 1, size, m_Stream);
    // A short count alone may just be the end of the file, and those bytes are returned; only a
    // stream error discards them.
    if (read < size && ferror(m_Stream))
    {
        ErrorString("Reading from file " + m_Path);
        clearerr(m_Stream);
        m_Position = -1;
        return 0;
    }
    m_Position += (long long)read;
    return read;
}

bool File::Write(size_t position, const void* data, size_t size)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    return SeekTo(position) && WriteSequential(data, size);
}

bool File::WriteSequential(const void* data, size_t size)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (fwrite(data, 1, size, m_Stream) != size)
    {
        ErrorString("Writing to file " + m_Path);
        clearerr(m_Stream);
        m_Position = -1;
        return false;
    }
    // An unknown offset stays unknown after a sequential write, since adding to -1 would produce a
    // believable but wrong position.
    if (m_Position >= 0)
        m_Position += (long long)size;
    return true;
}

bool IsFileCreated(const std::string& path)
{
    struct stat status;
    return StatPath(path, status) && S_ISREG(status.st_mode);
}

bool IsDirectoryCreated(const std::string& path)
{
    struct stat status;
    return StatPath(path, status) && S_ISDIR(status.st_mode);
}

// An existing folder counts as success, an existing file as failure. Only the last component is
// made, so the parent must exist.
bool CreateDirectory(const std::string& path)
{
    if (IsFileCreated(path))
        return false;
    if (IsDirectoryCreated(path))
        return true;
    return mkdir(PathToAbsolutePath(path).c_str(), 0755) == 0;
}

// Climbs until it finds an existing parent, then creates folders on the way back. For "a/b/c" with
// only "a" present, the call for "a/b" creates it, and the repeated call for "a/b/c" then finds
// its parent and creates the last folder.
bool CreateDirectoryRecursive(const std::string& path)
{
    std::string parent = DeleteLastPathNameComponent(path);
    if (IsDirectoryCreated(parent))
    {
        if (IsDirectoryCreated(path))
            return true;
        if (IsFileCreated(path))
            return false;
        return CreateDirectory(path);
    }
    // A bare name has no further parent to create, so the recursion ends here.
    if (path.find('/') == std::string::npos)
        return false;
    if (parent.empty())
        return CreateDirectory(path);
    if (!CreateDirectoryRecursive(parent))
        return false;
    return CreateDirectoryRecursive(path);
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return DeleteRecursive(PathToAbsolutePath(path));
}

bool MoveFileOrDirectory(const std::string& from, const std::string& to)
{
    return rename(from.c_str(), to.c_str()) == 0;
}

bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& paths)
{
    DIR* folder = opendir(PathToAbsolutePath(path).c_str());
    if (folder == nullptr)
        return false;
    while (dirent* entry = readdir(folder))
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        if (IsIgnoredFileName(entry->d_name, strlen(entry->d_name)))
            continue;
        // Joined to the path as given, so a relative folder yields relative entries that resolve
        // again when used.
        paths.insert(AppendPathName(path, entry->d_name));
    }
    closedir(folder);
    return true;
}

// Ignores empty and dot-led names, "cvs" and a ".tmp" ending in either letter case, and names
// ending in "~". The empty test comes first because the later ones index into the name.
bool IsIgnoredFileName(const char* name, size_t length)
{
    if (length == 0 || name[0] == '.')
        return true;
    if (length == 3 && StrICmp(std::string(name, length).c_str(), "cvs") == 0)
        return true;
    if (name[length - 1] == '~')
        return true;
    if (length >= 4 && StrICmp(std::string(name + length - 4, 4).c_str(), ".tmp") == 0)
        return true;
    return false;
}

// Searches folders depth first and stops at the first busy entry; ignored names are not examined.
// A path that is neither folder nor regular file counts as free.
bool IsFileOrDirectoryInUse(const std::string& path)
{
    if (IsDirectoryCreated(path))
    {
        std::set<std::string> contents;
        GetFolderContentsAtPath(path, contents);
        for (const std::string& entry : contents)
            if (IsFileOrDirectoryInUse(entry))
                return true;
        return false;
    }
    if (IsFileCreated(path))
    {
        File file;
        if (!file.Open(path, kReadPermission, kNoFileFlags))
            return true;
        int descriptor = fileno(file.GetStream());
        // LOCK_NB makes flock fail at once instead of waiting for the holder. The lock is only a
        // probe and is released straight away.
        bool refused = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
        if (!refused)
            flock(descriptor, LOCK_UN);
        file.Close();
        return refused;
    }
    return false;
}
