// Writes the sample data folder: nerra-sampledata --out <bundle>/Data [--managed <folder>] [--no-main-data]

#include "Tools/SampleData/SampleDataWriter.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    SampleData::Options options;
    options.managedSource = NERRA_MANAGED_DIR;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            options.dataFolder = argv[++i];
        else if (std::strcmp(argv[i], "--managed") == 0 && i + 1 < argc)
            options.managedSource = argv[++i];
        else if (std::strcmp(argv[i], "--no-main-data") == 0)
            options.writeMainData = false;
    }
    if (options.dataFolder.empty())
    {
        std::fprintf(stderr, "usage: nerra-sampledata --out <bundle>/Data [--managed <folder>] [--no-main-data]\n");
        return 2;
    }
    std::string error;
    if (!SampleData::WriteSampleDataFolder(options, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("Sample data written to %s\n", options.dataFolder.c_str());
    return 0;
}
