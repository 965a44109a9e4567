// The content's description format as a user writes it: the data tool run on a copy of Content/ with a prefab of
// its own, and the player reading the values back through a script.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    namespace fs = std::filesystem;
    using PlayerTest::ProcessResult;
    using PlayerTest::RunProcess;

    const char* const kValuesFile = "Prefabs/Check/SampleContentValues.prefab";

    // A prefab of the check script setting a field of each kind; fault lines replace "  field place 1 2.5 -3".
    const char* const kValuesPrefab =
        "prefab 0 SampleContentValues\n"
        "object root\n"
        "  script SampleContentValues\n"
        "  field size 3 4\n"
        "  field place 1 2.5 -3\n"
        "  field weights 0.1 0.2 0.3 0.4\n"
        "  field tint #ff800040\n"
        "  field shade 0 0.5 1 1\n"
        "  field box 10 20 300 40\n"
        "  field turn 0 90 0\n"
        "  field ease curve 0 0, 0.5 1 2 -2, 1 0\n"
        "  field clip Sounds/ButtonClickA\n"
        "  field clips Sounds/ButtonClickA Sounds/CheerA Audio/PopupOpen1\n"
        "  field picture Pictures/DefaultUser\n"
        "  field path 0 0 0, 1 2 3, -1 -2 -3\n"
        "  field curves curve 0 1, 1 0 curve 0 0, 2 4\n"
        "  field records[1].caption \"second one\"\n"
        "  field records[0].offset -5 6\n"
        "  field target @Child:AudioSource\n"
        "  field motion @Child:Bow\n"
        "object Child under root\n"
        "  audio\n"
        "  animation Wave Bow:0.5\n"
        "  script SampleContentValues\n";

    std::string Tool()
    {
        return NerraBuild::Path("sampledata") + " --managed '" + NerraTest::ManagedDirectory() + "'";
    }

    // A copy of Content/ in the folder with the check prefab, the given line of it replaced when not empty.
    std::string CopyContent(const std::string& folder, const std::string& replaced, const std::string& with)
    {
        const std::string content = folder + "/Content";
        fs::create_directories(folder);
        fs::copy(NerraBuild::SourcePath("Content"), content, fs::copy_options::recursive);
        std::string text = kValuesPrefab;
        if (!replaced.empty())
        {
            const size_t at = text.find(replaced);
            EXPECT_NE(std::string::npos, at) << replaced;
            if (at != std::string::npos)
                text.replace(at, replaced.size(), with);
        }
        fs::create_directories(fs::path(content + "/" + kValuesFile).parent_path());
        std::ofstream(content + "/" + kValuesFile) << text;
        return content;
    }

    // The fields of each kind are written as described and read back by a script in the player: vectors,
    // colours (numbers and "#rrggbbaa"), a rectangle, a rotation by Euler angles, curves with and without
    // slopes, clips and a texture by resource path, lists of clips, vectors, curves and records, a component
    // of another object by its type and a clip of its animation by the clip's name.
    TEST(ContentFormat, APrefabSetsFieldsOfEveryKindAndTheScriptReadsThemBack)
    {
        NerraTest::TemporaryFolder folder;
        const std::string content = CopyContent(folder.Path(), "", "");
        const std::string data = folder.Join("Data");
        const ProcessResult written = RunProcess(Tool() + " --out '" + data + "' --content '" + content +
            "' --script-class SampleContentReader", true);
        ASSERT_EQ(0, written.status) << written.output;
        NerraTest::ScopedEnvironment home("XDG_DATA_HOME", folder.Join("xdg").c_str());
        const ProcessResult run = RunProcess(NerraBuild::Path("player") + " --data '" + data + "' --frames 600", true);
        EXPECT_EQ(0, run.status) << run.output;
        const char* const expected[] = {
            "size 3 4",
            "place 1 2.5 -3",
            "weights 0.1 0.2 0.3 0.4",
            "tint 1 0.502 0 0.251",
            "shade 0 128 255 255",
            "box 10 20 300 40",
            "turn 0 90 0",
            "ease 0 0 0 0, 0.5 1 2 -2, 1 0 0 0",
            "clip ButtonClickA 2205",
            "clips 3: ButtonClickA 2205, CheerA 17640, PopupOpen1 8820",
            "picture DefaultUser 8",
            "path 3: 0 0 0, 1 2 3, -1 -2 -3",
            "curves 2: 0 1 0 0, 1 0 0 0 | 0 0 0 0, 2 4 0 0",
            "records 2:  -5 6, second one 0 0",
            "target AudioSource on Child",
            "motion Bow 0.5",
        };
        for (const char* line : expected)
            EXPECT_NE(std::string::npos, run.output.find(std::string("SampleContentReader: ") + line + "\n"))
                << line << "\n" << run.output;
    }

    // A misspelt class or field, or a value of the wrong kind, stops the tool with the file, the line and the
    // reason, status 1, and no level written.
    TEST(ContentFormat, AMisspeltClassOrFieldOrAValueOfTheWrongKindStopsTheTool)
    {
        const std::string place = "  field place 1 2.5 -3";
        const struct
        {
            std::string replaced;
            const char* line;
            int number;
            const char* reason;
        } faults[] = {
            { "  script SampleContentValues\n  field size", "  scrpit SampleContentValues\n  field size", 3,
                "no directive \"scrpit\"" },
            { "  script SampleContentValues\n  field size", "  script SampleContentValeus\n  field size", 3,
                "the game's scripts have no class \"SampleContentValeus\"" },
            { place, "  field plaec 1 2.5 -3", 5, "the script has no field \"plaec\"" },
            { place, "  field place 1 2.5", 5, "the field \"place\" takes 3 numbers" },
            { place, "  field place 1 2.5 -3 4", 5, "the field \"place\" takes one value, not a list" },
            { place, "  field place @Child", 5, "the field \"place\" takes no object" },
            { place, "  field tint 1 0.5 0 2", 5, "a colour's numbers run from 0 to 1, not 2 (the field \"tint\")" },
            { place, "  field tint #ff8000", 5, "\"#ff8000\" is no colour \"#rrggbbaa\" of the field \"tint\"" },
            { place, "  field ease curve 1 0, 0 1", 5, "the field \"ease\" takes a curve" },
            { place, "  field ease 0 1", 5, "the field \"ease\" takes a curve" },
            { place, "  field clip Sounds/NoSuchSound", 5, "no AudioClip at the resource path \"Sounds/NoSuchSound\"" },
            { place, "  field clips Sounds/ButtonClickA 3", 5, "no AudioClip at the resource path \"3\"" },
            { place, "  field target @Child:Camera", 5, "the object \"Child\" has nothing of the type Camera" },
            { place, "  field motion @Child:Jump", 5, "the object \"Child\" has no animation clip \"Jump\"" },
            { place, "  field motion @root:Bow", 5, "the object \"root\" has no animation clip \"Bow\"" },
            { "  script SampleContentValues\n  field size", "  emitsphere 0.5\n  script SampleContentValues\n  field size", 3,
                "\"emitsphere\" needs the object's \"particles\" above it" },
            { "  script SampleContentValues\n  field size", "  startcolour 1 0 0\n  script SampleContentValues\n  field size", 3,
                "\"startcolour\" needs the object's \"particles\" above it" },
            { "object Child under root\n  audio\n", "object Child under root\n  audio Sounds/NoSuchSound\n", 22,
                "no sound clip at the resource path \"Sounds/NoSuchSound\"" },
        };
        NerraTest::TemporaryFolder folder;
        int index = 0;
        for (const auto& fault : faults)
        {
            const std::string damaged = folder.Join("Damaged" + std::to_string(index++));
            const std::string content = CopyContent(damaged, fault.replaced, fault.line);
            const ProcessResult stopped = RunProcess(Tool() + " --out '" + damaged + "/Data' --content '" + content + "'", true);
            EXPECT_EQ(1, stopped.status) << fault.line << "\n" << stopped.output;
            const std::string expected = std::string(kValuesFile) + ":" + std::to_string(fault.number) + ": " + fault.reason;
            EXPECT_NE(std::string::npos, stopped.output.find(expected)) << expected << "\n" << stopped.output;
            EXPECT_FALSE(fs::exists(damaged + "/Data/level0")) << fault.line;
        }
    }
}

