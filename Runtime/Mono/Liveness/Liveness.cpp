/*
 * Finds the managed objects reachable from static fields or from one given object and hands the
 * matching ones to a callback in batches. A calculation closes a gate, runs walks on one state,
 * then opens the gate. A walk seeds a pending stack, drains it by following reference offsets, and
 * reports what it newly marked. The offsets come from a process-wide table of class facts, filled
 * on first use and kept between calculations. Marks last as long as the state, so a later walk on
 * it skips what an earlier one marked.
 */
#include "Runtime/Mono/Liveness/Liveness.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/row-indexes.h>
#include <mono/metadata/tokentype.h>

namespace
{
    // What the walk needs of a class, computed once from its metadata.
    struct ClassInfo
    {
        bool computed = false;
        bool valueType = false;
        // Set through MarkClassForAssetGarbageCollection; computing the entry leaves it alone. A
        // derived class has its own entry and so its own flag.
        bool assetCollection = false;
        // Arrays: the element class, whether elements are references, the element size.
        MonoClass* elementClass = nullptr;
        // False for value-type elements and for strings. A string array also gets hasReferences
        // false, so its elements are not visited at all.
        bool elementIsReference = false;
        int elementSize = 0;
        // Offsets of the reference words: from the object's start for a class, from the start of
        // the value's data for a value type. Embedded structs are flattened in.
        std::vector<int32_t> referenceOffsets;
        // For an array this speaks of the elements, while referenceOffsets stays empty. Objects
        // whose class has it false are not put on the pending stack.
        bool hasReferences = false;
        // The last filter the report test ran against, and its answer.
        MonoClass* testedFilter = nullptr;
        bool testedAgainstNoFilter = false;
        // Valid only while testedFilter equals the walk's filter; a walk with another filter runs
        // the test again.
        int testResult = 0;
        // Static fields that may hold references (a struct field carries its class).
        bool staticsComputed = false;
        struct StaticField
        {
            MonoClassField* field;
            // Null for a plain reference field, which tells ProcessStatics to read one pointer
            // instead of copying a struct.
            MonoClass* structClass;
        };
        std::vector<StaticField> staticFields;
    };

    // Kept for the whole process: a collection during exit may still ask after the table is gone.
    std::unordered_map<MonoClass*, ClassInfo>& ClassInfos()
    {
        static std::unordered_map<MonoClass*, ClassInfo>* const infos = new std::unordered_map<MonoClass*, ClassInfo>();
        return *infos;
    }

    std::atomic<int> s_SecurityLevel{ 0 };

    // The vtables of the closed generic classes outside the core library, in the order the
    // runtime made them: their statics are roots too, but no type-definition row names them.
    std::mutex s_GenericInstancesMutex;
    std::vector<MonoVTable*> s_GenericInstances;

    // Profiler callback, run when the runtime has made a vtable. It keeps only instantiated
    // generics, since other classes are found through the type-definition rows of their image.
    void OnVTableLoaded(MonoProfiler*, MonoVTable* vtable)
    {
        MonoClass* klass = mono_vtable_class(vtable);
        if (mono_type_get_type(mono_class_get_type(klass)) != MONO_TYPE_GENERICINST ||
            mono_class_get_image(klass) == mono_get_corlib())
            return;
        // Vtables can be made on whichever thread first uses a class, so the list needs a lock.
        std::lock_guard<std::mutex> lock(s_GenericInstancesMutex);
        s_GenericInstances.push_back(vtable);
    }

    // Held shared by threads that run managed code and exclusively from LivenessCalculationBegin
    // to LivenessCalculationEnd.
    std::shared_mutex& WalkGate()
    {
        static std::shared_mutex gate;
        return gate;
    }
    // Counts nested entries on this thread, because a shared_mutex must not be locked again by a
    // thread that already holds it. The outermost entry and exit alone touch the gate.
    thread_local int t_ManagedCodeDepth = 0;

