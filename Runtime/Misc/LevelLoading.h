#pragma once
// The main-thread completion of level loads: replacing the scene, adding a level to it and the start-up
// load of the first level; the level's file names from the build settings.

#include <string>

class AwakeQueue;

// The level file and its shared-assets file for a level name (index -1) or index; false after logging
// when neither names a level of the build.
bool GetLevelPathName(const std::string& levelName, int levelIndex, std::string& levelPath, std::string& assetsPath,
    int& outIndex);

// Replaces the current scene with the level whose objects the queue holds (not yet in the object map).
void LoadLevel(int levelIndex, const std::string& levelPath, AwakeQueue& awakeQueue);
// Adds the queue's objects to the current scene.
void LoadLevelAdditive(const std::string& levelPath, AwakeQueue& awakeQueue);
// The start-up form: awakes the first level's objects.
void CompleteFirstLevelLoad(AwakeQueue& awakeQueue);

// The index of the level last loaded by replacing the scene; -1 before the first load.
int GetLoadedLevelIndex();
