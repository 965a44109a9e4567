#pragma once
// The player's well-known folders.

#include <string>

// The application bundle joined with "Data".
std::string GetDataPath();
// The data path joined with "Raw".
std::string GetStreamingAssetsPath();
// The documents folder, created when missing; empty when there is none or it cannot be made.
std::string GetPersistentDataPath();
// The caches folder, likewise.
std::string GetTemporaryCachePath();
