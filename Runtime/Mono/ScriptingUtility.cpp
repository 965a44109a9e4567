/*
 * Carries strings, arrays, class queries and errors between native code and the Mono runtime.
 * UTF-8 text going in is validated before the runtime sees it, and text coming out takes a short
 * ASCII path or the full UTF-16 conversion. Attribute queries meet in one helper that also frees
 * the runtime's attribute list. The raising functions leave an exception pending on the thread and
 * then return normally to their caller. Kept strings live in one table shared by all threads
 * behind its own mutex.
 */
#include "Runtime/Mono/ScriptingUtility.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    constexpr size_t kDirectCopyLimit = 256;

    MonoString* EmptyString()
    {
        return mono_string_new(mono_domain_get(), "");
    }

    // The runtime's string layout: the UTF-16 units follow the length word.
    const uint16_t* StringChars(MonoString* string)
    {
        return reinterpret_cast<const uint16_t*>(mono_string_chars(string));
    }

    // The caller has started args and must end it; control comes back after the raise, since
    // nothing is thrown natively.
    void RaiseFormatted(MonoImage* image, const char* namespaceName, const char* className, const char* format,
        va_list args)
    {
        char message[kRaiseMessageBufferSize];
        std::vsnprintf(message, sizeof(message), format, args);
        MonoException* exception = mono_exception_from_name_msg(image, namespaceName, className, message);
        RaiseScriptingException(exception);
    }
}

MonoString* ScriptingStringNew(const char* utf8)
{
    // The null test has to come first, as strlen reads the text. One malformed sequence rejects
    // the whole text, not just its tail.
    if (utf8 == nullptr || !IsValidUTF8(utf8, std::strlen(utf8)))
        return EmptyString();
    MonoString* string = mono_string_new_wrapper(utf8);
    return string ? string : EmptyString();
}

namespace
{
    // Hashes std::string keys and string_view probes alike, so a lookup makes no key.
    struct TextHash
    {
        using is_transparent = void;
        // A std::string key converts to a view here, so key and probe with the same bytes hash
        // alike, as the transparent find requires.
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    struct KeptStrings
    {
        std::mutex mutex;
        // Strong handles: a kept string lives as long as the runtime.
        std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> handles;
    };

    KeptStrings& Kept()
    {
        // Never deleted, so no destructor empties the table at process exit while another thread
        // may still use it.
        static KeptStrings* kept = new KeptStrings();
        return *kept;
    }
}

MonoString* ScriptingStringKept(const char* utf8)
{
    // Null must not reach the string_view below; it gets an empty string and no table entry.
    if (utf8 == nullptr)
        return ScriptingStringNew(utf8);
    KeptStrings& kept = Kept();
    // Stays locked while the string is made, so two threads asking for the same new text cannot
    // each create one to keep.
    std::lock_guard<std::mutex> lock(kept.mutex);
    const std::string_view text(utf8);
    auto found = kept.handles.find(text);
    if (found != kept.handles.end())
        return reinterpret_cast<MonoString*>(mono_gchandle_get_target(found->second));
    // Malformed text can be kept as well: its raw bytes are the key and an empty string the value.
    MonoString* string = ScriptingStringNew(utf8);
    // Nothing is evicted: with 4096 texts kept, a new text still gets its string but no entry, so
    // asking again makes another. The 0 asks for an unpinned handle, so the object may move and a
    // hit must fetch the target anew.
    if (kept.handles.size() < kKeptScriptingStrings)
        kept.handles.emplace(std::string(text), mono_gchandle_new(reinterpret_cast<MonoObject*>(string), 0));
    return string;
}

MonoString* ScriptingStringNewUTF16(const uint16_t* utf16)
{
    if (utf16 == nullptr)
        return EmptyString();
    size_t length = 0;
    while (utf16[length] != 0)
        ++length;
    MonoString* string = mono_string_new_utf16(mono_domain_get(), utf16, static_cast<int32_t>(length));
    return string ? string : EmptyString();
}

MonoString* ScriptingStringNewLength(const char* utf8, size_t byteLength)
{
    if (utf8 == nullptr || !IsValidUTF8(utf8, byteLength))
        return EmptyString();
    MonoString* string = mono_string_new_len(mono_domain_get(), utf8, static_cast<unsigned>(byteLength));
    return string ? string : EmptyString();
}

bool IsPureASCII(const uint16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (units[i] >= 128)
            return false;
    }
    return true;
}

// Copies while it checks: on false the units before the offending one are already in destination.
// It writes no terminating zero, and destination needs room for count bytes.
bool CopyASCII(char* destination, const uint16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (units[i] >= 128)
            return false;
        destination[i] = static_cast<char>(units[i]);
    }
    return true;
}

