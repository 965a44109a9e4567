/*
 * Stores shader values by name id and resolves them for a draw. For numbers, vectors, matrices and
 * textures, a tagged id is answered from the current device's built-in table alone, while other
 * ids go to the given sheet, then to the global sheet, and end in a default value. A texture entry
 * owns its TexEnv and points at two companion vectors, for scale and offset and for texel size,
 * which the texture setters update along with it. InitializeGlobals makes the global sheet and the
 * default environments, and CleanupGlobalProperties ends both.
 */
#include "Runtime/Shaders/Properties/PropertySheet.h"

#include "Runtime/Shaders/Properties/BuiltinPropertyNames.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/StateValue.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace Prismal
{
    namespace
    {
        PropertySheet::OwnerChangedCallback s_OwnerChanged = nullptr;

        bool s_GlobalsInitialized = false;
        PropertySheet* s_GlobalProperties = nullptr;
        // Indexed by dimension, with kTexDimAny itself as the last valid index.
        TexEnv* s_DefaultTexEnvs[Nerra::kTexDimAny + 1] = {};
        int s_GlobalMaximumLOD = INT_MAX;

        // Has static lifetime because GetShaderVectorValue returns a reference to it when nothing
        // is found.
        const Vector4f kZeroVector;

        void Report(int* source, int value)
        {
            if (source != nullptr)
                *source = value;
        }

        // The table index a built-in name of the tag selects, or -1 (also without a device).
        int BuiltinIndex(int name, uint32_t tag, int count)
        {
            // An id is a tag in the high bits and a table index in the low ones: vector tag | 5
            // splits into that tag and 5, and a matrix id fails the tag comparison. The device
            // test belongs here because the callers dereference the store as soon as the index is
            // not -1.
            const int index = int(uint32_t(name) & Nerra::kShaderPropBuiltinIndexMask);
            if (Nerra::GetCurrentBuiltinParamValues() == nullptr ||
                (uint32_t(name) & ~Nerra::kShaderPropBuiltinIndexMask) != tag || index >= count)
                return -1;
            return index;
        }

        // The current device's store; only called where one is known to exist.
        Nerra::BuiltinShaderParamValues& BuiltinValues() { return *Nerra::GetCurrentBuiltinParamValues(); }

        const Vector4f* BuiltinVector(int name)
        {
            const int index = BuiltinIndex(name, Nerra::kShaderPropBuiltinVectorTag, Nerra::kShaderVecCount);
            return index < 0 ? nullptr : &BuiltinValues().GetVectorParam(index);
        }

        const Matrix4x4f* BuiltinMatrix(int name)
        {
            const int index = BuiltinIndex(name, Nerra::kShaderPropBuiltinMatrixTag, Nerra::kShaderMatCount);
            return index < 0 ? nullptr : &BuiltinValues().GetMatrixParam(index);
        }

        // A sheet's array under the name when it can serve a request for this many floats.
        const float* SheetMatrix(const PropertySheet* sheet, int name, int requested, int& delivered)
        {
            if (sheet == nullptr)
                return nullptr;
            int count = 0;
            const float* values = sheet->GetFloatArray(name, count);
            // Up to 16 floats the request is all or nothing, above that a shorter array is
            // accepted. A request for 16 from an array of 12 fails, 16 from 64 delivers 16, and 64
            // from 32 delivers 32.
            if (values == nullptr || (requested <= 16 && count < requested))
                return nullptr;
            delivered = std::min(requested, count);
            return values;
        }

        bool Fits(const TexEnv* env, int dimension)
        {
            // A null environment or one without a valid texture id never fits, so callers can pass
            // a look-up result straight in.
            return env != nullptr && env->m_TextureID.IsValid() &&
                   (dimension == Nerra::kTexDimAny || dimension == env->m_TexDim);
        }
    }

    // ---- sheet ----

    PropertySheet::PropertySheet(const PropertySheet& source)
        : ThreadSharedObject(source), m_Floats(source.m_Floats), m_Vectors(source.m_Vectors),
          m_FloatArrays(source.m_FloatArrays), m_ArrayStorage(source.m_ArrayStorage),
          m_ColorProperties(source.m_ColorProperties), m_Buffers(source.m_Buffers)
    {
        for (const auto& [name, sourceEntry] : source.m_Textures)
        {
            TextureProperty& entry = m_Textures[name];
            // The environment is copied, not shared, since each sheet destroys its own. The
            // companion pointers are found anew because the source's may point into the source's
            // own vectors.
            entry.texEnv = CopyTexEnv(*sourceEntry.texEnv);
            entry.texEnv->m_Owner = this;
            AttachTextureCompanions(name, entry);
            // When the companion is a built-in vector both pointers name the same place in the
            // device's table, an overlap that memmove permits.
            if (sourceEntry.scaleOffsetValue && entry.scaleOffsetValue)
                std::memmove(entry.scaleOffsetValue, sourceEntry.scaleOffsetValue, sizeof(float) * 4);
            if (sourceEntry.texelSizeValue && entry.texelSizeValue)
                std::memmove(entry.texelSizeValue, sourceEntry.texelSizeValue, sizeof(float) * 4);
        }
    }

    PropertySheet::~PropertySheet()
    {
        // Only the environments are freed here; the companion vectors belong to m_Vectors or to
        // the device.
        for (auto& [name, entry] : m_Textures)
            DestroyTexEnv(entry.texEnv);
    }

    void PropertySheet::SetOwnerChangedCallback(OwnerChangedCallback callback)
    {
        // There is one callback for all sheets; a new one replaces the old, and null turns
        // notification off.
        s_OwnerChanged = callback;
    }

    void PropertySheet::NotifyOwnerChanged(Nerra::Material* owner)
    {
        if (owner != nullptr && s_OwnerChanged != nullptr)
            s_OwnerChanged(owner);
    }

    void PropertySheet::SetVector(int name, const float value[4])
    {
        SetVectorValues(name, value[0], value[1], value[2], value[3]);
    }

    void PropertySheet::SetVectorValues(int name, float x, float y, float z, float w)
    {
        // Overwriting a held vector keeps its place, so a texture entry that uses it as a
        // companion sees the new numbers at once. The scale and offset fields in the TexEnv do not
        // follow, and the next full write of the companion replaces what was set here.
        m_Vectors[name] = Vector4f(x, y, z, w);
    }

    void PropertySheet::SetVectorComponent(int name, int index, float value)
    {
        if (index < 0 || index > 3)
            return;
        // A name not yet held gets a new vector first, and then this one component.
        m_Vectors[name][index] = value;
    }

    void PropertySheet::SetFloatArray(int name, int count, const float* values)
    {
        if (count < 0)
            return;
        FloatArrays::iterator found = m_FloatArrays.find(name);
        // The old place is reused only while the new count fits the current one. After 16 floats
        // and then 8, the recorded count is 8, so setting 16 again takes a new place at the end.
        if (found != m_FloatArrays.end() && found->second.second >= count)
        {
            std::copy(values, values + count, m_ArrayStorage.begin() + found->second.first);
            found->second.second = count;
            return;
        }
        // A new place at the end; a smaller old place is abandoned.
        const int offset = int(m_ArrayStorage.size());
        // Growing may move the storage, which is why entries record offsets and not pointers. It
        // also ends pointers obtained from GetFloatArray, so values must not point into this
        // sheet's own arrays.
        m_ArrayStorage.resize_uninitialized(m_ArrayStorage.size() + size_t(count));
        std::copy(values, values + count, m_ArrayStorage.begin() + offset);
        m_FloatArrays[name] = std::make_pair(offset, count);
    }

    float* PropertySheet::CompanionVector(const char* name, const Vector4f& initial)
    {
        int index = 0;
        // A built-in companion lives in the device's table and keeps whatever value it has there;
        // the initial value is not applied.
        if (Nerra::GetBuiltinVectorParamIndex(name, index) && Nerra::GetCurrentBuiltinParamValues() != nullptr)
            return &BuiltinValues().GetWritableVectorParam(index).x;
        // Without a device the sheet keeps the value itself.
        const auto inserted = m_Vectors.emplace(InternPropertyName(name), initial);
        // An existing vector is left as it is, so a value set before the texture survives. Texture
        // entries keep this address, so m_Vectors must not move its elements when others are
        // added.
        return &inserted.first->second.x;
    }

    void PropertySheet::AttachTextureCompanions(int name, TextureProperty& entry)
    {
        const std::string text = GetPropertyNameString(name);
        // Only missing pointers are filled in, so a repeated call changes nothing. For "_MainTex"
        // the names are "_MainTex_ST", starting at scale 1, 1 and offset 0, 0, and
        // "_MainTex_TexelSize", starting at four ones.
        if (entry.scaleOffsetValue == nullptr)
            entry.scaleOffsetValue = CompanionVector((text + "_ST").c_str(), Vector4f(1, 1, 0, 0));
        if (entry.texelSizeValue == nullptr)
            entry.texelSizeValue = CompanionVector((text + "_TexelSize").c_str(), Vector4f(1, 1, 1, 1));
        if (entry.texEnv != nullptr && entry.texEnv->m_ScaleOffsetCompanion == nullptr)
            entry.texEnv->m_ScaleOffsetCompanion = entry.scaleOffsetValue;
    }

    PropertySheet::TextureProperty& PropertySheet::GetOrCreateTextureEntry(int name)
    {
        Textures::iterator found = m_Textures.find(name);
        if (found != m_Textures.end())
        {
            // An entry can be present with a companion still unset; the setters write through both
            // pointers without a test, so they are completed here.
            if (found->second.scaleOffsetValue == nullptr || found->second.texelSizeValue == nullptr)
                AttachTextureCompanions(name, found->second);
            return found->second;
        }
        return AddTexEnv(name, new TexEnv());
    }

    PropertySheet::TextureProperty& PropertySheet::AddTexEnv(int name, TexEnv* env)
    {
        TextureProperty& entry = m_Textures[name];
        // The sheet takes ownership of the environment passed in and destroys the one it replaces.
        // Passing the same environment again must not destroy it, hence the second comparison.
        if (entry.texEnv != nullptr && entry.texEnv != env)
            DestroyTexEnv(entry.texEnv);
        entry.texEnv = env;
        env->m_Owner = this;
        AttachTextureCompanions(name, entry);
        return entry;
    }

    void PropertySheet::WriteScaleOffset(const TextureProperty& entry)
    {
        const TexEnv& env = *entry.texEnv;
        float* st = entry.scaleOffsetValue;
        // The shader sees the product of the two scales, while the offset goes through unscaled: a
        // scale of 2 with a UV scale of 0.5 is written as 1.
        st[0] = env.m_ScaleX * env.m_UVScaleX;
        st[1] = env.m_ScaleY * env.m_UVScaleY;
        st[2] = env.m_OffsetX;
        st[3] = env.m_OffsetY;
    }

    void PropertySheet::AssignTexture(TextureProperty& entry, Texture* texture)
    {
        // Needs an entry whose environment and companions are set, as GetOrCreateTextureEntry
        // returns it. Both callers finish with WriteScaleOffset, so that the vector matches the
        // environment after the change.
        TexEnv& env = *entry.texEnv;
        float* texel = entry.texelSizeValue;
        if (texture != nullptr)
        {
            const TextureFacts facts = DescribeTexture(texture);
            env.SetTexture(facts.id, facts.dimension, texture, entry.scaleOffsetValue);
            // The first two components come from the texture's texel size and the last two are its
            // size in texels, so 256 x 128 gives 256 and 128 there.
            texel[0] = facts.texelSizeX;
            texel[1] = facts.texelSizeY;
            texel[2] = float(facts.glWidth);
            texel[3] = float(facts.glHeight);
        }
        else
        {
            env.SetTexture(Nerra::TextureID(), Nerra::kTexDimNone, nullptr, entry.scaleOffsetValue);
            // Ones instead of zeros, the same values that a new companion vector starts with.
            texel[0] = texel[1] = texel[2] = texel[3] = 1.0f;
        }
    }

    void PropertySheet::CheckDimension(int name, const TextureProperty& entry, const Texture* texture) const
    {
        const TexEnv& env = *entry.texEnv;
        // Clearing a texture and a property that takes any dimension are both accepted without a
        // message.
        if (texture == nullptr || env.m_PropDim == Nerra::kTexDimAny)
            return;
        const int dimension = DescribeTexture(texture).dimension;
        if (dimension == env.m_PropDim)
            return;
        // Only reports: the texture has already been assigned by the time this runs, and it stays
        // assigned.
        ErrorStringMsg("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                       GetTextureDimensionName(dimension), GetTextureDimensionName(env.m_PropDim),
                       GetPropertyNameString(name));
    }

    void PropertySheet::SetTexture(int name, Texture* texture)
    {
        TextureProperty& entry = GetOrCreateTextureEntry(name);
        AssignTexture(entry, texture);
        WriteScaleOffset(entry);
        CheckDimension(name, entry, texture);
    }

    TexEnv* PropertySheet::SetTextureWithPlacement(Texture* texture, int name)
    {
        SetTexture(name, texture);
        // SetTexture has just made the entry if the name was new, so this look-up finds it.
        TexEnv* env = FindTextureEnv(name);
        if (env == nullptr)
            return nullptr;
        env->m_Matrix.SetIdentity();
        env->m_MatrixName = -1;
        env->m_Identity = true;
        env->m_ScaleX = env->m_ScaleY = 1.0f;
        env->m_OffsetX = env->m_OffsetY = 0.0f;
        return env;
    }

    void PropertySheet::SetTextureByID(int name, Nerra::TextureID id, int width, int height, float texelWidth,
                                       float texelHeight, float uvScaleX, float uvScaleY)
    {
        TextureProperty& entry = GetOrCreateTextureEntry(name);
        TexEnv& env = *entry.texEnv;
        float* texel = entry.texelSizeValue;
        if (id.IsValid())
        {
            // A bare id has no Texture object to describe it, so the dimension is taken as 2D and
            // the caller supplies the sizes. The UV scale is set before WriteScaleOffset, which
            // multiplies by it.
            env.SetTexture(id, Nerra::kTexDim2D, nullptr, entry.scaleOffsetValue);
            env.SetUVScale(uvScaleX, uvScaleY);
            texel[0] = texelWidth;
            texel[1] = texelHeight;
            texel[2] = float(width);
            texel[3] = float(height);
        }
        else
        {
            // For an invalid id the size and UV scale arguments are not used.
            env.SetTexture(Nerra::TextureID(), Nerra::kTexDimNone, nullptr, entry.scaleOffsetValue);
            texel[0] = texel[1] = texel[2] = texel[3] = 1.0f;
        }
        WriteScaleOffset(entry);
    }

    void PropertySheet::SetTextureWithScaleOffset(int name, Texture* texture, float scaleX, float scaleY,
                                                  float offsetX, float offsetY)
    {
        TextureProperty& entry = GetOrCreateTextureEntry(name);
        AssignTexture(entry, texture);
        // Offset and scale must be in the environment before WriteScaleOffset, which derives the
        // companion from its fields.
        entry.texEnv->SetOffset(offsetX, offsetY);
        entry.texEnv->SetScale(scaleX, scaleY);
        WriteScaleOffset(entry);
        CheckDimension(name, entry, texture);
    }

    void PropertySheet::SetTextureOffset(int name, float x, float y)
    {
        TextureProperty& entry = GetOrCreateTextureEntry(name);
        entry.texEnv->SetOffset(x, y);
        // Only the offset half is written, so the scale already in the companion is kept.
        entry.scaleOffsetValue[2] = x;
        entry.scaleOffsetValue[3] = y;
    }

    void PropertySheet::SetTextureScale(int name, float x, float y)
    {
        TextureProperty& entry = GetOrCreateTextureEntry(name);
        entry.texEnv->SetScale(x, y);
        // Applies the same product as WriteScaleOffset but touches only the scale half.
        entry.scaleOffsetValue[0] = x * entry.texEnv->m_UVScaleX;
        entry.scaleOffsetValue[1] = y * entry.texEnv->m_UVScaleY;
    }

    void PropertySheet::SetTextureScaleOffsetComponent(int name, int index, float value)
    {
        if (index < 0 || index > 3)
            return;
        TextureProperty& entry = GetOrCreateTextureEntry(name);
        entry.texEnv->SetScaleOffsetComponent(index, value);
        const float uvScale[2] = {entry.texEnv->m_UVScaleX, entry.texEnv->m_UVScaleY};
        // Indices 0 and 1 are the scale, 2 and 3 the offset. With a UV scale of 0.5 in y, index 1
        // and value 3 pass 3 to the environment and write 1.5 for the shader.
        entry.scaleOffsetValue[index] = index < 2 ? value * uvScale[index] : value;
    }

    TexEnv* PropertySheet::FindTextureEnv(int name) const
    {
        const TextureProperty* entry = FindTextureEntry(name);
        return entry ? entry->texEnv : nullptr;
    }

    const PropertySheet::TextureProperty* PropertySheet::FindTextureEntry(int name) const
    {
        Textures::const_iterator found = m_Textures.find(name);
        return found != m_Textures.end() ? &found->second : nullptr;
    }

    const float* PropertySheet::FindFloat(int name) const
    {
        Floats::const_iterator found = m_Floats.find(name);
        return found != m_Floats.end() ? &found->second : nullptr;
    }

    const Vector4f* PropertySheet::FindVector(int name) const
    {
        Vectors::const_iterator found = m_Vectors.find(name);
        return found != m_Vectors.end() ? &found->second : nullptr;
    }

    const float* PropertySheet::GetFloatArray(int name, int& count) const
    {
        FloatArrays::const_iterator found = m_FloatArrays.find(name);
        // The count is left untouched when the name is absent, so callers must test the pointer
        // before they use it.
        if (found == m_FloatArrays.end())
            return nullptr;
        count = found->second.second;
        return m_ArrayStorage.data() + found->second.first;
    }

    int PropertySheet::GetBuffer(int name) const
    {
        Buffers::const_iterator found = m_Buffers.find(name);
        // A stored handle of 0 cannot be told from an absent one.
        return found != m_Buffers.end() ? found->second : 0;
    }

    bool PropertySheet::HasProperty(int name) const
    {
        // Buffers do not count here. A companion vector kept in the sheet does, once its texture
        // entry has been made.
        return m_Floats.count(name) || m_Vectors.count(name) || m_FloatArrays.count(name) ||
               m_Textures.count(name);
    }

    size_t PropertySheet::GetMemorySize() const
    {
        // An estimate from entry counts at fixed sizes, without the containers' own overhead: 3
        // floats and 2 vectors add 24 + 40 = 64 bytes.
        return sizeof(*this) + m_Floats.size() * 8 + m_Vectors.size() * 20 + m_FloatArrays.size() * 12 +
               m_Textures.size() * 16 + m_ColorProperties.size() * 8 + m_Buffers.size() * 8 +
               m_ArrayStorage.size() * 4;
    }

    // ---- resolution ----

    bool IsBuiltinPropertyName(int name)
    {
        // As an unsigned number -1 is the largest value and would pass the comparison, so it is
        // excluded first. The test relies on the vector tag being the lowest of the built-in tags.
        return name != -1 && uint32_t(name) >= Nerra::kShaderPropBuiltinVectorTag;
    }

    TexEnv* GetBuiltinTexEnv(int name)
    {
        const int index = BuiltinIndex(name, Nerra::kShaderPropBuiltinTexEnvTag, Nerra::kShaderTexEnvCount);
        return index < 0 ? nullptr : &BuiltinValues().GetWritableTexEnvParam(index);
    }

    float GetShaderPropertyValue(const PropertySheet* sheet, int name, int* source)
    {
        // In these returns the comma operator runs Report first and then yields the value on its
        // right.
        if (name == -1)
            return Report(source, kPropertySourceNoName), 0.0f;
        if (IsBuiltinPropertyName(name))
        {
            if (const Vector4f* value = BuiltinVector(name))
                return Report(source, kPropertySourceBuiltin), value->x;
            // A built-in name stops here even without a device; the sheets are not searched for
            // it.
            return Report(source, kPropertySourceNotFound), 0.0f;
        }
        if (const float* value = sheet ? sheet->FindFloat(name) : nullptr)
            return Report(source, kPropertySourceSheet), *value;
        if (const float* value = s_GlobalProperties ? s_GlobalProperties->FindFloat(name) : nullptr)
            return Report(source, kPropertySourceGlobal), *value;
        return Report(source, kPropertySourceNotFound), 0.0f;
    }

    const Vector4f& GetShaderVectorValue(const PropertySheet* sheet, int name, int* source)
    {
        if (name == -1)
            return Report(source, kPropertySourceNoName), kZeroVector;
        if (IsBuiltinPropertyName(name))
        {
            if (const Vector4f* value = BuiltinVector(name))
                return Report(source, kPropertySourceBuiltin), *value;
            return Report(source, kPropertySourceNotFound), kZeroVector;
        }
        // The result is a reference into the sheet, not a copy, so it shows later changes and must
        // not outlive the sheet.
        if (const Vector4f* value = sheet ? sheet->FindVector(name) : nullptr)
            return Report(source, kPropertySourceSheet), *value;
        if (const Vector4f* value = s_GlobalProperties ? s_GlobalProperties->FindVector(name) : nullptr)
            return Report(source, kPropertySourceGlobal), *value;
        return Report(source, kPropertySourceNotFound), kZeroVector;
    }

    const float* GetShaderMatrixValue(const PropertySheet* sheet, int name, int requested, int& delivered,
                                      int* source)
    {
        static const Matrix4x4f kIdentity = Matrix4x4f::Identity();
        // This is the count for the built-in and identity results, which hold 16 floats: a request
        // for 64 delivers 16 and a negative one delivers 0. An array found in a sheet replaces it
        // with its own count.
        delivered = std::clamp(requested, 0, 16);
        if (name == -1)
            return Report(source, kPropertySourceNoName), kIdentity.GetPtr();
        if (IsBuiltinPropertyName(name))
        {
            if (const Matrix4x4f* value = BuiltinMatrix(name))
                return Report(source, kPropertySourceBuiltin), value->GetPtr();
            return Report(source, kPropertySourceNotFound), kIdentity.GetPtr();
        }
        int count = 0;
        // SheetMatrix writes count only on success, and it is copied to delivered only then, so a
        // sheet that cannot serve the request leaves the clamped value in place.
        if (const float* values = SheetMatrix(sheet, name, requested, count))
            return delivered = count, Report(source, kPropertySourceSheet), values;
        if (const float* values = SheetMatrix(s_GlobalProperties, name, requested, count))
            return delivered = count, Report(source, kPropertySourceGlobal), values;
        return Report(source, kPropertySourceNotFound), kIdentity.GetPtr();
    }

    TexEnv& GetShaderTextureEnv(const PropertySheet* sheet, int name, int dimension, int* source)
    {
        if (IsBuiltinPropertyName(name))
        {
            TexEnv* env = GetBuiltinTexEnv(name);
            // A built-in environment that does not fit leads straight to the default one; no sheet
            // is asked.
            if (Fits(env, dimension))
                return Report(source, kPropertySourceBuiltin), *env;
        }
        else if (name != -1)
        {
            if (TexEnv* env = sheet ? sheet->FindTextureEnv(name) : nullptr)
            {
                if (Fits(env, dimension))
                    return Report(source, kPropertySourceSheet), *env;
                // Reached when the sheet has the property but its texture is missing or of another
                // dimension. The property's own default name is then tried, in the built-in table
                // or the global sheet according to its tag, before the global sheet is asked for
                // the original name.
                const int fallback = env->m_DefaultName;
                if (IsBuiltinPropertyName(fallback))
                {
                    TexEnv* builtin = GetBuiltinTexEnv(fallback);
                    if (Fits(builtin, dimension))
                        return Report(source, kPropertySourceBuiltin), *builtin;
                }
                else if (fallback != -1 && s_GlobalProperties)
                {
                    TexEnv* global = s_GlobalProperties->FindTextureEnv(fallback);
                    if (Fits(global, dimension))
                        return Report(source, kPropertySourceGlobal), *global;
                }
            }
            TexEnv* global = s_GlobalProperties ? s_GlobalProperties->FindTextureEnv(name) : nullptr;
            if (Fits(global, dimension))
                return Report(source, kPropertySourceGlobal), *global;
        }
        Report(source, kPropertySourceNotFound);
        // A reference is returned in any case, so callers learn from source and not from a null
        // that nothing was found.
        return GetDefaultTexEnv(dimension);
    }

    std::pair<int, int> GetShaderTextureInfo(const PropertySheet* sheet, int name)
    {
        const TexEnv* env = nullptr;
        if (IsBuiltinPropertyName(name))
            env = GetBuiltinTexEnv(name);
        else if (name != -1)
        {
            env = sheet ? sheet->FindTextureEnv(name) : nullptr;
            if (env == nullptr && s_GlobalProperties)
                env = s_GlobalProperties->FindTextureEnv(name);
        }
        // Neither the texture id nor the default name is considered: an entry with no texture
        // still reports its own fields, and the pair of -1 means that no entry exists.
        return env ? std::make_pair(env->m_TexDim, env->m_TexGen) : std::make_pair(-1, -1);
    }

    int GetShaderBufferValue(const PropertySheet* sheet, int name, int* source)
    {
        if (name == -1)
            return Report(source, kPropertySourceNoName), 0;
        // There is no built-in branch for buffers. A handle of 0 in the sheet counts as absent, so
        // the global sheet gets its turn.
        if (const int handle = sheet ? sheet->GetBuffer(name) : 0)
            return Report(source, kPropertySourceSheet), handle;
        if (const int handle = s_GlobalProperties ? s_GlobalProperties->GetBuffer(name) : 0)
            return Report(source, kPropertySourceGlobal), handle;
        return Report(source, kPropertySourceNotFound), 0;
    }

    float ResolvePassValue(const ParserValue& value, const PropertySheet* sheet)
    {
        // The literal counts only without a reference: a value of 0.5 with ref -1 gives 0.5, but
        // with a reference that resolves nowhere the result is 0, not 0.5.
        return value.ref == -1 ? value.val : GetShaderPropertyValue(sheet, value.ref);
    }

    Vector4f ResolvePassVector(const PassVector& vector, const PropertySheet* sheet)
    {
        // A reference for the whole vector takes precedence over the four components, each of
        // which may otherwise be a literal or a reference of its own.
        if (vector.ref != -1)
            return GetShaderVectorValue(sheet, vector.ref);
        return Vector4f(ResolvePassValue(vector.x, sheet), ResolvePassValue(vector.y, sheet),
                        ResolvePassValue(vector.z, sheet), ResolvePassValue(vector.w, sheet));
    }

    // ---- globals ----

    void InitializeGlobals()
    {
        // Repeated calls return here, so the global sheet and the defaults are built once until a
        // clean-up resets the flag.
        if (s_GlobalsInitialized)
            return;
        s_GlobalsInitialized = true;
        s_GlobalMaximumLOD = INT_MAX;
        s_GlobalProperties = new PropertySheet();
        for (int dimension = 0; dimension <= Nerra::kTexDimAny; ++dimension)
        {
            TexEnv* env = new TexEnv();
            // Each default carries its own index as both dimensions, so a caller who falls back to
            // it still sees the dimension that was asked for.
            env->m_TexDim = env->m_PropDim = dimension;
            s_DefaultTexEnvs[dimension] = env;
        }
    }

    void CleanupGlobalProperties()
    {
        // Gives up the reference held here instead of deleting the sheet, which is reference
        // counted and may have other holders.
        ThreadSharedObject::Release(s_GlobalProperties);
        s_GlobalProperties = nullptr;
        for (TexEnv*& env : s_DefaultTexEnvs)
        {
            DestroyTexEnv(env);
            // The slot must be null again, since GetDefaultTexEnv takes a null slot as the sign to
            // rebuild. References it handed out earlier end with this clean-up.
            env = nullptr;
        }
        s_GlobalsInitialized = false;
    }

    PropertySheet* GetGlobalProperties()
    {
        // Null before InitializeGlobals and after the clean-up; the resolving functions above test
        // for that.
        return s_GlobalProperties;
    }

    // This look-up and the next dereference the global sheet directly, so they may be called only
    // between InitializeGlobals and the clean-up.
    const float* FindGlobalFloat(int name) { return GetGlobalProperties()->FindFloat(name); }

    const int* FindGlobalBuffer(int name) { return GetGlobalProperties()->FindBuffer(name); }

    TexEnv& GetDefaultTexEnv(int dimension)
    {
        // A dimension outside the table is answered with the entry for kTexDimNone, which keeps
        // the index in range.
        if (dimension < 0 || dimension > Nerra::kTexDimAny)
            dimension = Nerra::kTexDimNone;
        // The first request may come before any set-up; the call then also creates the global
        // sheet and resets the maximum LOD.
        if (s_DefaultTexEnvs[dimension] == nullptr)
            InitializeGlobals();
        return *s_DefaultTexEnvs[dimension];
    }

    int GetGlobalMaximumLOD()
    {
        return s_GlobalMaximumLOD;
    }

    void SetGlobalMaximumLOD(int lod)
    {
        // Takes effect only until InitializeGlobals next builds the globals, which puts INT_MAX
        // back, so a limit set before that is lost.
        s_GlobalMaximumLOD = lod;
    }
}
