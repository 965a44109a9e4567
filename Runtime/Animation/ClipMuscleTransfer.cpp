/*
 * Moves the constant data of an animation clip in three ways, one overload each: from a binary
 * stream, to a binary stream, and as a type tree description. The binary form carries no field
 * names, so the three must visit the same fields in the same order, and a change to one belongs in
 * all. Arrays of variable length are allocated from the allocator that the caller has put into the
 * transfer's userData. Where the clip or its binding cannot be allocated, locals on the stack take
 * their place, so the stream position stays in step.
 */
#include "Runtime/Animation/ClipMuscleTransfer.h"

#include <cmath>
#include <cstddef>

using namespace kintra;
using namespace kintra::animation;

namespace
{
    // The cast is unchecked: userData must point to a memory::Allocator before a binary read or
    // write begins. The type tree overload does not use it.
    memory::Allocator& TransferAllocator(TransferBase& transfer)
    {
        return *static_cast<memory::Allocator*>(transfer.userData);
    }

    // Default elements for the type tree's one-element descriptions.
    struct Float4Node
    {
        // A borrowed pointer, as in the other node types: the node gives a value a type name and
        // field names for the duration of one call and owns nothing.
        float4* v;
        static const char* GetTypeString() { return "float4"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(v->x, "x");
            transfer.Transfer(v->y, "y");
            transfer.Transfer(v->z, "z");
            transfer.Transfer(v->w, "w");
        }
    };

    // The order t, q, s repeats the order of the bytes in ReadXform and WriteXform.
    struct XformNode
    {
        xform* v;
        static const char* GetTypeString() { return "xform"; }
        template<class T>
        void Transfer(T& transfer)
        {
            Float4Node t{&v->t}, q{&v->q}, s{&v->s};
            transfer.Transfer(t, "t");
            transfer.Transfer(q, "q");
            transfer.Transfer(s, "s");
        }
    };

    // Binary forms ------------------------------------------------------------------------------------

    template<class T>
    void ReadRaw(BinaryReadTransfer& transfer, T& value)
    {
        // Copies the bytes straight into the value, so T must have exactly the stored size and
        // layout.
        transfer.ReadBytes(&value, sizeof(T));
    }

    void ReadXform(BinaryReadTransfer& transfer, xform& x)
    {
        transfer.ReadBytes(&x.t, 16);
        transfer.ReadBytes(&x.q, 16);
        transfer.ReadBytes(&x.s, 16);
        // A damaged rotation (zero length or not a number) would turn every pose built on it into
        // NaN: it reads as no rotation.
        const float lengthSquared = dot(x.q, x.q);
        // The test is negated so that NaN, for which each comparison is false, also lands here;
        // isfinite adds the infinite case. A rotation of (0, 0, 0, 2) has a squared length of 4
        // and is kept as it is, not normalized.
        if (!(lengthSquared > 1e-12f) || !std::isfinite(lengthSquared))
            x.q = quatIdentity();
    }

    // Stores the values unchanged; the repair of a bad rotation happens on reading only.
    void WriteXform(BinaryWriteTransfer& transfer, const xform& x)
    {
        transfer.WriteBytes(&x.t, 16);
        transfer.WriteBytes(&x.q, 16);
        transfer.WriteBytes(&x.s, 16);
    }

    // A fixed array: the stored count, at most capacity elements read, the excess skipped.
    void ReadFixed(BinaryReadTransfer& transfer, void* storage, uint32_t capacity, size_t elementSize)
    {
        // With a capacity of 55, a stored count of 60 fills all 55 and skips 5, while a stored
        // count of 50 leaves the last 5 elements at the values they had.
        const size_t count = transfer.ReadCount(elementSize);
        const size_t kept = count < capacity ? count : capacity;
        if (kept != 0)
            transfer.ReadBytes(storage, kept * elementSize);
        // The excess still has to be consumed, or the next field would be read from the middle of
        // this array.
        for (size_t i = kept; i < count; ++i)
        {
            // Bounds elementSize to 64 bytes; the callers pass the size of a float or an int32_t.
            char skipped[64];
            transfer.ReadBytes(skipped, elementSize);
        }
    }