namespace
{
    // A screen of its own in a copy of Content/ without the shipped screens and popups (laid out by their own
    // check), under a UI root scaler fixed at 768 UI units high: 1363 wide at 1136 x 640, 1024 at 1024 x 768.
    const char* const kLayoutScreen =
        "prefab 1 CheckScreen\n"
        "object root\n"
        "  inactive\n"
        "  script MoveTweener\n"
        "  field target @Drawer\n"
        "object Title under root\n"
        "  position 0 300 0\n"
        "  script UITextWidget\n"
        "  field mWidth 400\n"
        "  field mHeight 60\n"
        "  field mFontSize 32\n"
        "  field mText \"Check\"\n"
        "object Left under root\n"
        "  position -150 0 0\n"
        "  script UITextWidget\n"
        "  field mWidth 200\n"
        "  field mHeight 40\n"
        "object Right under root\n"
        "  position 150 0 0\n"
        "  script UITextWidget\n"
        "  field mWidth 200\n"
        "  field mHeight 40\n"
        "object Edge under root\n"
        "  position 400 -200 0\n"
        "  script UISpriteWidget\n"
        "  field mWidth 100\n"
        "  field mHeight 100\n"
        "object Drawer under root\n"
        "  position 900 0 0\n"
        "  script UISpriteWidget\n"
        "object Parked under root\n"
        "  inactive\n"
        "  position 3000 0 0\n"
        "  script UISpriteWidget\n"
        "object Dimmer under root\n"
        "  script UISpriteWidget\n"
        "  field mWidth 3000\n"
        "  field mHeight 3000\n";