bool ConvertUTF16ToUTF8(const uint16_t* units, size_t count, std::string& out)
{
    // At most three bytes a unit: a pair of surrogates makes four, a lone one the three of U+FFFD.
    out.resize(count * 3);
    char* write = out.data();
    bool wellFormed = true;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t code = units[i];
        if (code < 0x80)
        {
            *write++ = static_cast<char>(code);
            continue;
        }
        if (code < 0x800)
        {
            *write++ = static_cast<char>(0xC0 | (code >> 6));
            *write++ = static_cast<char>(0x80 | (code & 0x3F));
            continue;
        }
        if (code >= 0xD800 && code <= 0xDFFF)
        {
            // The bound on i + 1 keeps a high surrogate in the last place from reading past the
            // end.
            if (code <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            {
                // The increment consumes the low half too. 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
                // 0x200 = 0x1F600, written as F0 9F 98 80.
                code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00u);
                *write++ = static_cast<char>(0xF0 | (code >> 18));
                *write++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                *write++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                *write++ = static_cast<char>(0x80 | (code & 0x3F));
                continue;
            }
            // An unpaired surrogate stands for no character: the replacement character takes its place.
            code = 0xFFFD;
            wellFormed = false;
        }
        *write++ = static_cast<char>(0xE0 | (code >> 12));
        *write++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *write++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    // Drops the unused worst-case room: an "a" followed by U+00E9 reserves 6 bytes and keeps 3.
    out.resize(static_cast<size_t>(write - out.data()));
    return wellFormed;
}

std::string ScriptingStringToStdString(MonoString* string)
{
    if (string == nullptr)
        return std::string();
    const size_t length = static_cast<size_t>(mono_string_length(string));
    const uint16_t* units = StringChars(string);
    if (length <= kDirectCopyLimit)
    {
        char buffer[kDirectCopyLimit];
        // A unit outside ASCII abandons the buffer, and the conversion below starts over from the
        // first unit. The explicit length keeps embedded zeros.
        if (CopyASCII(buffer, units, length))
            return std::string(buffer, length);
    }
    std::string result;
    ConvertUTF16ToUTF8(units, length, result);
    return result;
}

void ScriptingStringToCppOut(MonoString* string, std::string& out)
{
    out = ScriptingStringToStdString(string);
}

// For the five units a, b, zero, c, d this gives "ab", where ScriptingStringToStdString gives all
// five bytes.
std::string ScriptingStringToCpp(MonoString* string)
{
    std::string text = ScriptingStringToStdString(string);
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

int GetScriptingStringLength(MonoString* string)
{
    return string ? mono_string_length(string) : 0;
}

void ConvertSeparatorsToUnix(std::string& text)
{
    for (char& c : text)
    {
        if (c == '\\')
            c = '/';
    }
}

MonoObject* GetScriptingArrayElementObject(MonoArray* array, int index)
{
    return mono_array_get(array, MonoObject*, index);
}

void SetScriptingArrayElementObject(MonoArray* array, int index, MonoObject* value)
{
    // The setref form tells the collector about the stored reference; a plain store would bypass
    // its write barrier.
    mono_array_setref(array, index, value);
}

MonoArray* CreateScriptingArray(MonoClass* elementClass, int length)
{
    return mono_array_new(mono_domain_get(), elementClass, static_cast<uintptr_t>(length));
}

void CollectScriptingGarbage()
{
    // Without a running runtime there is nothing to collect, and no class may be looked up yet.
    if (mono_get_root_domain() == nullptr || mono_domain_get() == nullptr)
        return;
    // Looked up once, on the first call that gets past the check above; a failed lookup is
    // remembered too.
    static MonoMethod* collect = [] {
        MonoClass* gc = mono_class_from_name(mono_get_corlib(), "System", "GC");
        return gc ? mono_class_get_method_from_name(gc, "Collect", 0) : nullptr;
    }();
    if (collect == nullptr)
        return;
    MonoObject* exception = nullptr;
    mono_runtime_invoke(collect, nullptr, nullptr, &exception);
}

// Allocates without running a constructor, so the fields are zero until the caller sets them or
// invokes one.
MonoObject* InstantiateScriptingObject(MonoClass* klass)
{
    return klass ? mono_object_new(mono_domain_get(), klass) : nullptr;
}

const char* GetScriptingClassName(MonoClass* klass) { return mono_class_get_name(klass); }
const char* GetScriptingClassNamespace(MonoClass* klass) { return mono_class_get_namespace(klass); }
const char* GetScriptingClassImageName(MonoClass* klass) { return mono_image_get_name(mono_class_get_image(klass)); }
MonoClass* GetScriptingClassParent(MonoClass* klass) { return mono_class_get_parent(klass); }
bool ScriptingClassIsEnum(MonoClass* klass) { return mono_class_is_enum(klass) != 0; }

bool ScriptingClassIsSubclassOf(MonoClass* klass, MonoClass* parent)
{
    // The 1 makes interfaces count as parents; a class also counts as a subclass of itself.
    return mono_class_is_subclass_of(klass, parent, 1) != 0;
}

MonoObject* GetSystemTypeForClass(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
}

MonoClass* GetTypeClass(MonoType* type)
{
    return type ? mono_class_from_mono_type(type) : nullptr;
}

MonoClass* GetFieldClass(MonoClassField* field)
{
    return mono_class_from_mono_type(mono_field_get_type(field));
}

// Instantiations share the name List`1, so the element type plays no part; the image test keeps
// out a class of that name from another assembly.
bool IsGenericList(MonoClass* klass)
{
    return klass != nullptr && std::strcmp(mono_class_get_name(klass), "List`1") == 0 &&
           mono_class_get_image(klass) == mono_get_corlib();
}

MonoClassField* GetListItemsField(MonoClass* klass)
{
    if (!IsGenericList(klass))
        return nullptr;
    void* iterator = nullptr;
    // Skips the first field; the answer is the second one the runtime lists, so it depends on the
    // field order of the corlib in use.
    mono_class_get_fields(klass, &iterator);
    return mono_class_get_fields(klass, &iterator);
}

namespace
{
    // Takes over attributes and frees it, so callers pass a fresh query result and do not touch it
    // again. Null means the item carries no attributes.
    bool AttributesHave(MonoCustomAttrInfo* attributes, MonoClass* attribute)
    {
        if (attributes == nullptr)
            return false;
        // An optional attribute class the engine assembly lacks is carried by nothing.
        const bool has = attribute != nullptr && mono_custom_attrs_has_attr(attributes, attribute) != 0;
        mono_custom_attrs_free(attributes);
        return has;
    }
}

bool ClassHasAttribute(MonoClass* klass, MonoClass* attribute)
{
    return AttributesHave(mono_custom_attrs_from_class(klass), attribute);
}

bool FieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attribute)
{
    return AttributesHave(mono_custom_attrs_from_field(klass, field), attribute);
}

