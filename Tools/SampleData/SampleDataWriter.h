#pragma once
// Writes the sample data folder the player runs on: "mainData" with the global managers, the "Diffuse"
// shader and level 0 (its root animates its child "Fighter" with a looping clip), "sharedassets0.assets" with a compressed sample mesh, "nerra default resources"
// with the engine's built-in shaders and primitive meshes, and Managed/ with the compiled assemblies and the
// script runtime's domain configuration file (copied from beside them).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class BinaryWriteTransfer;
class Object;
class PersistentManager;
class ResourceManager;
class Texture2D;
class Transform;
namespace Nerra
{
    class GameObject;
}

namespace SampleData
{
    // The class of Assembly-CSharp whose behaviour sits on level 0's root object.
    constexpr const char* kSampleScriptClass = "SampleGreeter";
    // The looping clip level 0's root plays on its child "Fighter", and the script there that reports
    // the child's position.
    constexpr const char* kSampleClipName = "FighterSway";
    // The method of the root's script that the clip's events (at 0, 0.5 and 1 of each loop) call, with the
    // event's time.
    constexpr const char* kSampleClipEventMethod = "OnSwayMark";
    constexpr const char* kSampleFighterScriptClass = "SampleFighter";
    // Level 0's walking character: an Animator over the generic avatar playing the walk controller,
    // and the script that starts it walking and reports its state and position.
    constexpr const char* kSampleWalkerObject = "Walker";
    constexpr const char* kSampleWalkerScriptClass = "SampleWalker";
    // Level 0's object whose script starts the game's outside services from the service settings file of
    // the data folder ("key=value" lines; an empty value leaves that service off).
    constexpr const char* kSampleServicesObject = "Services";
    constexpr const char* kSampleServicesScriptClass = "SampleServices";
    // The in-game log console on the level's root object.
    constexpr const char* kSampleConsoleScriptClass = "Console";
    constexpr const char* kSampleConsoleScriptNamespace = "Vintar.Diagnostics";
    constexpr const char* kServiceSettingsFile = "ServiceSettings.txt";
    // The assemblies copied into Managed/: the engine, the two modules that ship beside it, the game's
    // first-pass module and the game.
    constexpr const char* kSampleAssemblies[] = { "NerraEngine.dll", "NerraScript.Lang.dll", "NerraUtilitiesWP8.dll",
        "Assembly-CSharp-firstpass.dll", "Assembly-CSharp.dll" };