    [[noreturn]] void LivenessAssertFailed(const char* expression)
    {
        std::fprintf(stderr, "* Assertion at %s:%d, condition `%s' not met\n", __FILE__, __LINE__, expression);
        std::fflush(stderr);
        std::abort();
    }
// Unlike assert, this stays active in every build. A string literal joined with && is always true,
// so it leaves the condition as it is and merely adds its text to the printed message.
#define LIVENESS_ASSERT(condition) \
    do                                 \
    {                                  \
        if (!(condition))              \
            LivenessAssertFailed(#condition); \
    } while (0)

    // The distance from an object's start to its first data byte: two pointers, so 16 on a 64-bit
    // platform.
    const int kObjectHeaderSize = int(sizeof(MonoObject));

    enum FieldKind
    {
        kNoReferences,
        kReferenceField,
        kStructField,
    };

    // Whether a field's type may hold references, and the class of an embedded struct.
    FieldKind ClassifyFieldType(MonoType* type, MonoClass** structClass)
    {
        switch (mono_type_get_type(type))
        {
        case MONO_TYPE_CLASS:
        case MONO_TYPE_ARRAY:
        case MONO_TYPE_SZARRAY:
        case MONO_TYPE_OBJECT:
            return kReferenceField;
        case MONO_TYPE_VALUETYPE:
        {
            MonoClass* klass = mono_class_from_mono_type(type);
            // An enum is stored as a plain integer, so there is nothing in it to follow.
            if (klass == nullptr || mono_class_is_enum(klass))
                return kNoReferences;
            *structClass = klass;
            return kStructField;
        }
        case MONO_TYPE_TYPEDBYREF:
            *structClass = mono_class_from_mono_type(type);
            return *structClass ? kStructField : kNoReferences;
        case MONO_TYPE_GENERICINST:
        {
            // A closed generic is either a class, stored as one pointer, or a struct, stored in
            // place with its fields; the signature type alone doesn't tell, hence the question to
            // the runtime.
            if (!mono_type_generic_inst_is_valuetype(type))
                return kReferenceField;
            MonoClass* klass = mono_class_from_mono_type(type);
            LIVENESS_ASSERT(klass != nullptr && "field->type->data.generic_class->cached_class");
            *structClass = klass;
            return kStructField;
        }
        default:
            // Strings, pointers and primitives are never followed.
            return kNoReferences;
        }
    }

    ClassInfo& GetClassInfo(MonoClass* klass);

    // Appends the reference offsets of the class's instance fields (its parents' first), each
    // shifted by the given amount.
    void CollectInstanceReferenceOffsets(MonoClass* klass, int shift, std::vector<int32_t>& out)
    {
        // mono_class_get_fields lists just the fields a class declares itself, so inherited ones
        // have to be gathered by recursion.
        if (MonoClass* parent = mono_class_get_parent(klass))
            CollectInstanceReferenceOffsets(parent, shift, out);
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            // Statics live outside the object and literals exist in metadata alone, so neither has
            // a place in the instance.
            const uint32_t flags = mono_field_get_flags(field);
            if (flags & (MONO_FIELD_ATTR_STATIC | MONO_FIELD_ATTR_LITERAL))
                continue;
            MonoClass* structClass = nullptr;
            const FieldKind kind = ClassifyFieldType(mono_field_get_type(field), &structClass);
            if (kind == kNoReferences)
                continue;
            const int offset = int(mono_field_get_offset(field));
            LIVENESS_ASSERT(offset != -1 && "should not be reached");
            if (kind == kReferenceField)
            {
                out.push_back(shift + offset);
                continue;
            }
            // The inner offsets already count from the struct's data, so no header is taken off
            // again. With a struct at offset 32 of a class and a reference 8 bytes into the
            // struct, the stored offset is 0 + 32 + 8 = 40.
            const ClassInfo& inner = GetClassInfo(structClass);
            for (int32_t innerOffset : inner.referenceOffsets)
                out.push_back(shift + offset + innerOffset);
        }
    }

