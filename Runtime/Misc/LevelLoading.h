#pragma once
// The main-thread completion of level loads: replacing the scene, adding a level to it and the start-up
// load of the first level; the level's file names from the build settings.

#include <string>

class AwakeQueue;

// The level file and its shared-assets file for a level name (index -1) or index; false after logging
// when neither names a level of the build.
bool GetLevelPathName(const std::string& levelName, int levelIndex, std::string& levelPath, std::string& assetsPath,
    int& outIndex);

// Finishes a load whose objects the queue holds (not yet in the object map), by the load's mode:
// 0 replaces the current scene (the unused assets are unloaded and "OnLevelWasLoaded" is sent with the
// level index), 1 adds the level to the scene, 2 is the start-up load of the first level.
void CompleteLevelLoadByMode(int mode, const std::string& levelPath, int levelIndex, AwakeQueue& awakeQueue);

// The index of the level last loaded by replacing the scene; -1 before the first load.
int GetLoadedLevelIndex();
