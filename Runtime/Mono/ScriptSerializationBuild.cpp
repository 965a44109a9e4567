// Which fields of a script class are serialized, and the flat command lists derived from them.

#include <cstring>
#include <new>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptSerializationCommands.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Serialize/Transfer/TransferFlags.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // These values are compared directly with what mono_type_get_type returns, so they have to
    // stay equal to the runtime's own element type codes and cannot be renumbered. A code with no
    // entry here, such as that of a generic instance, reaches the default branch of SelectFamily;
    // a List is recognised earlier, by its class.
    enum
    {
        kTypeBoolean = 0x02,
        kTypeU1 = 0x05,
        kTypeI4 = 0x08,
        kTypeR4 = 0x0c,
        kTypeR8 = 0x0d,
        kTypeString = 0x0e,
        kTypeValueType = 0x11,
        kTypeClass = 0x12,
        kTypeVar = 0x13,
        kTypeSZArray = 0x1d,
        kTypeMVar = 0x1e,
    };

    // Tested against mono_field_get_flags. The numbers overlap the class flags in the next enum:
    // 0x20 is init-only on a field but interface on a class, so a mask from one enum must not be
    // applied to the other's flags.
    enum
    {
        kFieldStatic = 0x10,
        kFieldInitOnly = 0x20,
        kFieldNotSerialized = 0x80,
    };

    enum
    {
        kTypeInterface = 0x20,
        kTypeAbstract = 0x80,
        kTypeSerializable = 0x2000,
    };

    // Starting value of a field's metaFlags. SelectFamily may add the boolean bit, and the result
    // travels in the command to the type tree nodes and the remap pass.
    constexpr uint32_t kSerializedFieldMetaFlags = 0x800;

    // What a field's type selects: a family of the table, a nested class, or nothing.
    enum { kSelectNested = -1, kSelectNone = -2 };

    // Goes through the class's by-value type. An enum class therefore gives kTypeValueType, not
    // the code of its underlying integer, which is why SelectFamily has to ask for the base type
    // separately.
    int TypeCodeOfClass(MonoClass* klass)
    {
        return mono_type_get_type(mono_class_get_type(klass));
    }

    // Chooses by type code first, then by exact class, then by inheritance. A result of
    // kSelectNested means the class is a candidate for field-by-field serialization, which
    // AddNestedClassCommand may still refuse; kSelectNone drops the field. metaFlags is both input
    // and output, so callers pass a copy of the field's flags.
    int SelectFamily(MonoClass* klass, int typeCode, MonoClassField* field, const CommonScriptingClasses& common,
        uint32_t& metaFlags)
    {
        switch (typeCode)
        {
        case kTypeBoolean: metaFlags |= kBoolInUInt8Mask; return kFamilyByte;
        case kTypeU1: return kFamilyByte;
        case kTypeI4: return kFamilyInt;
        case kTypeR4: return kFamilyFloat;
        case kTypeR8: return kFamilyDouble;
        case kTypeString: return kFamilyString;
        case kTypeValueType:
        case kTypeClass: break;
        default: return kSelectNone;
        }
        struct Match
        {
            MonoClass* klass;
            int family;
        };
        const Match byClass[] = {
            { common.vector3, kFamilyVector3 }, { common.vector2, kFamilyVector2 }, { common.vector4, kFamilyVector4 },
            { common.rect, kFamilyRect }, { common.quaternion, kFamilyQuaternion }, { common.matrix4x4, kFamilyMatrix },
            { common.bounds, kFamilyBounds }, { common.color, kFamilyColor }, { common.color32, kFamilyColor32 },
            { common.layerMask, kFamilyBitField },
        };
        // Entries of the common classes can be null, and such an entry must not count as a match.
        for (const Match& match : byClass)
            if (match.klass != nullptr && klass == match.klass)
                return match.family;
        // Enums share kTypeValueType with structs, so they have to be caught before the nested
        // fallback. One based on int is stored as an int and one based on byte as a byte; another
        // base, such as long, logs an error and is then judged like a nested class.
        if (mono_class_is_enum(klass))
        {
            const int underlying = mono_type_get_type(mono_class_enum_basetype(klass));
            if (underlying == kTypeI4)
                return kFamilyInt;
            if (underlying == kTypeU1)
                return kFamilyByte;
            std::string message;
            if (field != nullptr)
                FormatUnsupportedEnumTypeMessage(message, field);
            ErrorString(message.c_str());
            return kSelectNested;
        }
        const Match engineClasses[] = {
            { common.animationCurve, kFamilyCurve }, { common.gradient, kFamilyGradient },
            { common.rectOffset, kFamilyRectOffset }, { common.guiStyle, kFamilyStyle },
        };
        for (const Match& match : engineClasses)
            if (match.klass != nullptr && klass == match.klass)
                return match.family;
        if (typeCode == kTypeClass && common.engineObject != nullptr && ScriptingClassIsSubclassOf(klass, common.engineObject))
            return kFamilyReference;
        return kSelectNested;
    }

    // Indexed by ScriptFieldFamily, so the order must follow that enum: entry 5 is "Vector2f"
    // because kFamilyVector2 is 5. The null entry for references makes AddFieldCommand keep the
    // script class's own name.
    const char* const kFamilyTypeNames[kFamilyCount] = { "UInt8", "int", "float", "double", "string", "Vector2f",
        "Vector3f", "Vector4f", "Rectf", "Quaternionf", "Matrix4x4f", "AABB", "ColorRGBA", "ColorRGBA", "BitField",
        "AnimationCurve", "GradientNEW", "RectOffset", "GUIStyle", nullptr };

    // For a list, the element type is taken from the backing array field: List<int> has an int[]
    // field, whose element class is int. Null tells the caller to leave the field out.
    MonoClass* ElementClassOf(MonoClass* arrayOrList)
    {
        if (IsGenericList(arrayOrList))
        {
            MonoClassField* items = GetListItemsField(arrayOrList);
            return items ? mono_class_get_element_class(GetFieldClass(items)) : nullptr;
        }
        return mono_class_get_element_class(arrayOrList);
    }

    // The backing array field and the size field that follows it.
    void FindListOffsets(MonoClass* list, SerializationCommand& command)
    {
        MonoClassField* items = GetListItemsField(list);
        if (items == nullptr)
            return;
        void* iterator = nullptr;
        // The inner mono_class_get_fields call advances the same iterator, so it returns the field
        // declared right after the backing array. This depends on the list class declaring its
        // size there; if no field follows, the size offset becomes -1 and the accessor skips the
        // size.
        while (MonoClassField* each = mono_class_get_fields(list, &iterator))
        {
            if (each != items)
                continue;
            MonoClassField* size = mono_class_get_fields(list, &iterator);
            command.listSizeOffset = size ? int(mono_field_get_offset(size)) : -1;
            break;
        }
        command.listItemsOffset = int(mono_field_get_offset(items));
    }

    // Flattens a nested class into one header command followed by its whole subtree. If A holds an
    // int and a B, and B holds two floats, B takes 1 + 2 = 3 entries, A's subCommandCount is 1 + 3
    // = 4, and A adds 5 entries to the queue. The executor relies on that count to step over the
    // subtree.
    void AddNestedClassCommand(const SerializationBuildContext& context, SerializationCommandQueue& queue,
        SerializationCommand command, MonoClass* nestedClass, int depth)
    {
        if (!IsSerializableNestedClass(nestedClass))
            return;
        // Built in a separate queue because the header precedes its fields yet needs their number,
        // and because the references-only kind drops the header when nothing came out. Callback
        // commands count as content, so a class that has them is kept even without reference
        // fields.
        SerializationCommandQueue sub(kMemDynamicArray);
        SerializationBuildContext nested = context;
        nested.klass = nestedClass;
        nested.depth = depth + 1;
        BuildSerializationCommands(nested, sub, false);
        if (context.key.referencesOnly != 0 && sub.empty())
            return;
        command.subCommandCount = int(sub.size());
        queue.push_back(command);
        for (const SerializationCommand& each : sub)
            queue.push_back(each);
    }

    void AddArrayFieldCommand(const SerializationBuildContext& context, SerializationCommandQueue& queue,
        ScriptFieldInfo& info, const SerializationCommandTable& table)
    {
        MonoClass* element = ElementClassOf(info.fieldClass);
        if (element == nullptr)
            return;
        const int elementCode = TypeCodeOfClass(element);
        uint32_t metaFlags = info.metaFlags;
        const int family = SelectFamily(element, elementCode, info.field, *info.common, metaFlags);
        // Arrays of arrays and lists of lists end here: their element code is that of an array or
        // a generic instance, which SelectFamily does not accept.
        if (family == kSelectNone)
            return;

        SerializationCommand command;
        command.execute = table.array;
        command.field = info.field;
        command.name = info.name;
        command.typeName = "vector";
        command.fieldClass = info.fieldClass;
        command.typeCode = info.typeCode;
        command.offset = int(mono_field_get_offset(info.field));
        command.metaFlags = metaFlags;
        command.klass = element;
        command.secondTypeCode = elementCode;
        if (IsGenericList(info.fieldClass))
        {
            FindListOffsets(info.fieldClass, command);
            // At execution a negative listItemsOffset marks a plain array. A list whose backing
            // array was not found must not get through, or its field would be treated as the array
            // itself.
            if (command.listItemsOffset < 0)
                return;
        }

        if (family == kSelectNested)
        {
            if (elementCode != kTypeValueType && elementCode != kTypeClass)
                return;
            command.typeName = mono_class_get_name(element);
            command.elementClassName = command.typeName;
            command.elementCommand = table.nestedClassArrayElement;
            AddNestedClassCommand(context, queue, command, element, info.depth);
            return;
        }
        if (context.key.referencesOnly != 0 && !FamilyHoldsReferences(family))
            return;
        command.elementCommand = table.element[family];
        queue.push_back(command);
    }

    void AddFieldCommand(const SerializationBuildContext& context, SerializationCommandQueue& queue,
        ScriptFieldInfo& info, const SerializationCommandTable& table)
    {
        // Has to come before SelectFamily, which would reject the type code of an array or a
        // generic list.
        if (IsArrayOrList(info.fieldClass))
        {
            AddArrayFieldCommand(context, queue, info, table);
            return;
        }
        uint32_t metaFlags = info.metaFlags;
        const int family = SelectFamily(info.fieldClass, info.typeCode, info.field, *info.common, metaFlags);
        if (family == kSelectNone)
            return;

        SerializationCommand command;
        command.field = info.field;
        command.name = info.name;
        command.typeName = mono_class_get_name(info.fieldClass);
        command.fieldClass = info.fieldClass;
        command.typeCode = info.typeCode;
        command.offset = int(mono_field_get_offset(info.field));
        command.metaFlags = metaFlags;
        command.klass = info.fieldClass;
        command.secondTypeCode = info.typeCode;

        if (family == kSelectNested)
        {
            if (info.typeCode != kTypeValueType && info.typeCode != kTypeClass)
                return;
            command.execute = table.nestedClass;
            AddNestedClassCommand(context, queue, command, info.fieldClass, info.depth);
            return;
        }
        if (context.key.referencesOnly != 0 && !FamilyHoldsReferences(family))
            return;
        if (kFamilyTypeNames[family] != nullptr)
            command.typeName = kFamilyTypeNames[family];
        command.execute = table.field[family];
        queue.push_back(command);
    }

    // Finds the class's own implementation of the interface method and stores it in a command.
    // Structs are left out, as RunCallback needs an object with a header to invoke on. The
    // instance made below serves just the virtual method lookup and is not kept.
    void AddSerializationCallbackCommand(MonoClass* klass, SerializationCommandQueue& queue, bool before,
        const CommonScriptingClasses& common, const SerializationCommandTable& table)
    {
        if (mono_class_is_valuetype(klass) || common.iSerializationCallbackReceiver == nullptr)
            return;
        if (!mono_class_is_assignable_from(common.iSerializationCallbackReceiver, klass))
            return;
        ScriptingMethod* interfaceMethod = before ? common.onBeforeSerialize : common.onAfterDeserialize;
        if (interfaceMethod == nullptr)
            return;
        MonoObject* instance = InstantiateScriptingObject(klass);
        if (instance == nullptr)
            return;
        // The registry takes its own lock: the builder runs on the loading thread too.
        ScriptingMethod* method =
            GetVirtualScriptingMethod(instance, interfaceMethod, GetScriptingManager().GetScriptingMethodRegistry());
        if (method == nullptr)
            return;
        SerializationCommand command;
        command.execute = table.callback;
        command.method = method;
        command.isBefore = before;
        command.isAfter = !before;
        queue.push_back(command);
    }
}

