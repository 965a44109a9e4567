/*
 * Keeps a procedural material's package, textures and inputs resolved and hands the linking and
 * generation work to the SubstanceSystem. Loading resolves the stored references and then queues
 * the material according to its loading behavior. A new input value goes from SetInputValue into
 * the system's queue, and ApplyInputValue is the step that clamps, compares and stores it.
 * Materials linked together share one counted SubstanceLinkedData record, which the last one to
 * let go frees. A copy starts out with its source's texture references and gets textures of its
 * own at its first RequestGeneration.
 */
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceLinker.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Threads/Mutex.h"

#include "Kits/Substance/SubstanceKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(ProceduralMaterial, "ProceduralMaterial")

namespace
{
    // Guards only the list below; input values are guarded by GetProceduralMaterialMutex instead.
    Mutex s_LiveMutex;
    std::vector<ProceduralMaterial*> s_LiveMaterials;

    // Gives null for ID 0, for an object that is not found and for an object of another class, so
    // the cast is made only on a Texture2D. The loading thread must pass true to get the
    // thread-safe lookup.
    Texture2D* FindTexture2D(int instanceID, bool threadSafe)
    {
        if (instanceID == 0)
            return nullptr;
        Object* object = threadSafe ? InstanceIDToObjectThreadSafe(instanceID) : InstanceIDToObject(instanceID);
        return object != nullptr && object->IsDerivedFromClassID(ClassID::Texture2D) ? static_cast<Texture2D*>(object)
                                                                                       : nullptr;
    }
}

void ReleaseLinkedDataRecord(SubstanceLinkedData* record, bool freeData)
{
    // The handle goes before the data it was made for.
    if (record->handle != nullptr)
        substanceHandleRelease(record->handle);
    if (freeData)
        Procedural::FreeData(record->data);
    // The destructor is run by hand and the memory goes back through Procedural::FreeData, so a
    // record must be built in memory from the matching allocator, not with plain new.
    record->~SubstanceLinkedData();
    Procedural::FreeData(record);
}

Mutex& GetProceduralMaterialMutex()
{
    static Mutex mutex;
    return mutex;
}

// Kinds 0 to 3 have 1 to 4 float scalars, kind 4 has one integer, and kinds 8 to 10 have 2 to 4
// integers: kind 9 gives 9 - 6 = 3. Callers use the count to bound their loops and comparisons, so
// it must not exceed the 4 scalars of SubstanceValue.
int SubstanceInput::ScalarCount() const
{
    switch (internalType)
    {
        case 0: case 1: case 2: case 3: return internalType + 1;
        case 4: return 1;
        case 8: case 9: case 10: return internalType - 6;
        default: return 0;
    }
}

bool SubstanceInput::IsIntegerKind() const
{
    return internalType == 4 || internalType == 8 || internalType == 9 || internalType == 10;
}

// An enum value that is not in the list becomes the first item: with items 1, 2 and 4, a 3 turns
// into 1. An enum without items is treated as a plain number, and an image has no scalars, so it
// passes through unchanged.
void ClampInputValue(const SubstanceInput& input, SubstanceValue& value)
{
    if (input.type == SubstanceInput::kTypeEnum && !input.enumValues.empty())
    {
        const int chosen = int(value.scalar[0]);
        for (const SubstanceEnumItem& item : input.enumValues)
            if (item.value == chosen)
                return;
        value.scalar[0] = float(input.enumValues.front().value);
        return;
    }
    const int count = input.ScalarCount();
    for (int i = 0; i < count; ++i)
    {
        float& scalar = value.scalar[i];
        if (input.IsIntegerKind())
        {
            // Rounded first and limited second: 2.6 gives int(3.1) = 3, and with a maximum of 2
            // the result is 2.
            int rounded = int(scalar + 0.5f);
            if (input.flags & SubstanceInput::kClamp)
                rounded = std::min(std::max(rounded, int(input.minimum)), int(input.maximum));
            scalar = float(rounded);
        }
        else if (input.flags & SubstanceInput::kClamp)
            scalar = std::min(std::max(scalar, input.minimum), input.maximum);
    }
}

// The batch number stays 0 when there is no processing system.
ProceduralMaterial::ProceduralMaterial(MemoryLabel label) : Nerra::Material(label)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        m_BatchNumber = system->GetBatchNumber();
    MutexAutoLock lock(s_LiveMutex);
    s_LiveMaterials.push_back(this);
}