    // The count written is the full capacity, so reading it back with the same capacity neither
    // skips nor leaves out elements.
    void WriteFixed(BinaryWriteTransfer& transfer, const void* storage, uint32_t capacity, size_t elementSize)
    {
        int32_t count = int32_t(capacity);
        transfer.TransferBasicData(count);
        transfer.WriteBytes(storage, capacity * elementSize);
    }

    // A blob array: a new block from the allocator for every read; missing memory leaves it empty and
    // skips the elements.
    template<class T>
    void ReadBlobArray(BinaryReadTransfer& transfer, uint32_t& count, OffsetPtr<T>& pointer, size_t storedSize,
        const T& initial = T())
    {
        // The elements are filled by one bulk read, so storedSize has to equal sizeof(T). The
        // callers pass 4 or the sizeof of the element type.
        const size_t stored = transfer.ReadCount(storedSize);
        T* elements = AllocateArray<T>(TransferAllocator(transfer), uint32_t(stored), 4);
        if (elements == nullptr)
        {
            // Count and pointer are cleared together, so nobody iterates over a missing block. The
            // loop below then consumes the elements to keep the following fields in place.
            count = 0;
            pointer = nullptr;
            for (size_t i = 0; i < stored; ++i)
            {
                T skipped;
                transfer.ReadBytes(&skipped, storedSize);
            }
            return;
        }
        // Gives each element a defined value before the bulk read replaces it.
        for (size_t i = 0; i < stored; ++i)
            elements[i] = initial;
        if (stored != 0)
            transfer.ReadBytes(elements, stored * storedSize);
        // Set only once the elements are filled. A block that the pointer referred to earlier is
        // not freed here; it remains with its allocator.
        count = uint32_t(stored);
        pointer = elements;
    }

    template<class T>
    void WriteBlobArray(BinaryWriteTransfer& transfer, uint32_t count, const OffsetPtr<T>& pointer)
    {
        // An empty array is stored as its count alone, and the pointer, which may be null then, is
        // not followed.
        int32_t stored = int32_t(count);
        transfer.TransferBasicData(stored);
        if (count != 0)
            transfer.WriteBytes(pointer.Get(), size_t(count) * sizeof(T));
    }

    // The field order is shared with WriteHandPose and DescribeHandPose; the three have to change
    // together.
    void ReadHandPose(BinaryReadTransfer& transfer, hand::HandPose& pose)
    {
        ReadXform(transfer, pose.m_GrabX);
        ReadFixed(transfer, pose.m_DoFArray, hand::kDoFCount, sizeof(float));
        ReadRaw(transfer, pose.m_Override);
        ReadRaw(transfer, pose.m_CloseOpen);
        ReadRaw(transfer, pose.m_InOut);
        ReadRaw(transfer, pose.m_Grab);
    }

    void WriteHandPose(BinaryWriteTransfer& transfer, hand::HandPose& pose)
    {
        WriteXform(transfer, pose.m_GrabX);
        WriteFixed(transfer, pose.m_DoFArray, hand::kDoFCount, sizeof(float));
        transfer.TransferBasicData(pose.m_Override);
        transfer.TransferBasicData(pose.m_CloseOpen);
        transfer.TransferBasicData(pose.m_InOut);
        transfer.TransferBasicData(pose.m_Grab);
    }

    // Creates what is missing and reuses what exists. The result is null when the clip cannot be
    // allocated, and a clip may come back with its binding still null, so callers test the two
    // separately.
    Clip* EnsureClip(ClipMuscleConstant& constant, memory::Allocator& allocator)
    {
        if (constant.m_Clip.IsNull())
            constant.m_Clip = AllocateRecord<Clip>(allocator, 4);
        Clip* clip = constant.m_Clip.Get();
        if (clip != nullptr && clip->m_Binding.IsNull())
            clip->m_Binding = AllocateRecord<ValueArrayConstant>(allocator, 4);
        return clip;
    }

    // Type tree forms ---------------------------------------------------------------------------------

