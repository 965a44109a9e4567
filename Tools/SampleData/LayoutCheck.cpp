/*
 * Looks for interface elements of built prefabs that leave the screen, overflow their box or cover
 * each other. CheckLayouts needs the game's scripts loaded and a root scaler among the prefabs; it
 * then reads widget fields through Mono, gets boxes from the transforms, measures label text with
 * FreeType, and compares the boxes with the view sizes and the labels with one another.
 * Visibility, exemption and clipping pass from parent to child in a single walk, so a description
 * must list parents before their children.
 */
#include "Tools/SampleData/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace SampleData
{
    // Category 0 is not among these: CheckLayouts takes the root scaler from it but does not check
    // its layout.
    bool IsLaidOutCategory(int category)
    {
        return category == 1 || category == 2 || category == 9 || category == 10;
    }

    namespace
    {
        // Whether the class or one of its bases has that name.
        bool IsKindOf(MonoClass* klass, const char* name)
        {
            // Compares the bare class name, without its namespace, from the class itself up to the
            // root of its hierarchy.
            for (MonoClass* k = klass; k != nullptr; k = mono_class_get_parent(k))
            {
                if (std::strcmp(mono_class_get_name(k), name) == 0)
                    return true;
            }
            return false;
        }

        // The script instances of the object's behaviours, in order.
        std::vector<MonoObject*> Scripts(Nerra::GameObject& gameObject)
        {
            std::vector<MonoObject*> scripts;
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            {
                Nerra::Component& component = gameObject.GetComponentAtIndex(i);
                if (component.GetClassID() != ClassID::MonoBehaviour)
                    continue;
                // Behaviours without a managed instance are left out, so the callers need no null
                // test on the entries.
                if (MonoObject* instance = static_cast<MonoBehaviour&>(component).GetInstance())
                    scripts.push_back(instance);
            }
            return scripts;
        }

        // Returns the first match in component order, or null when no script of the object is of
        // that kind.
        MonoObject* ScriptOfKind(Nerra::GameObject& gameObject, const char* kind)
        {
            for (MonoObject* script : Scripts(gameObject))
            {
                if (IsKindOf(mono_object_get_class(script), kind))
                    return script;
            }
            return nullptr;
        }

        // Mono copies the field's raw bytes into the value, so Value must have the size of the
        // managed field: int32_t for an int or an int-based enum, MonoBoolean for a bool, a
        // pointer for a reference. The lookup includes base classes, which is how a label yields
        // the fields of its widget base. A name that is not found gives the fallback.
        template <typename Value>
        Value FieldOf(MonoObject* instance, const char* name, Value fallback)
        {
            MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), name);
            if (field == nullptr)
                return fallback;
            Value value = fallback;
            mono_field_get_value(instance, field, &value);
            return value;
        }

        std::string TextFieldOf(MonoObject* instance, const char* name)
        {
            MonoString* text = FieldOf<MonoString*>(instance, name, nullptr);
            if (text == nullptr)
                return std::string();
            // Mono allocates this buffer, so it is copied into the string and then released with
            // mono_free. A null string has already returned as empty.
            char* bytes = mono_string_to_utf8(text);
            std::string out = bytes != nullptr ? bytes : "";
            mono_free(bytes);
            return out;
        }

        // How many UI units the view's height spans, as the UI root scaler works it out.
        int ActiveHeight(MonoObject* scaler, const LayoutView& view)
        {
            const float aspect = float(view.width) / float(view.height);
            int style = FieldOf<int32_t>(scaler, "scalingStyle", 0);
            // Style 2 is worked out exactly like style 1.
            if (style == 2)
                style = 1;
            if (style == 0)
            {
                // Style 0 uses the view's own height, held between the two limits, with the width
                // following by the aspect. With the fallback limits a view of 400 x 200 gives y =
                // 320 and x = 640.
                float x = float(view.width), y = float(view.height);
                const float low = float(FieldOf<int32_t>(scaler, "minimumHeight", 320));
                const float high = float(FieldOf<int32_t>(scaler, "maximumHeight", 1536));
                if (y < low)
                {
                    y = low;
                    x = y * aspect;
                }
                else if (y > high)
                {
                    y = high;
                    x = y * aspect;
                }
                const bool shrink = FieldOf<MonoBoolean>(scaler, "shrinkPortraitUI", 0) != 0;
                // For a portrait view that shrinks, the height is divided by the aspect, so more
                // units fit and everything looks smaller: 750 x 1334 gives 1334 / 0.562, about
                // 2373 units.
                return int(std::nearbyint(shrink && x < y ? y / aspect : y));
            }
            const int width = FieldOf<int32_t>(scaler, "manualWidth", 1280);
            const int height = FieldOf<int32_t>(scaler, "manualHeight", 720);
            const bool fitWidth = FieldOf<MonoBoolean>(scaler, "fitWidth", 0) != 0;
            const bool fitHeight = FieldOf<MonoBoolean>(scaler, "fitHeight", 1) != 0;
            // Fitting the height alone makes the result independent of the view.
            if (!fitWidth && fitHeight)
                return height;
            const float initial = float(width) / float(height);
            // The height at which the view is exactly the manual width across. For a manual size
            // of 1280 x 720 and a view of 1024 x 768 this is 1280 / 1.333 = 960.
            const int wide = int(std::nearbyint(float(width) / aspect));
            if (fitWidth && !fitHeight)
                return wide;
            // Fitting both takes the larger height, so the whole manual area stays visible: 960 in
            // that example. With neither flag the smaller one is taken, 720, and the area fills
            // the view with its sides cut off.
            if (fitWidth && fitHeight)
                return initial > aspect ? wide : height;
            return initial < aspect ? wide : height;
        }

        // x0, y0 is the lower left corner and x1, y1 the upper right, with y pointing up. Widget
        // boxes and view boxes are compared directly, so both are measured from the same origin,
        // the middle of the view.
        struct Box
        {
            float x0, y0, x1, y1;
        };

        // Rounds to one decimal for the messages: 12.34 becomes "12.3" and 12 stays "12".
        std::string Number(float value)
        {
            std::ostringstream text;
            text << std::round(value * 10.0f) / 10.0f;
            return text.str();
        }

        std::string Describe(const Box& box)
        {
            return "x " + Number(box.x0) + " to " + Number(box.x1) + ", y " + Number(box.y0) + " to " + Number(box.y1);
        }

        // The widget's rectangle in the prefab's space: its size about its pivot, through its transform.
        Box WidgetBox(Nerra::GameObject& gameObject, MonoObject* widget)
        {
            const float width = float(FieldOf<int32_t>(widget, "mWidth", 100));
            const float height = float(FieldOf<int32_t>(widget, "mHeight", 100));
            const int pivot = FieldOf<int32_t>(widget, "mPivot", 4);
            // The nine pivots run row by row from the top left. A widget of 200 x 50 with pivot 0
            // spans x 0 to 200 and y -50 to 0, as it hangs from its top left corner; with pivot 4
            // it spans -100 to 100 and -25 to 25.
            const int column = pivot % 3, row = pivot / 3;
            const float x0 = -0.5f * float(column) * width;
            const float y0 = -(row == 0 ? 1.0f : row == 1 ? 0.5f : 0.0f) * height;
            Matrix4x4f matrix;
            gameObject.GetTransformPtr()->GetLocalToWorldMatrix(matrix);
            // Starts inverted so that the first corner replaces all four sides. All corners are
            // needed because a rotation or a negative scale can make any of them the outermost.
            Box box = { 1e30f, 1e30f, -1e30f, -1e30f };
            for (int corner = 0; corner < 4; ++corner)
            {
                // Bit 0 of the corner picks the right side, bit 1 the top.
                const Vector3f p = matrix.MultiplyPoint3(
                    Vector3f(x0 + (corner & 1 ? width : 0.0f), y0 + (corner & 2 ? height : 0.0f), 0.0f));
                box.x0 = std::min(box.x0, p.x);
                box.y0 = std::min(box.y0, p.y);
                box.x1 = std::max(box.x1, p.x);
                box.y1 = std::max(box.y1, p.y);
            }
            return box;
        }

        // The text's extent at a size through the built-in dynamic font's face.
        class TextMeasure
        {
        public:
            TextMeasure()
            {
                std::ifstream in(kBuiltinFontFile, std::ios::binary);
                m_Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                // FreeType reads the face from the caller's buffer without copying it, so m_Bytes
                // has to live unchanged as long as the face. A missing font file leaves m_Ready
                // false, and CheckLayouts then skips the text measurements but still does the
                // other checks.
                m_Ready = !m_Bytes.empty() && FT_Init_FreeType(&m_Library) == 0 &&
                    FT_New_Memory_Face(m_Library, reinterpret_cast<const FT_Byte*>(m_Bytes.data()), FT_Long(m_Bytes.size()),
                        0, &m_Face) == 0;
            }
            ~TextMeasure()
            {
                // The face goes first, because closing the library also destroys the faces that
                // belong to it.
                if (m_Face != nullptr)
                    FT_Done_Face(m_Face);
                if (m_Library != nullptr)
                    FT_Done_FreeType(m_Library);
            }
            // A copy would release the same face and library twice.
            TextMeasure(const TextMeasure&) = delete;
            TextMeasure& operator=(const TextMeasure&) = delete;

            bool Ready() const { return m_Ready; }

            // Has to succeed before LineHeight or Width is used, since both depend on the face's
            // current size. A size below 1 is raised to 1, and the width of 0 tells FreeType to
            // use the height for both.
            bool SetSize(int size)
            {
                return m_Ready && FT_Set_Pixel_Sizes(m_Face, 0, FT_UInt(std::max(1, size))) == 0;
            }

            // FreeType gives these metrics in 1/64 pixel: 1216 stands for 19.
            float LineHeight() const { return float(m_Face->size->metrics.height) / 64.0f; }

            // The advance of a run of UTF-8 text.
            float Width(const std::string& text) const
            {
                float width = 0.0f;
                for (size_t i = 0; i < text.size();)
                {
                    const unsigned char c = static_cast<unsigned char>(text[i]);
                    // The lead byte tells the length of the sequence, and the mask keeps its
                    // payload bits. For the bytes C3 A9 the length is 2, C3 & 1F is 3, and (3 <<
                    // 6) | 29 gives E9 in hexadecimal.
                    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                    uint32_t code = length == 1 ? c : c & (0xFF >> (length + 1));
                    // The second condition stops at the end of the text when a sequence is cut
                    // short.
                    for (int k = 1; k < length && i + size_t(k) < text.size(); ++k)
                        code = (code << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
                    i += size_t(length);
                    // Sums plain advances without kerning. A glyph that fails to load adds no
                    // width.
                    if (FT_Load_Char(m_Face, code, FT_LOAD_DEFAULT) == 0)
                        width += float(m_Face->glyph->advance.x) / 64.0f;
                }
                return width;
            }

        private:
            std::vector<char> m_Bytes;
            FT_Library m_Library = nullptr;
            FT_Face m_Face = nullptr;
            bool m_Ready = false;
        };

        // The text without the toolkit's colour and style marks ("[ff8000]", "[-]", "[b]" ...).
        std::string WithoutMarks(const std::string& text)
        {
            std::string out;
            for (size_t i = 0; i < text.size(); ++i)
            {
                if (text[i] == '[')
                {
                    // A mark has at most 8 characters between its brackets, all from the set. The
                    // search stops at the closing bracket at the latest, so a result of at least
                    // end means that no other character came before it. "[ff8000]" and "[]" are
                    // dropped; "[Quit]" stays because of its Q.
                    const size_t end = text.find(']', i);
                    if (end != std::string::npos && end - i <= 9 &&
                        text.find_first_not_of("0123456789abcdefABCDEF-/bisuc", i + 1) >= end)
                    {
                        i = end;
                        continue;
                    }
                }
                out += text[i];
            }
            return out;
        }

        // The reason the label's text does not fit its box, or nothing: its lines (wrapped at blanks to the width
        // unless the label keeps to one line) each as wide as the box at most, and all of them as high.
        std::string TextFault(TextMeasure& measure, const std::string& text, int size, float width, float height,
            bool oneLine)
        {
            // When the size cannot be set there is nothing to measure, and the label counts as
            // fitting.
            if (!measure.SetSize(size))
                return std::string();
            std::vector<std::string> lines;
            std::istringstream paragraphs(WithoutMarks(text));
            for (std::string paragraph; std::getline(paragraphs, paragraph);)
            {
                if (oneLine)
                {
                    // A single-line label is not wrapped, but line breaks in its text still
                    // separate lines.
                    lines.push_back(paragraph);
                    continue;
                }
                std::istringstream words(paragraph);
                std::string line;
                for (std::string word; words >> word;)
                {
                    const std::string longer = line.empty() ? word : line + " " + word;
                    // Words are added while they fit. In a width of 100, words of 60, 30 and 40
                    // with blanks of 5 make a line of 95 and then one of 40. A word wider than the
                    // box gets a line of its own, because an empty line always accepts it; the
                    // width test below then reports it.
                    if (!line.empty() && measure.Width(longer) > width + 0.5f)
                    {
                        lines.push_back(line);
                        line = word;
                    }
                    else
                        line = longer;
                }
                // Also pushes the empty line of a blank paragraph, which takes up height like any
                // other.
                lines.push_back(line);
            }
            float widest = 0.0f;
            for (const std::string& line : lines)
                widest = std::max(widest, measure.Width(line));
            const float tall = measure.LineHeight() * float(lines.size());
            // Half a unit of slack keeps rounding from being reported. Three lines of 19 make 57,
            // too high for a box of 50. A text made up of marks alone has no lines and fits.
            if (widest > width + 0.5f || tall > height + 0.5f)
                return "its text \"" + text + "\" at size " + std::to_string(size) + " takes " + Number(widest) + " x " +
                    Number(tall) + ", more than its box of " + Number(width) + " x " + Number(height);
            return std::string();
        }

        // The classes of the tweens that move their target's place.
        constexpr const char* kMovingTweens[] = { "MoveTweener", "UITweenPosition", "UnfoldPanelTweener",
            "SamplePanelTweener" };

        // Whether a field of a script of the description names the object ("@<name>" or "@<name>:<type>").
        bool IsNamedByAField(const PrefabDescription& description, const std::string& name)
        {
            for (const PrefabObject& object : description.objects)
            {
                for (const PrefabComponent& component : object.components)
                {
                    for (const PrefabField& field : component.fields)
                    {
                        if (!field.reference)
                            continue;
                        std::vector<std::string> names = field.references;
                        // A field with a single reference may keep it in its value, so that is
                        // used when the list is empty.
                        if (names.empty())
                            names.push_back(field.value);
                        for (const std::string& reference : names)
                        {
                            // Cuts off the type before comparing whole names: "Panel:UIPanel"
                            // names "Panel", "Panel2" does not. Without a colon the whole
                            // reference is compared.
                            if (reference.substr(0, reference.find(':')) == name)
                                return true;
                        }
                    }
                }
            }
            return false;
        }

        // Both pointers borrow from the prefab being checked, so an entry must not outlive the
        // list given to CheckLayouts.
        struct LaidOutObject
        {
            const PrefabObject* object;
            Nerra::GameObject* gameObject;
            Box box;
        };

        // A static field of a class of the game's scripts (its static constructor run), or null.
        MonoObject* GameStatic(const char* className, const char* fieldName)
        {
            MonoManager& scripts = GetMonoManager();
            // The index is negative when the assembly is not loaded. From here a failure at any
            // step carries null through to the result.
            const int game = scripts.GetAssemblyIndex("Assembly-CSharp.dll");
            MonoImage* image = game >= 0 ? scripts.GetAssemblyImage(game) : nullptr;
            MonoClass* klass = image != nullptr ? mono_class_from_name(image, "", className) : nullptr;
            MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, fieldName) : nullptr;
            // A static field needs no instance, hence the null. For a field of a reference type
            // the result is the referenced object itself; the callers cast it to a string or an
            // array without checking, so the fields must keep those types.
            return field != nullptr ? mono_field_get_value_object(mono_domain_get(), field, nullptr) : nullptr;
        }

        std::string Utf8(MonoString* text)
        {
            if (text == nullptr)
                return std::string();
            char* bytes = mono_string_to_utf8(text);
            std::string value = bytes != nullptr ? bytes : "";
            mono_free(bytes);
            return value;
        }

        // The flow's first screen: GameFlow.TitleScreen of the game's scripts, or nothing.
        std::string FirstScreen()
        {
            // When the field is missing this gives an empty name, which no named screen equals,
            // and the message of CheckLayouts then speaks of "another screen".
            return Utf8(reinterpret_cast<MonoString*>(GameStatic("GameFlow", "TitleScreen")));
        }

        // The screens the menu manager makes at its start and hides after their first frame
        // (ScreenPreloadNames.Names): saved active, their start-up runs then.
        std::set<std::string> PreloadedScreens()
        {
            std::set<std::string> names;
            MonoArray* list = reinterpret_cast<MonoArray*>(GameStatic("ScreenPreloadNames", "Names"));
            // A missing list counts as length 0, so no screen is taken as preloaded.
            const uintptr_t length = list != nullptr ? mono_array_length(list) : 0;
            for (uintptr_t i = 0; i < length; ++i)
                names.insert(Utf8(mono_array_get(list, MonoString*, i)));
            return names;
        }
    }

    // Returns one line of text per fault. An empty result means a clean layout only if error was
    // not set, since the two early exits return no faults either.
    std::vector<std::string> CheckLayouts(const std::vector<LaidOutPrefab>& prefabs, std::string& error)
    {
        std::vector<std::string> faults;
        if (!IsMonoManagerAvailable() || GetMonoManager().GetAssemblyIndex("Assembly-CSharp.dll") < 0)
        {
            error = "the layout check needs the game's scripts";
            return faults;
        }
        MonoObject* scaler = nullptr;
        for (const LaidOutPrefab& prefab : prefabs)
        {
            for (const auto& [name, gameObject] : prefab.objects)
            {
                MonoObject* found = ScriptOfKind(*gameObject, "UIScaleRoot");
                // The first scaler found in a prefab of category 0 is used for all prefabs and
                // views.
                if (found != nullptr && prefab.description.category == 0 && scaler == nullptr)
                    scaler = found;
            }
        }
        if (scaler == nullptr)
        {
            error = "no prefab of category 0 holds the UI root scaler (UIScaleRoot) the layout check lays out by";
            return faults;
        }
        // The font is loaded once here and shared by all prefabs.
        TextMeasure measure;
        const std::string firstScreen = FirstScreen();
        const std::set<std::string> preloaded = PreloadedScreens();
        std::set<std::pair<std::string, int>> checked;
        for (const LaidOutPrefab& prefab : prefabs)
        {
            const PrefabDescription& description = prefab.description;
            // Prefabs made from one description share its file and line, so only the first of them
            // is checked; otherwise the same faults would be listed once per name. The category is
            // tested first, so skipped prefabs do not enter the set.
            if (!IsLaidOutCategory(description.category) || !checked.emplace(prefab.where, description.line).second)
                continue;
            // The root goes by the prefab's name, as the game finds it.
            const auto fault = [&](const PrefabObject& object, const std::string& reason) {
                faults.push_back(prefab.where + ":" + std::to_string(object.line) + ": " +
                    (object.parent.empty() ? prefab.name : object.name) + ": " + reason);
            };
            // All names of the description must be preloaded, because the one prefab checked here
            // stands for the others too. The empty test matters since all_of is true for an empty
            // list.
            const bool preloadedScreen = !description.names.empty() && std::all_of(description.names.begin(), description.names.end(),
                [&](const std::string& name) { return preloaded.count(name) > 0; });
            // The first object is taken as the root, so a description of category 1 must have at
            // least one.
            if (description.category == 1 && description.objects[0].active && prefab.name != firstScreen &&
                !preloadedScreen)
                fault(description.objects[0], "the screen is saved active, but the game flow opens " +
                    (firstScreen.empty() ? std::string("another screen") : firstScreen) + " first");
            // Laid out: the root, and each object saved active under laid-out parents. Exempt from the view:
            // what a clipping panel clips, and what a tween moves in that a script of the prefab names.
            // What a moving tween moves (its target, else its own object), when a field names the one or the other.
            std::set<std::string> moved;
            for (const auto& [name, gameObject] : prefab.objects)
            {
                for (MonoObject* script : Scripts(*gameObject))
                {
                    MonoClass* klass = mono_object_get_class(script);
                    bool moving = false;
                    for (const char* tween : kMovingTweens)
                        moving = moving || IsKindOf(klass, tween);
                    if (!moving)
                        continue;
                    // A tween without a target moves its own object. That also holds when the
                    // target lies outside this prefab and the search below finds nothing.
                    std::string target = name;
                    if (MonoObject* set = FieldOf<MonoObject*>(script, "target", nullptr))
                    {
                        for (const auto& [other, candidate] : prefab.objects)
                        {
                            // Compares managed references by identity, which works because the
                            // wrapper asked for is the object that the script's field refers to.
                            if (GetOrCreateManagedWrapper(candidate->GetTransformPtr()) == set)
                                target = other;
                        }
                    }
                    // A tween that no field names leaves its target under the view check.
                    if (IsNamedByAField(description, name) || IsNamedByAField(description, target))
                        moved.insert(target);
                }
            }
            std::map<std::string, bool> shown, exempt, clipped;
            std::vector<LaidOutObject> widgets;
            std::vector<LaidOutObject> labels;
            for (const PrefabObject& object : description.objects)
            {
                const bool root = object.parent.empty();
                // Looking up an unknown parent inserts false, so an object listed before its
                // parent would count as hidden, along with its children. These flags are set
                // before any continue, which lets children inherit them even if this object has no
                // game object.
                shown[object.name] = root || (object.active && shown[object.parent]);
                exempt[object.name] = moved.count(object.name) != 0 || (!root && exempt[object.parent]);
                clipped[object.name] = !root && clipped[object.parent];
                auto found = prefab.objects.find(object.name);
                if (found == prefab.objects.end())
                    continue;
                Nerra::GameObject& gameObject = *found->second;
                if (MonoObject* panel = ScriptOfKind(gameObject, "UIPanel"))
                {
                    const int clipping = FieldOf<int32_t>(panel, "mClipping", 0);
                    // Applied before the widget tests, so a clipping panel covers its own widget
                    // as well as its descendants. Values 0 and 4 do not count as clipping.
                    clipped[object.name] = clipped[object.name] || (clipping != 0 && clipping != 4);
                }
                if (!shown[object.name])
                    continue;
                MonoObject* widget = ScriptOfKind(gameObject, "UIWidget");
                if (widget == nullptr)
                    continue;
                const LaidOutObject laid = { &object, &gameObject, WidgetBox(gameObject, widget) };
                // Exemption matters for the view check alone: a label that a tween moves is still
                // tested for its text and for overlaps.
                if (!clipped[object.name] && !exempt[object.name])
                    widgets.push_back(laid);
                if (!clipped[object.name] && IsKindOf(mono_object_get_class(widget), "UITextWidget"))
                {
                    labels.push_back(laid);
                    const std::string text = TextFieldOf(widget, "mText");
                    if (!text.empty() && measure.Ready())
                    {
                        // The text is held against the widget's own width and height rather than
                        // its transformed box, because the font size is in the same unscaled
                        // units.
                        const std::string reason = TextFault(measure, text, FieldOf<int32_t>(widget, "mFontSize", 16),
                            float(FieldOf<int32_t>(widget, "mWidth", 100)), float(FieldOf<int32_t>(widget, "mHeight", 100)),
                            FieldOf<int32_t>(widget, "mMaxLineCount", 0) == 1);
                        if (!reason.empty())
                            fault(object, reason);
                    }
                }
            }
            for (const LayoutView& view : kLayoutViews)
            {
                // The view becomes a box around the origin. A height of 720 units in a view of
                // 1024 x 768 gives a width of 960, so x runs from -480 to 480 and y from -360 to
                // 360. A widget that fails in several views is reported for each.
                const float height = float(ActiveHeight(scaler, view));
                const float width = height * float(view.width) / float(view.height);
                const Box inside = { -width / 2.0f, -height / 2.0f, width / 2.0f, height / 2.0f };
                for (const LaidOutObject& widget : widgets)
                {
                    const Box& b = widget.box;
                    // A backdrop that covers the whole view (a dimmer, a tap catcher) is no fault.
                    constexpr float kSlack = 0.5f;
                    const bool covers = b.x0 <= inside.x0 && b.y0 <= inside.y0 && b.x1 >= inside.x1 && b.y1 >= inside.y1;
                    // Covering needs all four sides. In that view a bar spanning x -500 to 500 and
                    // y -50 to 50 does not cover it and is reported, while a backdrop of 1000 x
                    // 800 around the middle passes.
                    if (!covers && (b.x0 < inside.x0 - kSlack || b.y0 < inside.y0 - kSlack || b.x1 > inside.x1 + kSlack ||
                        b.y1 > inside.y1 + kSlack))
                        fault(*widget.object, "outside the " + std::to_string(view.width) + " x " +
                            std::to_string(view.height) + " view (" + Number(width) + " x " + Number(height) +
                            " UI units, " + Describe(inside) + "): it spans " + Describe(b));
                }
            }
            for (size_t i = 0; i < labels.size(); ++i)
            {
                // Starting after i tests each pair once and never a label against itself.
                for (size_t j = i + 1; j < labels.size(); ++j)
                {
                    const Box& a = labels[i].box;
                    const Box& b = labels[j].box;
                    // The overlap along an axis is the smaller end minus the larger start: 0 to
                    // 100 and 90 to 150 share 10, and a gap comes out negative. Both axes must
                    // exceed half a unit, so labels that merely touch pass. The fault is filed
                    // under the label listed first and names the other.
                    const float across = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
                    const float up = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
                    if (across > 0.5f && up > 0.5f)
                        fault(*labels[i].object, "overlaps the label " + labels[j].object->name + " (line " +
                            std::to_string(labels[j].object->line) + "): " + Describe(a) + " and " + Describe(b));
                }
            }
        }
        return faults;
    }
}