// Hands out the next count commands as a cursor of their own and moves this one past them. A count
// larger than what is left is cut down, so neither cursor runs beyond end.
CommandCursor CommandCursor::TakeSubCommands(int count)
{
    const int available = int(end - current);
    if (count > available)
        count = available;
    CommandCursor sub(current, count);
    current += count;
    remaining -= count;
    return sub;
}

// Mono field offsets include the object header even for fields of a struct. Unboxed struct data
// has no header, so its size is taken off again: with a 16-byte header, the first field of a
// struct has offset 16 and lies at base + 0.
void* CommandExecutionContext::FieldAddress(int offset) const
{
    char* address = static_cast<char*>(base) + offset;
    return hasObjectHeader ? address : address - sizeof(MonoObject);
}

bool IsArrayOrList(MonoClass* klass)
{
    return klass != nullptr && (TypeCodeOfClass(klass) == kTypeSZArray || IsGenericList(klass));
}

// Accepts a concrete class or struct marked serializable whose image belongs to an assembly the
// manager knows. Core library types are refused even when they carry the flag, and so are open
// generic parameters, which have no fields to lay out.
bool IsSerializableNestedClass(MonoClass* klass)
{
    if (klass == nullptr)
        return false;
    const uint32_t flags = mono_class_get_flags(klass);
    if ((flags & kTypeSerializable) == 0 || (flags & kTypeAbstract) != 0 || (flags & kTypeInterface) != 0)
        return false;
    const int code = TypeCodeOfClass(klass);
    if (code == kTypeVar || code == kTypeMVar)
        return false;
    MonoImage* image = mono_class_get_image(klass);
    if (image == mono_get_corlib())
        return false;
    return IsMonoManagerAvailable() && GetMonoManager().GetAssemblyIndexFromImage(image) >= 0;
}

