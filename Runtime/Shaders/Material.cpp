/*
 * Keeps a material's saved values (m_SavedProperties) in step with the runtime sheet
 * (m_Properties) that passes are applied from. BuildProperties makes the sheet from the shader,
 * lays the saved values over it and refreshes the hashes; it runs after loading, on a shader
 * change, and on demand through EnsureProperties. Setters for floats, colours and textures write
 * both copies, then refresh the hashes that depend on the changed name. Saved colours stay in
 * gamma space, while in linear rendering the sheet holds linear ones. Live materials are
 * registered in a locked set, which the global refresh and release functions walk.
 */
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Prismal/PassState.h"
#include "Runtime/Shaders/Prismal/ShaderTag.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/Log.h"

namespace Nerra
{
    namespace
    {
        // The queue reported when neither the material's shader nor the error shader has a runtime
        // form.
        constexpr int kQueueWithoutShader = 2000;

        // Materials are made on the loading thread too; the set is read and changed under its lock.
        std::mutex s_LiveMaterialsLock;
        // A function-local static is built on first use, so it exists for the first material
        // however early that is made. Callers hold s_LiveMaterialsLock.
        std::unordered_set<Material*>& LiveMaterials()
        {
            static std::unordered_set<Material*> live;
            return live;
        }

        // Returns a copy so that callers can loop without the lock, which is not recursive and is
        // also taken by Material's constructor and destructor. The copy does not keep materials
        // alive, so a loop over it must not destroy any.
        std::vector<Material*> LiveMaterialsNow()
        {
            std::lock_guard<std::mutex> lock(s_LiveMaterialsLock);
            return std::vector<Material*>(LiveMaterials().begin(), LiveMaterials().end());
        }

        // An instance id, not a pointer: it is resolved on every use, and a miss makes a new
        // default material.
        int s_DefaultMaterial = 0;
        // A plain pointer, which the destructor of the material it names sets back to null.
        Material* s_BlankMaterial = nullptr;
        ProceduralMaterialCopy s_ProceduralCopy = nullptr;

        // The hashes depend on the sheet's values, so the owning material has to recompute them.
        void OnSheetOwnerChanged(Material* owner) { owner->UpdateHashes(); }

        // Saves the global keyword set, ORs the material's into it and puts it back when done.
        class ScopedMaterialKeywords
        {
        public:
            // m_Saved is initialised before the body runs, so it holds the set as it was without
            // the material's keywords.
            explicit ScopedMaterialKeywords(ShaderKeywordSet keywords) : m_Saved(g_ShaderKeywords)
            {
                g_ShaderKeywords.Union(keywords);
            }
            ~ScopedMaterialKeywords() { g_ShaderKeywords = m_Saved; }

        private:
            ShaderKeywordSet m_Saved;
        };

        // The companion vectors a sheet keeps for its texture properties.
        bool IsTextureCompanion(const Prismal::PropertySheet& sheet, const Vector4f& vector)
        {
            // The match is by address, so the vector must be the one stored in the sheet, passed
            // by reference; a copy would match nothing.
            for (const auto& [name, entry] : sheet.GetTextures())
                if (entry.scaleOffsetValue == &vector.x || entry.texelSizeValue == &vector.x)
                    return true;
            return false;
        }
    }

