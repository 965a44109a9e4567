#pragma once
// Thin conversions between engine values and managed values, class, field and method queries,
// custom attributes and the raising of managed exceptions from native code.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Utilities/StringUtilities.h"

struct ScriptingMethod;
class ScriptingMethodRegistry;

typedef MonoObject ScriptingObject;
typedef MonoString ScriptingString;
typedef MonoArray ScriptingArray;
typedef MonoClass ScriptingClass;

// Strings. A conversion to a managed string never answers null: text that cannot be converted gives "".
MonoString* ScriptingStringNew(const char* utf8);
MonoString* ScriptingStringNewUTF16(const uint16_t* utf16);
MonoString* ScriptingStringNewLength(const char* utf8, size_t byteLength);
inline MonoString* StdStringToScriptingString(const std::string& text) { return ScriptingStringNew(text.c_str()); }
inline MonoString* CStringToScriptingString(const char* text) { return ScriptingStringNew(text); }
// For text scripts read again and again (object names): the string made for the same text before, while at
// most kKeptScriptingStrings texts are kept; past that bound a new string each time.
constexpr size_t kKeptScriptingStrings = 4096;
MonoString* ScriptingStringKept(const char* utf8);
// UTF-16 to UTF-8; each unpaired surrogate becomes U+FFFD and the rest converts (false when one did).
bool ConvertUTF16ToUTF8(const uint16_t* units, size_t count, std::string& out);
// Short ASCII strings (at most 256 units) are copied directly, others converted to UTF-8 (an unpaired
// surrogate as U+FFFD).
std::string ScriptingStringToStdString(MonoString* string);
void ScriptingStringToCppOut(MonoString* string, std::string& out);
// The text up to its first zero character.
std::string ScriptingStringToCpp(MonoString* string);
int GetScriptingStringLength(MonoString* string);
bool IsPureASCII(const uint16_t* units, size_t count);
bool CopyASCII(char* destination, const uint16_t* units, size_t count);
void ConvertSeparatorsToUnix(std::string& text);

// Arrays: element access without checks.
inline int GetScriptingArrayLength(MonoArray* array) { return static_cast<int>(mono_array_length(array)); }
inline int GetScriptingArrayLengthChecked(MonoArray* array) { return array ? GetScriptingArrayLength(array) : 0; }
inline void* ScriptingArrayElementPtr(MonoArray* array, int elementSize, int index)
{
    return mono_array_addr_with_size(array, elementSize, index);
}
template<class T>
inline T& GetScriptingArrayElement(MonoArray* array, int index)
{
    return *static_cast<T*>(ScriptingArrayElementPtr(array, sizeof(T), index));
}
MonoObject* GetScriptingArrayElementObject(MonoArray* array, int index);
void SetScriptingArrayElementObject(MonoArray* array, int index, MonoObject* value);
MonoArray* CreateScriptingArray(MonoClass* elementClass, int length);

// A full collection of the managed heap (through System.GC, which enters the collector from managed code).
void CollectScriptingGarbage();

// Classes.
inline MonoClass* GetScriptingObjectClass(MonoObject* object) { return mono_object_get_class(object); }
MonoObject* InstantiateScriptingObject(MonoClass* klass);
inline MonoObject* NullScriptingObject() { return nullptr; }
const char* GetScriptingClassName(MonoClass* klass);
const char* GetScriptingClassNamespace(MonoClass* klass);
const char* GetScriptingClassImageName(MonoClass* klass);
MonoClass* GetScriptingClassParent(MonoClass* klass);
bool ScriptingClassIsEnum(MonoClass* klass);
bool ScriptingClassIsSubclassOf(MonoClass* klass, MonoClass* parent);
MonoObject* GetSystemTypeForClass(MonoClass* klass);
MonoClass* GetTypeClass(MonoType* type);
MonoClass* GetFieldClass(MonoClassField* field);
bool IsGenericList(MonoClass* klass);
MonoClassField* GetListItemsField(MonoClass* klass);
inline bool IsPublicField(uint32_t fieldFlags) { return (fieldFlags & 0xF) == 6; }
bool ClassHasAttribute(MonoClass* klass, MonoClass* attribute);
bool FieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attribute);
bool MethodHasAttribute(MonoMethod* method, MonoClass* attribute);
bool IsBoxedBooleanTrue(MonoObject* object);
void FormatUnsupportedEnumTypeMessage(std::string& out, MonoClassField* field);

// Raising managed exceptions. The exception becomes the thread's pending exception, thrown when
// the internal call that raised it returns to managed code: the caller must return at once.
void RaiseManagedException(const char* namespaceName, const char* className, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void RaiseSystemException(const char* className, const char* format, ...) __attribute__((format(printf, 2, 3)));
void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseNullExceptionForObject();
// Raises an exception made elsewhere.
void RaiseScriptingException(MonoException* exception);
// Size of the message buffer of the raising functions; longer messages are cut.
inline constexpr size_t kRaiseMessageBufferSize = 5120;

// The value when it is not null; otherwise raises "NullReferenceException" with "(null)" and answers it anyway.
template<class T>
inline T CheckNotNullOrRaise(T value)
{
    if (!value)
        RaiseNullException("(null)");
    return value;
}
