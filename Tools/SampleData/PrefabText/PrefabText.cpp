/*
 * Parses the line-based prefab text into PrefabDescription records and holds helpers around them:
 * file reading, category folders, clip motion keys and a pass that drops debug parts.
 * ParsePrefabText takes one line at a time; SplitWords cuts it into words and the first word picks
 * the directive. A directive acts on what came before it: the newest prefab or scene, its newest
 * object or a component of that object, so the order of lines carries meaning. The first bad line
 * ends the parse with a message that gives source and line.
 */
#include "Tools/SampleData/PrefabText/PrefabText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace SampleData
{
    // Leaves text as it was when the read fails. The stream tested is the file's and not the
    // string's: inserting an empty file sets the fail bit on the string stream alone, so an empty
    // file is read as empty text and not as an error.
    bool ReadTextFile(const std::string& path, std::string& text, std::string& error)
    {
        // Binary mode keeps the line ends as they are in the file. The '\r' this can leave at the
        // end of a line is a blank to SplitWords.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        if (!in)
        {
            error = "cannot read " + path;
            return false;
        }
        text = read.str();
        return true;
    }

    // A folder ends in a slash, so a name can be appended directly. Category 0 and every number
    // not listed give an empty string, so the result does not tell an unknown category from 0.
    std::string PrefabCategoryFolder(int category)
    {
        switch (category)
        {
        case 1: return "Screens/";
        case 2: return "Popups/";
        case 3: return "Panels/";
        case 4: return "Effects/";
        case 5: return "Fighters/";
        case 6:
        case 7:
        case 8: return "Props/";
        case 9: return "ErrorPopups/";
        case 10: return "CachedPopups/";
        default: return "";
        }
    }

    // The length of a colour word at the position: '#' and one hex digit or more up to a blank or the end; 0 for
    // anything else.
    static size_t ColourWordLength(const std::string& line, size_t at)
    {
        // The length counts the '#': "#ff8800ff" gives 9, while "# note" and "#top" give 0 because
        // no hex digit follows. A comma ends the digits too; SplitWords then takes the comma and
        // what follows it into the same word.
        size_t end = at + 1;
        while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end])))
            ++end;
        const bool ends = end == line.size() || line[end] == ' ' || line[end] == '\t' || line[end] == '\r' ||
            line[end] == ',';
        return end > at + 1 && ends ? end - at : 0;
    }

    // Appends to both lists, which stay equal in length, index for index, and clears neither, so
    // the caller passes them empty. A line such as: field title "Big Shop" # note, gives the words
    // field, title and Big Shop, with only the last one marked as quoted. On false they hold the
    // words found before the open quote.
    bool SplitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted)
    {
        size_t i = 0;
        while (i < line.size())
        {
            const char c = line[i];
            if (c == ' ' || c == '\t' || c == '\r')
            {
                ++i;
                continue;
            }
            // A word of '#' and hex digits up to a blank is a colour ("#rrggbbaa"); any other '#' starts a comment.
            const bool wordStart = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t' || line[i - 1] == '\r';
            const size_t colour = c == '#' && wordStart ? ColourWordLength(line, i) : 0;
            if (c == '#' && colour == 0)
                break;
            if (c == '"')
            {
                // There is no escape, so the text runs to the next quote and cannot contain one.
                // Two quotes in a row give an empty word, which still counts as a word.
                const size_t end = line.find('"', i + 1);
                if (end == std::string::npos)
                    return false;
                words.push_back(line.substr(i + 1, end - i - 1));
                quoted.push_back(true);
                i = end + 1;
                continue;
            }
            // Starting past the colour steps over its '#'. Started at i, the loop below would stop
            // on that '#' at once, store an empty word and never move on.
            size_t end = i + colour;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
                   line[end] != '#')
                ++end;
            words.push_back(line.substr(i, end - i));
            quoted.push_back(false);
            i = end;
        }
        return true;
    }

    // The key times of a shape are fractions of the clip and are scaled by length; the offsets are
    // not. "sway" with a length of 2 gives keys at 0, 0.5, 1.5 and 2, still 0.15 to either side.
    // Every shape starts and ends at offset zero. An unknown motion returns false and leaves keys
    // untouched.
    bool ClipMotionKeys(const std::string& motion, float length, std::vector<ClipMotionKey>& keys)
    {
        std::vector<ClipMotionKey> shape;
        if (motion == "bob")
            shape = { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.0f, 0.1f }, { 1.0f, 0.0f, 0.0f } };
        else if (motion == "sway")
            shape = { { 0.0f, 0.0f, 0.0f }, { 0.25f, 0.15f, 0.0f }, { 0.75f, -0.15f, 0.0f }, { 1.0f, 0.0f, 0.0f } };
        else if (motion == "hop")
            shape = { { 0.0f, 0.0f, 0.0f }, { 0.25f, 0.0f, 0.3f }, { 0.5f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } };
        else if (motion == "strike")
            shape = { { 0.0f, 0.0f, 0.0f }, { 0.5f, -0.2f, 0.0f }, { 0.85f, 0.3f, 0.0f }, { 1.0f, 0.0f, 0.0f } };
        else
            return false;
        keys.clear();
        for (const ClipMotionKey& key : shape)
            keys.push_back({ key.time * length, key.x, key.y });
        return true;
    }

    // Asks the key table itself, so the parser accepts exactly the motions that ClipMotionKeys can
    // build. The length and the keys are thrown away.
    static bool IsClipMotion(const std::string& motion)
    {
        std::vector<ClipMotionKey> keys;
        return ClipMotionKeys(motion, 1.0f, keys);
    }

    // The whole text has to be one finite number: "1.5x", "inf" and "nan" are refused. The value
    // may be overwritten even when the result is false.
    static bool ReadFloat(const std::string& text, float& value)
    {
        // Without this test an empty text would pass as 0: strtof consumes nothing, and its end
        // pointer already equals the end of the text.
        if (text.empty())
            return false;
        char* end = nullptr;
        // strtof sets errno on a range error but does not clear it on success, so a value left
        // from an earlier call would refuse a good number.
        errno = 0;
        value = std::strtof(text.c_str(), &end);
        return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
    }

    // Writes value only on success, unlike ReadFloat. A long can be wider than an int, hence the
    // explicit bounds; the lower one is a subtraction because 2147483648 does not fit a 32-bit
    // long. "12px" and "1.5" fail, as the reading stops before the end of the text.
    bool ReadInt(const std::string& text, int& value)
    {
        if (text.empty())
            return false;
        char* end = nullptr;
        errno = 0;
        const long read = std::strtol(text.c_str(), &end, 10);
        if (errno != 0 || end != text.c_str() + text.size() || read < -2147483647L - 1 || read > 2147483647L)
            return false;
        value = int(read);
        return true;
    }

    // Adds to out without clearing it. After a failure out still holds what was read so far, the
    // last entry perhaps half filled, so its new entries count only when the result is true. A
    // text with no prefab or scene succeeds and adds nothing.
    bool ParsePrefabText(const std::string& text, const std::string& source, std::vector<PrefabDescription>& out,
        std::string& error)
    {
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        PrefabDescription* prefab = nullptr;
        std::set<std::string> objectNames;
        // Returns false so that a caller can report and leave in one statement. It reads the line
        // number at the moment of the call, which lets finish change it first.
        const auto fail = [&](const std::string& reason) {
            error = source + ":" + std::to_string(number) + ": " + reason;
            return false;
        };
        // Four words are the directive and its three numbers. The value is set only once all three
        // are read, so a bad line never leaves a mix of old and new parts.
        const auto vector = [&](const std::vector<std::string>& words, Vector3f& value) {
            if (words.size() != 4)
                return false;
            float xyz[3];
            for (int k = 0; k < 3; ++k)
            {
                if (!ReadFloat(words[size_t(k + 1)], xyz[k]))
                    return false;
            }
            value = Vector3f(xyz[0], xyz[1], xyz[2]);
            return true;
        };
        // Whether a prefab stayed without objects is known only when the next heading or the end
        // of the text is reached. The line number is therefore set back to the prefab's own
        // heading, so that the message points there.
        const auto finish = [&]() {
            if (prefab != nullptr && prefab->objects.empty())
            {
                number = prefab->line;
                return fail("the prefab has no object");
            }
            return true;
        };
        while (std::getline(lines, line))
        {
            // Counted before anything can fail, and for blank and comment lines too, so messages
            // carry the line's true number, starting at 1.
            ++number;
            std::vector<std::string> words;
            std::vector<bool> quoted;
            if (!SplitWords(line, words, quoted))
                return fail("a quote is not closed");
            if (words.empty())
                continue;
            const std::string& word = words[0];
            if (word == "prefab")
            {
                // Has to run before the new entry is added: prefab points into out, and growing
                // the vector can move its elements. The pointer is taken anew right after.
                if (!finish())
                    return false;
                int category = 0;
                if (words.size() < 3 || !ReadInt(words[1], category))
                    return fail("\"prefab\" takes a category number and one or more names");
                out.emplace_back();
                prefab = &out.back();
                prefab->category = category;
                prefab->line = number;
                prefab->names.assign(words.begin() + 2, words.end());
                // Object names need to be unique within one prefab only, so each heading starts
                // with an empty set.
                objectNames.clear();
                continue;
            }
            if (word == "scene")
            {
                if (!finish())
                    return false;
                if (words.size() != 2)
                    return fail("\"scene\" takes one name");
                out.emplace_back();
                prefab = &out.back();
                prefab->scene = true;
                prefab->line = number;
                prefab->names.push_back(words[1]);
                objectNames.clear();
                continue;
            }
            if (prefab == nullptr)
                return fail("\"" + word + "\" before the first \"prefab\" or \"scene\"");
            if (word == "names")
            {
                if (prefab->scene)
                    return fail("a scene has one name");
                // Lets the list of names go on over further lines; the first object closes it.
                if (!prefab->objects.empty() || words.size() < 2)
                    return fail("\"names\" adds one or more names before the prefab's first object");
                prefab->names.insert(prefab->names.end(), words.begin() + 1, words.end());
                continue;
            }
            if (word == "object")
            {
                // Three forms are taken: "object Body" for the root, then "object Arm under Body",
                // or "object Arm2 under Body named Arm". The description name has to be unique
                // because parents are found by it; "named" lets two objects show the same name all
                // the same.
                PrefabObject object;
                object.line = number;
                if (words.size() == 2 && prefab->objects.empty())
                    object.name = words[1];
                else if ((words.size() == 4 || (words.size() == 6 && words[4] == "named")) && words[2] == "under" &&
                         !prefab->objects.empty())
                {
                    object.name = words[1];
                    object.parent = words[3];
                    if (words.size() == 6)
                        object.shownName = words[5];
                    // Checked before the object's own name is added, so an object cannot be its
                    // own parent. It also keeps every parent ahead of its children in the list, an
                    // order LeaveOutDebugObjects depends on.
                    if (objectNames.count(object.parent) == 0)
                        return fail("no earlier object \"" + object.parent + "\"");
                }
                else if (prefab->objects.empty())
                    return fail("the first object is the root: \"object <name>\"");
                else
                    return fail("\"object <name> under <earlier object> [named <name in the game>]\"");
                if (!objectNames.insert(object.name).second)
                    return fail("a second object \"" + object.name + "\"");
                prefab->objects.push_back(object);
                continue;
            }
            if (prefab->objects.empty())
                return fail("\"" + word + "\" before the first \"object\"");
            // The reference holds for the rest of this line, since only the "object" directive
            // above makes the list grow.
            PrefabObject& object = prefab->objects.back();
            if (word == "layer")
            {
                if (words.size() != 2 || !ReadInt(words[1], object.layer) || object.layer < 0 || object.layer > 31)
                    return fail("\"layer\" takes a layer from 0 to 31");
            }
            else if (word == "inactive")
            {
                if (words.size() != 1)
                    return fail("\"inactive\" takes no value");
                object.active = false;
            }
            else if (word == "debug")
            {
                // Placement decides what is marked: right below the "object" line it is the whole
                // object, below a "mesh" line only that mesh. The root is refused because every
                // other object hangs below it and would be left out with it.
                if (words.size() != 1)
                    return fail("\"debug\" takes no value");
                // After a component it marks that component; otherwise the object, which must not be the root.
                if (!object.components.empty())
                    object.components.back().debugOnly = true;
                else if (prefab->objects.size() == 1)
                    return fail("\"debug\" marks an object below the root, or the component above it");
                else
                    object.debugOnly = true;
            }
            else if (word == "particles")
            {
                float value = 0.0f;
                // Last words "world" (simulated in world space) and "once" (one emission as long as a particle's
                // lifetime, when played), in this order.
                size_t given = words.size();
                // The optional words are taken off the end, last one first. The count includes the
                // directive, so 5 means four numbers and 6 adds a material; the limit of 6 keeps
                // the numbers from being taken for a flag. "particles 1 2 0.5 10 world once" has 7
                // words: "once" leaves 6, "world" leaves 5, and no material is given.
                const bool once = given >= 6 && words[given - 1] == "once";
                given -= once ? 1 : 0;
                const bool world = given >= 6 && words[given - 1] == "world";
                given -= world ? 1 : 0;
                bool read = given == 5 || given == 6;
                for (size_t k = 1; read && k < 5; ++k)
                    read = ReadFloat(words[k], value) && value >= 0.0f;
                if (!read)
                    return fail("\"particles\" takes a start lifetime, a start speed, a start size and an emission "
                                "rate, each 0 or more, a material's resource path or nothing, then \"world\" and "
                                "\"once\" or nothing");
                PrefabComponent component;
                component.kind = word;
                component.line = number;
                // The optional words stay in args as written, so a reader of this component has to
                // take them off the end in the same order.
                component.args.assign(words.begin() + 1, words.end());
                object.components.push_back(component);
            }
            else if (word == "emitsphere")
            {
                float radius = 0.0f;
                if (words.size() != 2 || !ReadFloat(words[1], radius) || radius <= 0.0f)
                    return fail("\"emitsphere\" takes a radius above 0");
                PrefabComponent component;
                component.kind = word;
                component.line = number;
                component.args.assign(words.begin() + 1, words.end());
                object.components.push_back(component);
            }
            else if (word == "startcolour")
            {
                float channel = 0.0f;
                // The counts include the directive: three channels or four. A missing alpha is not
                // filled in, so args then holds three entries.
                bool read = words.size() == 4 || words.size() == 5;
                for (size_t k = 1; read && k < words.size(); ++k)
                    read = ReadFloat(words[k], channel) && channel >= 0.0f && channel <= 1.0f;
                if (!read)
                    return fail("\"startcolour\" takes a red, a green, a blue and an alpha or nothing, each from 0 to 1");
                PrefabComponent component;
                component.kind = word;
                component.line = number;
                component.args.assign(words.begin() + 1, words.end());
                object.components.push_back(component);
            }
            else if (word == "light")
            {
                float intensity = 0.0f;
                if (words.size() != 2 || !ReadFloat(words[1], intensity) || intensity < 0.0f || intensity > 8.0f)
                    return fail("\"light\" takes an intensity from 0 to 8");
                PrefabComponent component;
                component.kind = word;
                component.line = number;
                component.args.assign(words.begin() + 1, words.end());
                object.components.push_back(component);
            }
            else if (word == "audio")
            {
                if (words.size() > 2)
                    return fail("\"audio\" takes a sound clip's resource path or nothing");
                PrefabComponent component;
                component.kind = word;
                component.line = number;
                component.args.assign(words.begin() + 1, words.end());
                object.components.push_back(component);
            }
            else if (word == "position" || word == "rotation" || word == "scale")
            {
                // The conditional gives a reference to the object's own field, so the vector
                // reader writes straight into it.
                Vector3f& value = word == "position" ? object.position : word == "rotation" ? object.rotation : object.scale;
                if (!vector(words, value))
                    return fail("\"" + word + "\" takes three numbers");
            }
            else if (word == "animation")
            {
                if (words.size() < 2)
                    return fail("\"animation\" takes one clip name or more");
                for (size_t i = 1; i < words.size(); ++i)
                {
                    // For "walk:1.5:bob" colon is 4 and second is 8, so the seconds are the text
                    // "1.5" between them. With "walk:2" second is npos, and substr cuts the
                    // oversized length at the end of the word. A plain "walk" skips both checks.
                    const size_t colon = words[i].find(':');
                    const size_t second = colon == std::string::npos ? colon : words[i].find(':', colon + 1);
                    float seconds = 0.0f;
                    if (colon != std::string::npos &&
                        (colon == 0 || !ReadFloat(words[i].substr(colon + 1, second - colon - 1), seconds) ||
                            !(seconds > 0.0f)))
                        return fail("\"animation\" takes clip names, each with an optional \":<seconds>\" above 0");
                    // A motion can only follow seconds, since it is looked for after the second
                    // colon; "walk::bob" already failed above on its empty seconds.
                    if (second != std::string::npos && !IsClipMotion(words[i].substr(second + 1)))
                        return fail("\"animation\": a clip's motion after its seconds is one of bob, sway, hop, "
                                    "strike");
                }
                PrefabComponent component;
                component.kind = word;
                component.line = number;
                component.args.assign(words.begin() + 1, words.end());
                object.components.push_back(component);
            }
            else if (word == "script" || word == "mesh" || word == "boxcollider" || word == "rigidbody" ||
                     word == "shadowshape" || word == "camera" || word == "orthocamera" || word == "renderer")
            {
                // The last 3 is for boxcollider, camera and orthocamera. A new word added to the
                // condition above gets 3 as well unless it is named here.
                const size_t count = word == "script" || word == "renderer" ? 1 : word == "mesh" ? 2 :
                    word == "rigidbody" || word == "shadowshape" ? 0 : 3;
                if (words.size() != count + 1)
                    return fail("\"" + word + "\" takes " + std::to_string(count) + " values");
                PrefabComponent component;
                component.kind = word;
                component.line = number;
                component.args.assign(words.begin() + 1, words.end());
                if (word == "boxcollider")
                {
                    float size = 0.0f;
                    for (const std::string& arg : component.args)
                    {
                        if (!ReadFloat(arg, size) || size < 0.0f)
                            return fail("\"boxcollider\" takes three sizes of 0 or more");
                    }
                }
                if (word == "camera")
                {
                    float fieldOfView = 0.0f, nearPlane = 0.0f, farPlane = 0.0f;
                    // Short-circuiting matters here: the ranges are compared only after all three
                    // numbers were read. The near plane must be above 0, whereas "orthocamera"
                    // below accepts 0 or a negative one as long as the far plane is greater.
                    if (!ReadFloat(component.args[0], fieldOfView) || !ReadFloat(component.args[1], nearPlane) ||
                        !ReadFloat(component.args[2], farPlane) || fieldOfView < 1.0f || fieldOfView > 179.0f ||
                        nearPlane <= 0.0f || farPlane <= nearPlane)
                        return fail("\"camera\" takes a field of view (1 to 179), a near plane above 0 and a far plane "
                                    "beyond it");
                }
                if (word == "orthocamera")
                {
                    float size = 0.0f, nearPlane = 0.0f, farPlane = 0.0f;
                    if (!ReadFloat(component.args[0], size) || !ReadFloat(component.args[1], nearPlane) ||
                        !ReadFloat(component.args[2], farPlane) || size <= 0.0f || farPlane <= nearPlane)
                        return fail("\"orthocamera\" takes a size above 0, a near plane and a far plane beyond it");
                }
                object.components.push_back(component);
            }
            else if (word == "culling" || word == "depth" || word == "clear")
            {
                // "culling" also follows a light: the layers it lights.
                PrefabComponent* camera = nullptr;
                // There is no break, so the last match of the object wins, and other components
                // may stand between it and this line. The pointer stays valid because this branch
                // adds no component.
                for (PrefabComponent& component : object.components)
                {
                    if (component.kind == "camera" || component.kind == "orthocamera" ||
                        (word == "culling" && component.kind == "light"))
                        camera = &component;
                }
                if (camera == nullptr && word == "culling")
                    return fail("\"culling\" follows a \"camera\", \"orthocamera\" or \"light\" of the same object");
                if (camera == nullptr)
                    return fail("\"" + word + "\" follows a \"camera\" or \"orthocamera\" of the same object");
                if (word == "culling")
                {
                    const std::string usage = camera->kind == "light"
                                                  ? "\"culling\" takes the layers (0 to 31) the light lights, or \"none\""
                                                  : "\"culling\" takes the layers (0 to 31) the camera draws, or \"none\"";
                    if (words.size() < 2)
                        return fail(usage);
                    uint32_t mask = 0;
                    // "none" counts only as the single word and gives a mask of 0. Next to a layer
                    // number it is read as a layer and refused.
                    const bool none = words.size() == 2 && words[1] == "none";
                    for (size_t k = 1; k < words.size() && !none; ++k)
                    {
                        int layer = 0;
                        if (!ReadInt(words[k], layer) || layer < 0 || layer > 31)
                            return fail(usage);
                        // One bit per layer: "culling 0 5" gives 1 + 32 = 33, and naming a layer
                        // twice changes nothing. The unsigned 1 keeps the shift by 31 out of the
                        // sign bit.
                        mask |= 1u << layer;
                    }
                    // A light's mask is stored in this same camera member, so code that reads a
                    // light component has to look here.
                    camera->camera.cullingMask = mask;
                }
                else if (word == "depth")
                {
                    if (words.size() != 2 || !ReadFloat(words[1], camera->camera.depth))
                        return fail("\"depth\" takes one number");
                }
                else
                {
                    static const char* const kClears[] = { "skybox", "color", "depth", "nothing" };
                    int flags = 0;
                    // The stored number is the word's place in the list plus one, "depth" giving
                    // 3, and 0 is kept for no match. Reordering the list would change the stored
                    // numbers.
                    for (int k = 0; k < 4; ++k)
                    {
                        if (words.size() == 2 && words[1] == kClears[k])
                            flags = k + 1;
                    }
                    if (flags == 0)
                        return fail("\"clear\" takes skybox, color, depth or nothing");
                    camera->camera.clearFlags = flags;
                }
            }
            else if (word == "field")
            {
                // Only the newest component counts here, unlike for "culling", so a script's
                // fields have to come before the object's next component.
                if (object.components.empty() || object.components.back().kind != "script")
                    return fail("\"field\" follows a \"script\" of the same object");
                // Quoting turns a text that begins with '@' into a plain value, and a lone '@' is
                // one too.
                auto isReference = [&](size_t i) { return !quoted[i] && words[i].size() > 1 && words[i][0] == '@'; };
                bool references = words.size() > 3;
                bool values = words.size() > 3;
                // Both flags start true only when there are two values or more, and each word then
                // rules out at least one of them. A mix of references and plain values, or a
                // quoted text among several, clears both and is refused below.
                for (size_t i = 2; (references || values) && i < words.size(); ++i)
                {
                    references = references && isReference(i);
                    values = values && !isReference(i) && !quoted[i];
                }
                if (words.size() < 3 || (words.size() > 3 && !references && !values))
                    return fail("\"field <name> <value>\" (a text with blanks in double quotes, @<object> for a "
                                "reference, @<object> @<object> ... for an array or list, <value> <value> ... for "
                                "an array of numbers)");
                PrefabField field;
                field.name = words[1];
                field.line = number;
                // The first value is always stored here, also for a list: "field path @A @B" gives
                // reference true, value "A" and references A and B, while "field sizes 1 2" gives
                // value "1" and values 1 and 2. With a single value both lists stay empty.
                field.reference = isReference(2);
                field.value = field.reference ? words[2].substr(1) : words[2];
                for (size_t i = 2; references && i < words.size(); ++i)
                    field.references.push_back(words[i].substr(1));
                for (size_t i = 2; values && i < words.size(); ++i)
                    field.values.push_back(words[i]);
                object.components.back().fields.push_back(field);
            }
            else
                return fail("no directive \"" + word + "\"");
        }
        // The last prefab has no heading after it to trigger this check.
        return finish();
    }

    // One pass is enough to drop whole branches. With Body, Arm (debug) under Body and Hand under
    // Arm, Arm goes into left, Hand follows because its parent is there, and only Body is kept.
    // The kept objects stay in their order, so parents still come first.
    void LeaveOutDebugObjects(PrefabDescription& description)
    {
        std::set<std::string> left;
        std::vector<PrefabObject> kept;
        for (PrefabObject& object : description.objects)
        {
            // Parents come first, so a child of a left-out object finds its parent's name already here.
            if (object.debugOnly || left.count(object.parent) != 0)
                left.insert(object.name);
            else
            {
                std::vector<PrefabComponent> components;
                for (PrefabComponent& component : object.components)
                {
                    // Components are sorted out only on objects that stay; those of a left-out
                    // object go with it.
                    if (!component.debugOnly)
                        components.push_back(std::move(component));
                }
                object.components = std::move(components);
                kept.push_back(std::move(object));
            }
        }
        description.objects = std::move(kept);
    }
}
