#pragma once
// The shell's platform queries on Linux.

#include <string>

// Monotonic seconds since the first call.
double GetTimeSinceStartup();
// At least 1.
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

// The operating system's name and release ("Linux 6.1.0-18-amd64").
std::string GetOperatingSystemDescription();
// The running processor's architecture name ("x86_64"); "unknown" when the system gives none.
std::string GetProcessorArchitectureName();
// An identifier of this machine that stays the same between runs: the SHA-1 text of the machine id,
// empty when the system has none.
std::string GetDeviceUniqueIdentifier();
