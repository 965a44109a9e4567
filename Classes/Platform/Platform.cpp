#include "Classes/Platform/Platform.h"

#include "Runtime/Utilities/Digest.h"

#include <fstream>
#include <sys/utsname.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <time.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
    std::mutex s_PathMutex;
    std::string s_BundlePath;
    std::string s_FolderName = "Nerra";

    double MonotonicSeconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
    }

    std::string Environment(const char* name)
    {
        const char* value = getenv(name);
        return value != nullptr ? std::string(value) : std::string();
    }

    // An absolute XDG folder from the variable, else the home-relative default; empty when there is neither.
    std::string XDGFolder(const char* variable, const char* homeDefault)
    {
        std::string base = Environment(variable);
        if (base.empty() || base[0] != '/')
        {
            std::string home = Environment("HOME");
            if (home.empty())
                return std::string();
            base = home + "/" + homeDefault;
        }
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        return base + "/" + GetApplicationFolderName();
    }
}

double GetTimeSinceStartup()
{
    static const double start = MonotonicSeconds();
    return MonotonicSeconds() - start;
}

int GetProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : (int)count;
}

int GetPhysicalMemoryMB()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return (int)((long long)pages * pageSize / (1024 * 1024));
}

std::string GetApplicationBundlePath()
{
    {
        std::lock_guard<std::mutex> lock(s_PathMutex);
        if (!s_BundlePath.empty())
            return s_BundlePath;
    }
    char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0)
        return std::string();
    std::string path(executable, (size_t)length);
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

void SetApplicationBundlePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_PathMutex);
    s_BundlePath = path;
}

std::string GetApplicationFolderName()
{
    std::lock_guard<std::mutex> lock(s_PathMutex);
    return s_FolderName;
}

void SetApplicationFolderName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(s_PathMutex);
    s_FolderName = name;
}

std::string GetDocumentsPath()
{
    return XDGFolder("XDG_DATA_HOME", ".local/share");
}

std::string GetLibraryPath()
{
    return GetDocumentsPath();
}

std::string GetCachesPath()
{
    return XDGFolder("XDG_CACHE_HOME", ".cache");
}

std::string GetTemporaryFilesPath()
{
    std::string folder = Environment("TMPDIR");
    return folder.empty() ? std::string("/tmp") : folder;
}

bool SetExcludedFromBackup(const std::string& path)
{
    const unsigned char value = 1;
    return setxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1, 0) == 0;
}

std::string GetOperatingSystemDescription()
{
    utsname name;
    if (uname(&name) != 0)
        return "unknown";
    return std::string(name.sysname) + " " + name.release;
}

std::string GetProcessorArchitectureName()
{
    utsname name;
    if (uname(&name) != 0 || name.machine[0] == '\0')
        return "unknown";
    return name.machine;
}

std::string GetDeviceUniqueIdentifier()
{
    static std::string identifier = [] {
        std::string machineID;
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
        {
            std::ifstream file(path);
            if (file && std::getline(file, machineID) && !machineID.empty())
                break;
        }
        if (machineID.empty())
            return std::string();
        // The machine id itself stays private: only a digest keyed with the engine's name leaves the process.
        const std::string keyed = "Nerra device identifier:" + machineID;
        return ComputeSHA1Hex(keyed.data(), keyed.size());
    }();
    return identifier;
}