ProceduralMaterial::~ProceduralMaterial()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        // The object mutex is released around RemoveMaterial and taken again afterwards, so the
        // destructor has to be entered with it held. The removal comes before the linked data and
        // image buffers are freed, while they are still intact.
        UnlockObjectMutex();
        system->RemoveMaterial(this);
        LockObjectMutex();
    }
    ReleaseLinkedData();
    for (ImageInputSlot& slot : m_ImageInputs)
        for (void* buffer : slot.buffers)
            Procedural::FreeData(buffer);
    MutexAutoLock lock(s_LiveMutex);
    s_LiveMaterials.erase(std::remove(s_LiveMaterials.begin(), s_LiveMaterials.end(), this), s_LiveMaterials.end());
}

// Returns a copy, so the caller can walk it without holding the lock. The pointers do not keep the
// materials alive.
std::vector<ProceduralMaterial*> ProceduralMaterial::GetLiveMaterials()
{
    MutexAutoLock lock(s_LiveMutex);
    return s_LiveMaterials;
}

void ProceduralMaterial::Reset() { Nerra::Material::Reset(); }

ProceduralMaterial* ProceduralMaterial::Create() { return CreateObjectFromCode<ProceduralMaterial>(kMemBaseObject, 4); }

void ProceduralMaterial::InitializeClass()
{
    // The cast relies on the hook being called only with procedural materials as the source.
    Nerra::SetProceduralMaterialCopy(
        [](Nerra::Material& source) -> Nerra::Material* {
            return ProceduralMaterial::CreateCopy(static_cast<const ProceduralMaterial&>(source));
        });
}

// Sets the pointer and the stored ID together, because ResolveReferences looks the package up
// again from the ID.
void ProceduralMaterial::SetPackage(SubstanceArchive* package)
{
    m_Package = package;
    m_SubstancePackage.instanceID = package ? package->GetInstanceID() : 0;
}

// A null texture is kept as ID 0, so both lists have the same length and an index means the same
// texture in each.
void ProceduralMaterial::SetTextures(const std::vector<ProceduralTexture*>& textures)
{
    m_Textures.clear();
    for (ProceduralTexture* texture : textures)
        m_Textures.push_back(Procedural::Reference<ProceduralTexture>{texture ? texture->GetInstanceID() : 0});
    m_ResolvedTextures = textures;
}

// The first match wins. The pointer leads into m_Inputs and is good only until that vector is
// changed.
SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

// Adds this material to the record's count. A record already held is not released here, so call
// ReleaseLinkedData first or its count stays one too high.
void ProceduralMaterial::AttachLinkedData(SubstanceLinkedData* record)
{
    m_LinkedData = record;
    if (record != nullptr)
        ++record->count;
}

// Uses the thread-safe lookups. Of the loading behaviors, only 1 and 4 are queued for linking at
// this point.
void ProceduralMaterial::PostLoadPrepare()
{
    ResolveReferences(true);
    LinkAlphaSources();
    if (m_LoadingBehavior == 1 || m_LoadingBehavior == 4)
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->QueueForLinking(this);
}

void ProceduralMaterial::AwakeAfterLoad(int awakeMode)
{
    Nerra::Material::AwakeAfterLoad(awakeMode);
    SubstanceSystem* system = GetSubstanceSystem();
    // With bit 0x2 set, resolving and generation are both skipped. Otherwise the references are
    // resolved again with the ordinary lookup, and behaviors 0 and 5 are left without generation.
    if ((awakeMode & 0x2) == 0)
    {
        ResolveReferences(false);
        LinkAlphaSources();
        if (m_LoadingBehavior != 0 && m_LoadingBehavior != 5 && system != nullptr)
            system->QueueGeneration(this);
    }
    if (system != nullptr)
        system->AddAnimated(this);
}