    // Returns the table's entry for the class, computing it on the first request. Arrays get their
    // element facts; other classes get a flat list of offsets. Recursion goes through array
    // elements and embedded structs, not through reference fields, so cyclic class graphs do not
    // make it loop.
    ClassInfo& GetClassInfo(MonoClass* klass)
    {
        ClassInfo& info = ClassInfos()[klass];
        if (info.computed)
            return info;
        // Set before the work is done, so that a nested request for the same class returns this
        // entry instead of starting over.
        info.computed = true;
        info.valueType = mono_class_is_valuetype(klass);
        if (mono_class_get_rank(klass) > 0)
        {
            MonoClass* element = mono_class_get_element_class(klass);
            info.elementClass = element;
            info.elementSize = mono_array_element_size(klass);
            if (!mono_class_is_valuetype(element))
            {
                info.elementIsReference = element != mono_get_string_class();
                info.hasReferences = info.elementIsReference;
            }
            else
            {
                const bool elementHasReferences = GetClassInfo(element).hasReferences;
                // The element's info may have rehashed the table: look this one up again.
                ClassInfo& self = ClassInfos()[klass];
                self.hasReferences = elementHasReferences;
                return self;
            }
            return info;
        }
        // On a 64-bit platform a struct whose second 8-byte field is a reference reports offset 24
        // for it; the shift of -16 stores 8, its place within the struct's data.
        std::vector<int32_t> offsets;
        // Field offsets count the object header, also those of a value type's fields: a value
        // type's offsets are stored from its data, a class's from the object's start.
        CollectInstanceReferenceOffsets(klass, info.valueType ? -kObjectHeaderSize : 0, offsets);
        ClassInfo& self = ClassInfos()[klass];
        self.referenceOffsets = std::move(offsets);
        self.hasReferences = !self.referenceOffsets.empty();
        return self;
    }

    // Such a field has a separate value per thread or context, so there is no single static slot
    // to read as a root.
    bool IsThreadStaticField(MonoClass* klass, MonoClassField* field)
    {
        // The runtime gives special statics the offset -1. The attributes are checked as well, for
        // a field whose offset does not show it.
        if (int(mono_field_get_offset(field)) == -1)
            return true;
        MonoCustomAttrInfo* attributes = mono_custom_attrs_from_field(klass, field);
        if (attributes == nullptr)
            return false;
        static MonoClass* threadStatic = mono_class_from_name(mono_get_corlib(), "System", "ThreadStaticAttribute");
        static MonoClass* contextStatic = mono_class_from_name(mono_get_corlib(), "System", "ContextStaticAttribute");
        const bool special = (threadStatic && mono_custom_attrs_has_attr(attributes, threadStatic)) ||
                             (contextStatic && mono_custom_attrs_has_attr(attributes, contextStatic));
        // The attribute info belongs to the caller and must be released once the answer is known.
        mono_custom_attrs_free(attributes);
        return special;
    }

    // Open generic definitions (and classes nested in them) have no static data of their own.
    bool IsGenericDefinition(MonoClass* klass)
    {
        for (MonoClass* c = klass; c != nullptr; c = mono_class_get_nesting_type(c))
        {
            // Metadata names of generic types carry a backtick and a parameter count, as in
            // List`1. A class nested in one may have no backtick itself, which is why the
            // enclosing classes are tested too. Closed instances are walked from
            // s_GenericInstances instead.
            if (std::strchr(mono_class_get_name(c), '`') != nullptr)
                return true;
        }
        return false;
    }

