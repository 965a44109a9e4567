/*
 * Turns a group of procedural materials into one block of linked data and attaches a shared record
 * of it to the materials that link. PackSubstances runs the steps in a fixed order: PackInto
 * pushes packages and shuffles outputs, SelectOutputs chooses what to keep, ObtainLinkedData links
 * or takes a stored link, and AttachInputs finds the inputs in the result. The steps communicate
 * through identifiers kept on textures and inputs, which a callback may rename during a push. A
 * material that fails on its own is flagged invalid and left out, so the others can still link.
 */
#include "Runtime/Textures/Procedural/SubstanceLinker.h"

#include "Kits/Substance/SubstanceKit.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <new>

namespace
{
    // The material whose graph is being pushed, read by the identifier callback.
    ProceduralMaterial* s_LinkingMaterial = nullptr;

    // Receives the clash between a pushed identifier and one already in the link. The old
    // identifier is matched against the package identifier and the new one goes into the linked
    // identifier, so the package side stays unchanged for a later link.
    void OnIdentifierChanged(void*, unsigned int kind, unsigned int previous, unsigned int renamed)
    {
        ProceduralMaterial* material = s_LinkingMaterial;
        if (material == nullptr)
            return;
        if (kind == Substance_Linker_UIDCollision_Output)
        {
            for (ProceduralTexture* texture : material->GetTextures())
            {
                if (texture == nullptr)
                    continue;
                // Own output and alpha source are tested separately, and the loop runs on after a
                // match, because several textures may draw on the same renamed output.
                if (texture->GetPackageUID() == previous)
                    texture->SetLinkedUID(renamed);
                if (texture->GetAlphaPackageUID() == previous)
                    texture->SetAlphaLinkedUID(renamed);
            }
        }
        else if (kind == Substance_Linker_UIDCollision_Input)
        {
            for (SubstanceInput& input : material->GetInputs())
                if (input.internalIdentifier == previous)
                {
                    input.linkedIdentifier = renamed;
                    break;
                }
        }
    }

    SubstanceContext* KitContext()
    {
        SubstanceSystem* system = GetSubstanceSystem();
        return system ? system->GetContext() : nullptr;
    }

    void MarkInvalid(const std::vector<ProceduralMaterial*>& materials)
    {
        for (ProceduralMaterial* material : materials)
            material->SetFlag(ProceduralMaterial::kInvalid);
    }

    // Accepts a setup that stopped halfway, where one or both pointers are still null, and nulls
    // both for the caller. The handle goes first because it was created from the context.
    void ReleaseLinker(SubstanceLinkerHandle*& handle, SubstanceLinkerContext*& context)
    {
        if (handle != nullptr)
            substanceLinkerHandleRelease(handle);
        if (context != nullptr)
            substanceLinkerContextRelease(context);
        handle = nullptr;
        context = nullptr;
    }

    // Learns the inputs' package identifiers from a link of the package alone.
    bool LearnInputIdentifiers(ProceduralMaterial& material, SubstanceArchive& package)
    {
        SubstanceLinkerContext* context = nullptr;
        SubstanceLinkerHandle* handle = nullptr;
        const unsigned char* data = nullptr;
        size_t size = 0;
        // The chain stops at the first failure and leaves the later pointers null. No collision
        // callback is set, so this link does not touch the linked identifiers.
        bool linked = substanceLinkerContextInit(&context, SUBSTANCE_LINKER_API_VERSION,
                                                 SUBSTANCE_LINKER_ENGINE_CODE) == 0 &&
                      substanceLinkerHandleInit(&handle, context) == 0 &&
                      substanceLinkerHandlePushAssemblyMemory(handle, package.GetBufferData(),
                                                              package.GetBufferSize()) == 0;
        if (linked)
        {
            // The whole package: select every output it has so that the link keeps every input.
            linked = substanceLinkerHandleLink(handle, &data, &size) == 0;
        }
        if (linked)
        {
            SubstanceHandle* generation = nullptr;
            if (substanceHandleInit(&generation, KitContext(), data, size, nullptr) == 0)
            {
                // Here internalIndex still counts the inputs of the package alone; AttachInputs
                // later overwrites it with an index into the shared link. The identifier learned
                // now is what remains usable for the next link.
                for (SubstanceInput& input : material.GetInputs())
                {
                    SubstanceInputDesc description{};
                    if (substanceHandleGetInputDesc(generation, input.internalIndex, &description) == 0)
                        input.internalIdentifier = description.inputId;
                }
                substanceHandleRelease(generation);
            }
        }
        ReleaseLinker(handle, context);
        if (!linked)
            ErrorStringObject("Failed to initialize substance linker", material.GetInstanceID());
        return linked;
    }

