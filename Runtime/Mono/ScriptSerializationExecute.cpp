// What each script-field command does under each transfer kind: values in place, strings, references,
// the engine value classes, nested classes, arrays and lists.

#include <cstring>
#include <string>
#include <type_traits>

#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptSerializationCommands.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace
{
    // These must match the codes the builder stores in typeCode and secondTypeCode, which come
    // from mono_type_get_type.
    constexpr int kTypeBoolean = 0x02;
    constexpr int kTypeValueType = 0x11;
    constexpr uint32_t kVectorMetaFlag = 0x200000;

    // Native form, extra node meta flags and stream size of each value family.
    template<int Family> struct Value;
    // TransferValueField casts the managed field's address straight to Type, so each Type must
    // have the same memory layout as the script-side value. kMeta is added to the node flags when
    // a type tree is made and plays no part in reading or writing data.
    template<> struct Value<kFamilyByte> { typedef uint8_t Type; static constexpr uint32_t kMeta = 0; };
    template<> struct Value<kFamilyInt> { typedef int32_t Type; static constexpr uint32_t kMeta = 0; };
    template<> struct Value<kFamilyFloat> { typedef float Type; static constexpr uint32_t kMeta = 0; };
    template<> struct Value<kFamilyDouble> { typedef double Type; static constexpr uint32_t kMeta = 0; };
    template<> struct Value<kFamilyVector2> { typedef Vector2f Type; static constexpr uint32_t kMeta = kVectorMetaFlag; };
    template<> struct Value<kFamilyVector3> { typedef Vector3f Type; static constexpr uint32_t kMeta = kVectorMetaFlag; };
    template<> struct Value<kFamilyVector4> { typedef Vector4f Type; static constexpr uint32_t kMeta = kVectorMetaFlag; };
    template<> struct Value<kFamilyQuaternion> { typedef Quaternionf Type; static constexpr uint32_t kMeta = kVectorMetaFlag; };
    template<> struct Value<kFamilyRect> { typedef Rectf Type; static constexpr uint32_t kMeta = 0; };
    template<> struct Value<kFamilyMatrix> { typedef Matrix4x4f Type; static constexpr uint32_t kMeta = 0; };
    template<> struct Value<kFamilyBounds> { typedef AABB Type; static constexpr uint32_t kMeta = 0; };
    template<> struct Value<kFamilyColor> { typedef ColorRGBAf Type; static constexpr uint32_t kMeta = 0; };
    template<> struct Value<kFamilyColor32> { typedef ColorRGBA32 Type; static constexpr uint32_t kMeta = 0; };
    template<> struct Value<kFamilyBitField> { typedef BitField Type; static constexpr uint32_t kMeta = 0; };

    // Depends on the order of ScriptFieldFamily: values 0 to 14 except string, which is 4. A
    // family inserted before kFamilyBitField is taken for a plain value and needs a Value
    // specialization to compile.
    constexpr bool IsValueFamily(int family) { return family <= kFamilyBitField && family != kFamilyString; }

    // Native counterparts of the engine value classes.
    template<int Family> struct EngineValue;
    template<> struct EngineValue<kFamilyCurve>
    {
        typedef AnimationCurveTpl<float> Type;
        // Carries over the keys and both infinity settings one by one, where the other three
        // engine classes use plain assignment.
        static void Copy(const Type& from, Type& to)
        {
            to.Assign(from.GetKeys().begin(), from.GetKeys().end());
            to.SetPreInfinityInternal(from.GetPreInfinityInternal());
            to.SetPostInfinityInternal(from.GetPostInfinityInternal());
        }
    };
    template<> struct EngineValue<kFamilyGradient> { typedef Gradient Type; static void Copy(const Type& f, Type& t) { t = f; } };
    template<> struct EngineValue<kFamilyRectOffset> { typedef RectOffset Type; static void Copy(const Type& f, Type& t) { t = f; } };
    template<> struct EngineValue<kFamilyStyle> { typedef GUIStyle Type; static void Copy(const Type& f, Type& t) { t = f; } };

    // The context holds the transfer as an untyped pointer. The cast is valid because a queue is
    // built from the table of one transfer key and executed with that key's transfer type; running
    // a queue with another type would reinterpret the object wrongly.
    template<class TransferFunction>
    TransferFunction& TransferOf(CommandExecutionContext& context)
    {
        return *static_cast<TransferFunction*>(context.transfer);
    }

    // Decides how ScriptObjectFromInstanceID resolves an id: by the ordinary lookup, or by the
    // locked lookup and threaded read used during loading.
    template<class TransferFunction>
    bool IsThreaded(TransferFunction& transfer)
    {
        return (transfer.GetFlags() & kSerializedFileLoadingThread) != 0;
    }

    // References written into managed memory go through the write barrier. A plain pointer store
    // could hide a new object from a generational collector, which might then free or move it
    // while the field still points at it.
    void StoreReference(void* address, MonoObject* value)
    {
        mono_gc_wbarrier_generic_store(address, value);
    }

    // Runs the default constructor as well, so that an array element created for an empty slot
    // starts with its script-defined initial values.
    MonoObject* NewConstructedObject(MonoClass* klass)
    {
        MonoObject* made = InstantiateScriptingObject(klass);
        CallDefaultConstructorLogged(made);
        return made;
    }

    ScriptingObjectTarget TargetOf(const CommandExecutionContext& context)
    {
        return ScriptingObjectTarget{ context.hasObjectHeader, context.base };
    }

    void ReferenceTypeName(MonoClass* klass, std::string& out)
    {
        // Built in a growing buffer: long class names are kept whole.
        out = PPtrTypeString(mono_class_get_name(klass));
    }

    // Field commands

    template<class TransferFunction, int Family>
    void TransferValueField(const SerializationCommand& command, CommandExecutionContext& context)
    {
        typedef typename Value<Family>::Type T;
        TransferFunction& transfer = TransferOf<TransferFunction>(context);
        T scratch{};
        // With no object behind the context, as when a type tree is described, a local value
        // stands in. The transfer then still sees the field, and a read still consumes its bytes.
        T* value = context.base ? static_cast<T*>(context.FieldAddress(command.offset)) : &scratch;
        if constexpr (TransferFunction::IsTypeTreeTransfer())
            transfer.Transfer(*value, command.name, command.metaFlags | Value<Family>::kMeta);
        else
            transfer.Transfer(*value, command.name);
        // A single byte is followed by alignment, so the next field starts on an aligned position.
        // Arrays of bytes align once after the last element instead.
        if constexpr (Family == kFamilyByte)
        {
            transfer.Align();
            // The stream may hold any byte for a bool, but managed code expects 0 or 1: a stored 5
            // becomes 1.
            if constexpr (TransferFunction::IsReading())
                if (command.typeCode == kTypeBoolean)
                    *value = *value != 0;
        }
    }

    // The managed string is not edited in place. Reading makes a new string object from the text
    // and stores it in the field, while writing converts the current one to a native copy first.
    // Text is read even without a target object, to keep the stream position right.
    template<class TransferFunction>
    void TransferStringField(const SerializationCommand& command, CommandExecutionContext& context)
    {
        TransferFunction& transfer = TransferOf<TransferFunction>(context);
        std::string text;
        if constexpr (TransferFunction::IsTypeTreeTransfer())
            transfer.Transfer(text, command.name, command.metaFlags);
        else if constexpr (TransferFunction::IsReading())
        {
            transfer.Transfer(text, command.name);
            if (context.base)
                StoreReference(context.FieldAddress(command.offset), (MonoObject*)ScriptingStringNewLength(text.data(), text.size()));
        }
        else
        {
            if (context.base)
                text = ScriptingStringToStdString(*static_cast<MonoString**>(context.FieldAddress(command.offset)));
            transfer.Transfer(text, command.name);
        }
    }

    // In the stream a reference is an instance id passed through the transfer; in memory it is a
    // managed wrapper. Reading turns the id into a wrapper, writing does the reverse, and a type
    // tree gets a node with a dummy id of 0.
    template<class TransferFunction>
    void TransferReferenceField(const SerializationCommand& command, CommandExecutionContext& context)
    {
        TransferFunction& transfer = TransferOf<TransferFunction>(context);
        MonoObject** field = context.base ? static_cast<MonoObject**>(context.FieldAddress(command.offset)) : nullptr;
        if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            std::string typeName;
            ReferenceTypeName(command.fieldClass, typeName);
            int32_t instanceID = 0;
            transfer.BeginField(command.name, typeName.c_str(), field, command.metaFlags);
            transfer.TransferPPtrInstanceID(instanceID);
            transfer.EndField();
        }
        else if constexpr (TransferFunction::IsReading())
        {
            int32_t instanceID = 0;
            BinaryReadTransferPPtr(instanceID, transfer);
            if (field)
                StoreReference(field, ScriptObjectFromInstanceID(instanceID, IsThreaded(transfer)));
        }
        else if constexpr (TransferFunction::IsWriting())
            BinaryWriteTransferPPtr(field ? ManagedWrapperGetInstanceID(*field) : 0, transfer);
        else
        {
            if (field == nullptr)
                return;
            // Remapping gives the transfer the current id, lets it replace the value, and stores
            // the wrapper that belongs to the result. The field is written even if the id came
            // back unchanged.
            int32_t instanceID = ManagedWrapperGetInstanceID(*field);
            transfer.PushMetaFlag(command.metaFlags);
            transfer.TransferPPtrInstanceID(instanceID);
            transfer.PopMetaFlag();
            StoreReference(field, ScriptObjectFromInstanceID(instanceID, IsThreaded(transfer)));
        }
    }

    // The data belongs to a native object behind a managed one, so it passes through a native
    // temporary. Reading fills the temporary first and then copies it into the native object the
    // field's wrapper leads to.
    template<class TransferFunction, int Family>
    void TransferEngineValueField(const SerializationCommand& command, CommandExecutionContext& context)
    {
        typedef typename EngineValue<Family>::Type N;
        TransferFunction& transfer = TransferOf<TransferFunction>(context);
        N temporary;
        if constexpr (TransferFunction::IsTypeTreeTransfer())
            transfer.Transfer(temporary, command.name, command.metaFlags);
        else if constexpr (TransferFunction::IsReading())
        {
            transfer.Transfer(temporary, command.name);
            if (MonoObject* managed = GetOrCreateFieldObject(command.field, TargetOf(context), 1))
                if (N* native = ScriptValueClassNative<N>(managed))
                    EngineValue<Family>::Copy(temporary, *native);
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            MonoObject* managed = GetOrCreateFieldObject(command.field, TargetOf(context), 0);
            // If there is no native object, the default-constructed temporary is written. The
            // field thus takes its place in the stream and the fields after it keep their
            // positions.
            if (N* native = ScriptValueClassNative<N>(managed))
                EngineValue<Family>::Copy(*native, temporary);
            transfer.Transfer(temporary, command.name);
        }
        else if constexpr (Family == kFamilyStyle)
        {
            MonoObject* managed = GetOrCreateFieldObject(command.field, TargetOf(context), 1);
            N* native = ScriptValueClassNative<N>(managed);
            if (native)
                temporary = *native;
            transfer.PushMetaFlag(command.metaFlags);
            GUIStyleRemapReferences(temporary, transfer);
            transfer.PopMetaFlag();
            if (native)
                *native = temporary;
        }
    }

    // One command is queued for each moment, and the transfer kind decides which of them fires.
    // Reading runs the after command and writing the before command. Remapping runs the before
    // command, plus the after command if the transfer writes its results back. A type tree runs
    // neither, as no data changes hands.
    template<class TransferFunction>
    void RunCallback(const SerializationCommand& command, CommandExecutionContext& context)
    {
        bool invoke = false;
        if constexpr (TransferFunction::IsReading())
            invoke = command.isAfter;
        else if constexpr (TransferFunction::IsWriting())
            invoke = command.isBefore;
        else if constexpr (TransferFunction::IsRemapPPtrTransfer())
            invoke = command.isBefore || (command.isAfter && TransferOf<TransferFunction>(context).IsWriteBack());
        // The method is invoked on a managed object, so there must be an instance and it must have
        // a header; unboxed struct data cannot serve.
        if (!invoke || context.base == nullptr || !context.hasObjectHeader)
            return;
        ScriptingInvocationNoArgs invocation(command.method);
        invocation.object = static_cast<MonoObject*>(context.base);
        invocation.logException = true;
        invocation.Invoke();
    }

    // Nested classes

    template<class TransferFunction>
    void TransferNestedClass(const SerializationCommand& command, CommandExecutionContext& context)
    {
        TransferFunction& transfer = TransferOf<TransferFunction>(context);
        const bool isStruct = command.typeCode == kTypeValueType;
        bool header = true;
        void* base = nullptr;
        MonoClass* owner = nullptr;
        if (context.base)
        {
            if (isStruct)
            {
                // A struct lies inside its owner, so its fields are reached in place without a
                // header. With a 16-byte header, a struct at offset 24 whose first field has
                // offset 16 resolves that field to owner + 24 + 16 - 16, which is owner + 24.
                header = false;
                base = context.FieldAddress(command.offset);
                owner = command.fieldClass;
            }
            else
                base = GetOrCreateFieldObject(command.field, TargetOf(context), 1);
        }
        else if (!isStruct)
            base = InstantiateScriptingObject(command.fieldClass);

        // Has to happen for every transfer kind and whatever the base is. The nested commands
        // follow this one in the same queue; if they were not taken here, the outer loop would run
        // them next against the outer object.
        CommandCursor sub = context.cursor->TakeSubCommands(command.subCommandCount);
        if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            transfer.BeginField(command.name, command.typeName, nullptr, command.metaFlags);
            ExecuteSerializationCommands(sub, transfer, header, base, owner);
            transfer.EndField();
        }
        else if constexpr (TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.PushMetaFlag(command.metaFlags);
            ExecuteSerializationCommands(sub, transfer, header, base, owner);
            transfer.PopMetaFlag();
        }
        else
            ExecuteSerializationCommands(sub, transfer, header, base, owner);
    }

    // Arrays and lists

    class ScriptArrayAccessor
    {
    public:
        // Gives arrays and lists one interface by fixing which object holds the array reference.
        // For an array field it is the object being transferred, with or without a header; for a
        // list it is the list object itself, which is a class and so has a header.
        ScriptArrayAccessor(const CommandExecutionContext& context, const SerializationCommand& command)
            : m_Context(context), m_Command(command), m_IsArray(command.listItemsOffset < 0)
        {
            if (m_IsArray)
            {
                m_ArrayOffset = command.offset;
                m_HolderHeader = context.hasObjectHeader;
                m_HolderBase = context.base;
                return;
            }
            m_ArrayOffset = command.listItemsOffset;
            m_SizeOffset = command.listSizeOffset;
            m_List = GetOrCreateFieldObject(command.field, TargetOf(context), 0);
            m_HolderHeader = true;
            m_HolderBase = m_List;
        }

        // Returns a default pair when there is no holder or no array, which TransferArrayField
        // recognises by a count of -1. An existing but empty array gives count 0, so null and
        // empty can be told apart.
        ScriptArrayPair GetArray() const
        {
            ScriptArrayPair pair;
            if (m_HolderBase == nullptr || m_ArrayOffset < 0)
                return pair;
            pair.array = *ArrayField();
            if (pair.array == nullptr)
                return pair;
            if (m_IsArray)
                pair.count = GetScriptingArrayLength(pair.array);
            else
            {
                // A list's array is usually longer than its contents: with 3 items in an array of
                // 8, count is 3. A size below 0 or above the array length is replaced by the
                // length, so element loops stay inside the array.
                pair.count = m_SizeOffset >= 0 ? *SizeField() : 0;
                const int length = GetScriptingArrayLength(pair.array);
                if (pair.count < 0 || pair.count > length)
                    pair.count = length;
            }
            return pair;
        }

        // For a list, the backing array and the size are updated together, since either alone
        // would leave the list inconsistent. The list reference is then stored in its field too,
        // because the list may have been created when the accessor was made.
        void SetArray(const ScriptArrayPair& pair) const
        {
            if (m_HolderBase == nullptr || m_ArrayOffset < 0)
                return;
            StoreReference(ArrayField(), reinterpret_cast<MonoObject*>(pair.array));
            if (m_IsArray)
                return;
            if (m_SizeOffset >= 0)
                *SizeField() = pair.count;
            if (m_Context.base)
                StoreReference(m_Context.FieldAddress(m_Command.offset), m_List);
        }

    private:
        MonoArray** ArrayField() const
        {
            char* address = static_cast<char*>(m_HolderBase) + m_ArrayOffset;
            return reinterpret_cast<MonoArray**>(m_HolderHeader ? address : address - sizeof(MonoObject));
        }
        // No header correction is needed, as the size field is used just for lists, whose holder
        // is a full object.
        int32_t* SizeField() const
        {
            return reinterpret_cast<int32_t*>(static_cast<char*>(m_HolderBase) + m_SizeOffset);
        }

        // Held by reference: the accessor must not outlive the context and command it was made
        // from.
        const CommandExecutionContext& m_Context;
        const SerializationCommand& m_Command;
        bool m_IsArray;
        bool m_HolderHeader = false;
        void* m_HolderBase = nullptr;
        int m_ArrayOffset = -1;
        int m_SizeOffset = -1;
        MonoObject* m_List = nullptr;
    };

    // Fetches the current array, lets the element command work on the pair, and stores the pair
    // back where the transfer kind changes data. Element commands may replace pair.array, so the
    // field is updated here and not by them.
    template<class TransferFunction>
    void TransferArrayField(const SerializationCommand& command, CommandExecutionContext& context)
    {
        ScriptArrayAccessor accessor(context, command);
        ScriptArrayPair pair;
        if (context.base)
            pair = accessor.GetArray();
        if constexpr (TransferFunction::IsWriting() || TransferFunction::IsRemapPPtrTransfer())
        {
            // A null array or list is treated as an empty one. Writing then produces a size of 0,
            // and the element commands need no null case of their own.
            if (context.base == nullptr || pair.count == -1)
            {
                pair.array = CreateScriptingArray(command.klass, 0);
                pair.count = 0;
            }
        }
        // The copy adds the pair but shares the cursor pointer, so when an element command takes
        // its nested commands the outer loop also moves past them.
        CommandExecutionContext elements = context;
        elements.arrayPair = &pair;
        command.elementCommand(command, elements);
        if constexpr (TransferFunction::IsReading())
        {
            if (pair.count != -1)
                accessor.SetArray(pair);
        }
        else if constexpr (TransferFunction::IsRemapPPtrTransfer())
        {
            // A remap pass that does not write back leaves the field itself alone, so a null array
            // replaced by an empty one above does not end up in the object.
            if (TransferOf<TransferFunction>(context).IsWriteBack() && pair.count != -1)
                accessor.SetArray(pair);
        }
    }

    // Reads an element count that fits what remains; makes the pair's array that long.
    int ReadElementCount(BinaryReadTransfer& transfer, size_t elementStreamSize, MonoClass* elementClass,
        ScriptArrayPair& pair)
    {
        const int count = int(transfer.ReadCount(elementStreamSize));
        // An array of the right length is reused, which keeps its existing class elements so they
        // are filled in place. With 3 elements present and 3 in the stream nothing is allocated;
        // with 4 in the stream a new array is made and its class elements start as null.
        if (pair.count != count || pair.array == nullptr)
        {
            pair.array = CreateScriptingArray(elementClass, count);
            pair.count = count;
        }
        return count;
    }

    // mono_array_element_size expects the class of the array, not of the element. For reference
    // types the result is the size of a pointer.
    int ElementSize(MonoArray* array)
    {
        return mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    }

    // BitField and ColorRGBA32 take 4 bytes per element in the stream whatever their C++ size. The
    // result is passed to ReadCount as the element's stream size, so a wrong value would distort
    // its check of the count.
    template<class T>
    constexpr size_t StreamSizeOf()
    {
        if constexpr (std::is_same_v<T, BitField> || std::is_same_v<T, ColorRGBA32>)
            return 4;
        else
            return sizeof(T);
    }

    // Opens the two levels of nodes an array needs, the field and inside it the array. EndVector
    // closes them in reverse order, so each call must be paired with one.
    template<class TransferFunction>
    void BeginVector(TransferFunction& transfer, const SerializationCommand& command, const char* typeName)
    {
        int32_t size = 0;
        transfer.BeginField(command.name, typeName, nullptr, command.metaFlags);
        transfer.BeginArray("Array", "Array", &size, 0);
    }

    template<class TransferFunction>
    void EndVector(TransferFunction& transfer, bool align)
    {
        transfer.EndArray();
        if (align)
            transfer.Align();
        transfer.EndField();
    }

    // Reads into a native buffer first and creates or reuses the managed array afterwards. By then
    // the stream has been consumed up to the next field, whatever happens to the managed side.
    template<class TransferFunction, int Family>
    void TransferValueElements(const SerializationCommand& command, CommandExecutionContext& context)
    {
        typedef typename Value<Family>::Type T;
        TransferFunction& transfer = TransferOf<TransferFunction>(context);
        ScriptArrayPair& pair = *context.arrayPair;
        constexpr bool kAlign = Family == kFamilyByte;
        if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            BeginVector(transfer, command, "vector");
            T element{};
            transfer.Transfer(element, "data", Value<Family>::kMeta);
            EndVector(transfer, kAlign);
        }
        else if constexpr (TransferFunction::IsReading())
        {
            dynamic_array<T> native(kMemTempAlloc);
            const int count = int(transfer.ReadCount(StreamSizeOf<T>()));
            native.resize_initialized(size_t(count));
            // Block-copyable types are read in one piece; five ints are a single 20-byte read.
            // Other types go through their own transfer code one at a time.
            if constexpr (IsBlockCopyable<T>())
            {
                if (count != 0)
                    transfer.ReadBytes(native.data(), size_t(count) * sizeof(T));
            }
            else
                for (T& element : native)
                    transfer.Transfer(element, "data");
            if (kAlign)
                transfer.Align();
            if (pair.count != count || pair.array == nullptr)
            {
                pair.array = CreateScriptingArray(command.klass, count);
                pair.count = count;
            }
            // The memcpy takes the managed array for packed values of T, so it runs just when both
            // element sizes agree. No write barrier is needed, because the value families contain
            // no object references.
            if (count != 0 && ElementSize(pair.array) == int(sizeof(T)))
                std::memcpy(ScriptingArrayElementPtr(pair.array, sizeof(T), 0), native.data(), size_t(count) * sizeof(T));
            // A bool array shares the byte family, so the element's type code tells them apart. As
            // with single fields, nonzero bytes become 1.
            if constexpr (Family == kFamilyByte)
                if (command.secondTypeCode == kTypeBoolean)
                    for (int i = 0; i < count; ++i)
                    {
                        uint8_t& value = GetScriptingArrayElement<uint8_t>(pair.array, i);
                        value = value != 0;
                    }
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            int32_t count = pair.count;
            transfer.Transfer(count, "size");
            if (count != 0 && ElementSize(pair.array) == int(sizeof(T)))
            {
                const T* elements = static_cast<const T*>(ScriptingArrayElementPtr(pair.array, sizeof(T), 0));
                if constexpr (IsBlockCopyable<T>())
                    transfer.WriteBytes(elements, size_t(count) * sizeof(T));
                else
                    for (int i = 0; i < count; ++i)
                    {
                        // Copied to a local because the transfer takes its argument by reference
                        // and the managed array is read here as const.
                        T element = elements[i];
                        transfer.Transfer(element, "data");
                    }
            }
            if (kAlign)
                transfer.Align();
        }
    }

    // Managed strings are separate objects, so unlike plain values they cannot be copied as a
    // block. Each one is converted, and its reference is placed in the array through the element
    // setter.
    template<class TransferFunction>
    void TransferStringElements(const SerializationCommand& command, CommandExecutionContext& context)
    {
        TransferFunction& transfer = TransferOf<TransferFunction>(context);
        ScriptArrayPair& pair = *context.arrayPair;
        if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            BeginVector(transfer, command, "vector");
            std::string element;
            transfer.Transfer(element, "data");
            EndVector(transfer, false);
        }
        else if constexpr (TransferFunction::IsReading())
        {
            dynamic_array<std::string> native(kMemTempAlloc);
            native.resize_initialized(transfer.ReadCount(4));
            for (std::string& element : native)
                transfer.Transfer(element, "data");
            const int count = int(native.size());
            if (pair.count != count || pair.array == nullptr)
            {
                pair.array = CreateScriptingArray(command.klass, count);
                pair.count = count;
            }
            for (int i = 0; i < count; ++i)
                SetScriptingArrayElementObject(pair.array, i,
                    (MonoObject*)ScriptingStringNewLength(native[i].data(), native[i].size()));
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            int32_t count = pair.count;
            transfer.Transfer(count, "size");
            // Declared outside the loop so that its buffer can be reused from one element to the
            // next.
            std::string element;
            for (int i = 0; i < count; ++i)
            {
                element = ScriptingStringToStdString((MonoString*)GetScriptingArrayElementObject(pair.array, i));
                transfer.Transfer(element, "data");
            }
        }
    }

    template<class TransferFunction>
    void TransferReferenceElements(const SerializationCommand& command, CommandExecutionContext& context)
    {
        TransferFunction& transfer = TransferOf<TransferFunction>(context);
        ScriptArrayPair& pair = *context.arrayPair;
        if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            BeginVector(transfer, command, "vector");
            std::string typeName;
            ReferenceTypeName(command.klass, typeName);
            int32_t instanceID = 0;
            transfer.BeginField("data", typeName.c_str(), nullptr, 0);
            transfer.TransferPPtrInstanceID(instanceID);
            transfer.EndField();
            EndVector(transfer, false);
        }
        else if constexpr (TransferFunction::IsReading())
        {
            dynamic_array<int32_t> native(kMemTempAlloc);
            native.resize_initialized(transfer.ReadCount(8));
            // All ids are read before the first is resolved, so the array's part of the stream is
            // finished before any other object is looked up or loaded.
            for (int32_t& id : native)
                BinaryReadTransferPPtr(id, transfer);
            const int count = int(native.size());
            if (pair.count != count || pair.array == nullptr)
            {
                pair.array = CreateScriptingArray(command.klass, count);
                pair.count = count;
            }
            const bool threaded = IsThreaded(transfer);
            for (int i = 0; i < count; ++i)
                SetScriptingArrayElementObject(pair.array, i, ScriptObjectFromInstanceID(native[i], threaded));
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            int32_t count = pair.count;
            transfer.Transfer(count, "size");
            for (int i = 0; i < count; ++i)
                BinaryWriteTransferPPtr(ManagedWrapperGetInstanceID(GetScriptingArrayElementObject(pair.array, i)), transfer);
        }
        else
        {
            const bool threaded = IsThreaded(transfer);
            transfer.PushMetaFlag(command.metaFlags);
            // Remapping works on the slots of the live array: the id of each element goes through
            // the transfer and the resulting object is put back at the same index. The flags
            // pushed around the loop apply to all elements.
            for (int i = 0; i < pair.count; ++i)
            {
                int32_t instanceID = ManagedWrapperGetInstanceID(GetScriptingArrayElementObject(pair.array, i));
                transfer.TransferPPtrInstanceID(instanceID);
                SetScriptingArrayElementObject(pair.array, i, ScriptObjectFromInstanceID(instanceID, threaded));
            }
            transfer.PopMetaFlag();
        }
    }

    // Each element is a managed object with a native one behind it, and data is copied between
    // that native object and a local one. The array holds references, so the slots of a freshly
    // made array are null and must be given objects before reading can fill them.
    template<class TransferFunction, int Family>
    void TransferEngineValueElements(const SerializationCommand& command, CommandExecutionContext& context)
    {
        typedef typename EngineValue<Family>::Type N;
        TransferFunction& transfer = TransferOf<TransferFunction>(context);
        ScriptArrayPair& pair = *context.arrayPair;
        if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            BeginVector(transfer, command, "vector");
            N element;
            transfer.Transfer(element, "data");
            EndVector(transfer, false);
        }
        else if constexpr (TransferFunction::IsReading())
        {
            dynamic_array<N> native(kMemTempAlloc);
            native.resize_initialized(transfer.ReadCount(4));
            for (N& element : native)
                transfer.Transfer(element, "data");
            const int count = int(native.size());
            if (pair.count != count || pair.array == nullptr)
            {
                pair.array = CreateScriptingArray(command.klass, count);
                pair.count = count;
            }
            for (int i = 0; i < count; ++i)
            {
                MonoObject* managed = GetScriptingArrayElementObject(pair.array, i);
                // An element that exists already is kept, and its native data is overwritten.
                // Script code holding a reference to that element therefore sees the new values.
                if (managed == nullptr)
                {
                    managed = NewConstructedObject(command.klass);
                    SetScriptingArrayElementObject(pair.array, i, managed);
                }
                if (N* target = ScriptValueClassNative<N>(managed))
                    EngineValue<Family>::Copy(native[i], *target);
            }
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            int32_t count = pair.count;
            transfer.Transfer(count, "size");
            for (int i = 0; i < count; ++i)
            {
                // Made anew in each pass, so an element without a native object writes default
                // values and not those of the element before it. The count written earlier still
                // matches the number of elements.
                N element;
                if (N* source = ScriptValueClassNative<N>(GetScriptingArrayElementObject(pair.array, i)))
                    EngineValue<Family>::Copy(*source, element);
                transfer.Transfer(element, "data");
            }
        }
        else if constexpr (Family == kFamilyStyle)
        {
            transfer.PushMetaFlag(command.metaFlags);
            for (int i = 0; i < pair.count; ++i)
            {
                MonoObject* managed = GetScriptingArrayElementObject(pair.array, i);
                if (managed == nullptr)
                {
                    managed = NewConstructedObject(command.klass);
                    SetScriptingArrayElementObject(pair.array, i, managed);
                }
                N* native = ScriptValueClassNative<N>(managed);
                N element;
                if (native)
                    element = *native;
                GUIStyleRemapReferences(element, transfer);
                if (native)
                    *native = element;
            }
            transfer.PopMetaFlag();
        }
    }

    // The context of one element of an array of nested classes; class elements are created when null.
    bool NestedElementContext(ScriptArrayPair& pair, MonoClass* elementClass, int index, bool& header, void*& base)
    {
        // Struct elements lie unboxed in the array, so the base points into the array's own
        // storage and changes take effect at once, with no step to put them back.
        if (mono_class_is_valuetype(elementClass))
        {
            header = false;
            base = ScriptingArrayElementPtr(pair.array, ElementSize(pair.array), index);
            return true;
        }
        header = true;
        MonoObject* element = GetScriptingArrayElementObject(pair.array, index);
        if (element == nullptr)
        {
            element = NewConstructedObject(elementClass);
            SetScriptingArrayElementObject(pair.array, index, element);
        }
        base = element;
        return true;
    }

    template<class TransferFunction>
    void TransferNestedClassElements(const SerializationCommand& command, CommandExecutionContext& context)
    {
        TransferFunction& transfer = TransferOf<TransferFunction>(context);
        ScriptArrayPair& pair = *context.arrayPair;
        // Taken once, before the count is known, so the outer cursor skips the nested commands
        // even for an empty array. Each element then runs a copy of this cursor: with 3 nested
        // commands and 4 elements, 12 commands run while the outer cursor moves by 3.
        const CommandCursor sub = context.cursor->TakeSubCommands(command.subCommandCount);
        MonoClass* elementClass = command.klass;
        MonoClass* owner = mono_class_is_valuetype(elementClass) ? elementClass : nullptr;
        if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            BeginVector(transfer, command, command.elementClassName);
            transfer.BeginField("data", "Generic Mono", nullptr, 0);
            // A type tree describes the element's layout once, regardless of the array's length.
            // The null base makes the commands describe fields without touching an object.
            CommandCursor once = sub;
            ExecuteSerializationCommands(once, transfer, true, nullptr, nullptr);
            transfer.EndField();
            EndVector(transfer, false);
            return;
        }
        else
        {
            int count;
            // Reading takes the count from the stream and may replace the array. Writing and
            // remapping use the pair's count, and just writing puts it in the stream.
            if constexpr (TransferFunction::IsReading())
                count = ReadElementCount(transfer, 1, elementClass, pair);
            else
            {
                count = pair.count < 0 ? 0 : pair.count;
                if constexpr (TransferFunction::IsWriting())
                    transfer.Transfer(count, "size");
            }
            if constexpr (TransferFunction::IsRemapPPtrTransfer())
                transfer.PushMetaFlag(command.metaFlags);
            for (int i = 0; i < count; ++i)
            {
                bool header;
                void* base;
                NestedElementContext(pair, elementClass, i, header, base);
                // Executing a cursor uses it up, so every element needs a fresh copy that starts
                // at the first nested command.
                CommandCursor each = sub;
                ExecuteSerializationCommands(each, transfer, header, base, owner);
            }
            if constexpr (TransferFunction::IsRemapPPtrTransfer())
                transfer.PopMetaFlag();
        }
    }

    // The command of a family's fields, or of its array elements; a remap pass visits only the families that
    // can hold references.
    template<class TransferFunction, int Family, bool Elements>
    constexpr SerializationCommandFunction FamilyCommand()
    {
        if constexpr (TransferFunction::IsRemapPPtrTransfer() && !(Family == kFamilyStyle || Family == kFamilyReference))
            return nullptr;
        else if constexpr (IsValueFamily(Family))
            return Elements ? &TransferValueElements<TransferFunction, Family> : &TransferValueField<TransferFunction, Family>;
        else if constexpr (Family == kFamilyString)
            return Elements ? &TransferStringElements<TransferFunction> : &TransferStringField<TransferFunction>;
        else if constexpr (Family == kFamilyReference)
            return Elements ? &TransferReferenceElements<TransferFunction> : &TransferReferenceField<TransferFunction>;
        else
            return Elements ? &TransferEngineValueElements<TransferFunction, Family>
                            : &TransferEngineValueField<TransferFunction, Family>;
    }

    // The index sequence runs over all family values, and the two fold expressions fill one slot
    // for each. A new family thus gets its entries automatically, provided FamilyCommand has a
    // branch and a matching specialization for it.
    template<class TransferFunction, size_t... Families>
    SerializationCommandTable MakeCommandTable(std::index_sequence<Families...>)
    {
        SerializationCommandTable table{};
        ((table.field[Families] = FamilyCommand<TransferFunction, int(Families), false>()), ...);
        ((table.element[Families] = FamilyCommand<TransferFunction, int(Families), true>()), ...);
        table.nestedClass = &TransferNestedClass<TransferFunction>;
        table.nestedClassArrayElement = &TransferNestedClassElements<TransferFunction>;
        table.array = &TransferArrayField<TransferFunction>;
        table.callback = &RunCallback<TransferFunction>;
        return table;
    }

    // The table is built on first use. C++ guarantees that initialising a local static is
    // thread-safe, which matters because queues may be built on the loading thread too.
    template<class TransferFunction>
    const SerializationCommandTable& CommandTableOf()
    {
        static const SerializationCommandTable table =
            MakeCommandTable<TransferFunction>(std::make_index_sequence<kFamilyCount>());
        return table;
    }

}