// Turns the stored IDs into pointers. It sets kInvalid when something needed is missing but does
// not clear it on success, so the flag outlasts a later call that finds everything.
void ProceduralMaterial::ResolveReferences(bool loadingThread)
{
    if (m_Textures.empty())
    {
        m_Flags |= kInvalid;
        return;
    }
    m_Package = m_SubstancePackage.Find(loadingThread);
    if (m_Package == nullptr)
        m_SubstancePackage.instanceID = 0;
    // Behavior 3 carries on without a package; for the others a missing package ends the work
    // before any texture is resolved.
    if (m_Package == nullptr && m_LoadingBehavior != 3)
    {
        m_Flags |= kInvalid;
        return;
    }
    // Image inputs (kind 5) take slots in the order they appear: with kinds 0, 5, 2, 5, the second
    // input gets slot 0 and the fourth slot 1. Existing slots are reused, which keeps their
    // buffers.
    size_t imageInput = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != 5)
            continue;
        if (m_ImageInputs.size() <= imageInput)
            m_ImageInputs.push_back(ImageInputSlot());
        Texture2D* texture = FindTexture2D(input.value.texture.GetInstanceID(), loadingThread);
        if (texture == nullptr)
            input.value.texture.SetInstanceID(0);
        m_ImageInputs[imageInput++].texture = texture;
    }
    // Stays parallel to m_Textures. The first missing texture ends the loop, so later entries may
    // still be null, and users of the list have to test for that.
    m_ResolvedTextures.resize(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = m_Textures[i].Find(loadingThread);
        if (texture == nullptr)
        {
            m_Textures[i].instanceID = 0;
            m_ResolvedTextures[i] = nullptr;
            m_Flags |= kInvalid;
            return;
        }
        m_ResolvedTextures[i] = texture;
        // The first material to resolve a texture stays its owner, so a copy that still shares its
        // source's textures does not take them over.
        if (texture->GetMaterial() == nullptr)
            texture->SetMaterial(this);
    }
}

// Finds, for each texture that takes alpha from another output, the first texture with that output
// type and records its package UID. A UID that is already set is left alone, so a repeated call
// keeps existing links.
void ProceduralMaterial::LinkAlphaSources()
{
    for (ProceduralTexture* texture : m_ResolvedTextures)
    {
        if (texture == nullptr || texture->GetAlphaSource() == 0 || texture->GetAlphaPackageUID() != 0)
            continue;
        for (ProceduralTexture* source : m_ResolvedTextures)
            if (source != nullptr && source->GetOutputType() == texture->GetAlphaSource())
            {
                texture->SetAlphaPackageUID(source->GetPackageUID());
                break;
            }
    }
}

// A material marked kRebuildTextures gets its own textures first and is queued for linking by
// RebuildTextures, not for generation here.
void ProceduralMaterial::RequestGeneration()
{
    if (m_Flags & kRebuildTextures)
    {
        RebuildTextures();
        return;
    }
    if (IsWorldPlaying() && m_LoadingBehavior == 3)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueGeneration(this);
}

void ProceduralMaterial::RebuildTextures()
{
    // Cleared before the early return, so a behavior 3 material in a playing world goes on using
    // the textures it already refers to.
    m_Flags &= ~kRebuildTextures;
    if (IsWorldPlaying() && m_LoadingBehavior == 3)
        return;
    // Each reference is replaced by a copy made for this material, or by ID 0 if there is nothing
    // to copy. ResolveReferences below then fetches the new pointers.
    for (Procedural::Reference<ProceduralTexture>& entry : m_Textures)
    {
        ProceduralTexture* current = entry.Find(false);
        ProceduralTexture* copy = current ? current->CreateCopy(this) : nullptr;
        entry.instanceID = copy ? copy->GetInstanceID() : 0;
    }
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kSendAgain;
    ResolveReferences(false);
    // These two behaviors are not generated by AwakeAfterLoad, so the request is recorded in a
    // flag before linking is queued.
    if (m_LoadingBehavior == 0 || m_LoadingBehavior == 5)
        m_Flags |= kGenerateAtLoad;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueForLinking(this);
}

// Passes a scalar value to the system's queue without storing it here. The array must hold four
// floats even if the input uses fewer; unknown names are ignored.
void ProceduralMaterial::SetInputValue(const std::string& name, const float values[4])
{
    MutexAutoLock lock(GetProceduralMaterialMutex());
    if (FindInput(name) == nullptr)
        return;
    SubstanceValue value;
    std::memcpy(value.scalar, values, sizeof(value.scalar));
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueInputChange(this, std::string(name), value);
}

void ProceduralMaterial::ApplyInputValue(const std::string& name, const SubstanceValue& value)
{
    MutexAutoLock lock(GetProceduralMaterialMutex());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    SubstanceValue clamped = value;
    // Clamped before the comparison: with a maximum of 1 and a current value of 1, a new 5 becomes
    // 1 and counts as no change.
    ClampInputValue(*input, clamped);
    // Only the scalars the input uses are compared, so differences in the spare ones do not mark
    // it as changed.
    const bool differs = input->type == SubstanceInput::kTypeTexture
                             ? !(clamped.texture == input->value.texture)
                             : std::memcmp(clamped.scalar, input->value.scalar,
                                           sizeof(float) * size_t(input->ScalarCount())) != 0;
    if (differs)
    {
        input->value = clamped;
        input->flags |= SubstanceInput::kChanged;
        if (m_LoadingBehavior == 4 || m_LoadingBehavior == 5)
            m_Flags |= kInputChangedAtLoad;
    }
    // $outputsize and $randomseed are part of the linked data here, so a stored value alone would
    // have no effect. The flag is cleared, the old record dropped and the material packed anew.
    if ((m_Flags & kFixedOutputSize) && IsFixedIntoLinkedData(input->name))
    {
        m_Flags &= ~kFixedOutputSize;
        ReleaseLinkedData();
        PackSubstances(std::vector<ProceduralMaterial*>{this});
    }
}