    void ClearPushed(const std::vector<ProceduralMaterial*>& materials)
    {
        for (ProceduralMaterial* material : materials)
            if (SubstanceArchive* package = material->GetPackage())
            {
                package->m_Pushed = false;
                package->m_PushedNames.clear();
            }
    }

    // Finds where each input landed in the shared link, scanning from index 0 until the kit
    // returns an error. If the description at index 5 holds the input's linked identifier,
    // internalIndex becomes 5; ~0u marks an input not found. A missing input ends the search and
    // leaves the inputs after it untouched.
    bool AttachInputs(ProceduralMaterial& material, SubstanceHandle* handle)
    {
        for (SubstanceInput& input : material.GetInputs())
        {
            input.internalIndex = ~0u;
            SubstanceInputDesc description{};
            for (unsigned int index = 0; substanceHandleGetInputDesc(handle, index, &description) == 0; ++index)
                if (description.inputId == input.linkedIdentifier)
                {
                    input.internalIndex = index;
                    break;
                }
            // With a fixed output size PackInto sets these inputs as constants, so their absence
            // from the linked data is not an error.
            const bool excused =
                material.HasFlag(ProceduralMaterial::kFixedOutputSize) && IsFixedIntoLinkedData(input.name);
            if (input.internalIndex == ~0u && !excused)
                return false;
        }
        return true;
    }