bool IsFieldSerialized(MonoClass* declaringClass, int depth, ScriptFieldInfo& info, const CommonScriptingClasses& common)
{
    info.metaFlags = kSerializedFieldMetaFlags;
    if ((info.fieldFlags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    if (info.typeCode == kTypeClass)
    {
        if (common.multicastDelegate != nullptr && ScriptingClassIsSubclassOf(info.fieldClass, common.multicastDelegate))
            return false;
        // A class that holds itself, like Node with a field Node next, would expand without end,
        // so that field is refused. Engine objects are exempt because they are stored as a
        // reference, not expanded. A Node[] field passes this test and is stopped by the depth
        // limit below.
        if (info.fieldClass == declaringClass &&
            !(common.engineObject != nullptr && ScriptingClassIsSubclassOf(declaringClass, common.engineObject)))
            return false;
    }
    // Classes, arrays and lists can lead back to their own type, so they stop at the limit.
    // Structs may go on, since a struct cannot contain itself directly.
    if (depth >= kMaxSerializationDepth && (info.typeCode == kTypeClass || IsArrayOrList(info.fieldClass)))
        return false;
    if (std::strchr(info.name, '.') != nullptr)
        return false;
    if (IsPublicField(info.fieldFlags))
        return true;
    if (common.serializePrivateVariables != nullptr && ClassHasAttribute(declaringClass, common.serializePrivateVariables))
        return true;
    return common.serializeField != nullptr && FieldHasAttribute(declaringClass, info.field, common.serializeField);
}

// Appends callback, base class fields, own fields, callback, in that order. The order defines the
// stream layout, so the four transfer kinds must be built by this same walk. For a base class,
// inherited is true, which keeps the callback pair from being added once per level.
void BuildSerializationCommands(const SerializationBuildContext& context, SerializationCommandQueue& queue, bool inherited)
{
    const SerializationCommandTable* table = GetSerializationCommandTable(context.key);
    if (table == nullptr || context.klass == nullptr || context.common == nullptr)
        return;
    const CommonScriptingClasses& common = *context.common;
    if (!inherited)
        AddSerializationCallbackCommand(context.klass, queue, true, common, *table);

    MonoClass* parent = mono_class_get_parent(context.klass);
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject &&
        parent != common.systemObject)
    {
        // Same depth as the derived class: inheritance adds fields to the same object and does not
        // nest. The walk ends at the engine's script base classes, whose fields are not script
        // data.
        SerializationBuildContext base = context;
        base.klass = parent;
        BuildSerializationCommands(base, queue, true);
    }

    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(context.klass, &iterator))
    {
        ScriptFieldInfo info;
        info.field = field;
        MonoType* type = mono_field_get_type(field);
        info.fieldClass = mono_class_from_mono_type(type);
        info.typeCode = mono_type_get_type(type);
        info.fieldFlags = mono_field_get_flags(field);
        info.name = mono_field_get_name(field);
        info.key = context.key;
        info.depth = context.depth;
        info.common = context.common;
        if (IsFieldSerialized(context.klass, context.depth, info, common))
            AddFieldCommand(context, queue, info, *table);
    }

    if (!inherited)
        AddSerializationCallbackCommand(context.klass, queue, false, common, *table);
}

