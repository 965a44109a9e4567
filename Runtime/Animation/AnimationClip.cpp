/*
 * Holds a clip's curves, events and animator blob, answers how long it lasts, and moves it to and
 * from serialized data. Transfer is the main path: on a read it unpacks compressed rotation
 * curves, builds the blob in the clip's own allocator, reads the bindings, and then has CheckBlob
 * drop a blob that does not hold together. Edits and loads end in NotifyModified, which tells
 * users, empties the range cache and refreshes the animation states through one callback shared by
 * all clips. GetRange fills that cache again on demand. The blob pointer, its size and the
 * bindings belong together, so CleanupRuntimeData clears them as one.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/ClipMuscleTransfer.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

using kintra::animation::ClipMuscleConstant;

namespace
{
    // Shared by all clips and null until set, so callers test it before use.
    AnimationClip::DidModifyClipCallback gDidModifyClip = nullptr;

    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr uint32_t kHideInEditor = 0x1;
    constexpr uint32_t kNotEditableBool = 0x10;
    constexpr uint32_t kVectorMember = 0x200000;

    // The bounds with their vectors marked as such in the type tree.
    struct BoundsNode
    {
        // Points at the clip's own bounds, so a temporary node still reads into and writes from
        // the member itself.
        AABB* bounds;
        static const char* GetTypeString() { return "AABB"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(bounds->m_Center, "m_Center", kVectorMember);
            transfer.Transfer(bounds->m_Extent, "m_Extent", kVectorMember);
        }
    };

    // Writes the root for a write or type tree, or reads it in place.
    struct MuscleClipNode
    {
        ClipMuscleConstant* constant;
        static const char* GetTypeString() { return "ClipMuscleConstant"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { TransferClipMuscleConstant(*constant, transfer); }
    };
}

// Object reference bindings and classes other than 4 count as one curve whatever their attribute.
// Bindings for attributes 1, 2 and 3 of one transform add up to 3 + 4 + 3 = 10, the kind of sum
// CheckBlob compares with the blob.
int GenericBindingCurveCount(const GenericBinding& binding)
{
    if (binding.classID != 4 || binding.isPPtrCurve)
        return 1;
    return binding.attribute == 2 ? 4 : (binding.attribute == 1 || binding.attribute == 3 ? 3 : 1);
}

AnimationClip::AnimationClip(MemoryLabel label)
    : Motion(label), m_BlobAllocator(kBlobBlockSize), m_Bounds(AABB::zero)
{
}

AnimationClip::~AnimationClip()
{
    // Runs first, while the states are still linked to this clip; the null clip tells them to
    // detach.
    if (gDidModifyClip != nullptr)
        gDidModifyClip(nullptr, m_AnimationStates);
    CleanupRuntimeData();
    m_UserList.SendMessage(Messages::kOnDidModifyMotion);
    m_ClipBindingConstant = AnimationClipBindingConstant();
    Events().swap(m_Events);
    QuaternionCurves().swap(m_RotationCurves);
    Vector3Curves().swap(m_PositionCurves);
    Vector3Curves().swap(m_ScaleCurves);
    FloatCurves().swap(m_FloatCurves);
    PPtrCurves().swap(m_PPtrCurves);
    // Unlinks whatever the callback left, or every state when no callback is set, so no node stays
    // linked to a list head that is about to go.
    while (m_AnimationStates.IsInList())
        m_AnimationStates.GetNext()->RemoveFromList();
    m_BlobAllocator.Reset();
}

void AnimationClip::InitializeClass()
{
    // Data stored under the name m_UseCompression is accepted for m_Compressed, the name Transfer
    // uses.
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterAllowNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback callback)
{
    gDidModifyClip = callback;
}

// The blob lives in m_BlobAllocator, so its pointer is dropped before the reset frees the memory.
// Swapping with empty arrays releases the bindings' storage, which clear() would keep.
void AnimationClip::CleanupRuntimeData()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_BlobAllocator.Reset();
    dynamic_array<GenericBinding>(kMemDynamicArray).swap(m_ClipBindingConstant.genericBindings);
    dynamic_array<PPtr<Object>>(kMemDynamicArray).swap(m_ClipBindingConstant.pptrCurveMapping);
}

void AnimationClip::NotifyModified()
{
    m_UserList.SendMessage(Messages::kOnDidModifyMotion);
    // Start above stop marks the cache as empty; the next GetRange measures the curves again.
    m_CachedRange = {kInfinity, -kInfinity};
    if (gDidModifyClip != nullptr)
        gDidModifyClip(this, m_AnimationStates);
}

// Passing true also discards the blob and its bindings, after which GetRuntimeClip returns null
// until a new blob is set or read.
void AnimationClip::ClipWasModified(bool cleanupRuntimeData)
{
    if (cleanupRuntimeData)
        CleanupRuntimeData();
    NotifyModified();
}

void AnimationClip::EnsureQuaternionContinuity()
{
    for (QuaternionCurve& record : m_RotationCurves)
        ::EnsureQuaternionContinuity(record.curve);
    // The states refresh; users and the range cache are not told.
    if (gDidModifyClip != nullptr)
        gDidModifyClip(this, m_AnimationStates);
}

void AnimationClip::AwakeAfterLoad(int awakeMode)
{
    Motion::AwakeAfterLoad(awakeMode);
    // The cached range starts as {0, 0}, which GetRange would take for a measured result. This
    // call replaces it with the empty marker, so a loaded clip gets its real range.
    NotifyModified();
}

void AnimationClip::CheckConsistency()
{
    Motion::CheckConsistency();
    if (m_AnimationType >= 1 && m_AnimationType <= 3)
        return;
    // A type outside 1 to 3 falls back to 1, whose length comes from the curves, so the blob goes
    // as well.
    CleanupRuntimeData();
    m_AnimationType = 1;
}

ClipMuscleConstant* AnimationClip::GetRuntimeClip() const
{
    // Transfer can create a root while the stored size is 0; testing the size keeps such a blank
    // blob from being handed out.
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

void AnimationClip::SetRuntimeClip(ClipMuscleConstant* blob, uint32_t size)
{
    m_MuscleClip = blob;
    // A null blob forces the size to 0, so the two fields cannot disagree.
    m_MuscleClipSize = blob != nullptr ? size : 0;
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange.first != kInfinity || m_CachedRange.second != -kInfinity)
        return m_CachedRange;
    float start = kInfinity;
    float stop = -kInfinity;
    auto widen = [&](std::pair<float, float> range) {
        start = std::min(start, range.first);
        stop = std::max(stop, range.second);
    };
    for (const QuaternionCurve& record : m_RotationCurves)
        widen(record.curve.GetRange());
    for (const Vector3Curve& record : m_PositionCurves)
        widen(record.curve.GetRange());
    for (const Vector3Curve& record : m_ScaleCurves)
        widen(record.curve.GetRange());
    for (const FloatCurve& record : m_FloatCurves)
        widen(record.curve.GetRange());
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        // The last reference is held for one more sample: a final key at 2.0 with a rate of 60
        // ends the range at about 2.017. Using front and back relies on the keys being in time
        // order.
        if (!record.curve.empty())
            widen({record.curve.front().time, record.curve.back().time + 1.0f / m_SampleRate});
    }
    // Likewise reads only the first and last event, so the list has to stay sorted by time.
    if (!m_Events.empty())
        widen({m_Events.front().time, m_Events.back().time});
    // Nothing widened the range, so the clip counts as one second long. Caching the infinities
    // instead would look like an empty cache and repeat the work on every call.
    if (start == kInfinity && stop == -kInfinity)
    {
        start = 0.0f;
        stop = 1.0f;
    }
    m_CachedRange = {start, stop};
    return m_CachedRange;
}

float AnimationClip::GetLength()
{
    // Animator clips use the blob's span: 1.5 to 4 gives 2.5. Legacy curves over the same times
    // give 4, because their length counts from zero.
    if (m_AnimationType != 1 && m_MuscleClip != nullptr)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    // The stop, not stop minus start.
    return GetRange().second;
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed)
{
    compressed.clear();
    compressed.resize(m_RotationCurves.size());
    bool logged = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& record = m_RotationCurves[i];
        compressed[i].CompressQuatCurve(record);
        // Looks at the first key only and logs once per clip, however many curves are affected.
        // The small tolerance lets rounding noise around zero pass.
        if (!logged && record.curve.GetKeyCount() > 0 && record.curve.GetKey(0).time < -1e-5f)
        {
            LogStringObject(FormatString("Animation Clip %s contains negative time keys. This may cause your animation "
                "to look wrong, as negative time keys are not supported in compressed animation clips!", GetName()),
                GetInstanceID());
            logged = true;
        }
    }
}

bool AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed)
{
    // Every record is checked before the member is resized, so a bad one late in the list cannot
    // leave a half-replaced set. With 10 keys, a record may hold up to 10 values and 80 slopes.
    for (const CompressedAnimationCurve& record : compressed)
    {
        const uint64_t keys = record.GetTimes().GetNumItems();
        if (record.GetValues().GetNumItems() > keys || record.GetSlopes().GetNumItems() > keys * 8)
            return false;
    }
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        // resize keeps existing records, so a hash from the previous curves would otherwise
        // survive.
        m_RotationCurves[i].m_BindingHash = 0;
        compressed[i].DecompressQuatCurve(m_RotationCurves[i]);
    }
    return true;
}

void AnimationClip::PrepareBlob(size_t remainingBytes)
{
    // An existing blob is kept: a write stores it, and a read fills it in place.
    if (m_MuscleClip != nullptr)
        return;
    // The in-memory tree is at most the root records plus twice the stored bytes (arrays keep their
    // element sizes; each adds alignment). A larger stored size is a damaged hint, not a request.
    const size_t plausible = sizeof(ClipMuscleConstant) + sizeof(kintra::animation::Clip) +
        sizeof(kintra::ValueArrayConstant) + 2 * remainingBytes + 256;
    // With 1000 bytes left to read, the limit is the root records plus 2256. A size of 0 or above
    // the limit skips only the reservation; the root is still allocated below.
    if (m_MuscleClipSize != 0 && m_MuscleClipSize <= plausible)
        m_BlobAllocator.Reserve(m_MuscleClipSize);
    m_MuscleClip = kintra::AllocateRecord<ClipMuscleConstant>(m_BlobAllocator, 16);
}

void AnimationClip::CheckBlob(BinaryReadTransfer* reader)
{
    const bool cut = reader != nullptr && reader->GetCachedReader().IsOutOfBounds();
    // The order matters: a null root or a read past the end of the data is ruled out before the
    // tree is walked.
    bool intact = m_MuscleClip != nullptr && !cut && kintra::animation::IsClipMuscleConstantIntact(*m_MuscleClip);
    if (intact)
    {
        const kintra::animation::Clip* clip = m_MuscleClip->m_Clip.Get();
        const uint64_t curves = clip == nullptr ? 0 : kintra::animation::ClipCurveCount(*clip);
        uint64_t bound = 0;
        for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
            bound += GenericBindingCurveCount(binding);
        // Bindings may not claim more curves than the blob has. A position and a rotation binding
        // need 3 + 4 = 7, so a blob with 6 is dropped; one without a clip has 0 and fails on any
        // binding.
        intact = bound <= curves;
    }
    if (intact || m_MuscleClip == nullptr)
        return;
    ErrorStringObject(FormatString("The animation clip '%s' holds damaged animator data; it plays only its legacy curves.",
        GetName()), GetInstanceID());
    CleanupRuntimeData();
}

// Field order is the stored layout, so reads and writes must visit the same names in the same
// sequence. Some steps also depend on earlier fields: m_Compressed picks the rotation path, and
// m_MuscleClipSize sizes the blob's first block.
template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Motion::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed", kNotEditableBool);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kNotEditableBool);
    transfer.Align();

    if constexpr (TransferFunction::IsReading())
    {
        // Both rotation fields are read in either mode to stay in step with the data. For a
        // compressed clip the plain list lands in this throwaway, and the member is filled by
        // decompression.
        QuaternionCurves rotations;
        std::vector<CompressedAnimationCurve> compressed;
        transfer.Transfer(m_Compressed ? rotations : m_RotationCurves, "m_RotationCurves", kHideInEditor);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditor);
        if (m_Compressed && !DecompressRotationCurves(compressed))
        {
            ErrorStringObject(FormatString("The animation clip '%s' holds damaged compressed rotation curves; they are left out.",
                GetName()), GetInstanceID());
            m_RotationCurves.clear();
        }
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        // A compressed clip writes this empty list in place of its plain curves, so the rotations
        // are stored once.
        QuaternionCurves none;
        std::vector<CompressedAnimationCurve> compressed;
        if (m_Compressed)
            CompressRotationCurves(compressed);
        transfer.Transfer(m_Compressed ? none : m_RotationCurves, "m_RotationCurves", kHideInEditor);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditor);
    }
    else
    {
        // Remap and type tree: rotation records hold no references.
        std::vector<CompressedAnimationCurve> compressed;
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditor);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditor);
    }
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHideInEditor);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHideInEditor);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHideInEditor);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kHideInEditor);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    BoundsNode bounds{&m_Bounds};
    transfer.Transfer(bounds, "m_Bounds");
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");

    // A reference remap takes neither branch and passes over the blob.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
    {
        size_t remaining = 0;
        if constexpr (TransferFunction::IsReading())
            remaining = transfer.GetCachedReader().GetRemaining();
        PrepareBlob(remaining);
        void* previous = transfer.userData;
        // Nested transfers find the allocator for the blob's arrays here. The earlier value is put
        // back afterwards so that later fields do not see it.
        transfer.userData = &m_BlobAllocator;
        if (m_MuscleClip != nullptr)
        {
            MuscleClipNode node{m_MuscleClip};
            transfer.Transfer(node, "m_MuscleClip");
        }
        transfer.userData = previous;
    }
    else if constexpr (TransferFunction::IsTypeTreeTransfer())
    {
        // Describing the layout needs only a default root on the stack, so the clip's own blob is
        // neither created nor touched.
        ClipMuscleConstant defaults;
        MuscleClipNode node{&defaults};
        transfer.Transfer(node, "m_MuscleClip");
    }
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_Events, "m_Events", kHideInEditor);
    // Comes last because the check compares the blob with the bindings, which are read after it.
    if constexpr (TransferFunction::IsReading())
        CheckBlob(&transfer);
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(AnimationClip, "AnimationClip")
