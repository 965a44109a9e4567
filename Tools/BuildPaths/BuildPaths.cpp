/*
 * Answers lookups by key from a text file that is located and parsed on the first call and then
 * kept unchanged for the life of the process. Path and PathsFile both go through Load, which runs
 * FindFile once, and SourcePath builds on Path. A missing file or key is told to the caller as an
 * empty string, with the explanation on stderr.
 */
#include "Tools/BuildPaths/BuildPaths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

namespace NerraBuild
{
    namespace
    {
        constexpr const char* kFileName = "nerra-build-paths.txt";

        struct Paths
        {
            std::string file;
            std::map<std::string, std::string> values;
        };

        std::string FindFile()
        {
            namespace fs = std::filesystem;
            // An empty variable counts as unset. A named file is returned unchecked; Load finds
            // out whether it opens.
            if (const char* named = std::getenv("NERRA_BUILD_PATHS"); named != nullptr && *named != 0)
                return named;
            std::error_code error;
            // Linux's link to the running executable. If it cannot be read, the error keeps the
            // loop from starting.
            fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
            while (!error && !folder.empty())
            {
                const fs::path candidate = folder / kFileName;
                std::error_code missing;
                if (fs::is_regular_file(candidate, missing))
                    return candidate.string();
                // The root is its own parent, so the climb would never end without this test.
                if (folder == folder.root_path())
                    break;
                folder = folder.parent_path();
            }
            return std::string();
        }

        const Paths& Load()
        {
            // The initialiser of a local static runs once even when threads race, so one thread
            // reads the file while others wait.
            static const Paths paths = [] {
                Paths loaded;
                loaded.file = FindFile();
                std::ifstream in(loaded.file);
                if (loaded.file.empty() || !in)
                {
                    std::fprintf(stderr, "No build paths file (%s) next to this program or above it; set "
                                 "NERRA_BUILD_PATHS to the build folder's %s\n", kFileName, kFileName);
                    // An empty name tells Path that the failure was already reported, so it stays
                    // quiet about the key.
                    loaded.file.clear();
                    return loaded;
                }
                std::string line;
                while (std::getline(in, line))
                {
                    // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". A
                    // repeated key keeps its last value.
                    const size_t equals = line.find('=');
                    if (equals != std::string::npos && equals > 0)
                        loaded.values[line.substr(0, equals)] = line.substr(equals + 1);
                }
                return loaded;
            }();
            return paths;
        }
    }

    std::string Path(const std::string& key)
    {
        const Paths& paths = Load();
        const auto found = paths.values.find(key);
        if (found != paths.values.end())
            return found->second;
        if (!paths.file.empty())
        {
            static std::once_flag reported;
            std::call_once(reported, [&] {
                std::fprintf(stderr, "The build paths file %s names no \"%s\"\n", paths.file.c_str(), key.c_str());
            });
        }
        return std::string();
    }

    std::string SourcePath(const std::string& relative)
    {
        return Path("source") + "/" + relative;
    }

    std::string PathsFile()
    {
        return Load().file;
    }
}