    // A "vector" or "staticvector" node holding one default element named "data".
    template<class Element>
    void DescribeArray(TypeTreeTransfer& transfer, const char* name, const char* typeName, Element element)
    {
        // The size stays 0, yet one element is described: the tree records the shape of an
        // element, not the contents of an array. Each begin call here needs its matching end call,
        // innermost first.
        int32_t size = 0;
        TypeTreeBeginField(transfer, name, typeName, nullptr, 0);
        TypeTreeBeginArray(transfer, "Array", "Array", &size, 0);
        transfer.Transfer(element, "data");
        TypeTreeEndArray(transfer);
        TypeTreeEndField(transfer);
    }

    // Stored as an xform of 48 bytes and two weights of 4, which gives the 56 bytes per goal that
    // the reader passes to ReadCount.
    struct GoalNode
    {
        human::HumanGoal* goal;
        static const char* GetTypeString() { return "HumanGoal"; }
        template<class T>
        void Transfer(T& transfer)
        {
            XformNode x{&goal->m_X};
            transfer.Transfer(x, "m_X");
            transfer.Transfer(goal->m_WeightT, "m_WeightT");
            transfer.Transfer(goal->m_WeightR, "m_WeightR");
        }
    };

    // Unlike the goals, these values are read and written as whole structs. The order of the
    // fields described here therefore has to follow the order of the members in memory.
    struct ValueConstantNode
    {
        ValueConstant* v;
        static const char* GetTypeString() { return "ValueConstant"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(v->m_ID, "m_ID");
            transfer.Transfer(v->m_TypeID, "m_TypeID");
            transfer.Transfer(v->m_Type, "m_Type");
            transfer.Transfer(v->m_Index, "m_Index");
        }
    };

    // Also copied as a whole struct in binary form, so start and stop must be described in their
    // order in memory.
    struct ValueDeltaNode
    {
        ValueDelta* v;
        static const char* GetTypeString() { return "ValueDelta"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(v->m_Start, "m_Start");
            transfer.Transfer(v->m_Stop, "m_Stop");
        }
    };

    void DescribeXform(TypeTreeTransfer& transfer, xform& x, const char* name)
    {
        XformNode node{&x};
        transfer.Transfer(node, name);
    }

