#include "Runtime/Platform/Platform.h"

#include "Kits/UIKit/UIKit.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <sched.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <cstdlib>
#include <mutex>
#include <time.h>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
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

void GetSystemFontFolders(std::vector<std::string>& folders)
{
    folders.clear();
    std::string list = Environment("XDG_DATA_DIRS");
    if (list.empty())
        list = "/usr/local/share:/usr/share";
    std::set<std::string> found;
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string base = list.substr(start, end - start);
        start = end + 1;
        // Relative entries are ignored, as the XDG rules say.
        if (base.empty() || base[0] != '/')
            continue;
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        const std::string root = base + "/fonts";
        struct stat info;
        if (stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        found.insert(root);
        // Every folder below, without following links out of the tree.
        std::vector<std::string> pending{ root };
        while (!pending.empty())
        {
            const std::string folder = pending.back();
            pending.pop_back();
            DIR* dir = opendir(folder.c_str());
            if (dir == nullptr)
                continue;
            while (dirent* entry = readdir(dir))
            {
                const std::string name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                const std::string path = folder + "/" + name;
                struct stat child;
                if (lstat(path.c_str(), &child) == 0 && S_ISDIR(child.st_mode) && found.insert(path).second)
                    pending.push_back(path);
            }
            closedir(dir);
        }
    }
    folders.assign(found.begin(), found.end());
}

double GetTimeSinceStartup()
{
    static const double start = MonotonicSeconds();
    return MonotonicSeconds() - start;
}

int GetProcessorCount()
{
    // The processors this process may run on (a process confined to some of them, by taskset or its
    // cgroup, is told those), else the ones online.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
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

int MarkFileNoBackup(const std::string& path)
{
    const unsigned char value = 1;
    return setxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1, 0);
}

void GetUserDirectoryPath(std::string& out, int directoryCode)
{
    switch (directoryCode)
    {
        case 9: out = GetDocumentsPath(); break;
        case 5: out = GetLibraryPath(); break;
        case 13: out = GetCachesPath(); break;
        default: out.clear(); break;
    }
}

void ShellForceCrash()
{
    std::abort();
}

int CompareVersionNumeric(const char* a, const char* b)
{
    while (*a && *b)
    {
        if (isdigit((unsigned char)*a) && isdigit((unsigned char)*b))
        {
            while (*a == '0')
                ++a;
            while (*b == '0')
                ++b;
            const char* aEnd = a;
            const char* bEnd = b;
            while (isdigit((unsigned char)*aEnd))
                ++aEnd;
            while (isdigit((unsigned char)*bEnd))
                ++bEnd;
            if (aEnd - a != bEnd - b)
                return aEnd - a < bEnd - b ? -1 : 1;
            for (; a < aEnd; ++a, ++b)
            {
                if (*a != *b)
                    return *a < *b ? -1 : 1;
            }
            continue;
        }
        if (*a != *b)
            return (unsigned char)*a < (unsigned char)*b ? -1 : 1;
        ++a;
        ++b;
    }
    if (*a == *b)
        return 0;
    return *a == 0 ? -1 : 1;
}

namespace
{
    struct DeviceInfoCache
    {
        std::mutex mutex;
        bool unameRead = false;
        std::string machine, systemName, systemVersion;
        std::string modelSetting;
        bool hasModelSetting = false;
        std::string versionSetting;
        bool hasVersionSetting = false;
        int generation = 0;
        float dpi = -1.f;
        float screenScale = 1.f;
        int language = -1;
        bool idleTimerEnabled = true;
    };

    DeviceInfoCache& Device()
    {
        static DeviceInfoCache cache;
        return cache;
    }

    void ReadUname(DeviceInfoCache& cache)
    {
        if (cache.unameRead)
            return;
        cache.unameRead = true;
        utsname names;
        if (uname(&names) == 0)
        {
            cache.machine = names.machine;
            cache.systemName = names.sysname;
            cache.systemVersion = names.release;
        }
    }

    bool Prefix(const char* text, const char* prefix)
    {
        return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
    }

    int NumberAfter(const char* text, const char* prefix)
    {
        return std::atoi(text + std::strlen(prefix));
    }