    // Links the materials into the linker; the materials left linked are in `linked`.
    void PackInto(const std::vector<ProceduralMaterial*>& materials, SubstanceLinkerHandle* linker,
                  std::vector<ProceduralMaterial*>& linked)
    {
        for (ProceduralMaterial* material : materials)
        {
            if (material->HasFlag(ProceduralMaterial::kInvalid))
                continue;
            SubstanceArchive* package = material->GetPackage();
            if (package == nullptr)
            {
                material->SetFlag(ProceduralMaterial::kInvalid);
                continue;
            }
            // Set before the push below, since the callback takes the material from here and
            // ignores its first argument.
            s_LinkingMaterial = material;
            // An earlier link leaves the identifier created by ShuffleOutputs here, so it is reset
            // to the package's own before the callback may rename it.
            for (ProceduralTexture* texture : material->GetTextures())
                if (texture != nullptr)
                    texture->SetLinkedUID(texture->GetPackageUID());
            std::vector<SubstanceInput>& inputs = material->GetInputs();
            if (!inputs.empty() && inputs.front().internalIdentifier == 0 && !LearnInputIdentifiers(*material, *package))
            {
                material->SetFlag(ProceduralMaterial::kInvalid);
                continue;
            }
            // This default has to be in place before the push: the callback overwrites it for
            // renamed inputs, and a later reset would lose the new identifiers.
            for (SubstanceInput& input : inputs)
                input.linkedIdentifier = input.internalIdentifier;
            for (ProceduralTexture* texture : material->GetTextures())
                if (texture != nullptr)
                    texture->SetAlphaLinkedUID(texture->GetAlphaPackageUID());
            const std::string& name = material->GetPrototypeName();
            // One push serves different prototypes of a package, but a second material with the
            // same prototype needs a push of its own. With prototypes A, B, A from one package,
            // the first material pushes, the second shares that push because B is not in
            // m_PushedNames, and the third pushes again, its clashing identifiers being renamed
            // through the callback.
            if (!package->m_Pushed || package->m_PushedNames.count(name) != 0)
            {
                if (substanceLinkerHandlePushAssemblyMemory(linker, package->GetBufferData(),
                                                            package->GetBufferSize()) != 0)
                {
                    ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)",
                                      material->GetInstanceID());
                    material->SetFlag(ProceduralMaterial::kInvalid);
                    continue;
                }
                package->m_Pushed = true;
            }
            package->m_PushedNames.insert(name);
            // Runs after the push, as it builds on the identifiers the callback may just have
            // changed. A non-zero code rejects this material and lets the loop go on.
            if (int code = ShuffleOutputs(linker, material->GetTextures(), inputs))
            {
                ErrorStringObject(FormatString("Failed to pack substance (ShuffleOutputs, %d)", code),
                                  material->GetInstanceID());
                material->SetFlag(ProceduralMaterial::kInvalid);
                continue;
            }
            if (material->HasFlag(ProceduralMaterial::kFixedOutputSize))
            {
                for (SubstanceInput& input : inputs)
                {
                    if (!IsFixedIntoLinkedData(input.name))
                        continue;
                    const int32_t values[4] = {int32_t(input.value.scalar[0]), int32_t(input.value.scalar[1]),
                                               int32_t(input.value.scalar[2]), int32_t(input.value.scalar[3])};
                    if (substanceLinkerHandleSetConstantInput(linker, input.linkedIdentifier, values) != 0)
                        break;
                }
            }
            linked.push_back(material);
        }
        s_LinkingMaterial = nullptr;
    }

    bool SelectOutputs(SubstanceLinkerHandle* linker, std::vector<ProceduralMaterial*>& linked)
    {
        // Starting with nothing selected keeps out the outputs of materials that PackInto rejected
        // after their package was pushed.
        if (substanceLinkerHandleSelectOutputs(linker, Substance_Linker_Select_UnselectAll, 0) != 0)
        {
            ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
            MarkInvalid(linked);
            return false;
        }
        // Walks backwards so that erasing skips no entry: with A, B and C in the list and B
        // failing at i = 1, C moves down to index 1, has been handled already, and the loop goes
        // on with A.
        for (size_t i = linked.size(); i-- > 0;)
        {
            ProceduralMaterial* material = linked[i];
            for (ProceduralTexture* texture : material->GetTextures())
            {
                if (texture == nullptr)
                    continue;
                // ShuffleOutputs has replaced the linked identifier with that of the created
                // output, so the selection uses the one it saved beforehand.
                if (int code = substanceLinkerHandleSelectOutputs(linker, Substance_Linker_Select_Select,
                                                                  texture->GetPreShuffleUID()))
                {
                    ErrorStringObject(
                        FormatString("Failed to pack substance (Substance_Linker_Select_Select, %d)", code),
                        material->GetInstanceID());
                    material->SetFlag(ProceduralMaterial::kInvalid);
                    linked.erase(linked.begin() + std::ptrdiff_t(i));
                    // The texture loop has to end here, since index i now belongs to another
                    // material or lies past the end of the list.
                    break;
                }
            }
        }
        return true;
    }

    // The linked data to use, or null (the materials are then marked).
    void* ObtainLinkedData(SubstanceLinkerHandle* linker, std::vector<ProceduralMaterial*>& linked, size_t& size)
    {
        // A package can keep the link of one material alone, because a link made for several holds
        // the outputs of the others too.
        ProceduralMaterial* single = linked.size() == 1 ? linked.front() : nullptr;
        const bool packageOwned = single != nullptr && single->HasFlag(ProceduralMaterial::kPackageOwnsLinkedData);
        SubstanceArchive* package = single ? single->GetPackage() : nullptr;
        // A stored link is taken as it is and substanceLinkerHandleLink is not called. The pointer
        // belongs to the package, so the caller must not free it.
        if (packageOwned && package->IsPackageLinked(single->GetPrototypeName()))
        {
            size = package->GetLinkedBinarySize(single->GetPrototypeName());
            return const_cast<void*>(package->GetLinkedBinaryData(single->GetPrototypeName()));
        }
        const unsigned char* data = nullptr;
        if (substanceLinkerHandleLink(linker, &data, &size) != 0)
        {
            ErrorString("Failed to pack substances (substanceLinkerHandleLink)");
            MarkInvalid(linked);
            return nullptr;
        }
        if (packageOwned)
        {
            // The package's own pointer is returned instead of data, because PackSubstances
            // releases the linker before it uses the result.
            if (package->SaveLinkedBinaryData(single->GetPrototypeName(), data, size))
                return const_cast<void*>(package->GetLinkedBinaryData(single->GetPrototypeName()));
            WarningString(FormatString("Failed to save SBSBIN data for material %s", single->GetName()));
            // The material keeps a private copy, which it frees itself.
            single->SetFlags(single->GetFlags() & ~ProceduralMaterial::kPackageOwnsLinkedData);
        }
        void* copy = Procedural::CopyData(data, size);
        if (copy == nullptr)
        {
            ErrorString("Could not allocate memory for Substance linked data");
            MarkInvalid(linked);
        }
        return copy;
    }
}