    // Adds the static root fields to the class's entry, on first request. Kept apart from
    // GetClassInfo because most callers need instance facts alone and the attribute lookups cost
    // time.
    ClassInfo& GetStaticInfo(MonoClass* klass)
    {
        ClassInfo& info = GetClassInfo(klass);
        if (info.staticsComputed)
            return info;
        std::vector<ClassInfo::StaticField> fields;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            const uint32_t flags = mono_field_get_flags(field);
            if (!(flags & MONO_FIELD_ATTR_STATIC) || (flags & MONO_FIELD_ATTR_LITERAL))
                continue;
            MonoClass* structClass = nullptr;
            const FieldKind kind = ClassifyFieldType(mono_field_get_type(field), &structClass);
            if (kind == kNoReferences)
                continue;
            // Dropping structs without references here spares ProcessStatics from copying them on
            // each walk.
            if (kind == kStructField && !GetClassInfo(structClass).hasReferences)
                continue;
            if (IsThreadStaticField(klass, field))
                continue;
            fields.push_back({ field, kind == kStructField ? structClass : nullptr });
        }
        ClassInfo& self = ClassInfos()[klass];
        self.staticsComputed = true;
        self.staticFields = std::move(fields);
        return self;
    }

    // Callback for mono_assembly_foreach; userData is the vector of images to fill.
    void CollectImage(void* data, void* userData)
    {
        MonoAssembly* assembly = static_cast<MonoAssembly*>(data);
        MonoImage* image = mono_assembly_get_image(assembly);
        if (image == nullptr || image == mono_get_corlib())
            return;
        // The runtime's framework assemblies hold no script state.
        const char* root = mono_assembly_getrootdir();
        const char* file = mono_image_get_filename(image);
        // A plain prefix comparison of paths. An image without a file name, or an empty root
        // directory, does not match and the image is kept.
        if (root && *root && file && std::strncmp(file, root, std::strlen(root)) == 0)
            return;
        static_cast<std::vector<MonoImage*>*>(userData)->push_back(image);
    }
}

struct LivenessState
{
    MonoClass* filter = nullptr;
    LivenessReportCallback callback = nullptr;
    void* userData = nullptr;
    // Index into visited where the current walk's marks begin; Report starts there, so objects
    // marked by earlier walks are not handed out twice.
    size_t firstUnreported = 0;
    // The marked objects in the order they were marked. It holds the same objects as visitedSet,
    // which serves the lookups.
    std::vector<MonoObject*> visited;
    // A stack of objects whose references are still to be followed. It replaces recursion, so a
    // long linked list does not use up the thread's stack.
    std::vector<MonoObject*> toScan;
    // Open addressing, power-of-two capacity, null is the empty slot.
    std::vector<MonoObject*> visitedSet;
    // The capacity minus one: with a power of two, masking a hash with it gives a slot in range.
    size_t visitedSetMask = 0;
    // Scratch space for one static struct at a time; it grows to the largest one seen and is
    // reused.
    std::vector<uint8_t> staticValue;
};

namespace
{
    // Objects are aligned, so the low bits of their addresses are alike, yet the slot is taken
    // from the low bits. The shifts and the multiplication spread the higher bits down. Hashing by
    // address also means a mark holds only while the object stays where it is.
    size_t HashPointer(const void* pointer)
    {
        uint64_t key = reinterpret_cast<uintptr_t>(pointer);
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return size_t(key);
    }

    // Doubles the capacity and places every object anew, since its slot depends on the mask.
    // Doubling keeps the power of two; the set must not be empty, or it would stay at zero.
    void GrowVisitedSet(LivenessState& state)
    {
        std::vector<MonoObject*> old;
        old.swap(state.visitedSet);
        state.visitedSet.assign(old.size() * 2, nullptr);
        state.visitedSetMask = state.visitedSet.size() - 1;
        for (MonoObject* object : old)
        {
            if (object == nullptr)
                continue;
            size_t slot = HashPointer(object) & state.visitedSetMask;
            while (state.visitedSet[slot] != nullptr)
                slot = (slot + 1) & state.visitedSetMask;
            state.visitedSet[slot] = object;
        }
    }

