#pragma once
// A material: one shader, the property values saved with it (kept across shader changes), the runtime
// property sheet built from the shader's declared properties and those values, and its keywords.

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

class Matrix4x4f;
class Shader;
class Texture;

namespace Nerra
{
    struct ChannelBindings;
}

namespace Prismal
{
    class Pass;
    class PropertySheet;
    class RuntimeShader;

    // A saved property name: written as its text, interned when read.
    struct SavedPropertyName : FastPropertyName
    {
        SavedPropertyName() = default;
        SavedPropertyName(int id) : FastPropertyName(id) {}
        static const char* GetTypeString() { return "FastPropertyName"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
}

namespace Nerra
{
    struct NerraTexEnv
    {
        Vector2f m_Scale{1.0f, 1.0f};
        Vector2f m_Offset{0.0f, 0.0f};
        PPtr<Texture> m_Texture;

        static const char* GetTypeString() { return "NerraTexEnv"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // The saved properties: three maps ordered by property id.
    struct NerraPropertySheet
    {
        typedef std::map<Prismal::SavedPropertyName, NerraTexEnv> TexEnvs;
        typedef std::map<Prismal::SavedPropertyName, float> Floats;
        typedef std::map<Prismal::SavedPropertyName, ColorRGBAf> Colors;
        TexEnvs m_TexEnvs;
        Floats m_Floats;
        Colors m_Colors;

        // Adds the sheet's floats, vectors (not a texture's companions) and texture properties that are
        // not saved yet, with the sheet's values; saved entries are kept.
        void AddNewShaderProperties(const Prismal::PropertySheet& defaults);
        // The saved values of every property the sheet holds go into it (colours to linear space when
        // rendering is linear).
        void AssignDefinedPropertiesTo(Prismal::PropertySheet& sheet) const;
        // Adds the source's entries that are missing here.
        void AddMissingProperties(const NerraPropertySheet& source);
        void Clear()
        {
            m_TexEnvs.clear();
            m_Floats.clear();
            m_Colors.clear();
        }

        static const char* GetTypeString() { return "NerraPropertySheet"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    class Material : public NamedObject
    {
    public:
        static constexpr int kClassID = ClassID::Material;
        static constexpr uint32_t kHideFlagsDontSave = 13;

        explicit Material(MemoryLabel label);
        ~Material() override;

        int GetClassID() const override { return kClassID; }
        void AwakeAfterLoad(int awakeMode) override;
        void Reset() override;
        int GetRuntimeMemorySize() const override;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        NERRA_DECLARE_OBJECT_TRANSFERS

        // Made from code: a new instance id, reset, woken with the mode.
        static Material* NewMaterial(int mode, MemoryLabel label);
        // Named after the shader, built; a null shader leaves it unnamed and without a shader.
        static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
        // The source's name, shader and saved values; no keywords and queue -1.
        static Material* CreateMaterialCopy(const Material& source, uint32_t hideFlags);
        // The shared material of the "Diffuse" shader (else the error shader), made again once it is gone.
        static Material* GetDefaultMaterial();
        // The shared material without a shader.
        static Material* GetBlankMaterial();

        // m_Shader resolved, else the error shader.
        Shader* GetShader() const;
        PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
        // A shader rebuilds the properties; null only clears the reference.
        void SetShader(Shader* shader);
        int GetRenderQueue() const;
        int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
        void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
        // 0 without a runtime shader from m_Shader or the error shader.
        int GetPassCount() const;
        std::string GetTag(const std::string& tag, bool activeOnly, const std::string& defaultValue) const;
        // Whether the quality settings leave the pass enabled.
        bool PassRequirementsMet(int pass) const;

        void SetFloat(int name, float value);
        float GetFloat(int name);
        void SetColor(int name, const ColorRGBAf& colour);
        ColorRGBAf GetColor(int name);
        void SetColorComponent(int name, int index, float value);
        void SetMatrix(int name, const Matrix4x4f& matrix);
        void SetTexture(int name, Texture* texture);
        Texture* GetTexture(int name) const;
        void SetTextureScale(int name, const Vector2f& scale);
        void SetTextureOffset(int name, const Vector2f& offset);
        Vector2f GetTextureOffset(int name);
        void SetTextureScaleOffsetComponent(int name, int index, float value);
        void SetBuffer(int name, int buffer);
        bool HasProperty(int name);
        void CopyPropertiesFromMaterial(Material& other);

        void EnableKeyword(const std::string& name);
        void SetShaderKeywords(const std::vector<std::string>& keywords);
        const std::vector<std::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
        ShaderKeywordSet GetShaderKeywordSet() const { return m_ShaderKeywordSet; }

        // The bindings to draw with, or null (also without a runtime shader to draw with).
        const ChannelBindings* SetPass(int passIndex, int subShaderIndex = 0);
        const ChannelBindings* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);
        const ChannelBindings* ApplyShadowCasterPass(int subShaderIndex);
        const ChannelBindings* ApplyShadowCasterPass(Shader* shader, int subShaderIndex);
        const ChannelBindings* ApplyShadowCollectorPass(int subShaderIndex);
        const ChannelBindings* ApplyShadowCollectorPass(Shader* shader, int subShaderIndex);

        void BuildProperties();
        void ReleaseProperties();
        void UpdateKeywordSet();
        void UpdateHashes();
        void UpdateHashesOnPropertyChange(int name);

        // Null until built.
        Prismal::PropertySheet* GetProperties() const { return m_Properties; }
        // Builds the sheet first when there is none; null when no shader can build one.
        Prismal::PropertySheet& GetWritableProperties();
        NerraPropertySheet& GetSavedProperties() { return m_SavedProperties; }
        const NerraPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
        int GetOwnerRenderer() const { return m_OwnerRenderer; }
        uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
        uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }
        uint32_t GetStateKey() const { return m_StateKey; }

        // Every live material updates its hashes (after all shaders are loaded again).
        static void UpdateAllHashes();
        // Engine clean-up: every live material drops its runtime sheet.
        static void ReleaseAllProperties();
        static void InitializeClass();
        static void CleanupClass();

        friend Material* GetInstantiatedMaterial(Material* material, Object* renderer, bool allowInEditMode);

    private:
        bool EnsureProperties();
        Prismal::RuntimeShader* ResolvedRuntimeShader() const;
        const ChannelBindings* ApplyPass(Prismal::Pass* pass, Shader* shader);
        void ReplaceProperties(Prismal::PropertySheet* sheet);

        PPtr<Shader> m_Shader;
        Prismal::PropertySheet* m_Properties = nullptr;
        int m_CustomRenderQueue = -1;
        int m_OwnerRenderer = 0;
        NerraPropertySheet m_SavedProperties;
        std::vector<std::string> m_ShaderKeywords;
        ShaderKeywordSet m_ShaderKeywordSet;
        uint32_t m_ShadowCollectorHash = 0;
        uint32_t m_ShadowCasterHash = 0;
        uint32_t m_StateKey = 0;
    };

    // The per-renderer instance of a material (the default material for null).
    Material* GetInstantiatedMaterial(Material* material, Object* renderer, bool allowInEditMode);
    // Copies a procedural material for a renderer instance; the procedural code installs it.
    typedef Material* (*ProceduralMaterialCopy)(Material& source);
    void SetProceduralMaterialCopy(ProceduralMaterialCopy copy);
}

template<class TransferFunction>
void Prismal::SavedPropertyName::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    std::string name;
    if constexpr (!TransferFunction::IsReading())
        name = GetPropertyNameString(index);
    transfer.Transfer(name, "name");
    if constexpr (TransferFunction::IsReading())
        index = InternPropertyName(name.c_str());
}

template<class TransferFunction>
void Nerra::NerraTexEnv::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale", 0x200000);
    transfer.Transfer(m_Offset, "m_Offset", 0x200000);
}

template<class TransferFunction>
void Nerra::NerraPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_TexEnvs, "m_TexEnvs");
    transfer.Transfer(m_Floats, "m_Floats");
    transfer.Transfer(m_Colors, "m_Colors");
}

template<class TransferFunction>
void Nerra::Material::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}
