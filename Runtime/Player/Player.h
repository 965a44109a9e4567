#pragma once
// Engine start-up in two stages (before and after the graphics device), the first level, and shut-down.

#include <string>

inline constexpr const char* kPlayerDataFileName = "mainData";
inline constexpr const char* kFirstLevelSharedAssetsName = "sharedassets0.assets";
inline constexpr const char* kEngineVersionLine = "4.5.5z1 (7684ad0c5a44)";

// Once per process, on the main thread: main thread id, temporary allocator, run-time init callbacks and
// PlayerStaticDestroy registered with atexit. Later calls do nothing.
void PlayerStaticInitialize();
// Undoes PlayerStaticInitialize once; nothing when it did not run or already ran.
void PlayerStaticDestroy();
bool IsPlayerStaticInitialized();

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath);
void InitializeResourceFilePaths(const std::string& bundlePath);
bool InitializeEngine();
bool PlayerInitEngineGraphics();
bool InitializeEngineGraphics();
void PlayerLoadFirstLevel();
// Above 0, the capture rate the first level starts with (each frame then advances the game by 1 / rate);
// set before start-up, as the player's --capture-framerate does.
void SetPlayerCaptureFramerate(int rate);

// False when a script cancelled the quit (only when not forced).
bool PlayerCleanup(bool cleanupRuntime, bool forced);
bool NotifyPlayerQuit(bool forced);
void CleanupEngine();
void DestroyWorld();

// Loads the level files of the given names the way the preload manager's level operation does, and
// completes the load by mode (0 single, 1 and 5 additive, 2 first). False when the level file is missing.
bool LoadLevelFilesNow(const std::string& levelPath, const std::string& sharedAssetsPath, int levelIndex, int mode);

// The shell-engine calls of the player (start-up stages, frame, pause, clean-up, quit).
void InstallPlayerShellCalls();
// Once a frame from the player loop: the display-list event, then the banner and interstitial events.
void ShellDeliverDeferredScriptEvents();
// Calls a static method without arguments of the engine's classes (how deferred events reach scripts);
// nothing without the script runtime or the method.
void InvokeEngineStaticMethod(const char* className, const char* methodName);