    // Marks the object; false when it was marked already.
    bool Mark(LivenessState& state, MonoObject* object)
    {
        // Linear probing. Nothing is ever removed from the set, so the first empty slot proves the
        // object absent, and that slot is the one to fill. Some slot must stay empty or the loop
        // would not end.
        size_t slot = HashPointer(object) & state.visitedSetMask;
        while (MonoObject* present = state.visitedSet[slot])
        {
            if (present == object)
                return false;
            slot = (slot + 1) & state.visitedSetMask;
        }
        state.visitedSet[slot] = object;
        // One entry per occupied slot, so the size of visited doubles as the set's load. With 8192
        // slots, the 4097th mark makes it grow to 16384.
        state.visited.push_back(object);
        // Keep the set at most half full.
        if (state.visited.size() * 2 > state.visitedSet.size())
            GrowVisitedSet(state);
        return true;
    }

    bool IsMarked(const LivenessState& state, MonoObject* object)
    {
        size_t slot = HashPointer(object) & state.visitedSetMask;
        while (MonoObject* present = state.visitedSet[slot])
        {
            if (present == object)
                return true;
            slot = (slot + 1) & state.visitedSetMask;
        }
        return false;
    }

    // 2 for a class with the asset-collection flag, 1 for a reported class, 0 otherwise.
    int ReportTest(LivenessState& state, MonoClass* klass, ClassInfo& info)
    {
        // Comes before the filter, so a flagged class is reported whatever the filter is.
        if (info.assetCollection)
            return 2;
        if (state.filter == nullptr)
            return 1;
        if (info.testedFilter != state.filter)
        {
            info.testedFilter = state.filter;
            // The last argument leaves interfaces out of the test: the filter has to be the class
            // itself or one of its base classes.
            info.testResult = mono_class_is_subclass_of(klass, state.filter, false) ? 1 : 0;
        }
        return info.testResult;
    }

    // Takes one reference found by the walk. Marking comes before the object is queued, so cycles
    // and shared references lead to one scan.
    void Process(LivenessState& state, MonoObject* object)
    {
        if (object == nullptr || IsMarked(state, object))
            return;
        MonoClass* klass = mono_object_get_class(object);
        ClassInfo& info = GetClassInfo(klass);
        // An object that neither holds references nor would be reported is left unmarked, which
        // keeps the set small. It may be met and turned down again, and it does not count in
        // LivenessVisitedCount.
        if (!info.hasReferences && ReportTest(state, klass, info) == 0)
            return;
        Mark(state, object);
        if (info.hasReferences)
            state.toScan.push_back(object);
    }

    // The base must match how the offsets were stored: the object's start for a class, the first
    // data byte for a value type.
    void ScanReferenceWords(LivenessState& state, const uint8_t* base, const std::vector<int32_t>& offsets)
    {
        for (int32_t offset : offsets)
        {
            MonoObject* reference;
            std::memcpy(&reference, base + offset, sizeof(reference));
            Process(state, reference);
        }
    }

    void Drain(LivenessState& state);

    void ScanArray(LivenessState& state, MonoArray* array, const ClassInfo& info)
    {
        const uintptr_t length = mono_array_length(array);
        // Null means each element is itself a reference. Otherwise the elements are structs lying
        // in the array without headers, so their data offsets apply directly to the element's
        // address.
        const std::vector<int32_t>* elementOffsets = nullptr;
        if (!info.elementIsReference)
            elementOffsets = &GetClassInfo(info.elementClass).referenceOffsets;
        for (uintptr_t i = 0; i < length; ++i)
        {
            const uint8_t* element =
                reinterpret_cast<const uint8_t*>(mono_array_addr_with_size(array, info.elementSize, i));
            if (elementOffsets == nullptr)
            {
                MonoObject* reference;
                std::memcpy(&reference, element, sizeof(reference));
                Process(state, reference);
            }
            else
            {
                ScanReferenceWords(state, element, *elementOffsets);
            }
            // Keeps the stack small for large arrays.
            if ((i + 1) % 64 == 0)
                Drain(state);
        }
    }

