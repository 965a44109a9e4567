#pragma once
// A material whose textures are generated from a graph of a procedural package and a list of named
// input values. Generation is asynchronous through the processing system (SubstanceSystem); without
// one every request does nothing.

#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Procedural/ProceduralTypes.h"
#include "Runtime/Textures/TextureUsers.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class ProceduralTexture;
class SubstanceArchive;
class Texture2D;
class Mutex;
struct SubstanceHandle;

struct SubstanceValue
{
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    std::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
        transfer.Align();
    }
};

struct SubstanceInput
{
    enum : int32_t { kTypeEnum = 7, kTypeTexture = 8 };
    enum : uint32_t { kChanged = 0x2, kSendAgain = 0x8, kClamp = 0x10 };

    std::string name;
    std::string label;
    std::string group;
    int32_t type = 0;
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkedIdentifier = 0;
    std::vector<std::string> componentLabels;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float step = 0.0f;
    uint32_t flags = 0;
    std::set<uint32_t> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;

    // Scalars used by the kit value type (0 for images, the two unused kinds and unknown kinds).
    int ScalarCount() const;
    bool IsIntegerKind() const;

    static const char* GetTypeString() { return "SubstanceInput"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Linked data shared by the materials linked together: the data, its generation handle and one count
// per material that points at it.
struct SubstanceLinkedData
{
    void* data = nullptr;
    size_t size = 0;
    SubstanceHandle* handle = nullptr;
    int count = 0;
};

// Frees a record no material points at any more: releases its handle (if any) and, when freeData, its data.
void ReleaseLinkedDataRecord(SubstanceLinkedData* record, bool freeData);

// Inputs whose values are fixed into the linked data while the material has a fixed output size.
inline bool IsFixedIntoLinkedData(const std::string& name) { return name == "$outputsize" || name == "$randomseed"; }

class ProceduralMaterial : public Nerra::Material
{
public:
    static constexpr int kClassID = ClassID::ProceduralMaterial;
    static constexpr const char* kClassName = "ProceduralMaterial";

    enum : uint32_t
    {
        kClearedOnRead = 0x1,
        kAnimated = 0x4,
        kRebuildTextures = 0x8,
        kFixedOutputSize = 0x20,
        kGenerateAtLoad = 0x40,
        kPackageOwnsLinkedData = 0x80,
        kInvalid = 0x800,
        kReadable = 0x1000,
        kRemoved = 0x4000,
        kInputChangedAtLoad = 0x10000,
    };

    explicit ProceduralMaterial(MemoryLabel label);
    ~ProceduralMaterial() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void PostLoadPrepare() override;
    void Reset() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // A new material made from code and woken with mode 4.
    static ProceduralMaterial* Create();
    // The per-renderer copy (installed into GetInstantiatedMaterial by InitializeClass).
    static ProceduralMaterial* CreateCopy(const ProceduralMaterial& source);
    static void InitializeClass();

    void ResolveReferences(bool loadingThread);
    void LinkAlphaSources();
    void RequestGeneration();
    void RebuildTextures();
    void SetInputValue(const std::string& name, const float values[4]);
    void ApplyInputValue(const std::string& name, const SubstanceValue& value);
    void ReleaseLinkedData();
    void UpdateAnimation(float time);

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    void SetFlag(uint32_t flag) { m_Flags |= flag; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }
    int GetBatchNumber() const { return m_BatchNumber; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int rate) { m_AnimationUpdateRate = rate; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }
    void SetPackage(SubstanceArchive* package);
    SubstanceArchive* GetPackage() const { return m_Package; }
    void SetTextures(const std::vector<ProceduralTexture*>& textures);
    const std::vector<Procedural::Reference<ProceduralTexture>>& GetTextureReferences() const { return m_Textures; }
    const std::vector<ProceduralTexture*>& GetTextures() const { return m_ResolvedTextures; }
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    const std::vector<SubstanceInput>& GetInputs() const { return m_Inputs; }
    SubstanceInput* FindInput(const std::string& name);
    SubstanceLinkedData* GetLinkedData() const { return m_LinkedData; }
    void AttachLinkedData(SubstanceLinkedData* record);
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetSize(int width, int height) { m_Width = width; m_Height = height; }

    // Live procedural materials, for the reload walk.
    static std::vector<ProceduralMaterial*> GetLiveMaterials();

private:
    struct ImageInputSlot
    {
        Texture2D* texture = nullptr;
        void* buffers[3] = {nullptr, nullptr, nullptr};
    };

    Procedural::Reference<SubstanceArchive> m_SubstancePackage;
    SubstanceArchive* m_Package = nullptr;
    SubstanceLinkedData* m_LinkedData = nullptr;
    std::string m_PrototypeName;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<Procedural::Reference<ProceduralTexture>> m_Textures;
    std::vector<ProceduralTexture*> m_ResolvedTextures;
    std::vector<SubstanceInput> m_Inputs;
    Procedural::Hash128 m_Hash;
    std::vector<ImageInputSlot> m_ImageInputs;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastTime = 0.0f;
    uint32_t m_Flags = 0;
    int32_t m_LoadingBehavior = 1;
    int32_t m_BatchNumber = 0;
};

// Brings a value into the input's domain.
void ClampInputValue(const SubstanceInput& input, SubstanceValue& value);

// The process-wide procedural-material mutex (recursive).
Mutex& GetProceduralMaterialMutex();
// Unloads and/or reloads the textures of every live procedural material (after the other textures); the
// texture class calls it through the calls InstallProceduralTextureManagerCalls installs.
void ReloadProceduralMaterials(bool unload, bool load);


template<class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
}

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Nerra::Material::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_Flags, "m_Flags");
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_PrototypeName, "m_PrototypeName");
    transfer.Align();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
    if constexpr (TransferFunction::IsReading())
        m_Flags &= ~(kClearedOnRead | kInputChangedAtLoad);
    else
        m_Flags &= ~kInputChangedAtLoad;
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
}