int GetSubstanceOutputFormat(int textureFormat)
{
    switch (textureFormat)
    {
        case 10: return 1;
        case 12: return 17;
        case kTexFormatPVRTC_RGB4: case kTexFormatPVRTC_RGBA4: return 7;
        case 34: return 11;
        default: return 0;
    }
}

// Replaces each texture's output with a new one whose channels are rearranged. The old identifier
// is kept as the pre-shuffle one and the created one becomes the linked identifier, so a second
// run without PackInto's reset would start from the shuffled output. Textures handled before a
// failure keep their new identifiers.
int ShuffleOutputs(SubstanceLinkerHandle* handle, const std::vector<ProceduralTexture*>& textures,
                   std::vector<SubstanceInput>& inputs)
{
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr)
            continue;
        const uint32_t own = texture->GetLinkedUID();
        texture->SetPreShuffleUID(own);
        SubstanceLinkerShuffleChannel channels[4];
        SubstanceLinkerShuffle shuffle{};
        const int usage = texture->GetUsageMode();
        // Usage 3 fills the first three channels from source channel 1, and usage 4 does so for
        // the second channel alone. Both give those channels the pair 1, 0 where the others get 0,
        // 1, and both switch useLevels on, which the plain case leaves off.
        if (usage == 3)
        {
            for (int i = 0; i < 3; ++i)
                channels[i] = {own, 1, 1.0f, 0.0f};
            channels[3] = {own, 0, 0.0f, 1.0f};
            shuffle.useLevels = 1;
        }
        else if (usage == 4)
        {
            channels[0] = {own, 0, 0.0f, 1.0f};
            channels[1] = {own, 1, 1.0f, 0.0f};
            channels[2] = {own, 2, 0.0f, 1.0f};
            channels[3] = {own, 3, 0.0f, 1.0f};
            shuffle.useLevels = 1;
        }
        else
        {
            // Alpha comes from another output only when a source is set and its linked identifier
            // is not zero; otherwise the texture's own output supplies it. A grayscale source is
            // read from channel 0 instead of 3.
            const uint32_t alpha =
                texture->GetAlphaSource() != 0 && texture->GetAlphaLinkedUID() != 0 ? texture->GetAlphaLinkedUID() : own;
            channels[0] = {own, 0, 0.0f, 0.0f};
            channels[1] = {own, 1, 0.0f, 0.0f};
            channels[2] = {own, 2, 0.0f, 0.0f};
            channels[3] = {alpha, texture->IsAlphaSourceGrayscale() ? 0u : 3u, 0.0f, 0.0f};
            shuffle.useLevels = 0;
        }
        const int format = texture->GetTextureFormat();
        static const int kStored[2][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}};
        // For ARGB32 the alpha is stored first: entry 0 takes channels[3], and entries 1 to 3 take
        // channels[0] to channels[2]. Other formats keep the order as built.
        const int* order = kStored[format == kTexFormatARGB32 ? 1 : 0];
        for (int i = 0; i < 4; ++i)
            shuffle.channels[i] = channels[order[i]];
        unsigned int created = 0;
        if (int code = substanceLinkerHandleCreateOutputEx(handle, &created, GetSubstanceOutputFormat(format),
                                                           texture->GetMipmaps(), 2, &shuffle))
            return code;
        texture->SetLinkedUID(created);
        // The alpha is now part of this texture, so an input that alters the alpha's source is
        // recorded as altering this texture as well.
        if (texture->GetAlphaSource() != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(texture->GetAlphaPackageUID()) != 0)
                    input.alteredTexturesUID.insert(texture->GetPackageUID());
    }
    return 0;
}

