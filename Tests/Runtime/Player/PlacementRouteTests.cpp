// Where the game's behaviours live: a walk over the game's two script assemblies and its shipped content that
// finds each behaviour class nothing creates (no prefab or scene of the content places it, the data tool's own
// game objects do not carry it, and no code of the game adds it), checked against the README's list of what
// the game does not do; and the routes that reach the behaviours the content places, seen working in their
// frames and logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/tokentype.h>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/BuildPaths/BuildPaths.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    namespace fs = std::filesystem;

    std::string ReadText(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The last part of a dotted name: the class a script line or an AddComponent names without its namespace.
    std::string Simple(const std::string& name)
    {
        const size_t dot = name.rfind('.');
        return dot == std::string::npos ? name : name.substr(dot + 1);
    }

    // The classes declared in the sample scripts (Scripts/Sample/), which are outside the walk.
    std::set<std::string> SampleClasses()
    {
        std::set<std::string> classes;
        const std::regex declared(R"(\bclass\s+([A-Za-z_]\w*))");
        for (const auto& entry : fs::recursive_directory_iterator(NerraBuild::SourcePath("Scripts/Sample")))
        {
            if (entry.path().extension() != ".cs")
                continue;
            const std::string text = ReadText(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), declared), end; it != end; ++it)
                classes.insert((*it)[1]);
        }
        return classes;
    }

    // Every behaviour class of the game's assemblies that can be put on an object: derived from the engine's
    // MonoBehaviour, neither abstract nor generic, by its name with its namespace ("Name" or "Space.Name").
    std::set<std::string> GameBehaviours()
    {
        PlayerTest::EnsureEngine();
        std::set<std::string> behaviours;
        for (const char* name : { "Assembly-CSharp-firstpass.dll", "Assembly-CSharp.dll" })
        {
            const std::string path = NerraTest::ManagedDirectory() + "/" + name;
            MonoAssembly* assembly = mono_domain_assembly_open(mono_get_root_domain(), path.c_str());
            EXPECT_NE(nullptr, assembly) << path;
            if (assembly == nullptr)
                continue;
            MonoImage* image = mono_assembly_get_image(assembly);
            const int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
            for (int row = 1; row <= types; ++row)
            {
                MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | uint32_t(row));
                if (klass == nullptr || std::string(mono_class_get_name(klass)).find('`') != std::string::npos ||
                    (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0)
                    continue;
                bool behaviour = false;
                for (MonoClass* k = mono_class_get_parent(klass); k != nullptr && !behaviour; k = mono_class_get_parent(k))
                    behaviour = std::string(mono_class_get_namespace(k)) == "NerraEngine" &&
                                std::string(mono_class_get_name(k)) == "MonoBehaviour";
                if (!behaviour)
                    continue;
                const std::string space = mono_class_get_namespace(klass);
                behaviours.insert(space.empty() ? mono_class_get_name(klass) : space + "." + mono_class_get_name(klass));
            }
        }
        return behaviours;
    }

    // What the content creates: the classes of every `script` line of the prefabs and stages the data tool
    // writes from the folder, but the sample prefabs (only the sample start-ups load them).
    void AddContentClasses(const std::string& content, std::set<std::string>& created)
    {
        const std::regex script(R"(^\s*script\s+([A-Za-z_][\w.]*))");
        for (const char* folder : { "Prefabs", "Stages" })
        {
            if (!fs::is_directory(content + "/" + folder))
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(content + "/" + folder))
            {
                const std::string file = entry.path().filename().string();
                const std::string extension = entry.path().extension().string();
                if ((extension != ".prefab" && extension != ".scene") || file.rfind("Sample", 0) == 0)
                    continue;
                std::istringstream lines(ReadText(entry.path()));
                std::smatch match;
                for (std::string line; std::getline(lines, line);)
                    if (std::regex_search(line, match, script))
                        created.insert(match[1]);
            }
        }
        // The data tool's own game objects: level 0's start-up, the sounds' loop table and the menus' atlas.
        for (const char* name : { SampleData::kGameStartupScriptClass, SampleData::kGameServicesScriptClass,
                 "SoundLibrary", "UISpriteAtlas" })
            created.insert(name);
    }

    // The game's scripts outside Scripts/Sample/, a line each, comments left out.
    std::vector<std::vector<std::string>> GameScriptLines()
    {
        std::vector<std::vector<std::string>> files;
        const fs::path scripts = NerraBuild::SourcePath("Scripts");
        for (const auto& entry : fs::recursive_directory_iterator(scripts))
        {
            if (entry.path().extension() != ".cs" ||
                fs::relative(entry.path(), scripts).string().rfind("Sample/", 0) == 0)
                continue;
            files.emplace_back();
            std::istringstream lines(ReadText(entry.path()));
            for (std::string line; std::getline(lines, line);)
            {
                const size_t comment = line.find("//");
                if (comment != std::string::npos)
                    line.erase(comment);
                files.back().push_back(line);
            }
        }
        return files;
    }

    // How often the text calls the name (`name(` or `name<...>(`): after `qualifier.` when one is given
    // ("." alone: after any object), else with no `.` or word character before it.
    int CallsOf(const std::string& text, const std::string& name, const std::string& qualifier)
    {
        const std::string wanted = qualifier.empty() ? name : qualifier + "." + name;
        int calls = 0;
        for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1))
        {
            const char before = at == 0 ? ' ' : text[at - 1];
            if (qualifier != "." && (std::isalnum(static_cast<unsigned char>(before)) || before == '_' ||
                                        (qualifier.empty() && before == '.')))
                continue;
            size_t next = at + wanted.size();
            while (next < text.size() && text[next] == ' ')
                ++next;
            if (next < text.size() && (text[next] == '(' || text[next] == '<'))
                ++calls;
        }
        return calls;
    }

    // What the game's code adds: each class named by an AddComponent, or by one of the game's generic helpers
    // that add their type argument, in the game's scripts outside Scripts/Sample/, in a method that something
    // runs: a message method the engine calls, a constructor, or a method the game's code calls by its name (a
    // static one as `Class.Method(` or as `Method(` in its own file, another also as `Method(` or `.Method(`
    // anywhere). A helper only the samples call creates nothing.
    void AddCodeClasses(std::set<std::string>& created)
    {
        const std::regex generic(
            R"(\b(?:AddComponent|CreateReceiver|CreateBehaviour|MakeReceiver|Begin|BeginSize|AddChild|AddChildWithComponent|GetOrAddComponent)\s*<\s*([A-Za-z_][\w.]*)\s*>)");
        const std::regex typed(R"(\bAddComponent\s*\(\s*typeof\s*\(\s*([A-Za-z_][\w.]*)\s*\))");
        // A method's or constructor's first line: a type and a name before "(", no statement keyword first and no
        // ";" after it.
        const std::regex method(
            R"(^\s*((?:(?:public|private|protected|internal|static|override|virtual|sealed|new|unsafe|extern)\s+)*)([\w.<>\[\],]+\s+)?([A-Za-z_]\w*)\s*(?:<[^>]*>)?\s*\([^;]*$)");
        const std::regex statement(R"(^\s*(?:if|else|while|for|foreach|switch|return|new|catch|using|lock|throw|yield|await)\b)");
        const std::regex accessor(R"(^\s*(?:get|set|add|remove)\b)");
        const std::regex declaredClass(R"(\bclass\s+([A-Za-z_]\w*))");
        const std::set<std::string> messages = { "Awake", "Start", "Update", "LateUpdate", "FixedUpdate",
            "OnEnable", "OnDisable", "OnDestroy", "OnGUI", "OnApplicationPause", "OnApplicationQuit",
            "OnLevelWasLoaded", "OnPreRender", "OnPostRender", "OnRenderObject", "OnWillRenderObject" };
        const std::vector<std::vector<std::string>> files = GameScriptLines();
        std::vector<std::string> texts;
        for (const std::vector<std::string>& lines : files)
        {
            texts.emplace_back();
            for (const std::string& line : lines)
                texts.back() += line + "\n";
        }
        for (size_t f = 0; f < files.size(); ++f)
        {
            const std::vector<std::string>& lines = files[f];
            std::string className, methodName;
            bool isStatic = false, inMethod = false;
            std::smatch found;
            for (size_t l = 0; l < lines.size(); ++l)
            {
                const std::string& line = lines[l];
                if (std::regex_search(line, found, declaredClass))
                    className = found[1];
                else if (std::regex_search(line, accessor))
                    inMethod = false;
                else if (!std::regex_search(line, statement) && std::regex_search(line, found, method) &&
                         line.find('=') == std::string::npos && (found[1].length() > 0 || found[2].matched))
                {
                    isStatic = found[1].str().find("static") != std::string::npos;
                    methodName = found[3];
                    // A constructor runs with its class; a property's accessors are not followed.
                    inMethod = methodName != className;
                }
                std::vector<std::string> types;
                for (const std::regex* pattern : { &generic, &typed })
                    for (std::sregex_iterator it(line.begin(), line.end(), *pattern), end; it != end; ++it)
                        types.push_back(Simple((*it)[1]));
                if (types.empty())
                    continue;
                bool runs = !inMethod || messages.count(methodName) != 0;
                for (size_t g = 0; g < texts.size() && !runs; ++g)
                    runs = CallsOf(texts[g], methodName, className) > 0 ||
                           ((!isStatic || g == f) && CallsOf(texts[g], methodName, "") > (g == f ? 1 : 0)) ||
                           (!isStatic && CallsOf(texts[g], methodName, ".") > 0);
                if (runs)
                    created.insert(types.begin(), types.end());
            }
        }
    }

    // The game's behaviour classes that nothing creates, given the content folder the data tool reads.
    std::vector<std::string> Uncreated(const std::string& content)
    {
        std::set<std::string> created;
        AddContentClasses(content, created);
        AddCodeClasses(created);
        const std::set<std::string> samples = SampleClasses();
        std::vector<std::string> uncreated;
        for (const std::string& behaviour : GameBehaviours())
            if (samples.count(Simple(behaviour)) == 0 && created.count(behaviour) == 0 &&
                created.count(Simple(behaviour)) == 0)
                uncreated.push_back(behaviour);
        return uncreated;
    }

    // The README's list of the behaviours the game does not create: the lines "  - `Class`..." below its line
    // "- Behaviours nothing in the shipped game creates".
    std::vector<std::string> ReadmeList(const std::string& readme)
    {
        std::vector<std::string> listed;
        std::istringstream lines(readme);
        bool inside = false;
        const std::regex item(R"(^  - `([A-Za-z_][\w.]*)`)");
        std::smatch match;
        for (std::string line; std::getline(lines, line);)
        {
            if (line.rfind("- Behaviours nothing in the shipped game creates", 0) == 0)
                inside = true;
            else if (inside && std::regex_search(line, match, item))
                listed.push_back(match[1]);
            else if (inside && line.rfind("  ", 0) != 0)
                inside = false;
        }
        return listed;
    }

    std::string Joined(const std::vector<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names)
            text += "  " + name + "\n";
        return text;
    }
}