    std::string LayoutContent(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& changes)
    {
        const std::string content = folder + "/Content";
        fs::create_directories(folder);
        fs::copy(NerraBuild::SourcePath("Content"), content, fs::copy_options::recursive);
        for (const char* shipped : { "Screens", "Popups" })
        {
            for (const fs::directory_entry& entry : fs::directory_iterator(content + "/Prefabs/" + shipped))
                fs::remove(entry.path());
        }
        // The scaler's settings after the rig's own.
        std::ifstream in(content + "/Prefabs/UIRig.prefab");
        std::string rig((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string scaler = "  script UIScaleRoot\n";
        const size_t at = rig.find(scaler);
        EXPECT_NE(std::string::npos, at);
        if (at != std::string::npos)
            rig.insert(at + scaler.size(), "  field scalingStyle 1\n  field manualWidth 1363\n  field manualHeight 768\n"
                                           "  field fitWidth false\n  field fitHeight true\n");
        std::ofstream(content + "/Prefabs/UIRig.prefab") << rig;
        std::string screen = kLayoutScreen;
        for (const auto& [from, to] : changes)
        {
            const size_t found = screen.find(from);
            EXPECT_NE(std::string::npos, found) << from;
            if (found != std::string::npos)
                screen.replace(found, from.size(), to);
        }
        std::ofstream(content + "/Prefabs/Screens/CheckScreen.prefab") << screen;
        return content;
    }

    // The laid-out screen passes; moved past the view's edge, one label is named for the narrower view only, two
    // others moved over each other are named together, a text longer than its box and a screen saved active are
    // named; each with the file, the line and the object, status 1. A widget a named tween moves in, one saved
    // inactive, a backdrop over the whole view and a screen the menu manager makes at its start are no fault.
    TEST(ContentFormat, TheLayoutCheckNamesEachObjectOutsideTheViewOrOverAnotherLabel)
    {
        NerraTest::TemporaryFolder folder;
        const std::string good = LayoutContent(folder.Join("Good"), {});
        const ProcessResult passed = RunProcess(Tool() + " --check-layout --content '" + good + "'", true);
        EXPECT_EQ(0, passed.status) << passed.output;
        EXPECT_NE(std::string::npos, passed.output.find("Every screen and popup fits")) << passed.output;

        const std::string damaged = LayoutContent(folder.Join("Damaged"), {
            { "  position 0 300 0\n", "  position 400 300 0\n" },
            { "  position 150 0 0\n", "  position 0 10 0\n" },
            { "\"Check\"", "\"A title far too long for its box\"" },
            { "  inactive\n  script MoveTweener", "  script MoveTweener" },
            // Saved active: screens the menu manager makes at its start and hides after a frame are no fault,
            // but a description one of whose names it does not make is.
            { "  field mHeight 3000\n", "  field mHeight 3000\nprefab 1 OptionsScreen GearScreen\nobject root\n"
                                       "  script MenuScreen\nprefab 1 ShopScreen\nnames SpareScreen\nobject root\n"
                                       "  script MenuScreen\n" },
        });
        const ProcessResult stopped = RunProcess(Tool() + " --check-layout --content '" + damaged + "'", true);
        EXPECT_EQ(1, stopped.status) << stopped.output;
        const std::string file = "Prefabs/Screens/CheckScreen.prefab:";
        const char* const expected[] = {
            ":2: CheckScreen: the screen is saved active, but the game flow opens TitleMenu first",
            ":5: Title: outside the 1024 x 768 view (1024 x 768 UI units, x -512 to 512, y -384 to 384): it spans x 200 "
            "to 600, y 270 to 330",
            ":5: Title: its text \"A title far too long for its box\" at size 32 takes ",
            ":12: Left: overlaps the label Right (line 17): x -250 to -50, y -20 to 20 and x -100 to 100, y -10 to 30",
            ":43: ShopScreen: the screen is saved active, but the game flow opens TitleMenu first",
        };
        for (const char* line : expected)
            EXPECT_NE(std::string::npos, stopped.output.find(file.substr(0, file.size() - 1) + line))
                << line << "\n" << stopped.output;
        EXPECT_EQ(std::string::npos, stopped.output.find("Title: outside the 1136 x 640")) << stopped.output;
        for (const char* fine : { "Edge:", "Drawer:", "Parked:", "Dimmer:", "OptionsScreen:", "GearScreen:", "SpareScreen:" })
            EXPECT_EQ(std::string::npos, stopped.output.find(fine)) << fine << "\n" << stopped.output;
    }
}