// Ties each key to the transfer type its functions are compiled for; the untyped cast in
// TransferOf depends on this pairing. For a null result BuildSerializationCommands adds nothing to
// the queue.
const SerializationCommandTable* GetSerializationCommandTable(TransferKey key)
{
    if (key == kReadTransferKey)
        return &CommandTableOf<BinaryReadTransfer>();
    if (key == kWriteTransferKey)
        return &CommandTableOf<BinaryWriteTransfer>();
    if (key == kTypeTreeTransferKey)
        return &CommandTableOf<TypeTreeTransfer>();
    if (key == kRemapTransferKey)
        return &CommandTableOf<PPtrRemapTransfer>();
    return nullptr;
}

// Runs one level of a flat queue. For the entries int, nested with 2 sub-commands, a, b, float,
// this loop runs int, nested and float, while a and b are taken by the nested command and run by
// an inner call with its own base.
template<class TransferFunction>
void ExecuteSerializationCommands(CommandCursor& cursor, TransferFunction& transfer, bool hasObjectHeader, void* base,
    MonoClass* owner)
{
    CommandExecutionContext context;
    context.hasObjectHeader = hasObjectHeader;
    context.base = base;
    context.owner = owner;
    context.cursor = &cursor;
    context.transfer = &transfer;
    while (cursor.current != cursor.end)
    {
        const SerializationCommand& command = *cursor.current;
        // The cursor has to move on before the command runs, because a nested command takes its
        // sub-commands from the position right after its own.
        ++cursor.current;
        --cursor.remaining;
        if (command.execute != nullptr)
            command.execute(command, context);
    }
}