// Builds the queues for all four keys at once, so one published pointer serves each transfer kind.
// Without a manager the keys are still entered, and a lookup then finds an empty queue instead of
// null.
SerializationCache* BuildSerializationCache(MonoClass* klass)
{
    void* memory = AllocateMemory(sizeof(SerializationCache), kMemSerialization, 16);
    SerializationCache* cache = new (memory) SerializationCache();
    const TransferKey keys[] = { kReadTransferKey, kWriteTransferKey, kTypeTreeTransferKey, kRemapTransferKey };
    ScriptingManager* manager = GetScriptingManagerIfAvailable();
    for (const TransferKey key : keys)
    {
        SerializationCache::Entry& entry = cache->entries[cache->count++];
        entry.key = key;
        if (manager == nullptr)
            continue;
        SerializationBuildContext context;
        context.klass = klass;
        context.common = &manager->GetCommonClasses();
        context.depth = 0;
        context.key = key;
        BuildSerializationCommands(context, entry.queue, false);
    }
    return cache;
}

void FreeSerializationCache(SerializationCache* cache)
{
    if (cache == nullptr)
        return;
    // The block came from AllocateMemory and placement new, so the destructor is called by hand
    // and the memory returned under the same label.
    cache->~SerializationCache();
    FreeMemory(cache, kMemSerialization);
}

const SerializationCommandQueue* FindSerializationCommands(const SerializationCache* cache, TransferKey key)
{
    if (cache == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < cache->count; ++i)
        if (cache->entries[i].key == key)
            return &cache->entries[i].queue;
    return nullptr;
}

// Threads may build the same cache in parallel; the compare-exchange lets one win and the others
// discard theirs. The returned queue belongs to the cache in the slot and is valid as long as that
// cache lives.
const SerializationCommandQueue* GetSerializationCommands(std::atomic<SerializationCache*>* slot, MonoClass* klass,
    TransferKey key)
{
    if (slot == nullptr)
        return nullptr;
    SerializationCache* published = slot->load(std::memory_order_acquire);
    while (published == nullptr)
    {
        SerializationCache* built = BuildSerializationCache(klass);
        SerializationCache* expected = nullptr;
        if (slot->compare_exchange_strong(expected, built, std::memory_order_seq_cst))
            published = built;
        else
        {
            // Another thread published first: keep its block.
            FreeSerializationCache(built);
            published = slot->load(std::memory_order_acquire);
        }
    }
    return FindSerializationCommands(published, key);
}