    // Only fills gaps: emplace leaves an existing entry alone, so values the material has already
    // saved win over the shader's defaults. The texture reference of a new entry is not taken from
    // the defaults.
    void NerraPropertySheet::AddNewShaderProperties(const Prismal::PropertySheet& defaults)
    {
        for (const auto& [name, value] : defaults.GetFloats())
            m_Floats.emplace(name, value);
        // Companion vectors are left out because scale and offset are saved in the texture entries
        // instead.
        for (const auto& [name, value] : defaults.GetVectors())
            if (!IsTextureCompanion(defaults, value))
                m_Colors.emplace(name, ColorRGBAf(value.x, value.y, value.z, value.w));
        for (const auto& [name, entry] : defaults.GetTextures())
        {
            if (m_TexEnvs.count(name) != 0)
                continue;
            const Matrix4x4f& matrix = entry.texEnv->GetMatrix();
            NerraTexEnv env;
            // Scale sits on the matrix diagonal and offset in the last column. A tiling of 2 by 3
            // with an offset of 0.5 in x gives Get(0, 0) = 2, Get(1, 1) = 3 and Get(0, 3) = 0.5.
            env.m_Scale = Vector2f(matrix.Get(0, 0), matrix.Get(1, 1));
            env.m_Offset = Vector2f(matrix.Get(0, 3), matrix.Get(1, 3));
            m_TexEnvs.emplace(name, env);
        }
    }

    // Writes just the names that both sides know. Saved values the sheet does not define stay
    // saved, so they come back if a later shader defines them.
    void NerraPropertySheet::AssignDefinedPropertiesTo(Prismal::PropertySheet& sheet) const
    {
        const bool linear = IsLinear();
        // The pairs are gathered before the first Set call, so the sheet is not changed while its
        // own table is being iterated. Vectors and textures below follow the same pattern.
        std::vector<std::pair<int, float>> floats;
        for (const auto& [name, value] : sheet.GetFloats())
        {
            Floats::const_iterator saved = m_Floats.find(name);
            if (saved != m_Floats.end())
                floats.emplace_back(name, saved->second);
        }
        for (const auto& [name, value] : floats)
            sheet.SetFloat(name, value);

        std::vector<std::pair<int, ColorRGBAf>> colours;
        for (const auto& [name, value] : sheet.GetVectors())
        {
            Colors::const_iterator saved = m_Colors.find(name);
            if (saved == m_Colors.end())
                continue;
            // Only properties the sheet marks as colours are converted; other vectors hold plain
            // numbers that a gamma curve would distort.
            const bool colour = linear && sheet.IsColorProperty(name);
            colours.emplace_back(name, colour ? GammaToLinearSpace(saved->second) : saved->second);
        }
        // SetVector gets the address of the first component, which relies on r, g, b and a lying
        // next to each other in that order.
        for (const auto& [name, value] : colours)
            sheet.SetVector(name, &value.r);

        std::vector<int> textures;
        for (const auto& [name, entry] : sheet.GetTextures())
            if (m_TexEnvs.count(name) != 0)
                textures.push_back(name);
        for (int name : textures)
        {
            const NerraTexEnv& saved = m_TexEnvs.find(name)->second;
            sheet.SetTextureWithScaleOffset(name, saved.m_Texture, saved.m_Scale.x, saved.m_Scale.y,
                                            saved.m_Offset.x, saved.m_Offset.y);
        }
    }

    // insert skips names that are already present, so this sheet's own values take precedence over
    // the source's.
    void NerraPropertySheet::AddMissingProperties(const NerraPropertySheet& source)
    {
        m_TexEnvs.insert(source.m_TexEnvs.begin(), source.m_TexEnvs.end());
        m_Floats.insert(source.m_Floats.begin(), source.m_Floats.end());
        m_Colors.insert(source.m_Colors.begin(), source.m_Colors.end());
    }

    Material::Material(MemoryLabel label) : NamedObject(label)
    {
        std::lock_guard<std::mutex> lock(s_LiveMaterialsLock);
        LiveMaterials().insert(this);
    }

    Material::~Material()
    {
        {
            // Taken out of the set first, so a walk that starts later does not pick up a material
            // that is being torn down.
            std::lock_guard<std::mutex> lock(s_LiveMaterialsLock);
            LiveMaterials().erase(this);
        }
        ReleaseProperties();
        if (s_BlankMaterial == this)
            s_BlankMaterial = nullptr;
    }

