/*
 * Joins fixed names onto the bundle path without touching the disk, while the documents and caches
 * folders are created on request.
 */
#include "Runtime/Files/DataPaths.h"

#include "Runtime/Files/File.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    std::string CreatedFolderOrEmpty(const std::string& folder)
    {
        // Stops here because CreateDirectoryRecursive would resolve an empty path against the base
        // folder.
        if (folder.empty())
            return std::string();
        return CreateDirectoryRecursive(folder) ? folder : std::string();
    }
}

std::string GetDataPath()
{
    return AppendPathName(GetApplicationBundlePath(), "Data");
}

std::string GetStreamingAssetsPath()
{
    return AppendPathName(GetDataPath(), "Raw");
}

std::string GetPersistentDataPath()
{
    return CreatedFolderOrEmpty(GetDocumentsPath());
}

std::string GetTemporaryCachePath()
{
    return CreatedFolderOrEmpty(GetCachesPath());
}