    // Empties the pending stack, last in first out. ScanArray calls back into it after every 64
    // elements, so an array of 1000 references has at most 64 of its elements pending at once.
    // Such a nested call also finishes whatever the outer one had left.
    void Drain(LivenessState& state)
    {
        while (!state.toScan.empty())
        {
            MonoObject* object = state.toScan.back();
            state.toScan.pop_back();
            LIVENESS_ASSERT(object != nullptr && "object");
            MonoClass* klass = mono_object_get_class(object);
            // A copy: scanning may add infos and move the table's entries.
            ClassInfo* info = &GetClassInfo(klass);
            // The element class is set for arrays alone, so it tells the two layouts apart.
            if (info->elementClass != nullptr)
            {
                const ClassInfo arrayInfo = *info;
                ScanArray(state, reinterpret_cast<MonoArray*>(object), arrayInfo);
            }
            else
            {
                // A boxed value's offsets count from its data, after the header.
                const uint8_t* base = reinterpret_cast<const uint8_t*>(object);
                // For a boxed struct with a stored offset of 8, the reference is read at 16 + 8 =
                // 24 bytes from the object's start on a 64-bit platform.
                if (info->valueType)
                    base += kObjectHeaderSize;
                ScanReferenceWords(state, base, info->referenceOffsets);
            }
        }
    }

    // Hands the objects marked by the current walk to the callback. With 130 to report it is
    // called three times, with 64, 64 and 2 values; with none it is not called. Objects marked
    // just for their references are filtered out here.
    void Report(LivenessState& state)
    {
        void* batch[kLivenessReportBatch];
        int count = 0;
        for (size_t i = state.firstUnreported; i < state.visited.size(); ++i)
        {
            MonoObject* object = state.visited[i];
            MonoClass* klass = mono_object_get_class(object);
            const int test = ReportTest(state, klass, GetClassInfo(klass));
            if (test == 0)
                continue;
            uintptr_t value = reinterpret_cast<uintptr_t>(object);
            // Alignment leaves bit 0 of an address clear, so it can carry the flag; the receiver
            // has to mask it off before using the pointer.
            if (test == 2)
                value |= 1;
            batch[count++] = reinterpret_cast<void*>(value);
            if (count == kLivenessReportBatch)
            {
                state.callback(batch, count, state.userData);
                count = 0;
            }
        }
        if (count > 0)
            state.callback(batch, count, state.userData);
        state.firstUnreported = state.visited.size();
    }

    // Calls the managed GC.WaitForPendingFinalizers. If the method cannot be found, the wait is
    // skipped.
    void WaitForPendingFinalizers()
    {
        static MonoMethod* wait = [] {
            MonoClass* gc = mono_class_from_name(mono_get_corlib(), "System", "GC");
            return gc ? mono_class_get_method_from_name(gc, "WaitForPendingFinalizers", 0) : nullptr;
        }();
        if (wait == nullptr)
            return;
        // Passing a place for the exception makes the runtime store it there; it is then ignored,
        // and the calculation goes on.
        MonoObject* exception = nullptr;
        mono_runtime_invoke(wait, nullptr, nullptr, &exception);
    }

    MonoString* Runtime_GetRuntimeName()
    {
        // The string is made on the first call, and the pinned handle keeps it alive and in place,
        // so later calls return the same object.
        static uint32_t handle = 0;
        if (handle == 0)
            handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(mono_string_new(mono_domain_get(), "mono")), 1);
        return reinterpret_cast<MonoString*>(mono_gchandle_get_target(handle));
    }

    void Runtime_WriteToStandardOutput(MonoString* text)
    {
        if (text == nullptr)
            return;
        char* utf8 = mono_string_to_utf8(text);
        if (utf8 != nullptr)
        {
            std::fputs(utf8, stdout);
            // The converted text is allocated by the runtime and has to be released with its own
            // function.
            mono_free(utf8);
        }
        std::fflush(stdout);
    }
}