// Every behaviour of the game that nothing creates is one the README's list names, and every class that list
// names is one of the game's behaviours that nothing creates (a class placed since, or renamed, leaves it).
TEST(PlacementRoute, EveryBehaviourNothingCreatesIsInTheReadmesList)
{
    const std::vector<std::string> uncreated = Uncreated(NerraBuild::SourcePath("Content"));
    const std::vector<std::string> listed = ReadmeList(ReadText(NerraBuild::SourcePath("README.md")));
    ASSERT_FALSE(listed.empty()) << "no list in README.md";
    std::vector<std::string> unlisted, stale;
    for (const std::string& name : uncreated)
        if (std::find(listed.begin(), listed.end(), name) == listed.end())
            unlisted.push_back(name);
    for (const std::string& name : listed)
        if (std::find(uncreated.begin(), uncreated.end(), name) == uncreated.end())
            stale.push_back(name);
    EXPECT_TRUE(unlisted.empty()) << "created by nothing, missing from README.md's list:\n" << Joined(unlisted);
    EXPECT_TRUE(stale.empty()) << "in README.md's list but created or no behaviour of the game:\n" << Joined(stale);
    EXPECT_EQ(listed.size(), std::set<std::string>(listed.begin(), listed.end()).size()) << "a class listed twice";
}

