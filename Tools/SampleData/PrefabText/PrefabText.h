#pragma once
// The text description of the data's prefabs (Content/README.md gives the format): read into plain records
// that the data writer turns into objects of the resource file.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"

namespace SampleData
{
    // A script field: its value as written, or the name of the object it refers to.
    struct PrefabField
    {
        std::string name;
        std::string value;
        bool reference = false;
        // Two references or more: the objects of an array or list field, in order (value holds the first).
        std::vector<std::string> references;
        // Two plain values or more: the elements of an array field, in order (value holds the first).
        std::vector<std::string> values;
        int line = 0;
    };

    // What "culling", "depth" and "clear" set on a camera (and "culling" on a light: the layers it lights); a
    // new camera draws every layer at depth 0 and clears to the sky box, a new light lights every layer.
    struct PrefabCameraSettings
    {
        uint32_t cullingMask = 0xFFFFFFFFu;
        float depth = 0.0f;
        // 1 sky box, 2 solid colour, 3 depth only, 4 nothing.
        int clearFlags = 1;
    };

    // "script" (args: the class, with its namespace when it has one), "mesh" (the built-in mesh, the
    // material's resource path), "boxcollider" (the size), "rigidbody" (none), "camera" (field of view, near
    // and far plane), "orthocamera" (orthographic size, near and far plane), "particles" (start lifetime,
    // start speed, start size, emission rate), "emitsphere" (the radius of the sphere the object's particles start
    // on, moving outwards), "startcolour" (the colour the object's particles start in: red, green, blue and
    // an optional alpha), "audio" (none), "light" (a white directional light's intensity).
    struct PrefabComponent
    {
        std::string kind;
        std::vector<std::string> args;
        std::vector<PrefabField> fields;
        PrefabCameraSettings camera;
        // "debug" after it: left out of a release build's data.
        bool debugOnly = false;
        int line = 0;
    };

    // An object of a prefab; the first is the root, with no parent; every other names an earlier one.
    struct PrefabObject
    {
        std::string name;
        std::string parent;
        // "named <name>": the game object's name when it differs from the description's (two children of one
        // prefab that the game finds by one name under different parents).
        std::string shownName;
        int layer = 0;
        Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
        Vector3f rotation = Vector3f(0.0f, 0.0f, 0.0f);
        Vector3f scale = Vector3f(1.0f, 1.0f, 1.0f);
        // "inactive": written deactivated.
        bool active = true;
        // "debug": left out of a release build's data, with the objects below it.
        bool debugOnly = false;
        std::vector<PrefabComponent> components;
        int line = 0;
    };

    // One description, written once per name (the root takes the name) into the category's folder; a scene
    // ("scene <name>") is written as a level of its own instead, its root keeping its own name.
    struct PrefabDescription
    {
        bool scene = false;
        int category = 0;
        std::vector<std::string> names;
        std::vector<PrefabObject> objects;
        int line = 0;
    };

    // The words of a description line split at blanks; a word in double quotes keeps its blanks (no escapes).
    // A '#' outside quotes starts a comment, but for a colour word: '#' and hex digits up to a blank. False for an
    // unclosed quote.
    bool SplitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted);
    // A whole decimal int of the text; false for anything else.
    bool ReadInt(const std::string& text, int& value);
    // The whole file as text; false, the error naming the file, when it cannot be read.
    bool ReadTextFile(const std::string& path, std::string& text, std::string& error);

    // A key of a named clip's motion: at time (seconds), the moved object's local x and y.
    struct ClipMotionKey
    {
        float time, x, y;
    };
    // The keys of the motion a named clip gives the object it moves ("<name>:<seconds>:<motion>"), over the
    // clip's length: "bob" rises 0.1 and settles, "sway" leans 0.15 to each side, "hop" jumps 0.3 in the first
    // half, "strike" draws back 0.2 and lunges 0.3 at 85 % of the clip; the clip keeps the object upright. False
    // for any other word.
    bool ClipMotionKeys(const std::string& motion, float length, std::vector<ClipMotionKey>& keys);

    // The game's resource folder of a prefab category, as its prefab loader finds them; empty for a category
    // without a folder (the name is the whole path).
    std::string PrefabCategoryFolder(int category);

    // Removes the objects and components marked "debug" and every object below such an object (a release build's data holds none of them).
    void LeaveOutDebugObjects(PrefabDescription& description);

    // The descriptions of one text in order; false with "<source>:<line>: <reason>" at the first fault.
    bool ParsePrefabText(const std::string& text, const std::string& source, std::vector<PrefabDescription>& out,
        std::string& error);
}
