#pragma once
// Writes the sample data folder the player runs on: "mainData" with the global managers and level 0,
// "sharedassets0.assets", and Managed/ with the compiled assemblies.

#include <string>

namespace SampleData
{
    struct Options
    {
        std::string dataFolder;      // the folder written, named Data inside the bundle
        std::string managedSource;   // where the compiled assemblies are
        bool writeMainData = true;   // false: a folder with Managed/ only
    };

    // Sets up the object model of this process for writing (once).
    void PrepareObjectModel();
    // False with the reason when a file cannot be written.
    bool WriteSampleDataFolder(const Options& options, std::string& error);
}