    struct LanguageRow
    {
        const char* prefix;
        int code;
    };
    const LanguageRow kLanguages[] = {
        {"af", 0}, {"ar", 1}, {"eu", 2}, {"be", 3}, {"bg", 4}, {"ca", 5}, {"zh", 6}, {"hr", 31}, {"cs", 7},
        {"da", 8}, {"nl", 9}, {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15},
        {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21},
        {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28},
        {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36},
        {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
}

bool IsSystemVersionInRange(const char* low, const char* high)
{
    const char* version = GetDeviceSystemVersion();
    if (version == nullptr)
        return false;
    return CompareVersionNumeric(version, low) >= 0 && CompareVersionNumeric(version, high) < 0;
}

const char* GetDeviceModel()
{
    DeviceInfoCache& cache = Device();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.hasModelSetting)
        return cache.modelSetting.c_str();
    ReadUname(cache);
    return cache.machine.c_str();
}

void SetDeviceModelSetting(const char* model)
{
    DeviceInfoCache& cache = Device();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.hasModelSetting = model != nullptr;
    cache.modelSetting = model ? model : "";
    cache.generation = 0;
    cache.dpi = -1.f;
}

int DeviceGenerationForModel(const char* model)
{
    if (model == nullptr)
        return 0;
    if (std::strcmp(model, "iPhone2,1") == 0) return 3;
    if (Prefix(model, "iPhone3,")) return 8;
    if (Prefix(model, "iPhone4,")) return 11;
    if (Prefix(model, "iPhone6,")) return 18;
    if (Prefix(model, "iPhone7,2")) return 21;
    if (Prefix(model, "iPhone7,1")) return 22;
    if (std::strcmp(model, "iPod1,1") == 0) return 4;
    if (std::strcmp(model, "iPod2,1") == 0) return 5;
    if (std::strcmp(model, "iPod3,1") == 0) return 6;
    if (std::strcmp(model, "iPod4,1") == 0) return 9;
    if (Prefix(model, "iPod5,")) return 14;
    if (std::strcmp(model, "iPad1,1") == 0) return 7;
    if (Prefix(model, "iPhone5,")) return NumberAfter(model, "iPhone5,") < 3 ? 13 : 17;
    if (Prefix(model, "iPad2,")) return NumberAfter(model, "iPad2,") < 5 ? 10 : 15;
    if (Prefix(model, "iPad3,")) return NumberAfter(model, "iPad3,") < 4 ? 12 : 16;
    if (Prefix(model, "iPad4,")) return NumberAfter(model, "iPad4,") < 4 ? 19 : 20;
    if (Prefix(model, "iPhone")) return 10001;
    if (Prefix(model, "iPad")) return 10002;
    if (Prefix(model, "iPod")) return 10003;
    return 0;
}

int GetDeviceGeneration()
{
    DeviceInfoCache& cache = Device();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (cache.generation != 0)
            return cache.generation;
    }
    const int generation = DeviceGenerationForModel(GetDeviceModel());
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.generation = generation;
    return generation;
}

const char* GetDeviceSystemName()
{
    DeviceInfoCache& cache = Device();
    std::lock_guard<std::mutex> lock(cache.mutex);
    ReadUname(cache);
    return cache.systemName.c_str();
}

const char* GetDeviceSystemVersion()
{
    DeviceInfoCache& cache = Device();
    std::lock_guard<std::mutex> lock(cache.mutex);
    ReadUname(cache);
    return cache.hasVersionSetting ? cache.versionSetting.c_str() : cache.systemVersion.c_str();
}

void SetDeviceSystemVersionSetting(const char* version)
{
    DeviceInfoCache& cache = Device();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.hasVersionSetting = version != nullptr;
    cache.versionSetting = version ? version : "";
}

void SetDeviceScreenScale(float scale)
{
    DeviceInfoCache& cache = Device();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.screenScale = scale > 0.f ? scale : 1.f;
    cache.dpi = -1.f;
}

float GetDeviceDPI()
{
    DeviceInfoCache& cache = Device();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (cache.dpi >= 0.f)
            return cache.dpi;
    }
    const char* model = GetDeviceModel();
    float dpi = 160.f;
    if (Prefix(model, "iPad"))
        dpi = GetDeviceGeneration() == 15 ? 163.f : 130.f;
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.dpi = dpi * cache.screenScale;
    return cache.dpi;
}

int LanguageCodeToSystemLanguage(const char* language)
{
    if (language == nullptr || language[0] == 0 || language[1] == 0)
        return 40;
    for (const LanguageRow& row : kLanguages)
    {
        if (language[0] == row.prefix[0] && language[1] == row.prefix[1])
            return row.code;
    }
    return 40;
}

int GetSystemLanguage()
{
    DeviceInfoCache& cache = Device();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.language != -1)
        return cache.language;
    cache.language = 40;
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const std::string value = Environment(variable);
        if (value.empty())
            continue;
        // LANGUAGE lists several, separated by ':'; the first is preferred.
        const std::string first = value.substr(0, value.find(':'));
        cache.language = LanguageCodeToSystemLanguage(first.c_str());
        break;
    }
    return cache.language;
}

int GetInternetReachability()
{
    ifaddrs* addresses = nullptr;
    if (getifaddrs(&addresses) != 0)
        return 0;
    int reachability = 0;
    for (ifaddrs* entry = addresses; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP))
            continue;
        const int family = entry->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6)
        {
            reachability = 2;
            break;
        }
    }
    freeifaddrs(addresses);
    return reachability;
}

bool IsIdleTimerEnabled()
{
    DeviceInfoCache& cache = Device();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.idleTimerEnabled;
}

void SetIdleTimerEnabled(bool enabled)
{
    DeviceInfoCache& cache = Device();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.idleTimerEnabled = enabled;
}

void TargetResolutionForSetting(int targetResolution, int generation, int screenWidth, int screenHeight, int& width,
    int& height)
{
    float factor = 1.f;
    switch (targetResolution)
    {
        case 3: factor = generation == 8 ? 0.6f : (generation == 7 ? 0.5f : 0.75f); break;
        case 4: factor = generation == 8 ? 0.8f : (generation == 7 ? 0.75f : 1.f); break;
        case 5: width = 320; height = 480; return;
        case 6: width = 640; height = 960; return;
        case 7: width = 768; height = 1024; return;
        default: break;
    }
    width = int(float(screenWidth) * factor);
    height = int(float(screenHeight) * factor);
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

namespace Nerra
{
    bool OpenURLWithSystem(const std::string& url)
    {
        const size_t colon = url.find(':');
        std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
            [](unsigned char c) { return char(std::tolower(c)); });
        if (scheme != "http" && scheme != "https" && scheme != "mailto")
        {
            WarningStringMsg("OpenURL: only web and mail addresses are opened, not %s", url.c_str());
            return false;
        }
        return Kit::UIApplication::sharedApplication().openURL(url);
    }
}