    void Material::AwakeAfterLoad(int awakeMode)
    {
        NamedObject::AwakeAfterLoad(awakeMode);
        // The keyword set has to be ready before BuildProperties, whose last step hashes it.
        UpdateKeywordSet();
        ReleaseProperties();
        BuildProperties();
    }

    void Material::Reset()
    {
        NamedObject::Reset();
        m_CustomRenderQueue = -1;
        ReleaseProperties();
        m_SavedProperties.Clear();
        // With neither an own shader nor the error shader there is nothing to build a sheet from,
        // so the material is left without one.
        if (static_cast<Shader*>(m_Shader) != nullptr || Shader::GetErrorShader() != nullptr)
        {
            UpdateKeywordSet();
            BuildProperties();
        }
    }

    int Material::GetRuntimeMemorySize() const
    {
        int size = NamedObject::GetRuntimeMemorySize();
        if (m_Properties != nullptr)
            size += int(m_Properties->GetMemorySize());
        return size;
    }

    Material* Material::NewMaterial(int mode, MemoryLabel label)
    {
        return CreateObjectFromCode<Material>(label, mode);
    }

    // A null shader is accepted: m_Shader stays unset, and BuildProperties falls back to the error
    // shader through GetShader.
    Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
    {
        Material* material = NewMaterial(4, kMemBaseObject);
        material->SetHideFlags(hideFlags);
        if (shader != nullptr)
        {
            material->SetName(shader->GetName());
            material->m_Shader = shader;
        }
        material->BuildProperties();
        return material;
    }

    Material* Material::CreateMaterialCopy(const Material& source, uint32_t hideFlags)
    {
        Material* material = NewMaterial(4, kMemBaseObject);
        material->SetHideFlags(hideFlags);
        material->SetName(source.GetName());
        material->m_Shader = source.m_Shader;
        // The new sheet is built from these saved values and is not a clone of the source's sheet,
        // unlike in GetInstantiatedMaterial.
        material->m_SavedProperties.AddMissingProperties(source.m_SavedProperties);
        material->BuildProperties();
        return material;
    }

    // Made on first request and kept by id. The shader is Diffuse if the mapper exists and finds
    // it, otherwise the error shader, which may itself be null.
    Material* Material::GetDefaultMaterial()
    {
        if (Material* kept = ResolveReference<Material>(s_DefaultMaterial))
            return kept;
        Shader* shader = nullptr;
        if (ScriptMapper* mapper = GetScriptMapper())
            shader = mapper->FindShader("Diffuse");
        if (shader == nullptr)
            shader = Shader::GetErrorShader();
        Material* material = CreateMaterial(shader, kHideFlagsDontSave);
        s_DefaultMaterial = material->GetInstanceID();
        return material;
    }

    // Gets no shader and no sheet here; the first call that goes through EnsureProperties tries to
    // build one.
    Material* Material::GetBlankMaterial()
    {
        if (s_BlankMaterial == nullptr)
        {
            s_BlankMaterial = NewMaterial(4, kMemBaseObject);
            s_BlankMaterial->SetHideFlags(kHideFlagsDontSave);
        }
        return s_BlankMaterial;
    }

    // Can still return null when the error shader does not exist. GetTag, UpdateHashes and
    // SetTexture read m_Shader directly and so bypass this fallback.
    Shader* Material::GetShader() const
    {
        if (Shader* shader = m_Shader)
            return shader;
        return Shader::GetErrorShader();
    }

    Prismal::RuntimeShader* Material::ResolvedRuntimeShader() const
    {
        Shader* shader = GetShader();
        return shader ? shader->GetRuntimeShader() : nullptr;
    }

    // Saved values carry over to the new shader where the names match. A null shader leaves the
    // current sheet in place.
    void Material::SetShader(Shader* shader)
    {
        m_Shader = shader;
        if (shader != nullptr)
            BuildProperties();
    }

