// Where the build that made this executable keeps its sources, compiled assemblies and programs.
//
// The build writes them once, at configure time, into "nerra-build-paths.txt" at the root of its build
// folder (one "key=value" a line). They are read at run time instead of being compiled in, so no
// object file carries a path of the checkout and a clone in another folder shares the compiler cache.
// The file is the one named by the environment variable NERRA_BUILD_PATHS, else the first found in
// the executable's folder or one of its parents.
#pragma once

#include <string>

namespace NerraBuild
{
    // The value of key ("source", "build", "managed", "mcs", "player", "sampledata"); empty, with one
    // error on stderr for the process, when there is no paths file or it lacks the key.
    std::string Path(const std::string& key);

    // Path("source") + "/" + relative.
    std::string SourcePath(const std::string& relative);

    // The file Path reads, or empty when none was found.
    std::string PathsFile();
}