    void DescribeHandPose(TypeTreeTransfer& transfer, hand::HandPose& pose, const char* name)
    {
        TypeTreeBeginField(transfer, name, "HandPose", &pose, 0);
        DescribeXform(transfer, pose.m_GrabX, "m_GrabX");
        // One float describes the whole array; its capacity, hand::kDoFCount, does not appear in
        // the tree.
        DescribeArray(transfer, "m_DoFArray", "staticvector", 0.0f);
        transfer.Transfer(pose.m_Override, "m_Override");
        transfer.Transfer(pose.m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(pose.m_InOut, "m_InOut");
        transfer.Transfer(pose.m_Grab, "m_Grab");
        TypeTreeEndField(transfer);
    }

    // The flags are treated as an array of bool that begins at m_Mirror, which holds only while
    // the members lie next to each other in the struct.
    bool* FirstFlag(ClipMuscleConstant& c) { return &c.m_Mirror; }
    // Position i names the flag i places after m_Mirror. A name out of order would label another
    // member's value.
    const char* const kFlagNames[] = {"m_Mirror", "m_LoopTime", "m_LoopBlend", "m_LoopBlendOrientation",
        "m_LoopBlendPositionY", "m_LoopBlendPositionXZ", "m_KeepOriginalOrientation", "m_KeepOriginalPositionY",
        "m_KeepOriginalPositionXZ", "m_HeightFromFeet"};
    constexpr int kFlagCount = 10;
    // Ten one-byte flags put the last one 9 bytes after the first. Only this distance is checked:
    // two members swapped between the ends would still compile and be stored under each other's
    // names.
    static_assert(offsetof(ClipMuscleConstant, m_HeightFromFeet) - offsetof(ClipMuscleConstant, m_Mirror) == kFlagCount - 1);

    // The same scheme for six consecutive floats from m_StartTime on.
    float* FirstTime(ClipMuscleConstant& c) { return &c.m_StartTime; }
    const char* const kTimeNames[] = {"m_StartTime", "m_StopTime", "m_OrientationOffsetY", "m_Level", "m_CycleOffset",
        "m_AverageAngularSpeed"};
    // Six floats place the last one 5 * 4 = 20 bytes after the first. Again only the ends are
    // compared, so the members between them must be kept in the order of kTimeNames by hand.
    static_assert(offsetof(ClipMuscleConstant, m_AverageAngularSpeed) - offsetof(ClipMuscleConstant, m_StartTime) == 5 * sizeof(float));
}

// Fills the constant in place. Fixed arrays reuse their storage, while each variable array gets a
// new block from the allocator.
void TransferClipMuscleConstant(ClipMuscleConstant& constant, BinaryReadTransfer& transfer)
{
    memory::Allocator& allocator = TransferAllocator(transfer);
    human::HumanPose& pose = constant.m_DeltaPose;
    ReadXform(transfer, pose.m_RootX);
    transfer.ReadBytes(&pose.m_LookAtPosition, 16);
    transfer.ReadBytes(&pose.m_LookAtWeight, 16);
    {
        const size_t count = transfer.ReadCount(56);
        for (size_t i = 0; i < count; ++i)
        {
            human::HumanGoal skipped;
            // Goals beyond kGoalCount are read into a local that is thrown away, which keeps the
            // stream in step. If fewer are stored, the remaining goals keep their earlier values.
            human::HumanGoal& goal = i < size_t(human::kGoalCount) ? pose.m_GoalArray[i] : skipped;
            ReadXform(transfer, goal.m_X);
            ReadRaw(transfer, goal.m_WeightT);
            ReadRaw(transfer, goal.m_WeightR);
        }
    }
    ReadHandPose(transfer, pose.m_LeftHandPose);
    ReadHandPose(transfer, pose.m_RightHandPose);
    ReadFixed(transfer, pose.m_DoFArray, human::kMuscleCount, sizeof(float));

    ReadXform(transfer, constant.m_StartX);
    ReadXform(transfer, constant.m_LeftFootStartX);
    ReadXform(transfer, constant.m_RightFootStartX);
    ReadXform(transfer, constant.m_MotionStartX);
    ReadXform(transfer, constant.m_MotionStopX);
    transfer.ReadBytes(&constant.m_AverageSpeed, 16);

    Clip* clip = EnsureClip(constant, allocator);
    Clip scratch{};
    // Without a clip the same reads go into the local, whose contents are lost at the end; the
    // fields after the clip are still found at their places.
    Clip& target = clip != nullptr ? *clip : scratch;
    ReadBlobArray(transfer, target.m_StreamedClip.dataSize, target.m_StreamedClip.data, 4);
    ReadRaw(transfer, target.m_StreamedClip.curveCount);
    ReadRaw(transfer, target.m_DenseClip.m_FrameCount);
    ReadRaw(transfer, target.m_DenseClip.m_CurveCount);
    ReadRaw(transfer, target.m_DenseClip.m_SampleRate);
    ReadRaw(transfer, target.m_DenseClip.m_BeginTime);
    ReadBlobArray(transfer, target.m_DenseClip.m_SampleArraySize, target.m_DenseClip.m_SampleArray, 4);
    ReadBlobArray(transfer, target.m_ConstantClip.dataSize, target.m_ConstantClip.data, 4);
    ValueArrayConstant scratchBinding{};
    // The binding can be missing even when the clip exists, so it has its own local to read into.
    ValueArrayConstant& binding = target.m_Binding.IsNull() ? scratchBinding : *target.m_Binding;
    ReadBlobArray(transfer, binding.m_Count, binding.m_ValueArray, sizeof(ValueConstant), ValueConstant{0, 0, 10, 0});

    // One read covers all six floats, from m_StartTime to m_AverageAngularSpeed.
    transfer.ReadBytes(FirstTime(constant), 6 * sizeof(float));
    ReadFixed(transfer, constant.m_IndexArray, kClipHumanValueCount, sizeof(int32_t));
    ReadBlobArray(transfer, constant.m_ValueArrayDeltaCount, constant.m_ValueArrayDelta, sizeof(ValueDelta));
    bool* flags = FirstFlag(constant);
    for (int i = 0; i < kFlagCount; ++i)
        transfer.TransferBasicData(flags[i]);
    // The writer aligns at this same point, after the flags; leaving it out on one side would
    // shift whatever follows the constant.
    transfer.Align();
}

// Mirrors the reader field by field. The constant is not const because writing may add an empty
// clip or binding to it, and these stay afterwards.
void TransferClipMuscleConstant(ClipMuscleConstant& constant, BinaryWriteTransfer& transfer)
{
    memory::Allocator& allocator = TransferAllocator(transfer);
    human::HumanPose& pose = constant.m_DeltaPose;
    WriteXform(transfer, pose.m_RootX);
    transfer.WriteBytes(&pose.m_LookAtPosition, 16);
    transfer.WriteBytes(&pose.m_LookAtWeight, 16);
    // The loop below writes the whole goal array, so the stored count is its capacity.
    int32_t goals = human::kGoalCount;
    transfer.TransferBasicData(goals);
    for (human::HumanGoal& goal : pose.m_GoalArray)
    {
        WriteXform(transfer, goal.m_X);
        transfer.TransferBasicData(goal.m_WeightT);
        transfer.TransferBasicData(goal.m_WeightR);
    }
    WriteHandPose(transfer, pose.m_LeftHandPose);
    WriteHandPose(transfer, pose.m_RightHandPose);
    WriteFixed(transfer, pose.m_DoFArray, human::kMuscleCount, sizeof(float));

    WriteXform(transfer, constant.m_StartX);
    WriteXform(transfer, constant.m_LeftFootStartX);
    WriteXform(transfer, constant.m_RightFootStartX);
    WriteXform(transfer, constant.m_MotionStartX);
    WriteXform(transfer, constant.m_MotionStopX);
    transfer.WriteBytes(&constant.m_AverageSpeed, 16);

    Clip* clip = EnsureClip(constant, allocator);
    Clip empty{};
    // If no clip could be made, the empty one is written: its arrays go out as zero counts, and
    // the layout is the same as for a real clip.
    const Clip& source = clip != nullptr ? *clip : empty;
    WriteBlobArray(transfer, source.m_StreamedClip.dataSize, source.m_StreamedClip.data);
    uint32_t words[2];
    words[0] = source.m_StreamedClip.curveCount;
    transfer.WriteBytes(words, 4);
    transfer.WriteBytes(&source.m_DenseClip.m_FrameCount, 4);
    transfer.WriteBytes(&source.m_DenseClip.m_CurveCount, 4);
    transfer.WriteBytes(&source.m_DenseClip.m_SampleRate, 4);
    transfer.WriteBytes(&source.m_DenseClip.m_BeginTime, 4);
    WriteBlobArray(transfer, source.m_DenseClip.m_SampleArraySize, source.m_DenseClip.m_SampleArray);
    WriteBlobArray(transfer, source.m_ConstantClip.dataSize, source.m_ConstantClip.data);
    const ValueArrayConstant emptyBinding{};
    // A missing binding is stored as an empty value array, which takes up just its count.
    const ValueArrayConstant& binding = source.m_Binding.IsNull() ? emptyBinding : *source.m_Binding;
    WriteBlobArray(transfer, binding.m_Count, binding.m_ValueArray);

    transfer.WriteBytes(FirstTime(constant), 6 * sizeof(float));
    WriteFixed(transfer, constant.m_IndexArray, kClipHumanValueCount, sizeof(int32_t));
    WriteBlobArray(transfer, constant.m_ValueArrayDeltaCount, constant.m_ValueArrayDelta);
    bool* flags = FirstFlag(constant);
    for (int i = 0; i < kFlagCount; ++i)
        transfer.TransferBasicData(flags[i]);
    transfer.Align();
}

// Describes the layout with sample values and reads no clip contents, so it works on a constant
// without a clip and allocates nothing from userData.
void TransferClipMuscleConstant(ClipMuscleConstant& constant, TypeTreeTransfer& transfer)
{
    // The number belongs to the field layout below, and so to the two binary overloads as well.
    TypeTreeSetVersion(transfer, 2);
    human::HumanPose& pose = constant.m_DeltaPose;
    TypeTreeBeginField(transfer, "m_DeltaPose", "HumanPose", &pose, 0);
    DescribeXform(transfer, pose.m_RootX, "m_RootX");
    Float4Node lookAt{&pose.m_LookAtPosition}, lookAtWeight{&pose.m_LookAtWeight};
    transfer.Transfer(lookAt, "m_LookAtPosition");
    transfer.Transfer(lookAtWeight, "m_LookAtWeight");
    // The first goal serves as the sample element for the whole array.
    DescribeArray(transfer, "m_GoalArray", "staticvector", GoalNode{&pose.m_GoalArray[0]});
    DescribeHandPose(transfer, pose.m_LeftHandPose, "m_LeftHandPose");
    DescribeHandPose(transfer, pose.m_RightHandPose, "m_RightHandPose");
    DescribeArray(transfer, "m_DoFArray", "staticvector", 0.0f);
    TypeTreeEndField(transfer);

    DescribeXform(transfer, constant.m_StartX, "m_StartX");
    DescribeXform(transfer, constant.m_LeftFootStartX, "m_LeftFootStartX");
    DescribeXform(transfer, constant.m_RightFootStartX, "m_RightFootStartX");
    DescribeXform(transfer, constant.m_MotionStartX, "m_MotionStartX");
    DescribeXform(transfer, constant.m_MotionStopX, "m_MotionStopX");
    Float4Node speed{&constant.m_AverageSpeed};
    transfer.Transfer(speed, "m_AverageSpeed");

    Clip clip{};
    // A pointer takes two levels in the tree, the OffsetPtr field and the record named "data"
    // inside it. In the binary form neither level has bytes of its own: the fields of the record
    // follow directly.
    TypeTreeBeginField(transfer, "m_Clip", "OffsetPtr", &constant.m_Clip, 0);
    TypeTreeBeginField(transfer, "data", "Clip", &clip, 0);
    TypeTreeBeginField(transfer, "m_StreamedClip", "StreamedClip", &clip.m_StreamedClip, 0);
    DescribeArray(transfer, "data", "vector", uint32_t(0));
    transfer.Transfer(clip.m_StreamedClip.curveCount, "curveCount");
    TypeTreeEndField(transfer);
    TypeTreeBeginField(transfer, "m_DenseClip", "DenseClip", &clip.m_DenseClip, 0);
    transfer.Transfer(clip.m_DenseClip.m_FrameCount, "m_FrameCount");
    transfer.Transfer(clip.m_DenseClip.m_CurveCount, "m_CurveCount");
    transfer.Transfer(clip.m_DenseClip.m_SampleRate, "m_SampleRate");
    transfer.Transfer(clip.m_DenseClip.m_BeginTime, "m_BeginTime");
    DescribeArray(transfer, "m_SampleArray", "vector", 0.0f);
    TypeTreeEndField(transfer);
    TypeTreeBeginField(transfer, "m_ConstantClip", "ConstantClip", &clip.m_ConstantClip, 0);
    DescribeArray(transfer, "data", "vector", 0.0f);
    TypeTreeEndField(transfer);
    ValueArrayConstant binding{};
    ValueConstant value{};
    TypeTreeBeginField(transfer, "m_Binding", "OffsetPtr", &clip.m_Binding, 0);
    TypeTreeBeginField(transfer, "data", "ValueArrayConstant", &binding, 0);
    DescribeArray(transfer, "m_ValueArray", "vector", ValueConstantNode{&value});
    // These four calls close, in turn, the value array record, m_Binding, the clip record and
    // m_Clip.
    TypeTreeEndField(transfer);
    TypeTreeEndField(transfer);
    TypeTreeEndField(transfer);
    TypeTreeEndField(transfer);

    float* times = FirstTime(constant);
    // The bound has to match the number of entries in kTimeNames and the 6 floats that the binary
    // overloads copy.
    for (int i = 0; i < 6; ++i)
        transfer.Transfer(times[i], kTimeNames[i]);
    DescribeArray(transfer, "m_IndexArray", "staticvector", int32_t(-1));
    ValueDelta delta{};
    DescribeArray(transfer, "m_ValueArrayDelta", "vector", ValueDeltaNode{&delta});
    bool* flags = FirstFlag(constant);
    for (int i = 0; i < kFlagCount; ++i)
        transfer.Transfer(flags[i], kFlagNames[i]);
    // Corresponds to the Align call that ends both binary overloads.
    TypeTreeAlign(transfer);
}