void ProceduralMaterial::ReleaseLinkedData()
{
    if (m_LinkedData != nullptr)
    {
        // With two materials on a record, the first release lowers the count from 2 to 1 and the
        // second frees it. The data itself is kept if the material releasing last has
        // kPackageOwnsLinkedData.
        if (m_LinkedData->count == 1)
            ReleaseLinkedDataRecord(m_LinkedData, (m_Flags & kPackageOwnsLinkedData) == 0);
        else
            --m_LinkedData->count;
        m_LinkedData = nullptr;
    }
    // Done even when no record was held: the values have to be sent again to whatever is linked
    // next.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kSendAgain;
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // The rate is in milliseconds: at 42, an update at 1.0 s is followed by the next one after
    // 1.042 s. A time before the last one, as after a clock restart, updates at once.
    if (time < m_LastTime || time > m_LastTime + float(m_AnimationUpdateRate) / 1000.0f)
    {
        m_LastTime = time;
        const float values[4] = {time, 0.0f, 0.0f, 0.0f};
        // The new time is queued before generation is requested, so that the request follows the
        // value it should use.
        SetInputValue("$time", values);
        RequestGeneration();
    }
}

// The linked data is not shared with the copy, and the package pointer is found again from its
// reference, so ResolveReferences must come after the fields are set.
ProceduralMaterial* ProceduralMaterial::CreateCopy(const ProceduralMaterial& source)
{
    ProceduralMaterial* copy = Create();
    if (copy == nullptr)
        return nullptr;
    copy->m_SubstancePackage = source.m_SubstancePackage;
    copy->m_PrototypeName = source.m_PrototypeName;
    copy->m_Width = source.m_Width;
    copy->m_Height = source.m_Height;
    copy->m_Textures = source.m_Textures;
    copy->m_AnimationUpdateRate = source.m_AnimationUpdateRate;
    copy->m_Inputs = source.m_Inputs;
    copy->m_LoadingBehavior = source.m_LoadingBehavior;
    // Source flags 0x1020 become 0x1088: kFixedOutputSize goes, kRebuildTextures and
    // kPackageOwnsLinkedData are set. Replacing the whole word also drops the kInvalid that waking
    // the new material without textures had set.
    copy->m_Flags = (source.m_Flags & ~(kRebuildTextures | kFixedOutputSize | kPackageOwnsLinkedData)) |
                    kRebuildTextures | kPackageOwnsLinkedData;
    copy->ResolveReferences(false);
    return copy;
}

void ReloadProceduralMaterials(bool unload, bool load)
{
    const std::vector<ProceduralMaterial*> materials = ProceduralMaterial::GetLiveMaterials();
    if (materials.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    // Running work is waited for before any texture is changed below.
    if (system != nullptr)
        system->WaitForBatch(nullptr);
    for (ProceduralMaterial* material : materials)
    {
        // Through the references: a texture may have been destroyed since it was resolved.
        std::vector<ProceduralTexture*> textures;
        for (const Procedural::Reference<ProceduralTexture>& entry : material->GetTextureReferences())
            if (ProceduralTexture* texture = entry.Find(false))
                textures.push_back(texture);
        // Set when at least one baked or generated texture gave up its device allocation, which
        // means the material's textures have to be produced again.
        bool reset = false;
        for (ProceduralTexture* texture : textures)
        {
            const int state = texture->GetUploadState();
            if (state == ProceduralTexture::kBaked || state == ProceduralTexture::kGenerated)
            {
                texture->ForgetDeviceAllocation();
                reset = true;
            }
        }
        // Behavior 3 materials, and all materials in a pure unload, work directly on the textures,
        // unloading before uploading. The others are generated again, but only if something was
        // reset.
        if (material->GetLoadingBehavior() == 3 || (unload && !load))
        {
            for (ProceduralTexture* texture : textures)
            {
                if (unload)
                    texture->UnloadFromGfxDevice(false);
                if (load)
                    texture->UploadToGfxDevice();
            }
        }
        else if (reset)
            material->RequestGeneration();
    }
    // Waits for the generation requested in the loop before returning.
    if (system != nullptr)
        system->WaitForBatch(nullptr);
}