    int Material::GetRenderQueue() const
    {
        // A negative value, such as the -1 that Reset stores, means the shader's own queue
        // applies.
        if (m_CustomRenderQueue >= 0)
            return m_CustomRenderQueue;
        Prismal::RuntimeShader* runtime = ResolvedRuntimeShader();
        return runtime ? runtime->m_Queue : kQueueWithoutShader;
    }

    int Material::GetPassCount() const
    {
        Prismal::RuntimeShader* runtime = ResolvedRuntimeShader();
        // A negative index means no subshader is active, so there are no passes to count.
        if (runtime == nullptr || runtime->m_ActiveSubShader < 0)
            return 0;
        return runtime->GetActiveSubShader().GetPassCount();
    }

    std::string Material::GetTag(const std::string& tag, bool activeOnly, const std::string& defaultValue) const
    {
        // Reads m_Shader so that a material without a shader answers with defaultValue and not
        // with a tag of the error shader.
        Shader* shader = m_Shader;
        if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
            return defaultValue;
        const Prismal::ShaderTag value =
            shader->GetRuntimeShader()->GetTag(Prismal::GetShaderTag(tag.c_str()), activeOnly);
        // -1 is the lookup's answer for a tag that is not there.
        return value == -1 ? defaultValue : std::string(Prismal::GetShaderTagName(value));
    }

    // Answers true when there is no such pass to test, so an out-of-range index or a missing
    // subshader blocks nothing.
    bool Material::PassRequirementsMet(int pass) const
    {
        Prismal::RuntimeShader* runtime = ResolvedRuntimeShader();
        if (runtime == nullptr || runtime->m_ActiveSubShader < 0)
            return true;
        const Prismal::SubShader& subShader = runtime->GetActiveSubShader();
        if (pass < 0 || pass >= subShader.GetPassCount())
            return true;
        // The low 16 bits hold the requirements. A value of 0 passes, 1 passes only with soft
        // vegetation on, and 3 fails either way because 3 & ~1 leaves 2.
        const int requirements = subShader.GetPass(pass)->m_LightModeAndOptions & 0xFFFF;
        if ((requirements & 1) != 0 && !GetSoftVegetation())
            return false;
        // No quality level meets any other requirement.
        return (requirements & ~1) == 0;
    }

    void Material::ReleaseProperties()
    {
        if (m_Properties != nullptr)
        {
            // The owner is cleared before the release, so a sheet that outlives this call no
            // longer points back at the material.
            m_Properties->SetOwner(nullptr);
            m_Properties->Release();
            m_Properties = nullptr;
        }
    }

    // Takes over the caller's hold on the sheet, which ReleaseProperties later gives up. The sheet
    // passed in must not be the current one, since that is released first.
    void Material::ReplaceProperties(Prismal::PropertySheet* sheet)
    {
        ReleaseProperties();
        m_Properties = sheet;
        if (sheet != nullptr)
            sheet->SetOwner(this);
    }