// The template's body is in this source file, so each transfer type used from elsewhere needs an
// explicit instantiation here.
template void ExecuteSerializationCommands(CommandCursor&, BinaryReadTransfer&, bool, void*, MonoClass*);
template void ExecuteSerializationCommands(CommandCursor&, BinaryWriteTransfer&, bool, void*, MonoClass*);
template void ExecuteSerializationCommands(CommandCursor&, TypeTreeTransfer&, bool, void*, MonoClass*);
template void ExecuteSerializationCommands(CommandCursor&, PPtrRemapTransfer&, bool, void*, MonoClass*);

// Entry point for one script object. With a slot, the queue comes from the shared cache and is
// built at most once per published cache; without one, it is built for this call and thrown away.
// If there is no slot and no manager, nothing is transferred.
template<class TransferFunction>
void TransferScriptInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass,
    std::atomic<SerializationCache*>* slot)
{
    constexpr TransferKey key = TransferKeyOf<TransferFunction>::value;
    const SerializationCommandQueue* queue = nullptr;
    // Lives at function scope because queue may point to it until the commands have run.
    SerializationCommandQueue temporary(kMemDynamicArray);
    if (slot != nullptr)
        queue = GetSerializationCommands(slot, klass, key);
    else if (ScriptingManager* manager = GetScriptingManagerIfAvailable())
    {
        SerializationBuildContext context;
        context.klass = klass;
        context.common = &manager->GetCommonClasses();
        context.key = key;
        BuildSerializationCommands(context, temporary, false);
        queue = &temporary;
    }
    if (queue == nullptr || queue->empty())
        return;
    CommandCursor cursor(queue->data(), int(queue->size()));
    // The outermost object is a full managed object, so it has a header. A null instance is passed
    // on as a null base, which the field commands handle by describing or skipping data.
    ExecuteSerializationCommands(cursor, transfer, true, instance, nullptr);
}

