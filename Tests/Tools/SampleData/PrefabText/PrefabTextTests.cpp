/*
 * Checks the reader that turns prefab text, one directive to a line, into PrefabDescription values
 * holding names, objects, components and fields in the order written. Most tests parse a short
 * text and look at the result, or at the one error that names the file and line. The others call
 * the helpers beside the parser: the keys of a clip's motion, the splitting of a line into words,
 * the folder of a category, and the step that drops debug parts after parsing. Later directives
 * apply to what stands above them, so the order of lines in the sample texts matters.
 */
#include "Tools/SampleData/PrefabText/PrefabText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    using SampleData::ClipMotionKey;
    using SampleData::ClipMotionKeys;
    using SampleData::ParsePrefabText;
    using SampleData::PrefabDescription;

    TEST(PrefabText, ReadsObjectsPosesComponentsAndFieldsInOrder)
    {
        // The sample covers a comment line, a comment after a directive, a '#' kept inside quotes,
        // and a "names" line that adds to the names of the "prefab" line. The root's field points
        // to Model before Model is declared, so a reference may name a later object, while a
        // parent must come earlier.
        const char* text = "# a comment line\n"
                           "prefab 7 BallA BallB   # two names\n"
                           "names BallC\n"
                           "object root\n"
                           "  layer 13\n"
                           "  script ModelRotator\n"
                           "  field model @Model\n"
                           "  field label \"a text # kept\"\n"
                           "object Model under root\n"
                           "  position 1 -2 3.5\n"
                           "  rotation 0 90 0\n"
                           "  scale 0.5 0.5 0.5\n"
                           "  mesh New-Sphere.fbx GearMaterials/OutfitAiko\n"
                           "  boxcollider 1 2 0\n"
                           "  rigidbody\n"
                           "  animation Idle Swing\n"
                           "  script Holder\n"
                           "  field items @root @Model\n"
                           "prefab 0 Plain\n"
                           "object Top\n";
        std::vector<PrefabDescription> out;
        std::string error;
        ASSERT_TRUE(ParsePrefabText(text, "balls.prefab", out, error)) << error;
        // Stops here on a wrong count, since the lines below index into the vectors without a
        // check of their own.
        ASSERT_EQ(2u, out.size());
        const PrefabDescription& balls = out[0];
        EXPECT_EQ(7, balls.category);
        EXPECT_EQ((std::vector<std::string>{ "BallA", "BallB", "BallC" }), balls.names);
        ASSERT_EQ(2u, balls.objects.size());
        EXPECT_EQ(13, balls.objects[0].layer);
        ASSERT_EQ(1u, balls.objects[0].components.size());
        const auto& fields = balls.objects[0].components[0].fields;
        ASSERT_EQ(2u, fields.size());
        // The '@' marks a reference and is not kept in the value, so "@Model" gives "Model".
        EXPECT_TRUE(fields[0].reference);
        EXPECT_EQ("Model", fields[0].value);
        EXPECT_FALSE(fields[1].reference);
        EXPECT_EQ("a text # kept", fields[1].value);
        const auto& model = balls.objects[1];
        EXPECT_EQ("root", model.parent);
        EXPECT_EQ(Vector3f(1.0f, -2.0f, 3.5f), model.position);
        EXPECT_EQ(Vector3f(0.0f, 90.0f, 0.0f), model.rotation);
        EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.5f), model.scale);
        // Mesh, box collider, rigidbody, animation and script make five components. Position,
        // rotation and scale set the object's own pose and add none, so the script is at index 4.
        ASSERT_EQ(5u, model.components.size());
        ASSERT_EQ(1u, model.components[4].fields.size());
        EXPECT_TRUE(model.components[4].fields[0].reference);
        // Several '@' words on one field fill its list of references in the order written.
        EXPECT_EQ((std::vector<std::string>{ "root", "Model" }), model.components[4].fields[0].references);
        EXPECT_EQ("mesh", model.components[0].kind);
        EXPECT_EQ("GearMaterials/OutfitAiko", model.components[0].args[1]);
        EXPECT_EQ("boxcollider", model.components[1].kind);
        EXPECT_EQ("rigidbody", model.components[2].kind);
        EXPECT_EQ("animation", model.components[3].kind);
        EXPECT_EQ((std::vector<std::string>{ "Idle", "Swing" }), model.components[3].args);
        EXPECT_EQ(0, out[1].category);
        // An object without a "scale" line has scale 1 on each axis.
        EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), out[1].objects[0].scale);
    }

    // Each motion a named clip may take starts and ends at rest, spans the clip's whole length and moves the
    // object on the way; an unknown word is no motion.
    TEST(PrefabText, AClipsMotionLeavesRestAndComesBackOverTheClipsLength)
    {
        // The flag tells which axis must show the movement: x for sway and strike, y for bob and
        // hop.
        const struct
        {
            const char* motion;
            bool sideways;
        } motions[] = { { "bob", false }, { "sway", true }, { "hop", false }, { "strike", true } };
        for (const auto& entry : motions)
        {
            std::vector<ClipMotionKey> keys;
            ASSERT_TRUE(ClipMotionKeys(entry.motion, 1.5f, keys)) << entry.motion;
            // Rest at both ends and a movement between them need at least three keys.
            ASSERT_GE(keys.size(), 3u) << entry.motion;
            EXPECT_EQ(0.0f, keys.front().time) << entry.motion;
            EXPECT_FLOAT_EQ(1.5f, keys.back().time) << entry.motion;
            EXPECT_EQ(0.0f, keys.front().x + keys.front().y + keys.back().x + keys.back().y) << entry.motion;
            float widest = 0.0f;
            // Starts at the second key because each time is compared with the one before it. Times
            // must rise strictly, so two keys at the same time fail.
            for (size_t i = 1; i < keys.size(); ++i)
            {
                EXPECT_GT(keys[i].time, keys[i - 1].time) << entry.motion;
                widest = std::max(widest, std::abs(entry.sideways ? keys[i].x : keys[i].y));
            }
            // The object must move at least 0.1 from rest along its axis at some key; a motion
            // along the wrong axis fails here.
            EXPECT_GE(widest, 0.1f) << entry.motion;
        }
        std::vector<ClipMotionKey> keys;
        EXPECT_FALSE(ClipMotionKeys("spin", 1.0f, keys));
        EXPECT_FALSE(ClipMotionKeys("", 1.0f, keys));
    }

    TEST(PrefabText, CameraLinesSetTheLastCameraOfTheirObject)
    {
        // The root has a camera with no further lines, to show the defaults. A has two cameras
        // followed by the settings, to show which of them takes the settings. B uses the words
        // that turn culling and clearing off.
        const char* text = "prefab 0 Rig\n"
                           "object root\n"
                           "  camera 45 0.3 100\n"
                           "object A under root\n"
                           "  camera 30 1 10\n"
                           "  orthocamera 2 -10 10\n"
                           "  culling 9 13 0\n"
                           "  depth -2.5\n"
                           "  clear depth\n"
                           "object B under root\n"
                           "  orthocamera 1 -1 1\n"
                           "  culling none\n"
                           "  clear nothing\n";
        std::vector<PrefabDescription> out;
        std::string error;
        ASSERT_TRUE(ParsePrefabText(text, "rig.prefab", out, error)) << error;
        const auto& objects = out[0].objects;
        const SampleData::PrefabCameraSettings& plain = objects[0].components[0].camera;
        // Without a "culling" line all 32 bits are set, so every layer is drawn.
        EXPECT_EQ(0xFFFFFFFFu, plain.cullingMask);
        EXPECT_EQ(0.0f, plain.depth);
        EXPECT_EQ(1, plain.clearFlags);
        ASSERT_EQ(2u, objects[1].components.size());
        EXPECT_EQ(0xFFFFFFFFu, objects[1].components[0].camera.cullingMask) << "only the last camera takes them";
        const auto& ortho = objects[1].components[1];
        EXPECT_EQ("orthocamera", ortho.kind);
        EXPECT_EQ((std::vector<std::string>{ "2", "-10", "10" }), ortho.args);
        // Each layer number sets the bit at that position: 9, 13 and 0 give 512 + 8192 + 1 = 8705.
        // The order of the numbers makes no difference.
        EXPECT_EQ((1u << 9) | (1u << 13) | 1u, ortho.camera.cullingMask);
        EXPECT_EQ(-2.5f, ortho.camera.depth);
        // The word "depth" after "clear" is stored as 3 and "nothing" as 4, while a camera without
        // the line has 1. This is apart from the "depth" directive, which sets the camera's depth
        // number.
        EXPECT_EQ(3, ortho.camera.clearFlags);
        // "none" gives a mask with no bit set, which differs from leaving the line out, where
        // every bit is set.
        EXPECT_EQ(0u, objects[2].components[0].camera.cullingMask);
        EXPECT_EQ(4, objects[2].components[0].camera.clearFlags);
    }

    // A light lights every layer until a "culling" line below it names the layers it lights (or none); on an
    // object with a camera and a light the line sets the one above it.
    TEST(PrefabText, ALightsCullingLineSetsTheLayersItLights)
    {
        // Each line is put below the same light. Layer 9 gives 512, and layers 0 and 10 give 1 +
        // 1024 = 1025.
        const struct
        {
            const char* line;
            uint32_t mask;
        } cases[] = {
            { "", 0xFFFFFFFFu },
            { "  culling 9\n", 1u << 9 },
            { "  culling 0 10\n", 1u | (1u << 10) },
            { "  culling none\n", 0u },
        };
        for (const auto& entry : cases)
        {
            const std::string text = std::string("prefab 0 Lit\nobject root\n  light 0.8\n") + entry.line;
            std::vector<PrefabDescription> out;
            std::string error;
            ASSERT_TRUE(ParsePrefabText(text, "lit.prefab", out, error)) << entry.line << error;
            // The "culling" line changes the light above it and adds no component of its own.
            ASSERT_EQ(1u, out[0].objects[0].components.size());
            // A light keeps its mask in the same camera settings that a camera component uses, so
            // code that reads a light's layers must look there.
            EXPECT_EQ(entry.mask, out[0].objects[0].components[0].camera.cullingMask) << entry.line;
        }
        std::vector<PrefabDescription> out;
        std::string error;
        // The two objects hold a camera and a light in opposite orders, which shows that the
        // nearest one above the line takes the mask, whichever kind it is.
        ASSERT_TRUE(ParsePrefabText("prefab 0 Both\nobject root\n  camera 45 1 9\n  light 1\n  culling 9\n"
                                    "object other under root\n  light 1\n  orthocamera 1 -1 1\n  culling 3\n",
                        "both.prefab", out, error))
            << error;
        const auto& objects = out[0].objects;
        EXPECT_EQ(0xFFFFFFFFu, objects[0].components[0].camera.cullingMask) << "the camera above the light";
        EXPECT_EQ(1u << 9, objects[0].components[1].camera.cullingMask) << "the light";
        EXPECT_EQ(0xFFFFFFFFu, objects[1].components[0].camera.cullingMask) << "the light above the camera";
        EXPECT_EQ(1u << 3, objects[1].components[1].camera.cullingMask) << "the camera";
    }

    TEST(PrefabText, AFaultNamesItsLine)
    {
        // Many rows sit just past a limit: layer 32 where 31 is the last, light 9 where 8 is the
        // most, a far plane equal to the near one, a radius of 0, a colour part of 1.5. Others
        // show that a new object ends what came before: a "field" or "depth" line cannot reach
        // back to a script or camera of the object above. "nan" is refused as a number, and the
        // last words of "particles" must come as "world" and then "once".
        const struct
        {
            // The lines carry no indent here, while the other samples indent theirs; the parser
            // takes both, so an object's lines belong to it by order alone.
            const char* text;
            // The whole message is compared, so a change to the wording in the parser has to be
            // made in this table too.
            const char* error;
        } cases[] = {
            { "object root\n", "p:1: \"object\" before the first \"prefab\" or \"scene\"" },
            { "prefab 4\n", "p:1: \"prefab\" takes a category number and one or more names" },
            { "prefab four A\n", "p:1: \"prefab\" takes a category number and one or more names" },
            { "prefab 4 A\nlayer 2\n", "p:2: \"layer\" before the first \"object\"" },
            { "prefab 4 A\nobject r\nobject c\n", "p:3: \"object <name> under <earlier object> [named <name in the game>]\"" },
            { "prefab 4 A\nobject r\nobject c under r named\n",
                "p:3: \"object <name> under <earlier object> [named <name in the game>]\"" },
            { "prefab 4 A\nobject r\nobject c under r called Frame\n",
                "p:3: \"object <name> under <earlier object> [named <name in the game>]\"" },
            { "prefab 4 A\nobject r under x\n", "p:2: the first object is the root: \"object <name>\"" },
            { "prefab 4 A\nobject r\nobject c under d\n", "p:3: no earlier object \"d\"" },
            { "prefab 4 A\nobject r\nobject r under r\n", "p:3: a second object \"r\"" },
            { "prefab 4 A\nobject r\nlayer 32\n", "p:3: \"layer\" takes a layer from 0 to 31" },
            { "prefab 4 A\nobject r\nposition 1 2\n", "p:3: \"position\" takes three numbers" },
            { "prefab 4 A\nobject r\nscale 1 2 x\n", "p:3: \"scale\" takes three numbers" },
            { "prefab 4 A\nobject r\nrotation 1 2 nan\n", "p:3: \"rotation\" takes three numbers" },
            { "prefab 4 A\nobject r\nfield a 1\n", "p:3: \"field\" follows a \"script\" of the same object" },
            { "prefab 4 A\nobject r\nscript S\nobject c under r\nfield a 1\n",
                "p:5: \"field\" follows a \"script\" of the same object" },
            { "prefab 4 A\nobject r\nscript S\nfield a\n",
                "p:4: \"field <name> <value>\" (a text with blanks in double quotes, @<object> for a reference, @<object> @<object> ... for an array or list, <value> <value> ... for an array of numbers)" },
            { "prefab 4 A\nobject r\nscript\n", "p:3: \"script\" takes 1 values" },
            { "prefab 4 A\nobject r\nboxcollider 1 -1 1\n", "p:3: \"boxcollider\" takes three sizes of 0 or more" },
            { "prefab 4 A\nobject r\nscript \"S\n", "p:3: a quote is not closed" },
            { "prefab 4 A\nobject r\nspin 3\n", "p:3: no directive \"spin\"" },
            { "prefab 4 A\nobject r\nanimation\n", "p:3: \"animation\" takes one clip name or more" },
            { "prefab 4 A\nobject r\nanimation Idle Enter:0\n",
                "p:3: \"animation\" takes clip names, each with an optional \":<seconds>\" above 0" },
            { "prefab 4 A\nobject r\nanimation :2\n",
                "p:3: \"animation\" takes clip names, each with an optional \":<seconds>\" above 0" },
            { "prefab 4 A\nobject r\nanimation Enter:x\n",
                "p:3: \"animation\" takes clip names, each with an optional \":<seconds>\" above 0" },
            { "prefab 4 A\nobject r\nanimation Enter::bob\n",
                "p:3: \"animation\" takes clip names, each with an optional \":<seconds>\" above 0" },
            { "prefab 4 A\nobject r\nanimation Idle:2:spin\n",
                "p:3: \"animation\": a clip's motion after its seconds is one of bob, sway, hop, strike" },
            { "prefab 4 A\nobject r\nanimation Idle:2:bob:1\n",
                "p:3: \"animation\": a clip's motion after its seconds is one of bob, sway, hop, strike" },
            { "prefab 4 A\nobject r\nrenderer\n", "p:3: \"renderer\" takes 1 values" },
            { "prefab 4 A\nobject r\nscript S\nfield a @b c\n",
                "p:4: \"field <name> <value>\" (a text with blanks in double quotes, @<object> for a reference, "
                "@<object> @<object> ... for an array or list, <value> <value> ... for an array of numbers)" },
            { "prefab 4 A\nobject r\ncamera 45 0 100\n",
                "p:3: \"camera\" takes a field of view (1 to 179), a near plane above 0 and a far plane beyond it" },
            { "prefab 4 A\nobject r\ncamera 45 1\n", "p:3: \"camera\" takes 3 values" },
            { "prefab 4 A\nobject r\northocamera 0 -1 1\n",
                "p:3: \"orthocamera\" takes a size above 0, a near plane and a far plane beyond it" },
            { "prefab 4 A\nobject r\northocamera 1 2 2\n",
                "p:3: \"orthocamera\" takes a size above 0, a near plane and a far plane beyond it" },
            { "prefab 4 A\nobject r\nculling 3\n",
                "p:3: \"culling\" follows a \"camera\", \"orthocamera\" or \"light\" of the same object" },
            { "prefab 4 A\nobject r\nlight 1\ndepth 2\n", "p:4: \"depth\" follows a \"camera\" or \"orthocamera\" of the same object" },
            { "prefab 4 A\nobject r\nlight 1\nculling 32\n",
                "p:4: \"culling\" takes the layers (0 to 31) the light lights, or \"none\"" },
            { "prefab 4 A\nobject r\nlight 1\nculling 9 none\n",
                "p:4: \"culling\" takes the layers (0 to 31) the light lights, or \"none\"" },
            { "prefab 4 A\nobject r\ncamera 45 1 9\nobject c under r\ndepth 2\n",
                "p:5: \"depth\" follows a \"camera\" or \"orthocamera\" of the same object" },
            { "prefab 4 A\nobject r\ncamera 45 1 9\nculling 32\n",
                "p:4: \"culling\" takes the layers (0 to 31) the camera draws, or \"none\"" },
            { "prefab 4 A\nobject r\ncamera 45 1 9\nculling 1 none\n",
                "p:4: \"culling\" takes the layers (0 to 31) the camera draws, or \"none\"" },
            { "prefab 4 A\nobject r\ncamera 45 1 9\nculling\n",
                "p:4: \"culling\" takes the layers (0 to 31) the camera draws, or \"none\"" },
            { "prefab 4 A\nobject r\ncamera 45 1 9\ndepth x\n", "p:4: \"depth\" takes one number" },
            { "prefab 4 A\nobject r\ncamera 45 1 9\nclear sky\n", "p:4: \"clear\" takes skybox, color, depth or nothing" },
            { "prefab 4 A\nobject r\nnames B\n", "p:3: \"names\" adds one or more names before the prefab's first object" },
            { "prefab 4 A\nprefab 4 B\nobject r\n", "p:1: the prefab has no object" },
            { "prefab 4 A\nobject r\nprefab 4 B\n", "p:3: the prefab has no object" },
            { "scene\n", "p:1: \"scene\" takes one name" },
            { "scene A B\n", "p:1: \"scene\" takes one name" },
            { "scene A\nnames B\n", "p:2: a scene has one name" },
            { "scene A\n", "p:1: the prefab has no object" },
            { "scene A\nobject r\ninactive 1\n", "p:3: \"inactive\" takes no value" },
            { "prefab 0 A\nobject r\ndebug\n", "p:3: \"debug\" marks an object below the root, or the component above it" },
            { "prefab 0 A\nobject r\nobject c under r\ndebug 1\n", "p:4: \"debug\" takes no value" },
            { "scene A\nobject r\naudio x y\n", "p:3: \"audio\" takes a sound clip's resource path or nothing" },
            { "scene A\nobject r\nlight\n", "p:3: \"light\" takes an intensity from 0 to 8" },
            { "scene A\nobject r\nlight 9\n", "p:3: \"light\" takes an intensity from 0 to 8" },
            { "scene A\nobject r\nparticles 1 2 3\n",
                "p:3: \"particles\" takes a start lifetime, a start speed, a start size and an emission rate, each 0 or more, "
                "a material's resource path or nothing, then \"world\" and \"once\" or nothing" },
            { "scene A\nobject r\nparticles 1 2 3 -1\n",
                "p:3: \"particles\" takes a start lifetime, a start speed, a start size and an emission rate, each 0 or more, "
                "a material's resource path or nothing, then \"world\" and \"once\" or nothing" },
            { "scene A\nobject r\nparticles 1 2 3 4 Effects/BurstFade once world\n",
                "p:3: \"particles\" takes a start lifetime, a start speed, a start size and an emission rate, each 0 or more, "
                "a material's resource path or nothing, then \"world\" and \"once\" or nothing" },
            { "scene A\nobject r\nparticles 1 2 3 4 Effects/BurstFade extra\n",
                "p:3: \"particles\" takes a start lifetime, a start speed, a start size and an emission rate, each 0 or more, "
                "a material's resource path or nothing, then \"world\" and \"once\" or nothing" },
            { "scene A\nobject r\nemitsphere\n", "p:3: \"emitsphere\" takes a radius above 0" },
            { "scene A\nobject r\nemitsphere 0\n", "p:3: \"emitsphere\" takes a radius above 0" },
            { "scene A\nobject r\nemitsphere 1 2\n", "p:3: \"emitsphere\" takes a radius above 0" },
            { "scene A\nobject r\nstartcolour 1 0.5\n",
                "p:3: \"startcolour\" takes a red, a green, a blue and an alpha or nothing, each from 0 to 1" },
            { "scene A\nobject r\nstartcolour 1 0.5 1.5\n",
                "p:3: \"startcolour\" takes a red, a green, a blue and an alpha or nothing, each from 0 to 1" },
            { "scene A\nobject r\nstartcolour 1 0.5 0 1 1\n",
                "p:3: \"startcolour\" takes a red, a green, a blue and an alpha or nothing, each from 0 to 1" },
            { "prefab 4 A\nobject r\nscript S\nfield a 1 \"2\"\n",
                "p:4: \"field <name> <value>\" (a text with blanks in double quotes, @<object> for a reference, "
                "@<object> @<object> ... for an array or list, <value> <value> ... for an array of numbers)" },
        };
        for (const auto& c : cases)
        {
            // New for each row, so that nothing parsed or reported for one text reaches the next.
            std::vector<PrefabDescription> out;
            std::string error;
            // A row that fails does not end the loop, and the text printed with it tells which one
            // it was.
            EXPECT_FALSE(ParsePrefabText(c.text, "p", out, error)) << c.text;
            EXPECT_EQ(c.error, error) << c.text;
        }
    }

    TEST(PrefabText, AScenesObjectsMayBeInactiveAndCarryParticlesSoundLightAndNumberLists)
    {
        std::vector<PrefabDescription> out;
        std::string error;
        // The scene comes first and a prefab follows in the same text, so the switch from one to
        // the other is covered as well. Smoke's "audio" line has no clip, which is allowed, and
        // its "startcolour" gives three numbers, which leaves out the alpha.
        ASSERT_TRUE(ParsePrefabText("scene Dojo\nobject Stage\n  script FightStage\n  field AmbientLoops 13 27\n"
                                    "  field MusicVolume 2\nobject Smoke under Stage\n  inactive\n  particles 2 0.5 0.25 10\n"
                                    "  emitsphere 0.5\n  startcolour 1 0.5 0\n  audio\n  light 0.8\nprefab 4 fx\nobject r\nobject Spark under r named Frame\n"
                                    "  particles 1 0.2 0.03 0 Effects/BurstFade world once\n  audio Sounds/Count\n",
            "p", out, error)) << error;
        ASSERT_EQ(2u, out.size());
        EXPECT_TRUE(out[0].scene);
        EXPECT_FALSE(out[1].scene);
        EXPECT_EQ(std::vector<std::string>{ "Dojo" }, out[0].names);
        const std::vector<SampleData::PrefabObject>& objects = out[0].objects;
        ASSERT_EQ(2u, objects.size());
        EXPECT_TRUE(objects[0].active);
        // "inactive" sets a flag on the object, and an object without the line is active.
        EXPECT_FALSE(objects[1].active);
        const SampleData::PrefabField& loops = objects[0].components[0].fields[0];
        // A field with two or more plain values keeps them all in its list and the first one also
        // as its single value, so "13 27" gives the list 13, 27 and the value 13.
        EXPECT_EQ((std::vector<std::string>{ "13", "27" }), loops.values);
        EXPECT_EQ("13", loops.value);
        EXPECT_FALSE(loops.reference);
        // One plain value is no list: MusicVolume leaves its list empty, which tells a single
        // number from an array.
        EXPECT_TRUE(objects[0].components[0].fields[1].values.empty());
        // Particles, emitsphere, startcolour, audio and light each add a component, in the order
        // of their lines; "inactive" adds none.
        ASSERT_EQ(5u, objects[1].components.size());
        EXPECT_EQ("particles", objects[1].components[0].kind);
        EXPECT_EQ((std::vector<std::string>{ "2", "0.5", "0.25", "10" }), objects[1].components[0].args);
        EXPECT_EQ("emitsphere", objects[1].components[1].kind);
        EXPECT_EQ(std::vector<std::string>{ "0.5" }, objects[1].components[1].args);
        EXPECT_EQ("startcolour", objects[1].components[2].kind);
        // The parser keeps the three numbers as written and fills in no alpha, so code that uses
        // them must handle three or four.
        EXPECT_EQ((std::vector<std::string>{ "1", "0.5", "0" }), objects[1].components[2].args);
        EXPECT_EQ("audio", objects[1].components[3].kind);
        EXPECT_EQ("light", objects[1].components[4].kind);
        EXPECT_EQ(std::vector<std::string>{ "0.8" }, objects[1].components[4].args);
        // The shown name is filled only by a "named" part on the object's line, so code that reads
        // it must allow for an object without one.
        EXPECT_TRUE(objects[1].shownName.empty());
        // A child named for the game apart from its description's name; particles in world space, played once;
        // a sound source holding its clip.
        ASSERT_EQ(2u, out[1].objects.size());
        const SampleData::PrefabObject& spark = out[1].objects[1];
        EXPECT_EQ("Spark", spark.name);
        EXPECT_EQ("Frame", spark.shownName);
        ASSERT_EQ(2u, spark.components.size());
        // The arguments stay text in the order written: four numbers, then the material, then the
        // two words. An emission rate of 0 is accepted, since the limit is 0 or more.
        EXPECT_EQ((std::vector<std::string>{ "1", "0.2", "0.03", "0", "Effects/BurstFade", "world", "once" }),
            spark.components[0].args);
        EXPECT_EQ(std::vector<std::string>{ "Sounds/Count" }, spark.components[1].args);
    }

    // A '#' of hex digits up to a blank (or a comma) is a colour word; any other '#' starts a comment.
    TEST(PrefabText, AHashOfHexDigitsIsAColourWordAndAnyOtherStartsAComment)
    {
        // The digits may be two, six or eight in number. The "n" of "#notes" is no hex digit, so a
        // comment starts there, and a '#' with nothing after it is a comment too. In "1#ff" the
        // '#' comes inside a word: the word ends at "1" and the rest is dropped. A line that
        // starts with "#ff" gives a word, so a comment whose first word is made of hex digits
        // needs a blank after the '#'.
        const struct
        {
            const char* line;
            // A comma after a colour stays part of the word, as in "#ff0000ff,", so whoever reads
            // a list of colours has to take it off.
            std::vector<std::string> words;
        } cases[] = {
            { "field tint #ff8000c0", { "field", "tint", "#ff8000c0" } },
            { "field tints #ff0000ff, #00ff00ff # two", { "field", "tints", "#ff0000ff,", "#00ff00ff" } },
            { "field tint #ff8000", { "field", "tint", "#ff8000" } },
            { "field tint #notes", { "field", "tint" } },
            { "field tint # note", { "field", "tint" } },
            { "field tint 1#ff", { "field", "tint", "1" } },
            { "#ff", { "#ff" } },
            { "#", {} },
        };
        for (const auto& c : cases)
        {
            std::vector<std::string> words;
            std::vector<bool> quoted;
            // A line that holds only a comment still splits with success and gives no words.
            ASSERT_TRUE(SampleData::SplitWords(c.line, words, quoted)) << c.line;
            EXPECT_EQ(c.words, words) << c.line;
        }
    }

    TEST(PrefabText, CategoriesSixToEightShareOneFolderAndOthersHaveNone)
    {
        EXPECT_EQ("Effects/", SampleData::PrefabCategoryFolder(4));
        EXPECT_EQ("Fighters/", SampleData::PrefabCategoryFolder(5));
        // The three categories are compared with each other and not with a written name, so their
        // shared folder may be renamed without a change here, but giving one of them its own
        // folder fails.
        EXPECT_EQ(SampleData::PrefabCategoryFolder(6), SampleData::PrefabCategoryFolder(8));
        EXPECT_EQ(SampleData::PrefabCategoryFolder(7), SampleData::PrefabCategoryFolder(8));
        EXPECT_EQ("", SampleData::PrefabCategoryFolder(0));
        EXPECT_EQ("", SampleData::PrefabCategoryFolder(11));
        // The number comes from the prefab's text, and one outside the known categories, even
        // below zero, must still give an answer.
        EXPECT_EQ("", SampleData::PrefabCategoryFolder(-1));
    }

    // A release build's data leaves out what "debug" marks: an object with everything below it, or one component.
    TEST(PrefabText, AReleaseBuildLeavesOutTheObjectsAndComponentsMarkedDebug)
    {
        std::vector<SampleData::PrefabDescription> out;
        std::string error;
        // "debug" marks whatever stands directly above it: after "script Tool" it marks that
        // component, and after "object Tools" the whole object. Inner has no mark of its own and
        // goes only because its parent does.
        ASSERT_TRUE(SampleData::ParsePrefabText("prefab 0 A\nobject r\n  script Keep\n  script Tool\n  debug\n"
                                                "object Tools under r\n  debug\n  script Panel\nobject Inner under Tools\n"
                                                "object Other under r\n  script Keep\n",
            "p", out, error)) << error;
        ASSERT_EQ(1u, out.size());
        // Parsing keeps the marked parts, so all four objects are still there; they go only when
        // the call below is made, once for each description.
        ASSERT_EQ(4u, out[0].objects.size());
        // Changes the description in place, so references or indexes into its objects taken before
        // the call no longer hold. Tools and Inner go, and Other moves from index 3 to index 1.
        SampleData::LeaveOutDebugObjects(out[0]);
        ASSERT_EQ(2u, out[0].objects.size());
        EXPECT_EQ("r", out[0].objects[0].name);
        // The root itself stays and loses only the Tool component. The mark must not spread from a
        // component to its object or to the component before it.
        ASSERT_EQ(1u, out[0].objects[0].components.size());
        EXPECT_EQ("Keep", out[0].objects[0].components[0].args[0]);
        EXPECT_EQ("Other", out[0].objects[1].name);
        // Other has the same script as the root and no mark, so its component must be left alone.
        EXPECT_EQ(1u, out[0].objects[1].components.size());
    }
}
