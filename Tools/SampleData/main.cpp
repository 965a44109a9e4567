// Writes the sample data folder: nerra-sampledata --out <bundle>/Data [--managed <folder>] [--no-main-data]
// [--script-class <class>] [--camera-script <class>] [--script-assembly <path>] [--gles3] [--gpu-skinning]
// [--trusted-roots <folder of .pem files>] [--first-level SpriteSheetDemo|UIDemo|ShadowDemo|EffectDemo|ListDemo|
// CoverPanelDemo|AtlasViewportDemo|TrailSamplesDemo|BlitEffectDemo|TestFightDemo|GameFlowDemo|QuickStartDemo]
// [--sample-startup] [--content <folder>] [--sprite-pictures <folder>] [--release] [--check-layout]
// nerra-sampledata --draw-sprites <description folder> <picture folder> draws the sprites of a folder's
// descriptions (Content/Sprites) as "<name>.png" files, which --out packs from the build's Sprites folder or from
// the --sprite-pictures folder.
// Level 0 starts the game (its title stage replaces it a frame later); --sample-startup gives it the sample start-up
// instead, which leaves the sample scene in place, as a script of --script-class or --camera-script needs.
// The game's descriptions come from the source tree's Content unless --content names another folder of them.
// --gles3 lets the player make an OpenGL ES 3 device; --gpu-skinning does too, as it skins on ES 3.
// --release writes a release build (the engine's debug flag off: the game leaves out its developer buttons).
// --check-layout lays each screen and popup out at 1136 x 640 and 1024 x 768 once the prefabs are made, printing
// "<file>:<line>: <object>: <reason>" for each fault (status 1); without --out it writes into a scratch folder.
// nerra-sampledata --options-from-input reads all the options, as the writer formats them, from standard input
// (how a process that runs a script runtime of its own has a folder written).

#include "Tools/SampleData/SampleDataWriter.h"
#include "Tools/SampleData/SpriteSheet/SpriteSheet.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include "Tools/BuildPaths/BuildPaths.h"
#include "Tools/IntroMovie/IntroMovie.h"

int main(int argc, char** argv)
{
    SampleData::Options options;
    std::string error;
    if (argc == 2 && std::strcmp(argv[1], SampleData::kOptionsInputArgument) == 0)
    {
        const std::string text(std::istreambuf_iterator<char>(std::cin), {});
        if (!SampleData::ParseOptions(text, options, error) || !SampleData::WriteSampleDataFolder(options, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--draw-sprites") == 0)
    {
        if (!SampleData::WriteSpritePictures(argv[2], argv[3], error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-intro-movie") == 0)
    {
        if (!IntroMovie::WriteIntroMovie(argv[2], error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    options.managedSource = NerraBuild::Path("managed");
    bool sampleStartup = false;
    bool usage = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            options.dataFolder = argv[++i];
        else if (std::strcmp(argv[i], "--managed") == 0 && i + 1 < argc)
            options.managedSource = argv[++i];
        else if (std::strcmp(argv[i], "--no-main-data") == 0)
            options.writeMainData = false;
        else if (std::strcmp(argv[i], "--script-class") == 0 && i + 1 < argc && argv[i + 1][0] != '\0')
            options.scriptClass = argv[++i];
        else if (std::strcmp(argv[i], "--camera-script") == 0 && i + 1 < argc && argv[i + 1][0] != '\0')
            options.cameraScript = argv[++i];
        else if (std::strcmp(argv[i], "--script-assembly") == 0 && i + 1 < argc && argv[i + 1][0] != '\0')
            options.scriptAssembly = argv[++i];
        else if (std::strcmp(argv[i], "--trusted-roots") == 0 && i + 1 < argc && argv[i + 1][0] != '\0')
            options.trustedRootFolder = argv[++i];
        else if (std::strcmp(argv[i], "--first-level") == 0 && i + 1 < argc && argv[i + 1][0] != '\0')
            options.firstLevel = argv[++i];
        else if (std::strcmp(argv[i], "--gpu-skinning") == 0)
            options.gpuSkinning = true;
        else if (std::strcmp(argv[i], "--gles3") == 0)
            options.allowGLES3 = true;
        else if (std::strcmp(argv[i], "--content") == 0 && i + 1 < argc && argv[i + 1][0] != '\0')
            options.contentFolder = argv[++i];
        else if (std::strcmp(argv[i], "--sprite-pictures") == 0 && i + 1 < argc && argv[i + 1][0] != '\0')
            options.spritePictureFolder = argv[++i];
        else if (std::strcmp(argv[i], "--sample-startup") == 0)
            sampleStartup = true;
        else if (std::strcmp(argv[i], "--release") == 0)
            options.debugBuild = false;
        else if (std::strcmp(argv[i], "--check-layout") == 0)
            options.checkLayout = true;
        else
        {
            usage = true;
            break;
        }
    }
    // The layout check alone writes into a folder of its own, removed afterwards.
    std::string scratch;
    if (!usage && options.checkLayout && options.dataFolder.empty())
    {
        char folder[] = "/tmp/nerra-check-layout-XXXXXX";
        if (mkdtemp(folder) == nullptr)
        {
            std::fprintf(stderr, "cannot make a folder for the layout check: %s\n", std::strerror(errno));
            return 1;
        }
        scratch = folder;
        options.dataFolder = scratch + "/Data";
    }
    if (usage || options.dataFolder.empty())
    {
        std::fprintf(stderr, "usage: nerra-sampledata --out <bundle>/Data [--managed <folder>] [--no-main-data] "
                             "[--script-class <class>] [--camera-script <class>] [--script-assembly <path>] [--gles3] "
                             "[--gpu-skinning] "
                             "[--trusted-roots <folder of .pem files>] [--first-level SpriteSheetDemo|UIDemo|ShadowDemo|EffectDemo|"
                             "ListDemo|CoverPanelDemo|AtlasViewportDemo|TrailSamplesDemo|BlitEffectDemo|TestFightDemo|GameFlowDemo|"
                             "QuickStartDemo] [--sample-startup] [--content <folder>] [--sprite-pictures <folder>] "
                             "[--release] [--check-layout]\n"
                             "       nerra-sampledata --draw-sprites <description folder> <picture folder>\n");
        return 2;
    }
    options.gameStartup = !sampleStartup && options.scriptClass == SampleData::kSampleScriptClass &&
        options.cameraScript.empty();
    const bool written = SampleData::WriteSampleDataFolder(options, error);
    if (!scratch.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    if (!written)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (options.checkLayout)
        std::printf("Every screen and popup fits the views of 1136 x 640 and 1024 x 768\n");
    if (scratch.empty())
        std::printf("Sample data written to %s\n", options.dataFolder.c_str());
    return 0;
}