// A copy of the content whose fighters lose their blob shadow caster: the walk names the class as created by
// nothing, and it is not in the README's list.
TEST(PlacementRoute, TheWalkNamesTheCasterOnceTheFightersLoseIt)
{
    NerraTest::TemporaryFolder folder;
    const std::string content = folder.Join("Content");
    fs::copy(NerraBuild::SourcePath("Content"), content, fs::copy_options::recursive);
    int removed = 0;
    for (const auto& entry : fs::directory_iterator(content + "/Prefabs/Fighters"))
    {
        std::istringstream lines(ReadText(entry.path()));
        std::string kept;
        bool dropping = false;
        for (std::string line; std::getline(lines, line);)
        {
            const bool caster = line == "  script BlobShadowCaster";
            if (caster)
                ++removed;
            // The script's fields go with it.
            dropping = caster || (dropping && line.rfind("  field ", 0) == 0);
            if (!dropping)
                kept += line + "\n";
        }
        std::ofstream(entry.path()) << kept;
    }
    ASSERT_GT(removed, 0) << "no fighter carries the caster";
    const std::vector<std::string> before = Uncreated(NerraBuild::SourcePath("Content"));
    const std::vector<std::string> after = Uncreated(content);
    EXPECT_EQ(before.end(), std::find(before.begin(), before.end(), "BlobShadowCaster"));
    ASSERT_NE(after.end(), std::find(after.begin(), after.end(), "BlobShadowCaster")) << Joined(after);
    const std::vector<std::string> listed = ReadmeList(ReadText(NerraBuild::SourcePath("README.md")));
    EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), "BlobShadowCaster"));
    // Only the caster changed.
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    EXPECT_EQ(std::vector<std::string>{ "BlobShadowCaster" }, added);
}