// The object count is a sizing hint, not a limit, since the containers grow. The returned state
// must go to LivenessCalculationEnd on the same thread, because a shared_mutex has to be unlocked
// by the thread that locked it.
LivenessState* LivenessCalculationBegin(MonoClass* filter, uint32_t maximumObjectCount,
    LivenessReportCallback callback, void* userData)
{
    LivenessState* state = new LivenessState();
    state->filter = filter;
    state->callback = callback;
    state->userData = userData;
    const size_t capacity = maximumObjectCount > 1000 ? maximumObjectCount : 1000;
    state->visited.reserve(capacity * 4);
    state->toScan.reserve(capacity);
    // Rounds up to a power of two. A count of 0 gives a capacity of 1000, and the smallest power
    // of two not below 8000 is 8192 slots.
    size_t setSize = 1;
    while (setSize < capacity * 8)
        setSize <<= 1;
    state->visitedSet.assign(setSize, nullptr);
    state->visitedSetMask = setSize - 1;
    if (filter != nullptr)
        GetClassInfo(filter);
    // This wait has to come before the gate closes: a finalizer that needed a share of the gate
    // could not finish afterwards, and the wait would not end.
    WaitForPendingFinalizers();
    WalkGate().lock();
    return state;
}

namespace
{
    // Feeds the values of the class's static fields to Process. Found objects are just queued; the
    // caller drains them once all roots are in.
    void ProcessStatics(LivenessState& state, MonoClass* klass, MonoVTable* vtable)
    {
        // A copy: scanning may move the table's entries.
        const std::vector<ClassInfo::StaticField> fields = GetStaticInfo(klass).staticFields;
        for (const ClassInfo::StaticField& field : fields)
        {
            if (field.structClass == nullptr)
            {
                MonoObject* reference = nullptr;
                mono_field_static_get_value(vtable, field.field, &reference);
                Process(state, reference);
                continue;
            }
            // The struct's data is copied out and scanned there.
            const int size = mono_class_value_size(field.structClass, nullptr);
            if (state.staticValue.size() < size_t(size))
                state.staticValue.resize(size);
            // Copies the bare struct without a header, so its data offsets apply to the buffer.
            // Scanning queues objects but does not drain, so the buffer is not overwritten while
            // it is read.
            mono_field_static_get_value(vtable, field.field, state.staticValue.data());
            const std::vector<int32_t> offsets = GetClassInfo(field.structClass).referenceOffsets;
            ScanReferenceWords(state, state.staticValue.data(), offsets);
        }
    }
}

void StartGenericInstanceTracking()
{
    // The initializer of a function-local static runs once, even with several callers. A second
    // registration would record vtables twice.
    static const bool started = [] {
        MonoProfilerHandle handle = mono_profiler_create(nullptr);
        mono_profiler_set_vtable_loaded_callback(handle, &OnVTableLoaded);
        return true;
    }();
    (void)started;
}

void LivenessCalculationFromStatics(LivenessState* state)
{
    state->firstUnreported = state->visited.size();
    state->toScan.clear();
    std::vector<MonoImage*> images;
    mono_assembly_foreach(&CollectImage, &images);
    MonoDomain* domain = mono_domain_get();
    for (MonoImage* image : images)
    {
        const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
        // Row 1 is the module's own type.
        for (int row = 2; row <= rows; ++row)
        {
            // A type token is the table's tag combined with the row number, so row 2 is
            // 0x02000002.
            MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | uint32_t(row));
            // The static fields are checked before the vtable is requested, so no vtable is made
            // for a class without static roots.
            if (klass == nullptr || IsGenericDefinition(klass) || GetStaticInfo(klass).staticFields.empty())
                continue;
            if (MonoVTable* vtable = mono_class_vtable(domain, klass))
                ProcessStatics(*state, klass, vtable);
        }
    }
    // Copied so that the lock is free during the walk: a generic vtable made meanwhile would enter
    // OnVTableLoaded, which takes the same non-recursive mutex.
    std::vector<MonoVTable*> generics;
    {
        std::lock_guard<std::mutex> lock(s_GenericInstancesMutex);
        generics = s_GenericInstances;
    }
    for (MonoVTable* vtable : generics)
    {
        MonoClass* klass = mono_vtable_class(vtable);
        bool walked = false;
        // Generics from the framework assemblies are recorded as well; those whose image was not
        // collected are dropped here.
        for (MonoImage* image : images)
            walked = walked || mono_class_get_image(klass) == image;
        if (walked && !GetStaticInfo(klass).staticFields.empty())
            ProcessStatics(*state, klass, vtable);
    }
    Drain(*state);
    Report(*state);
}