    // Leaves m_Properties null when there is no runtime shader; EnsureProperties reports that case
    // as false.
    void Material::BuildProperties()
    {
        ReleaseProperties();
        Shader* shader = GetShader();
        Prismal::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr)
            return;
        ReplaceProperties(shader->MakePropertySheet());
        // Defaults go into the saved values before those are laid over the sheet. This also gives
        // the setters an entry to update, as they change a saved value only where its name already
        // exists.
        if (runtime->m_DefaultProperties != nullptr)
            m_SavedProperties.AddNewShaderProperties(*runtime->m_DefaultProperties);
        m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);
        UpdateHashes();
    }

    // Tries again on each call while the sheet is missing, so a material whose shader becomes
    // ready later picks it up here.
    bool Material::EnsureProperties()
    {
        if (m_Properties == nullptr)
            BuildProperties();
        return m_Properties != nullptr;
    }

    // Requires a shader with a runtime form, because the reference returned needs a sheet behind
    // it. Changes made through it bypass the saved values and the hash updates of the setters.
    Prismal::PropertySheet& Material::GetWritableProperties()
    {
        EnsureProperties();
        return *m_Properties;
    }

    // Rebuilds the set from the list of names, which is the master copy. The hashes depend on the
    // set, so they have to be refreshed after this.
    void Material::UpdateKeywordSet()
    {
        m_ShaderKeywordSet.Clear();
        for (const std::string& name : m_ShaderKeywords)
            m_ShaderKeywordSet.Enable(GetShaderKeywordIndex(name.c_str()));
    }

    void Material::UpdateHashes()
    {
        // Zeroed up front, so a missing shader, sheet or shadow pass leaves 0 and not the hash of
        // an earlier state.
        m_ShadowCasterHash = m_ShadowCollectorHash = m_StateKey = 0;
        Shader* shader = m_Shader;
        Prismal::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || m_Properties == nullptr)
            return;
        if (Prismal::Pass* caster = shader->GetShadowCasterPass())
            m_ShadowCasterHash = caster->ComputeProgramParamsHash(m_ShaderKeywordSet, m_Properties);
        if (Prismal::Pass* collector = shader->GetShadowCollectorPass())
            m_ShadowCollectorHash = collector->ComputeProgramParamsHash(m_ShaderKeywordSet, m_Properties);
        m_StateKey = Prismal::ComputeStatePropertiesHash(runtime->m_ReferencedProperties, m_Properties);
        // The states are prepared under the new key here, because ApplyPass later hands that same
        // key to the pass.
        runtime->PrepareStates(m_StateKey, m_Properties);
    }

    // The cheaper form of UpdateHashes for one changed name: each hash is recomputed only if its
    // pass or the state list refers to the name. A float that none of them uses costs three
    // lookups and no hashing.
    void Material::UpdateHashesOnPropertyChange(int name)
    {
        Shader* shader = m_Shader;
        Prismal::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || m_Properties == nullptr)
            return;
        // The pass's names are kept sorted.
        if (Prismal::Pass* caster = shader->GetShadowCasterPass())
            if (caster->m_ReferencedProperties.names.count(name) != 0)
                m_ShadowCasterHash = caster->ComputeProgramParamsHash(m_ShaderKeywordSet, m_Properties);
        if (Prismal::Pass* collector = shader->GetShadowCollectorPass())
            if (collector->m_ReferencedProperties.names.count(name) != 0)
                m_ShadowCollectorHash = collector->ComputeProgramParamsHash(m_ShaderKeywordSet, m_Properties);
        const dynamic_array<int>& states = runtime->m_ReferencedProperties;
        if (std::find(states.begin(), states.end(), name) != states.end())
        {
            m_StateKey = Prismal::ComputeStatePropertiesHash(states, m_Properties);
            runtime->PrepareStates(m_StateKey, m_Properties);
        }
    }

    // A name without a saved entry reaches just the sheet and is lost when that is rebuilt. The
    // hashes come last, since they are computed from the sheet's new value.
    void Material::SetFloat(int name, float value)
    {
        NerraPropertySheet::Floats::iterator saved = m_SavedProperties.m_Floats.find(name);
        if (saved != m_SavedProperties.m_Floats.end())
            saved->second = value;
        if (EnsureProperties())
            m_Properties->SetFloat(name, value);
        UpdateHashesOnPropertyChange(name);
    }

    // Not const, because reading may have to build the sheet first. An unknown name reads as 0.
    float Material::GetFloat(int name)
    {
        const float* value = EnsureProperties() ? m_Properties->FindFloat(name) : nullptr;
        return value ? *value : 0.0f;
    }

    // The saved entry keeps the colour as given, and only the sheet's copy is converted. Saving
    // the converted one would make BuildProperties convert it a second time.
    void Material::SetColor(int name, const ColorRGBAf& colour)
    {
        NerraPropertySheet::Colors::iterator saved = m_SavedProperties.m_Colors.find(name);
        if (saved != m_SavedProperties.m_Colors.end())
            saved->second = colour;
        if (EnsureProperties())
        {
            const ColorRGBAf value =
                IsLinear() && m_Properties->IsColorProperty(name) ? GammaToLinearSpace(colour) : colour;
            m_Properties->SetVector(name, &value.r);
        }
        UpdateHashesOnPropertyChange(name);
    }

    // Undoes the conversion made by SetColor, so callers see gamma values in either colour space.
    // An unknown name gives all zeros, alpha included.
    ColorRGBAf Material::GetColor(int name)
    {
        const Vector4f* value = EnsureProperties() ? m_Properties->FindVector(name) : nullptr;
        if (value == nullptr)
            return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        const ColorRGBAf colour(value->x, value->y, value->z, value->w);
        return IsLinear() && m_Properties->IsColorProperty(name) ? LinearToGammaSpace(colour) : colour;
    }

    // Index 0 to 3 selects r, g, b or a; anything else is ignored.
    void Material::SetColorComponent(int name, int index, float value)
    {
        if (index < 0 || index > 3)
            return;
        NerraPropertySheet::Colors::iterator saved = m_SavedProperties.m_Colors.find(name);
        // Indexing from r relies on the four components being adjacent floats.
        if (saved != m_SavedProperties.m_Colors.end())
            (&saved->second.r)[index] = value;
        if (EnsureProperties())
        {
            // Alpha stays as given, as SetColor keeps it.
            const bool convert = IsLinear() && m_Properties->IsColorProperty(name);
            m_Properties->SetVectorComponent(name, index, convert ? GammaToLinearSpaceComponent(index, value) : value);
        }
        UpdateHashesOnPropertyChange(name);
    }

    // There is no saved table for matrices, so the 16 floats live in the sheet alone and go when
    // it is rebuilt.
    void Material::SetMatrix(int name, const Matrix4x4f& matrix)
    {
        if (EnsureProperties())
            m_Properties->SetFloatArray(name, 16, matrix.m_Data);
        UpdateHashesOnPropertyChange(name);
    }

    void Material::SetTexture(int name, Texture* texture)
    {
        NerraPropertySheet::TexEnvs::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
        if (saved != m_SavedProperties.m_TexEnvs.end())
            saved->second.m_Texture = texture;
        // Tests m_Shader so that a material without a usable shader of its own does not put the
        // texture into a sheet made for the error shader. The saved entry is already updated, and
        // BuildProperties applies it once a shader is set.
        Shader* shader = m_Shader;
        if (shader != nullptr && shader->GetRuntimeShader() != nullptr && EnsureProperties())
            m_Properties->SetTexture(name, texture);
        UpdateHashesOnPropertyChange(name);
    }

    // Answers from the saved values, so it works without a sheet, but a texture set under a name
    // that has no saved entry reads as null.
    Texture* Material::GetTexture(int name) const
    {
        NerraPropertySheet::TexEnvs::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
        return saved == m_SavedProperties.m_TexEnvs.end() ? nullptr : static_cast<Texture*>(saved->second.m_Texture);
    }

    void Material::SetTextureScale(int name, const Vector2f& scale)
    {
        NerraPropertySheet::TexEnvs::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
        if (saved != m_SavedProperties.m_TexEnvs.end())
            saved->second.m_Scale = scale;
        if (EnsureProperties())
            m_Properties->SetTextureScale(name, scale.x, scale.y);
        UpdateHashesOnPropertyChange(name);
    }

    void Material::SetTextureOffset(int name, const Vector2f& offset)
    {
        NerraPropertySheet::TexEnvs::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
        if (saved != m_SavedProperties.m_TexEnvs.end())
            saved->second.m_Offset = offset;
        if (EnsureProperties())
            m_Properties->SetTextureOffset(name, offset.x, offset.y);
        UpdateHashesOnPropertyChange(name);
    }

    // The sheet's value comes first; the saved one is used when there is no sheet or it has no
    // such texture. A name unknown to both gives zero.
    Vector2f Material::GetTextureOffset(int name)
    {
        if (EnsureProperties())
            if (const Prismal::TexEnv* env = m_Properties->FindTextureEnv(name))
                return Vector2f(env->m_OffsetX, env->m_OffsetY);
        NerraPropertySheet::TexEnvs::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
        return saved == m_SavedProperties.m_TexEnvs.end() ? Vector2f(0.0f, 0.0f) : saved->second.m_Offset;
    }

    // Index 0 and 1 are scale x and y, 2 and 3 offset x and y. For 3, the test index < 2 fails and
    // picks m_Offset, and 3 % 2 = 1 picks y.
    void Material::SetTextureScaleOffsetComponent(int name, int index, float value)
    {
        if (index < 0 || index > 3)
            return;
        NerraPropertySheet::TexEnvs::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
        if (saved != m_SavedProperties.m_TexEnvs.end())
        {
            Vector2f& pair = index < 2 ? saved->second.m_Scale : saved->second.m_Offset;
            (index % 2 == 0 ? pair.x : pair.y) = value;
        }
        if (EnsureProperties())
            m_Properties->SetTextureScaleOffsetComponent(name, index, value);
        UpdateHashesOnPropertyChange(name);
    }

    // Kept in the sheet only, and no hash is refreshed.
    void Material::SetBuffer(int name, int buffer)
    {
        if (EnsureProperties())
            m_Properties->SetBuffer(name, buffer);
    }

    bool Material::HasProperty(int name) { return EnsureProperties() && m_Properties->HasProperty(name); }

    void Material::CopyPropertiesFromMaterial(Material& other)
    {
        // Saved values and sheet are both taken from the other material, while this one keeps its
        // shader and keywords. The sheet is cloned so that later setters on one material do not
        // show up in the other.
        m_SavedProperties = other.m_SavedProperties;
        if (other.EnsureProperties())
            ReplaceProperties(new Prismal::PropertySheet(*other.m_Properties));
        else
            ReleaseProperties();
        // Computed anew and not copied, because the hashes also depend on this material's own
        // shader and keywords.
        UpdateHashes();
    }

    void Material::EnableKeyword(const std::string& name)
    {
        // A keyword that is already listed returns early, which keeps the list free of repeats and
        // skips the rehash.
        if (std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), name) != m_ShaderKeywords.end())
            return;
        m_ShaderKeywords.push_back(name);
        UpdateKeywordSet();
        UpdateHashes();
    }

    // Replaces the whole list, so keywords enabled earlier are dropped unless they are in the new
    // one.
    void Material::SetShaderKeywords(const std::vector<std::string>& keywords)
    {
        m_ShaderKeywords = keywords;
        UpdateKeywordSet();
        UpdateHashes();
    }

    const ChannelBindings* Material::ApplyPass(Prismal::Pass* pass, Shader* shader)
    {
        if (pass == nullptr)
            return nullptr;
        // The global set includes the material's keywords only during Apply. The destructor
        // restores it after the return value has been computed.
        ScopedMaterialKeywords keywords(m_ShaderKeywordSet);
        return pass->Apply(m_StateKey, m_Properties, shader);
    }

    const ChannelBindings* Material::SetPass(int passIndex, int subShaderIndex)
    {
        return SetPassWithShader(passIndex, GetShader(), subShaderIndex);
    }

    // The shader may differ from the material's own: the passes come from the argument, while the
    // sheet and state key remain this material's.
    const ChannelBindings* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
    {
        Prismal::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || !EnsureProperties())
            return nullptr;
        return ApplyPass(runtime->GetSubShader(subShaderIndex).GetPass(passIndex), shader);
    }

    const ChannelBindings* Material::ApplyShadowCasterPass(int subShaderIndex)
    {
        return ApplyShadowCasterPass(GetShader(), subShaderIndex);
    }

    const ChannelBindings* Material::ApplyShadowCasterPass(Shader* shader, int subShaderIndex)
    {
        if (shader == nullptr || shader->GetRuntimeShader() == nullptr || !EnsureProperties())
            return nullptr;
        return ApplyPass(shader->GetShadowCasterPass(subShaderIndex), shader);
    }

    const ChannelBindings* Material::ApplyShadowCollectorPass(int subShaderIndex)
    {
        return ApplyShadowCollectorPass(GetShader(), subShaderIndex);
    }

    const ChannelBindings* Material::ApplyShadowCollectorPass(Shader* shader, int subShaderIndex)
    {
        if (shader == nullptr || shader->GetRuntimeShader() == nullptr || !EnsureProperties())
            return nullptr;
        return ApplyPass(shader->GetShadowCollectorPass(subShaderIndex), shader);
    }

    // Installed as the shader module's after-load hook by InitializeClass, since shadow passes and
    // referenced names come from the shaders.
    void Material::UpdateAllHashes()
    {
        for (Material* material : LiveMaterialsNow())
            material->UpdateHashes();
    }

    // Drops just the sheets. The saved values stay, and EnsureProperties rebuilds a sheet from
    // them the next time one is needed.
    void Material::ReleaseAllProperties()
    {
        for (Material* material : LiveMaterialsNow())
            material->ReleaseProperties();
    }

    void Material::InitializeClass()
    {
        Prismal::PropertySheet::SetOwnerChangedCallback(&OnSheetOwnerChanged);
        Shader::s_AfterLoadAll = &Material::UpdateAllHashes;
    }

    void Material::CleanupClass()
    {
        Prismal::PropertySheet::SetOwnerChangedCallback(nullptr);
        // Cleared only if the hook is still this function, so one installed by somebody else
        // survives.
        if (Shader::s_AfterLoadAll == &Material::UpdateAllHashes)
            Shader::s_AfterLoadAll = nullptr;
        // Forgets the id without destroying the material.
        s_DefaultMaterial = 0;
    }

    // Passing null goes back to plain copies for procedural materials.
    void SetProceduralMaterialCopy(ProceduralMaterialCopy copy) { s_ProceduralCopy = copy; }

    // Gives a renderer its own copy of a material. The copy records the renderer's id, so passing
    // it in again for the same renderer returns it unchanged and does not copy twice.
    Material* GetInstantiatedMaterial(Material* material, Object* renderer, bool allowInEditMode)
    {
        if (material == nullptr)
            material = Material::GetDefaultMaterial();
        const int rendererID = renderer ? renderer->GetInstanceID() : 0;
        if (material->m_OwnerRenderer == rendererID)
            return material;
        // Only reports the problem; the copy is still made and returned.
        if (!allowInEditMode && !IsWorldPlaying())
            ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will "
                              "leak materials into the scene. You most likely want to use renderer.sharedMaterial "
                              "instead.",
                              rendererID);
        Material* copy = nullptr;
        if (material->GetClassID() == ClassID::ProceduralMaterial && s_ProceduralCopy != nullptr)
            copy = s_ProceduralCopy(*material);
        // Also covers a procedural copy function that returned null.
        if (copy == nullptr)
            copy = Material::NewMaterial(4, kMemBaseObject);
        copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
        copy->m_Shader = material->m_Shader;
        copy->m_OwnerRenderer = rendererID;
        // The sheet is cloned, which carries over values that exist only there, such as matrices.
        // A source without a sheet leaves the copy to build its own on demand.
        if (material->m_Properties != nullptr)
            copy->ReplaceProperties(new Prismal::PropertySheet(*material->m_Properties));
        copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
        copy->m_SavedProperties = material->m_SavedProperties;
        copy->m_ShaderKeywords = material->m_ShaderKeywords;
        copy->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
        // The hashes can be copied because the shader, keywords and sheet values they are computed
        // from were copied as well.
        copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
        copy->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
        copy->m_StateKey = material->m_StateKey;
        return copy;
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Nerra::Material, "Material")
