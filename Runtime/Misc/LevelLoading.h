#pragma once
// Which level is loaded, and the main-thread completion of every level load.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"

class AwakeQueue;
class Object;

// The modes of a level load.
enum LevelLoadMode
{
    kLevelLoadSingle = 0,
    kLevelLoadAdditive = 1,
    kLevelLoadFirst = 2,
    kLevelLoadAdditiveAsync = 5,
};

struct LevelState
{
    int loadedLevelIndex = -1;
    dynamic_array<int> dontDestroyList{ kMemDynamicArray };
    bool streamed = false;
    std::string loadedLevelName;
    std::string pendingStreamedName;
};

LevelState& GetLevelState();
void ResetLevelState(int index);
// The index of the level loaded last by a single load (or the first); -1 before the first load.
int GetLoadedLevelIndex();

// Whether a streamed level of that name was opened from memory: the file "BuildPlayer-<name>".
bool CanStreamedLevelBeLoaded(const std::string& levelName);
// The build settings' name of the loaded level's index; for a streamed level its name; else "".
std::string GetLoadedLevelName();

// The level file and its shared-assets file for a level name (index -1) or index: a streamed level of
// the name first, then the build settings; false after logging when they name no level.
bool GetLevelPathName(const std::string& levelName, int levelIndex, std::string& levelPath, std::string& assetsPath,
    int& outIndex);

// Completion by the load's mode: 0 single, 1 and 5 additive, 2 first; 3 and 4 nothing further.
void CompleteLevelLoadByMode(int mode, const std::string& levelPath, int levelIndex, AwakeQueue& queue);
void CompleteLevelLoad(LevelState& state, const std::string& levelPath, int levelIndex, AwakeQueue& queue);
void CompleteAdditiveLevelLoad(const std::string& levelPath, AwakeQueue& queue);
void CompleteFirstLevelLoad(AwakeQueue& queue);
void UnloadPreviousLevel();

// Appends the object's instance id (0 for none) to the don't-destroy list.
void DontDestroyOnLoad(Object* object);

// UTF-8 to UTF-16 with strict checks: false (and length 0) on an illegal sequence; a sequence cut off by
// the end of the source or a full target ends the conversion with what was converted (true).
bool ConvertUTF8toUTF16(const char* source, size_t length, uint16_t* target, size_t targetCapacity,
    size_t& convertedLength);
void ConvertUTF8StringToUTF16Array(const std::string& text, dynamic_array<uint16_t>& out);