void LivenessCalculationFromRoot(MonoObject* root, LivenessState* state)
{
    state->firstUnreported = state->visited.size();
    state->toScan.clear();
    // The root is queued directly instead of through Process, which is why it gets no mark. A null
    // root, or one without references, leads to an empty walk.
    if (root != nullptr && GetClassInfo(mono_object_get_class(root)).hasReferences)
        state->toScan.push_back(root);
    Drain(*state);
    Report(*state);
}

// Must run on the thread that began the calculation; the state is gone afterwards.
void LivenessCalculationEnd(LivenessState* state)
{
    WalkGate().unlock();
    delete state;
}

// Includes objects marked for the references they hold though the filter turns them down, so it
// can exceed the number reported.
uint32_t LivenessVisitedCount(const LivenessState* state)
{
    return uint32_t(state->visited.size());
}

void MarkClassForAssetGarbageCollection(MonoClass* klass)
{
    if (klass != nullptr)
        GetClassInfo(klass).assetCollection = true;
}

bool IsClassMarkedForAssetGarbageCollection(MonoClass* klass)
{
    // Searches instead of indexing, so that asking about an unknown class adds no entry.
    auto found = ClassInfos().find(klass);
    return found != ClassInfos().end() && found->second.assetCollection;
}

bool ClassIsInterfaceOrGenericParameter(MonoClass* klass)
{
    if (mono_class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE)
        return true;
    const int type = mono_type_get_type(mono_class_get_type(klass));
    // VAR is a type parameter of a class, MVAR one of a method.
    return type == MONO_TYPE_VAR || type == MONO_TYPE_MVAR;
}

bool ClassIsAbstract(MonoClass* klass)
{
    // True for interfaces and for C# static classes as well, since their metadata carries the
    // abstract flag too.
    return (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0;
}

void SetRuntimeSecurityLevel(int level)
{
    // Relaxed order is enough for a lone value; it must not be relied on to publish other data.
    s_SecurityLevel.store(level, std::memory_order_relaxed);
}

int GetRuntimeSecurityLevel()
{
    return s_SecurityLevel.load(std::memory_order_relaxed);
}

void EnterManagedCodeOffMainThread()
{
    // Going from 0 to 1 takes the share, and waits while a walk is running; from 1 to 2 only the
    // count changes.
    if (t_ManagedCodeDepth++ == 0)
        WalkGate().lock_shared();
}

void LeaveManagedCodeOffMainThread()
{
    // Each call must pair with an earlier entry on the same thread. The share is given back when
    // the count returns to 0.
    if (--t_ManagedCodeDepth == 0)
        WalkGate().unlock_shared();
}

void RegisterRuntimeInternalCalls()
{
    // The string has to match the namespace, class and method of the managed extern declaration,
    // or the runtime won't find the function.
    mono_add_internal_call("NerraEngine.ScriptingRuntime::GetRuntimeName",
        reinterpret_cast<const void*>(&Runtime_GetRuntimeName));
    mono_add_internal_call("NerraEngine.ScriptingRuntime::WriteToStandardOutput",
        reinterpret_cast<const void*>(&Runtime_WriteToStandardOutput));
}