void PackSubstances(const std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    // The callback is set before the handle is made and before anything is pushed, so that a clash
    // in the very first pushes is already reported.
    if (substanceLinkerContextInit(&context, SUBSTANCE_LINKER_API_VERSION, SUBSTANCE_LINKER_ENGINE_CODE) != 0 ||
        substanceLinkerContextSetCallback(context, Substance_Linker_Callback_UIDCollision,
                                          reinterpret_cast<void*>(&OnIdentifierChanged)) != 0 ||
        substanceLinkerHandleInit(&linker, context) != 0)
    {
        ErrorString("Failed to initialize substance linker");
        MarkInvalid(materials);
        ReleaseLinker(linker, context);
        return;
    }
    std::vector<ProceduralMaterial*> linked;
    PackInto(materials, linker, linked);
    // Every way out clears what was pushed: a later link must push again.
    struct PushedReset
    {
        const std::vector<ProceduralMaterial*>& materials;
        ~PushedReset() { ClearPushed(materials); }
    } pushedReset{materials};

    // SelectOutputs may itself empty the list by rejecting materials, which is why emptiness is
    // tested again below.
    if (!linked.empty() && !SelectOutputs(linker, linked))
    {
        ReleaseLinker(linker, context);
        return;
    }
    if (linked.empty())
    {
        ReleaseLinker(linker, context);
        return;
    }
    void* recordMemory = Procedural::AllocateData(sizeof(SubstanceLinkedData));
    if (recordMemory == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        MarkInvalid(linked);
        ReleaseLinker(linker, context);
        return;
    }
    auto* record = new (recordMemory) SubstanceLinkedData();
    size_t size = 0;
    // Has to run before the linker is released, and before privateCopy is worked out, because a
    // failed save clears the kPackageOwnsLinkedData flag.
    void* data = ObtainLinkedData(linker, linked, size);
    const bool privateCopy = !(linked.size() == 1 && linked.front()->HasFlag(ProceduralMaterial::kPackageOwnsLinkedData));
    ReleaseLinker(linker, context);
    if (data == nullptr)
    {
        Procedural::FreeData(record);
        return;
    }
    record->data = data;
    record->size = size;
    if (substanceHandleInit(&record->handle, KitContext(), data, size, nullptr) != 0)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", linked.front()->GetInstanceID());
        MarkInvalid(linked);
        ReleaseLinkedDataRecord(record, privateCopy);
        return;
    }
    // One material failing does not undo the others: it is marked and skipped, and the rest share
    // the record.
    for (ProceduralMaterial* material : linked)
    {
        if (!material->GetInputs().empty() && !AttachInputs(*material, record->handle))
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", material->GetInstanceID());
            material->SetFlag(ProceduralMaterial::kInvalid);
            continue;
        }
        material->AttachLinkedData(record);
    }
    // A count still at zero means that no material attached, so none would release the record
    // later.
    if (record->count == 0)
        ReleaseLinkedDataRecord(record, privateCopy);
}