template void TransferScriptInstance(BinaryReadTransfer&, MonoObject*, MonoClass*, std::atomic<SerializationCache*>*);
template void TransferScriptInstance(BinaryWriteTransfer&, MonoObject*, MonoClass*, std::atomic<SerializationCache*>*);
template void TransferScriptInstance(TypeTreeTransfer&, MonoObject*, MonoClass*, std::atomic<SerializationCache*>*);
template void TransferScriptInstance(PPtrRemapTransfer&, MonoObject*, MonoClass*, std::atomic<SerializationCache*>*);

void BinaryReadTransferPPtr(int32_t& instanceID, BinaryReadTransfer& transfer)
{
    transfer.TransferPPtrInstanceID(instanceID);
}

void BinaryWriteTransferPPtr(int32_t instanceID, BinaryWriteTransfer& transfer)
{
    transfer.TransferPPtrInstanceID(instanceID);
}

// An id of 0 stands for no object. On the loading thread, objects already loaded are looked up
// under a lock first, and just a positive id that was not found is then read through the
// persistent manager. A negative id that is not loaded leaves the object null.
MonoObject* ScriptObjectFromInstanceID(int instanceID, bool threaded)
{
    if (instanceID == 0)
        return nullptr;
    Object* object;
    if (!threaded)
        object = InstanceIDToObject(instanceID);
    else
    {
        object = Object::FindLoadedObjectLocked(instanceID);
        if (object == nullptr && instanceID > 0)
            if (PersistentManager* manager = GetPersistentManagerPtr())
                object = manager->ReadObjectThreaded(instanceID);
    }
    return GetOrCreateManagedWrapper(object);
}