bool MethodHasAttribute(MonoMethod* method, MonoClass* attribute)
{
    return AttributesHave(mono_custom_attrs_from_method(method), attribute);
}

bool IsBoxedBooleanTrue(MonoObject* object)
{
    // Needs the exact Boolean class: a boxed integer 1 answers false.
    if (object == nullptr || mono_object_get_class(object) != mono_get_boolean_class())
        return false;
    return *static_cast<const uint8_t*>(mono_object_unbox(object)) != 0;
}

void FormatUnsupportedEnumTypeMessage(std::string& out, MonoClassField* field)
{
    char* typeName = mono_type_get_name(mono_field_get_type(field));
    out = FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName ? typeName : "",
        mono_field_get_name(field), mono_class_get_name(mono_field_get_parent(field)));
    // The runtime allocated the name for this call; it is freed only after the message has been
    // formatted from it.
    mono_free(typeName);
}

void RaiseScriptingException(MonoException* exception)
{
    // The false means do not overwrite: with an exception already pending, the earlier one stays.
    if (exception != nullptr)
        mono_runtime_set_pending_exception(exception, false);
}

void RaiseManagedException(const char* namespaceName, const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(mono_get_corlib(), namespaceName, className, format, args);
    va_end(args);
}

// A macro because va_start must run in the variadic function itself; it expects that function's
// last named parameter to be called format.
#define NERRA_RAISE_SYSTEM(namespaceName, className) \
    va_list args; \
    va_start(args, format); \
    RaiseFormatted(mono_get_corlib(), namespaceName, className, format, args); \
    va_end(args)

void RaiseSystemException(const char* className, const char* format, ...) { NERRA_RAISE_SYSTEM("System", className); }
void RaiseNullException(const char* format, ...) { NERRA_RAISE_SYSTEM("System", "NullReferenceException"); }
void RaiseArgumentException(const char* format, ...) { NERRA_RAISE_SYSTEM("System", "ArgumentException"); }
void RaiseIndexOutOfRangeException(const char* format, ...) { NERRA_RAISE_SYSTEM("System", "IndexOutOfRangeException"); }
void RaiseSecurityException(const char* format, ...) { NERRA_RAISE_SYSTEM("System.Security", "SecurityException"); }

#undef NERRA_RAISE_SYSTEM

void RaiseNullExceptionForObject()
{
    RaiseScriptingException(mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", ""));
}