    // The demo scene that can be level 0 instead of the sample scene: a camera over a flip-book quad
    // ("SheetQuad", a 4 x 2 sheet of eight flat colours played once at 8 frames a second) on the left and a
    // scrolling quad ("ScrollQuad", two texels wide, moving 1 a second) on the right, on a grey background.
    // Its start-up script drives time at 1/8 s a frame, covers the screen for one frame and saves frames 1 to
    // kSpriteSheetDemoShots as "sheetdemo-<frame>.png" in the documents folder (the player writes them from frame 2).
    constexpr const char* kSpriteSheetDemoLevel = "SpriteSheetDemo";
    constexpr const char* kSpriteSheetDemoScriptClass = "SampleSheetDemo";
    constexpr int kSpriteSheetDemoShots = 11;
    constexpr const char* kSpriteSheetDemoShotPrefix = "sheetdemo-";
    // A level 0 of its own: a start-up that builds a UI of the toolkit and asks for its frame kUIDemoShotFrame
    // (counted from the one it starts in) as kUIDemoShotFile in the documents folder.
    constexpr const char* kUIDemoLevel = "UIDemo";
    constexpr const char* kUIDemoScriptClass = "SampleUIDemo";
    constexpr const char* kUIDemoShotFile = "uidemo.png";
    constexpr int kUIDemoShotFrame = 10;
    // A level 0 of its own: a start-up that builds a fighter casting a blob shadow on a ground and asks for
    // frames 10 and 14 (the fighter moved between them) as "shadowdemo-1.png" and "shadowdemo-2.png".
    constexpr const char* kShadowDemoLevel = "ShadowDemo";
    constexpr const char* kShadowDemoScriptClass = "SampleShadowDemo";
    // The demo's skinned shadow shape among the resources.
    constexpr const char* kShadowDemoShapeResource = "ShadowDemo/Shape";
    // The fighters' shadow shape (the same square), for the prefabs' "shadowshape".
    constexpr const char* kShadowShapeResource = "Shadows/Shape";
    // A level 0 of its own: a start-up that builds the effect showcase on a ground, an effect prefab and its
    // pool, logs the showcase's sweep and the pooled copies in use, and asks for a frame as kEffectDemoShotFile.
    constexpr const char* kEffectDemoLevel = "EffectDemo";
    constexpr const char* kEffectDemoScriptClass = "SampleEffectDemo";
    constexpr const char* kEffectDemoShotFile = "effectdemo.png";
    // Levels 0 of their own whose start-up script builds the whole scene, each asking for frames as PNGs in the
    // documents folder and logging what it saw (the scripts' comments say which): a vertical and a horizontal
    // recycling list over a counting source of 200 items of two kinds, the cover-fit panel over the menus' rig, an atlas sprite quad beside a viewport camera, the trail samples, and a camera whose image goes
    // through the blit effect with an inverting shader. They get kDemoShaders besides the usual data.
    constexpr const char* kListDemoLevel = "ListDemo";
    constexpr const char* kListDemoScriptClass = "SampleListDemo";
    constexpr const char* kCoverPanelDemoLevel = "CoverPanelDemo";
    constexpr const char* kCoverPanelDemoScriptClass = "SampleCoverPanelDemo";
    constexpr const char* kAtlasViewportDemoLevel = "AtlasViewportDemo";
    constexpr const char* kAtlasViewportDemoScriptClass = "SampleAtlasViewportDemo";
    constexpr const char* kTrailSamplesDemoLevel = "TrailSamplesDemo";
    constexpr const char* kTrailSamplesDemoScriptClass = "SampleTrailSamplesDemo";
    constexpr const char* kTrailSamplesDemoShotFile = "trailsamples.png";
    constexpr const char* kBlitEffectDemoLevel = "BlitEffectDemo";
    constexpr const char* kBlitEffectDemoScriptClass = "SampleBlitEffectDemo";
    // The game's own start on a level: a test fight through the launcher, or the game flow's title.
    constexpr const char* kTestFightDemoLevel = "TestFightDemo";
    constexpr const char* kTestFightDemoScriptClass = "SampleTestFight";
    constexpr const char* kGameFlowDemoLevel = "GameFlowDemo";
    constexpr const char* kGameFlowDemoScriptClass = "SampleGameFlow";
    // The quick start: the game server of the service settings, then the game's quick-start behaviour.
    constexpr const char* kQuickStartDemoLevel = "QuickStartDemo";
    constexpr const char* kQuickStartDemoScriptClass = "SampleQuickStart";
    constexpr const char* kQuickStartScriptClass = "QuickStartBehaviour";
    struct ScriptDemoLevel
    {
        const char* level;
        const char* scriptClass;
    };
    constexpr ScriptDemoLevel kScriptDemoLevels[] = { { kListDemoLevel, kListDemoScriptClass },
        { kCoverPanelDemoLevel, kCoverPanelDemoScriptClass },
        { kAtlasViewportDemoLevel, kAtlasViewportDemoScriptClass }, { kTrailSamplesDemoLevel, kTrailSamplesDemoScriptClass },
        { kBlitEffectDemoLevel, kBlitEffectDemoScriptClass }, { kTestFightDemoLevel, kTestFightDemoScriptClass },
        { kGameFlowDemoLevel, kGameFlowDemoScriptClass }, { kQuickStartDemoLevel, kQuickStartDemoScriptClass } };
    // The script demos' shaders from Tools/SampleData, found by name: a flat texture (whose scale and offset
    // apply) and an image pass that inverts the colours.
    struct DemoShader
    {
        const char* source;
        const char* name;
    };
    constexpr DemoShader kDemoShaders[] = { { "SampleUnlitTexture.shader", "Sample/UnlitTexture" },
        { "SampleInvertColour.shader", "Hidden/InvertColour" } };
    constexpr uint8_t kSpriteSheetDemoStripes[2][3] = { { 255, 128, 0 }, { 0, 128, 255 } };
    // The sheet's cells in frame order (top row first), RGB.
    constexpr uint8_t kSpriteSheetDemoColours[8][3] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 0 },
        { 255, 0, 255 }, { 0, 255, 255 }, { 255, 255, 255 }, { 128, 64, 0 } };
    // Known level-0 scenes: empty (the sample scene) and the demo.
    bool IsKnownFirstLevel(const std::string& name);
    // The start-up script class of a level of kScriptDemoLevels; null for any other name.
    const char* ScriptDemoClass(const std::string& level);

    // Each field travels in FormatOptions' text.
    struct Options
    {
        std::string dataFolder;      // the folder written, named Data inside the bundle
        std::string managedSource;   // where the compiled assemblies are
        std::string shaderSource;    // where the built-in shader texts are; empty: the source tree's
        bool writeMainData = true;   // false: a folder with Managed/ only
        // The behaviour on level 0's root object, and the path of a further assembly that holds it
        // (copied beside the others and loaded after them); empty: the class is in Assembly-CSharp.
        std::string scriptClass = kSampleScriptClass;
        std::string scriptAssembly;
        // Level 0's root carries the in-game log console; false leaves it out (for a scene whose GUI passes
        // must see only their own behaviours).
        bool logConsole = true;
        // A behaviour added to the lit corner's camera after its own scripts (Assembly-CSharp); empty: none. The
        // four-circle effect (kCircleMaskScriptClass) gets a material of its shader and the sample circles.
        std::string cameraScript;
        // The player settings' GPU skinning flag (skinned meshes deform on an ES 3 device); it allows ES 3 too.
        bool gpuSkinning = false;
        // The build settings' debug flag (the engine's default): the game shows its developer buttons; false
        // writes a release build.
        bool debugBuild = true;
        // The player settings allow OpenGL ES 3 (the player tries it first, then ES 2); else ES 2 only.
        bool allowGLES3 = false;
        // The rendering path of the lit corner's camera: 1 forward, 2 deferred (the pre-pass loop).
        int cameraRenderingPath = 1;
        // A folder of PEM root certificates packed as the text assets of kTrustedRootFolder; empty: none.
        std::string trustedRootFolder;
        // The scene of level 0 by name: empty for the sample scene, kSpriteSheetDemoLevel, kUIDemoLevel,
        // kShadowDemoLevel, kEffectDemoLevel or a level of kScriptDemoLevels.
        std::string firstLevel;
        // The folder of the game's descriptions (Prefabs/, Stages/); empty: the source tree's Content.
        std::string contentFolder;
        // The folder of the sprites' pictures drawn at build time ("<name>.png", --draw-sprites); empty: the
        // build folder's Sprites.
        std::string spritePictureFolder;
        // Level 0's start-up object carries the game's start-up (kGameStartupScriptClass), which starts the game
        // flow and so loads the title stage a frame later; false: the sample start-up, which sets the services
        // up and leaves the level in place (for tests of what stands on it). The tool writes the game's.
        bool gameStartup = false;
        // The layout check (LayoutCheck.h) of the screens and popups once the prefabs are made: its faults fail the
        // write, one a line.
        bool checkLayout = false;
        // Further levels after level 0, by name: level n is the file "level<n-1>" with one root game
        // object named after the level.
        std::vector<std::string> levels;
        // The service settings file's lines, in order; empty values by default.
        std::vector<std::pair<std::string, std::string>> serviceSettings = { { "FlurryApiKey", "" },
            { "FlurryAppVersion", "" }, { "ChartboostAppId", "" }, { "ChartboostAppSignature", "" }, { "InmobiAppId", "" },
            { "RemoteSettingsAddress", "" }, { "RegistrationRegisterAddress", "" }, { "RegistrationUnregisterAddress", "" },
            { "PluginBridgeIdentifier", "" }, { "GameServerAddress", "" }, { "SocialAppId", "" }, { "SocialPermissions", "" }, { "SocialGraphAddress", "" } };
    };

    // The objects of one serialized file, made in memory with the ids of their local identifiers (1, 2 ...)
    // under the file's name; destroyed from memory with the builder.
    class FileBuilder
    {
    public:
        FileBuilder(PersistentManager& manager, const std::string& name);
        ~FileBuilder();
        FileBuilder(const FileBuilder&) = delete;
        FileBuilder& operator=(const FileBuilder&) = delete;

        // local 0: the next local after the last one made.
        Object* Make(int classID, int local = 0);
        // A game object with a Transform, under parent when one is given.
        Nerra::GameObject* MakeGameObject(const char* name, Transform* parent);
        bool Write(const std::string& path, std::string& error);
        const std::vector<Object*>& GetObjects() const { return m_Objects; }
        // Fields written after the object's own.
        void ExtendBody(Object& object, std::function<void(BinaryWriteTransfer&)> after);
        // Takes the objects of the hierarchy that were made at run time (by a script building part of the
        // prefab) into the file at the next locals, with the scripts of their behaviours; false when one of
        // them belongs to another file already.
        bool AdoptHierarchy(Nerra::GameObject& root, std::string& error);

    private:
        bool Adopt(Object& object, std::string& error);

        PersistentManager& m_Manager;
        std::string m_Name;
        std::vector<Object*> m_Objects;
        std::vector<int> m_Locals;
        std::vector<int> m_Adopted;
        std::map<int, std::function<void(BinaryWriteTransfer&)>> m_Extensions;
    };

    // Sets up the object model of this process for writing (once).
    void PrepareObjectModel();
    // The local identifier of the error shader in the built-in resource file.
    constexpr int kErrorShaderLocal = 17;
    // "sharedassets0.assets": its preload list and the sample mesh (compression level 2).
    constexpr int kPreloadDataLocal = 1;
    constexpr int kSampleMeshLocal = 2;
    constexpr const char* kSampleMeshName = "SampleSphere";
    // The built-in soft disc ("Soft.psd", the default spot cookie): its local identifier and size.
    constexpr int kSoftDiscLocal = 10001;
    constexpr int kSoftDiscSize = 64;
    // The built-in dynamic font "Arial.ttf" (Debian's DejaVuSans.ttf unchanged, family "DejaVu Sans", size 16), its
    // Alpha8 glyph texture and its material on "Font.shader", at their local identifiers.
    constexpr int kFontMaterialLocal = 10100;
    constexpr int kFontShaderLocal = 10101;
    constexpr int kBuiltinFontLocal = 10102;
    constexpr int kFontTextureLocal = 10103;
    constexpr const char* kBuiltinFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    bool AddBuiltinFont(FileBuilder& resources, const Options& options, std::string& error);
    // The built-in skin "GameSkin/GameSkin.guiskin" (a script object of the engine's "GUISkin" script, its
    // script at 12001) and its textures 11001 to 11026: flat colours with a darker border.
    constexpr int kBuiltinSkinLocal = 11000;
    constexpr int kBuiltinSkinScriptLocal = 12001;
    bool AddBuiltinSkin(FileBuilder& resources, std::string& error);

    // Adds the soft disc to a built-in resource file at its local identifier; null when it cannot be made.
    Texture2D* AddSoftDisc(FileBuilder& file);

    // The cameras' depth-texture and depth-normals replacement shaders in the built-in resource file.
    constexpr int kDepthTextureShaderLocal = 61;
    constexpr int kDepthNormalsShaderLocal = 62;
    // The pre-pass loop's depth and normals combining shader.
    constexpr int kCombineDepthNormalsShaderLocal = 65;
    // The blit copy shader of the built-in resource file.
    constexpr int kBlitCopyShaderLocal = 66;
    // The pre-pass light and shadow-collection shaders and the screen-space shadow blurs.
    constexpr int kPrePassLightingShaderLocal = 63;
    constexpr int kPrePassCollectShadowsShaderLocal = 64;
    constexpr int kShadowBlurShaderLocal = 60;
    constexpr int kShadowBlurRotatedShaderLocal = 67;
    // The lens-flare and halo shaders in the built-in resource file.
    constexpr int kFlareShaderLocal = 102;
    constexpr int kHaloShaderLocal = 105;

    // The default sprite shader and material of the built-in resource file.
    constexpr int kSpriteShaderLocal = 10753;
    constexpr int kSpriteMaterialLocal = 10754;
    // The sample sprite's picture (16 x 16, in this folder) and its game object in the level.
    constexpr const char* kSampleSpritePicture = "SampleSprite.png";
    constexpr const char* kSampleSpriteObject = "Sprite";

    // The GUI texture shader of the built-in resource file.
    constexpr int kGUITextureShaderLocal = 9002;
    // The GUI clip shaders: images and backgrounds, text, and the blit.
    constexpr int kGUIClipShaderLocal = 9000;
    constexpr int kGUIClipTextShaderLocal = 9001;
    constexpr int kGUIBlitShaderLocal = 9003;
    // The UI canvases' shader: "_MainTex" times the vertex colour, with the canvas depth test and stencil.
    constexpr int kUIShaderLocal = 9004;
    // The terrain's splat passes: four layers through "_Control", the later passes added.
    constexpr int kTerrainFirstPassShaderLocal = 10901;
    constexpr int kTerrainAddPassShaderLocal = 10902;
    // The terrain's detail shaders: billboard grass, vertex-lit detail meshes and waving grass meshes.
    constexpr int kTerrainDetailBillboardShaderLocal = 10903;
    constexpr int kTerrainDetailVertexLitShaderLocal = 10904;
    constexpr int kTerrainDetailWavingShaderLocal = 10905;
    // The trees' shader ("Nature/Tree Flat": the texel times "_Color", unlit) and the shader it names as its
    // "BillboardShader", which pictures the trees for the distant billboards.
    constexpr int kTreeShaderLocal = 10906;
    constexpr int kTreeImposterShaderLocal = 10907;
    // The distant trees' camera-facing quads over the imposter pictures.
    constexpr int kBillboardTreeShaderLocal = 10908;
    // The fighters' highlight material mode: the texel times "_Color" lifted halfway to white, unlit.
    constexpr int kFighterHighlightShaderLocal = 10909;
    // The lit corner of level 0: its camera (with a GUI layer and the HUD script), sun, textured cube (the
    // picture, in this folder, holds two colours side by side) and ground grid.
    constexpr const char* kSampleCameraObject = "Camera";
    constexpr const char* kSampleHudScriptClass = "SampleHud";
    constexpr const char* kSampleOverlayScriptClass = "SampleOverlay";
    constexpr const char* kSampleSunObject = "Sun";
    constexpr const char* kSampleCubeObject = "Cube";
    constexpr const char* kSampleCubePicture = "SampleCube.png";
    constexpr const char* kSampleGroundObject = "Ground";
    // The cube has a box collider; beside it, game objects with a sphere and a capsule collider only.
    constexpr const char* kSampleBallObject = "Ball";
    constexpr const char* kSamplePillarObject = "Pillar";
    // Far beside them, a body of mass 2 without gravity that its constant force turns about y.
    constexpr const char* kSampleSpinnerObject = "Spinner";
    // Farther beside them, a sphere of radius 0.5 with a body, its centre 3 m above the top of a static floor
    // box (top at y = 0); both carry the script that logs each "OnCollisionEnter" with its fixed step.
    constexpr const char* kSampleDropFloorObject = "DropFloor";
    constexpr const char* kSampleDropBallObject = "DropBall";
    constexpr const char* kSampleContactScriptClass = "SampleContactLogger";
    // Two box colliders without renderers on the camera's line of sight: a 1 m box whose near face is 29.5 m
    // ahead of the camera and a 2 m box behind it.
    constexpr const char* kSampleNearBoxObject = "NearBox";
    constexpr const char* kSampleFarBoxObject = "FarBox";
    // The camera is the listener: its script measures the RMS of the tone in what it hears (the title's music
    // loop plays too) and logs it once after 30 frames. Beside it a source plays on awake, looping, the tone Tools writes: a 16-bit mono WAV of one second
    // of a 441 Hz sine of amplitude kSampleToneAmplitude, 2D, decompressed on load, at volume kSampleToneVolume.
    constexpr const char* kSampleEarScriptClass = "SampleEar";
    constexpr const char* kSampleSpeakerObject = "Speaker";
    constexpr const char* kSampleToneClip = "SampleTone";
    constexpr double kSampleToneAmplitude = 0.5;
    constexpr float kSampleToneVolume = 0.6f;

    // The source folder of the stage scenes below Content, written as levels after Options::levels.
    constexpr const char* kStageFolder = "Stages";
    // The tag the sample data adds, the first user tag: the objects of the tagged-material animator.
    constexpr const char* kCurveAnimatedTag = "CurveAnimated";
    // The source folder of the game's sound descriptions below Content, each rendered to a clip at its resource
    // path; the sounds manager's loop table among the resources, a prefab whose SoundLibrary holds an entry per
    // loop the descriptions give an id.
    constexpr const char* kSoundFolder = "Sounds";
    constexpr const char* kSoundLibraryPath = "Audio/SoundLibrary";
    // Left of the cube, behind the sign, a 33 x 33 terrain over x 14..18, z 10..14 ramping from 0 to 8 along z,
    // drawn with one layer of a solid colour through the splat first pass (unlit), casting no shadows.
    constexpr const char* kSampleTerrainObject = "Terrain";
    inline const Vector3f kSampleTerrainPosition(14.0f, 0.0f, 10.0f);
    inline const ColorRGBA32 kSampleTerrainColor(90, 160, 60, 255);
    // The terrain's two tree prototypes: inactive prefabs in level 0, each a box standing on its origin in one
    // flat colour, with a Tree component.
    struct SampleTreePrefab
    {
        const char* name;
        Vector3f size;
        ColorRGBA32 color;
    };
    inline const SampleTreePrefab kSampleTreePrefabs[2] = {
        { "SampleTreeTall", Vector3f(0.4f, 1.2f, 0.4f), ColorRGBA32(30, 90, 160, 255) },
        { "SampleTreeBush", Vector3f(0.8f, 0.6f, 0.8f), ColorRGBA32(200, 80, 40, 255) },
    };
    // The trees on the terrain, by prototype and world x and z, standing on the ramp; near enough to the camera
    // to draw as their meshes. The third, a bush, stands at the ramp's foot, where the lit ground meets it, and
    // throws its shadow onto that ground beside the terrain.
    struct SampleTreePlace
    {
        int prototype;
        float x;
        float z;
    };
    inline const SampleTreePlace kSampleTreePlaces[3] = { { 0, 17.5f, 12.5f }, { 1, 17.0f, 11.5f }, { 1, 17.6f, 10.0f } };
    // Where the lit corner shows the sample sprite.
    constexpr const char* kSampleSignObject = "Sign";
    // The lit corner's particle system, right of and above the cube, and its script, which takes the
    // screenshot "particles.png" into the documents folder in its 30th frame.
    constexpr const char* kSampleParticlesObject = "Sparks";
    inline const Vector3f kSampleParticlesPosition(21.5f, 4.0f, 8.0f);
    constexpr float kSampleParticlesSize = 0.5f;
    inline const ColorRGBA32 kSampleParticlesColor(255, 128, 0, 255);
    constexpr uint32_t kSampleParticlesSeed = 1234;
    constexpr const char* kSampleParticleShotScriptClass = "SampleParticleShot";
    constexpr const char* kSampleParticleShotFile = "particles.png";
    // The four-circle effect as --camera-script adds it: its circles' centres (uv units of the picture, origin
    // bottom-left) and radius; outside them the picture keeps kCircleMaskEdge of its brightness.
    constexpr const char* kCircleMaskScriptClass = "CircleMaskEffect";
    inline const Vector2f kCircleMaskCentres[4] = { Vector2f(0.25f, 0.25f), Vector2f(0.75f, 0.25f),
        Vector2f(0.25f, 0.75f), Vector2f(0.75f, 0.75f) };
    constexpr float kCircleMaskRadius = 0.1f;
    constexpr float kCircleMaskEdge = 0.2f;
    constexpr int kSampleParticleShotFrame = 30;

    // The hinge out of the camera's view: two flaps at these base angles about x, opened on start by its
    // script, which logs the flaps' local x angles once they have settled.
    constexpr const char* kSampleHingeObject = "Hinge";
    inline const Vector3f kSampleHingePosition(0.0f, -40.0f, -40.0f);
    constexpr float kSampleHingeLeftBase = -30.0f;
    constexpr float kSampleHingeRightBase = 30.0f;
    constexpr float kSampleHingeDuration = 0.5f;
    constexpr const char* kSampleHingeAnimatorClass = "TwinHingeAnimator";
    constexpr const char* kSampleHingeScriptClass = "SampleHinge";

    // The scene behaviours out of the camera's view: a cube that wobbles idly, a walker led round three
    // waypoints (their names in path order, added out of it) with a looping clip and no lag, logged by its
    // script at two frames, and the kind marker under its stage, hidden until the error screen's visibility
    // shows it.
    constexpr const char* kSampleWobbleObject = "Wobble";
    inline const Vector3f kSampleWobblePosition(10.0f, -40.0f, -40.0f);
    constexpr const char* kSampleWobbleClass = "IdleWobble";
    constexpr const char* kSamplePathObject = "WalkPath";
    constexpr const char* kSamplePathWalkerObject = "PathWalker";
    constexpr const char* kSamplePathClip = "PathWalkerBob";
    constexpr const char* kSampleFollowerClass = "WaypointFollower";
    constexpr const char* kSamplePathScriptClass = "SamplePathWalker";
    struct SampleWaypoint
    {
        const char* name;
        Vector3f position;
    };
    inline const SampleWaypoint kSampleWaypoints[3] = {
        { "Waypoint2", Vector3f(-18.0f, -40.0f, -40.0f) },
        { "Waypoint1", Vector3f(-20.0f, -40.0f, -40.0f) },
        { "Waypoint3", Vector3f(-18.0f, -38.0f, -40.0f) },
    };
    constexpr int kSamplePathLogFrames[2] = { 30, 60 };
    // Slow enough that 60 frames of the longest step the player takes stay on the first segment.
    constexpr float kSamplePathSpeed = 0.05f;
    constexpr const char* kSampleMarkerStageObject = "MarkerStage";
    constexpr const char* kSampleMarkerObject = "KindMarker";
    inline const Vector3f kSampleMarkerStagePosition(20.0f, -40.0f, -40.0f);
    constexpr const char* kSampleMarkerClass = "CharacterKindMarker";

    // Level 0's start-up object: its script makes it the game's root object, kept across level loads, with
    // the main-thread queue's drain and the game speed.
    constexpr const char* kSampleStartupObject = "Startup";
    constexpr const char* kSampleStartupScriptClass = "SampleStartup";
    constexpr const char* kGameStartupScriptClass = "AppBootstrap";
    // The start-up of the game's outside services, beside the game's start-up.
    constexpr const char* kGameServicesScriptClass = "OutsideServices";
    // The game's start orientation in the player settings: landscape left.
    constexpr int kGameScreenOrientation = 3;

    // The game's language texts (the source folder of that name, one "<language>Texts.txt" per language),
    // packed as text assets into a resource file of their own and named in mainData's resource manager.
    constexpr const char* kLanguageTextFolder = "Localization";
    // The UI toolkit's table of all its languages (a comma-separated file of the source folder), a text
    // asset in the same resource file under the resource name the toolkit loads.
    constexpr const char* kToolkitTableSource = "UILocalization.csv";
    constexpr const char* kToolkitTableResource = "UILocalization";
    constexpr const char* kLanguageTextFile = "resources.assets";
    // The bundle version in the main bundle's "Info.plist", written beside the data folder.
    constexpr const char* kSampleBundleVersion = "1.0";
    // The resource folder of the root certificates the game's HTTP client trusts (in the same file).
    constexpr const char* kTrustedRootFolder = "TrustedRoots";

    // The menus' atlas among the resources: a prefab (category 0) whose root holds a UISpriteAtlas over the
    // pictures of the content's Sprites folder packed into one texture, under the UI toolkit's tinted shader.
    constexpr const char* kMenuAtlasPrefab = "UI/MenuAtlas";
    constexpr const char* kMenuAtlasMaterial = "UI/MenuAtlasMaterial";
    constexpr const char* kSpriteFolder = "Sprites";

    // The game's character materials in the language texts' resource file, found by the resource loader at
    // "<folder><name>": the three body materials that characters share, in the body folder, the six
    // outfits, in the gear folder (the folders of the game's asset groups 1 and 0), and the props' plain white and
    // the tutor's colours.
    struct GameMaterialRecord
    {
        const char* folder;
        const char* name;
        float red, green, blue;
    };
    // The social layer's stock pictures, for a user without one and for the tutorial's opponent (the sample
    // cube's and the sample sprite's pictures).
    constexpr const char* kDefaultUserPicture = "Pictures/DefaultUser";
    // The material of the menus' flat sprites (a 4 x 4 texture of one colour, any rectangle of it one sprite)
    // and that colour (RGBA).
    constexpr const char* kFlatSpriteMaterial = "Menus/FlatSprites";
    constexpr uint8_t kFlatSpriteColour[4] = { 34, 85, 136, 255 };
    // The built-in dynamic font's resource path, for the label fonts of the content's prefabs.
    constexpr const char* kBuiltinFontResource = "Fonts/DejaVuSans";
    // The fading particle shader's materials: over a white texture (the celebration's particles, the trails)
    // and over a soft white disc (round particles at any size).
    constexpr const char* kBurstFadeMaterial = "Effects/BurstFade";
    constexpr const char* kSparkFadeMaterial = "Effects/SparkFade";
    // And over a small bright core in a faint warm halo (sparks a player sees past at large sizes).
    constexpr const char* kBallSparkMaterial = "Effects/BallSpark";
    // The ball game's finger trails' material: the fading shader over white, at the name the game loads.
    constexpr const char* kFingerTrailMaterial = "Materials/FingerTrail";
    constexpr const char* kReservedUserPicture = "Pictures/ReservedUser";
    constexpr const char* kBodyMaterialFolder = "BodyMaterials/";
    constexpr const char* kGearMaterialFolder = "GearMaterials/";
    constexpr const char* kPropMaterialFolder = "PropMaterials/";
    // The stages' grounds: the body materials' colours as textures under the lit shader.
    constexpr const char* kGroundMaterialFolder = "Grounds/";
    constexpr GameMaterialRecord kGameMaterials[] = {
        { kBodyMaterialFolder, "BodyWarm", 0.9f, 0.7f, 0.55f },
        { kBodyMaterialFolder, "BodyCool", 0.75f, 0.6f, 0.5f },
        { kBodyMaterialFolder, "BodyStone", 0.5f, 0.38f, 0.3f },
        { kGearMaterialFolder, "OutfitKenji", 0.78f, 0.12f, 0.1f },
        { kGearMaterialFolder, "OutfitMira", 0.1f, 0.2f, 0.6f },
        { kGearMaterialFolder, "OutfitTomas", 0.9f, 0.5f, 0.1f },
        { kGearMaterialFolder, "OutfitAiko", 0.8f, 0.1f, 0.4f },
        { kGearMaterialFolder, "OutfitBruno", 0.3f, 0.3f, 0.3f },
        { kGearMaterialFolder, "OutfitSela", 0.2f, 0.5f, 0.2f },
        { kPropMaterialFolder, "PropWhite", 1.0f, 1.0f, 1.0f },
        // The ball game's tutor: his robe and his eyes and hair.
        { kPropMaterialFolder, "TutorRobe", 0.45f, 0.2f, 0.7f },
        { kPropMaterialFolder, "TutorDark", 0.08f, 0.06f, 0.05f },
    };

    // False with the reason when a file cannot be written. The script behaviours carry their classes'
    // serialized fields at the values of a new instance: a child process starts a script runtime over the
    // folder's assemblies and writes the files. A process that runs the script runtime already (a test binary's
    // engine) hands the options to the tool (kOptionsInputArgument), which writes the folder in a process of its
    // own: this process's runtime and engine state never reach the data.
    bool WriteSampleDataFolder(const Options& options, std::string& error);

    // The tool's argument that has it read the options as FormatOptions gives them from its standard input.
    constexpr const char* kOptionsInputArgument = "--options-from-input";
    // The options as text, a "name<tab>value" line for each field (the lists' entries a line each; tabs,
    // line ends and backslashes escaped), and back. ParseOptions starts from no levels and no service settings,
    // and refuses, with the reason, a line it does not know.
    std::string FormatOptions(const Options& options);
    bool ParseOptions(const std::string& text, Options& options, std::string& error);

    // The prefabs of a description text (Content/README.md) written into one serialized file at path and named in
    // the resources at their category folder's path, as the data's own are; their lower-case resource paths are
    // added to named. False with "<source>:<line>: <reason>" and nothing named when a description is at fault.
    bool WritePrefabTextFile(PersistentManager& manager, ResourceManager& resources, const std::string& text,
        const std::string& source, const std::string& path, std::vector<std::string>& named, std::string& error);
}