// The route fight-shadows: on a tablet-sized screen the start-up turns the projected shadows on; the stage's
// ground draws through the receiver's material (its texture's colour alone, unlit), and under each fighter,
// where the replay logs the ground, it is darkened by the casters' strength 0.6 (to 0.4 of its colour) by the
// shadow the fighters' shapes cast into the shadow texture. Before it the main camera's start-up makes its
// screen cover, which removes itself.
TEST(PlacementRoute, TheFightersCastTheProjectedShadowsOnTheStagesGround)
{
    using namespace GameRunTest;
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route fight-shadows");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ((std::vector<int>{ 1, 2, 4, 3, 7 }), States(run.output)) << run.output;
    ExpectCleanOutput(run);
    EXPECT_NE(std::string::npos, run.output.find("AppBootstrap: shadows\n")) << run.output;

    // The route's screen, not the 1136 x 640 one ReadShot expects.
    Shot shot;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(folder.Join("Screenshots/shadows.png"), shot.rgba, shot.width, shot.height, error)) << error;
    ASSERT_EQ(2048, shot.width);
    ASSERT_EQ(1152, shot.height);

    // The main camera's screen cover: one made at start-up, and gone again (it covers the start-up's first
    // frame, which shows nothing yet).
    const size_t covers = run.output.find("ScreenCover: covers the screen\n");
    ASSERT_NE(std::string::npos, covers) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("ScreenCover: covers the screen\n", covers + 1)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ScreenCover: removed\n", covers)) << run.output;
    const std::vector<Point> ground = LoggedPoints(run.output, "BattleReplay: the ground under the fighters is shown at");
    ASSERT_EQ(2u, ground.size()) << run.output;
    // The stage's ground texture (the stone body colour 0.5, 0.38, 0.3).
    const int open[3] = { 128, 97, 77 };
    const auto near = [](const uint8_t* pixel, const int expected[3], float share) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(pixel[c] - expected[c] * share) > 4.0f)
                return false;
        return true;
    };
    for (const Point& under : ground)
    {
        ASSERT_TRUE(under.x >= 0 && under.x < shot.width && under.y >= 0 && under.y < shot.height);
        const uint8_t* shaded = shot.At(under.x, under.y);
        EXPECT_TRUE(near(shaded, open, 0.4f)) << "under the fighter at " << under.x << ", " << under.y << ": "
                                              << int(shaded[0]) << " " << int(shaded[1]) << " " << int(shaded[2]);
        // The open ground 350 pixels out to the side on the same row.
        const int side = under.x < shot.width / 2 ? under.x - 350 : under.x + 350;
        const uint8_t* beside = shot.At(side, under.y);
        EXPECT_TRUE(near(beside, open, 1.0f)) << "the open ground at " << side << ": " << int(beside[0]) << " "
                                              << int(beside[1]) << " " << int(beside[2]);
    }
}
