#pragma once
// What the engine asks of the system: time, processors and memory, folders, backups, device, language and
// reachability. The platform defines them (the shell's, on Linux, in Classes/Platform).

#include <string>
#include <vector>

// Monotonic seconds since the first call.
double GetTimeSinceStartup();
// The processors the process may run on; at least 1.
int GetProcessorCount();
int GetPhysicalMemoryMB();

// The folder that holds the player's "Data" folder: the executable's folder unless the shell set one.
std::string GetApplicationBundlePath();
void SetApplicationBundlePath(const std::string& path);

// The name of the application's folder inside the XDG folders ("Nerra" unless the shell set one).
std::string GetApplicationFolderName();
void SetApplicationFolderName(const std::string& name);

// $XDG_DATA_HOME/<app> (default ~/.local/share/<app>); empty when neither XDG_DATA_HOME nor HOME is set.
std::string GetDocumentsPath();
// The library folder shares the documents folder.
std::string GetLibraryPath();
// $XDG_CACHE_HOME/<app> (default ~/.cache/<app>); empty when neither XDG_CACHE_HOME nor HOME is set.
std::string GetCachesPath();
// $TMPDIR, else /tmp.
std::string GetTemporaryFilesPath();

// Marks a file so that backups skip it: the extended attribute "user.com.apple.MobileBackup" set to the
// one-byte value 1. False when the file system does not keep it.
bool SetExcludedFromBackup(const std::string& path);
// The same mark, answering the setxattr result (0 on success).
int MarkFileNoBackup(const std::string& path);
// The folder of a directory code: 9 Documents, 5 Library, 13 Caches; others leave out empty.
void GetUserDirectoryPath(std::string& out, int directoryCode);

// The folders that hold the system's font files: "fonts" under each folder of XDG_DATA_DIRS (default
// "/usr/local/share:/usr/share") and every folder below it, in byte-wise order; each is scanned one level deep.
void GetSystemFontFolders(std::vector<std::string>& folders);

// Ends the process at once with an abnormal status (a crash report); never returns.
[[noreturn]] void ShellForceCrash();

// Compares two version texts as numbers where both have digits ("4.10" > "4.9"): -1, 0 or 1.
int CompareVersionNumeric(const char* a, const char* b);
// The system version is at least low and below high.
bool IsSystemVersionInRange(const char* low, const char* high);

// The machine's model ("hw.machine"): the setting when one was made, else the kernel's machine name.
const char* GetDeviceModel();
void SetDeviceModelSetting(const char* model);   // null returns to the machine's own
// The generation code of a model (0 when unknown); GetDeviceGeneration caches a known one.
int DeviceGenerationForModel(const char* model);
int GetDeviceGeneration();
const char* GetDeviceSystemName();
// The system version: the setting when one was made (null returns to the kernel's release), else the kernel's.
const char* GetDeviceSystemVersion();
void SetDeviceSystemVersionSetting(const char* version);
// Density of the main screen: 160 (130, or 163 for generation 15, on an iPad model) times its scale.
float GetDeviceDPI();
void SetDeviceScreenScale(float scale);

// The language code of a preferred language's first two letters; 40 when unknown.
int LanguageCodeToSystemLanguage(const char* language);
// From the first preferred language of the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); kept.
int GetSystemLanguage();

// 0 not reachable, 2 through a local network (an interface other than loopback is up).
int GetInternetReachability();

bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

// The rendering size the main display starts with for the player setting targetResolution, the device
// generation and the screen size: 3 and 4 scale the screen, 5 to 7 are fixed sizes, others the screen.
void TargetResolutionForSetting(int targetResolution, int generation, int screenWidth, int screenHeight, int& width,
    int& height);

// The operating system's name and release ("Linux 6.1.0-18-amd64").
std::string GetOperatingSystemDescription();
// The running processor's architecture name ("x86_64"); "unknown" when the system gives none.
std::string GetProcessorArchitectureName();
// An identifier of this machine that stays the same between runs: the SHA-1 text of the machine id,
// empty when the system has none.
std::string GetDeviceUniqueIdentifier();

namespace Nerra
{
    // Hands a web or mail address ("http", "https", "mailto", in any case) to the system's opener;
    // other schemes (files, desktop handlers) are logged and not opened. True when it was handed on.
    bool OpenURLWithSystem(const std::string& url);
}
