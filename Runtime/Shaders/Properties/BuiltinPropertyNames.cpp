/*
 * Maps built-in shader parameter names to indices and back, and holds the pointer to the current
 * value store. The position of a name in its constant array is its index, which the enums and the
 * value store share. Lookups by name search sorted tables that are built on the first call and
 * also contain alias names. Lookups by index read the constant arrays directly, so they answer
 * with the canonical name and need no tables.
 */
#include "Runtime/Shaders/Properties/BuiltinPropertyNames.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Nerra
{
    namespace
    {
        // The order must match BuiltinShaderVectorParam: _WorldSpaceCameraPos stands at position
        // 35, as kShaderVecWorldSpaceCameraPos says. The first 32 entries are four groups of eight
        // lights, so the position of light 3 is 8 + 3 = 11. A name too few would leave a null
        // pointer at the end, from which AddAll cannot build a string.
        const char* const kVectorNames[kShaderVecCount] = {
            "nerra_LightColor0", "nerra_LightColor1", "nerra_LightColor2", "nerra_LightColor3",
            "nerra_LightColor4", "nerra_LightColor5", "nerra_LightColor6", "nerra_LightColor7",
            "nerra_LightPosition0", "nerra_LightPosition1", "nerra_LightPosition2", "nerra_LightPosition3",
            "nerra_LightPosition4", "nerra_LightPosition5", "nerra_LightPosition6", "nerra_LightPosition7",
            "nerra_SpotDirection0", "nerra_SpotDirection1", "nerra_SpotDirection2", "nerra_SpotDirection3",
            "nerra_SpotDirection4", "nerra_SpotDirection5", "nerra_SpotDirection6", "nerra_SpotDirection7",
            "nerra_LightAtten0", "nerra_LightAtten1", "nerra_LightAtten2", "nerra_LightAtten3",
            "nerra_LightAtten4", "nerra_LightAtten5", "nerra_LightAtten6", "nerra_LightAtten7",
            "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
            "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange", "nerra_Ambient",
            "nerra_LightmapFade",
            "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
            "_LightShadowData", "nerra_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
            "nerra_ShadowSplitSpheres0", "nerra_ShadowSplitSpheres1", "nerra_ShadowSplitSpheres2",
            "nerra_ShadowSplitSpheres3",
            "nerra_ShadowSplitSqRadii", "nerra_ShadowFadeCenterAndType",
            "nerra_SHAr", "nerra_SHAg", "nerra_SHAb", "nerra_SHBr", "nerra_SHBg", "nerra_SHBb", "nerra_SHC",
            "_Time", "_SinTime", "_CosTime", "_PiTime", "nerra_DeltaTime",
            "nerra_4LightPosX0", "nerra_4LightPosY0", "nerra_4LightPosZ0", "nerra_4LightAtten0",
            "nerra_LightmapST", "nerra_FogStart", "nerra_FogEnd", "nerra_FogDensity", "nerra_FogColor",
            "nerra_ColorSpaceGrey", "nerra_NPOTScale",
            "nerra_CameraWorldClipPlanes0", "nerra_CameraWorldClipPlanes1", "nerra_CameraWorldClipPlanes2",
            "nerra_CameraWorldClipPlanes3", "nerra_CameraWorldClipPlanes4", "nerra_CameraWorldClipPlanes5",
            "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
            "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize",
            "nerra_Lightmap_TexelSize", "nerra_LightmapInd_TexelSize", "nerra_LightmapThird_TexelSize",
            "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
            "nerra_RandomRotation16_TexelSize",
            "_glesFFColor",
            "_glesTextureEnvColor0", "_glesTextureEnvColor1", "_glesTextureEnvColor2", "_glesTextureEnvColor3",
            "_glesTextureEnvColor4", "_glesTextureEnvColor5", "_glesTextureEnvColor6", "_glesTextureEnvColor7",
            "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse",
            "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess",
            "_glesAlphaTestReference", "_glesFogColor", "_glesFogParams",
        };

        // Position 5 is _World2Shadow, with its three numbered companions at 6 to 8. The aliases
        // added in Tables use that 5 as a literal, so moving these entries means changing it there
        // too.
        const char* const kMatrixNames[kShaderMatCount] = {
            "nerra_MatrixV", "glstate_matrix_projection", "nerra_MatrixVP", "_WorldToCamera", "_CameraToWorld",
            "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "nerra_LightmapMatrix",
            "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
        };

        const char* const kTexEnvNames[kShaderTexEnvCount] = {
            "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "lightmap",
            "nerra_Lightmap", "nerra_LightmapInd", "nerra_LightmapThird", "_DitherMaskLOD",
            "nerra_RandomRotation16",
        };

        const char* const kInstanceMatrixNames[kShaderInstanceMatCount] = {
            "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
            "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
            "glstate_matrix_texture0", "glstate_matrix_texture1", "glstate_matrix_texture2",
            "glstate_matrix_texture3", "glstate_matrix_texture4", "glstate_matrix_texture5",
            "glstate_matrix_texture6", "glstate_matrix_texture7", "_glesNormalMatrix",
        };

        const char* const kInstanceVectorNames[kShaderInstanceVecCount] = {"nerra_Scale"};

        // Ordered by name alone, so several names can carry the same index.
        struct NameIndex
        {
            std::string name;
            int index;
            bool operator<(const NameIndex& other) const { return name < other.name; }
        };
        typedef std::vector<NameIndex> NameTable;

        struct NameTables
        {
            NameTable vectors, matrices, texEnvs, instanceMatrices, instanceVectors;
        };
        NameTables* s_Tables = nullptr;

        void AddAll(NameTable& table, const char* const* names, int count)
        {
            for (int i = 0; i < count; ++i)
                table.push_back(NameIndex{names[i], i});
        }

        // The number in the name starts at 0 whatever firstIndex is. "glstate_light%d_position"
        // with a first index of 8 gives glstate_light2_position index 10. The formatted name has
        // to fit in 64 characters with its terminator, or it is cut.
        void AddNumbered(NameTable& table, const char* pattern, int count, int firstIndex)
        {
            char name[64];
            for (int i = 0; i < count; ++i)
            {
                std::snprintf(name, sizeof(name), pattern, i);
                table.push_back(NameIndex{name, firstIndex + i});
            }
        }

        NameTables& Tables()
        {
            if (s_Tables)
                return *s_Tables;
            s_Tables = new NameTables();
            NameTables& t = *s_Tables;
            AddAll(t.vectors, kVectorNames, kShaderVecCount);
            // Second names for the first four lights: glstate_light1_diffuse and nerra_LightColor1
            // both give index 1.
            AddNumbered(t.vectors, "glstate_light%d_diffuse", 4, kShaderVecLightColor0);
            AddNumbered(t.vectors, "glstate_light%d_position", 4, kShaderVecLightPosition0);
            AddNumbered(t.vectors, "glstate_light%d_attenuation", 4, kShaderVecLightAtten0);
            AddNumbered(t.vectors, "glstate_light%d_spotDirection", 4, kShaderVecSpotDirection0);
            AddAll(t.matrices, kMatrixNames, kShaderMatCount);
            // The plain name and nerra_World2Shadow0 both give 5, and nerra_World2Shadow3 gives 8.
            t.matrices.push_back(NameIndex{"nerra_World2Shadow", 5});
            AddNumbered(t.matrices, "nerra_World2Shadow%d", 4, 5);
            AddAll(t.texEnvs, kTexEnvNames, kShaderTexEnvCount);
            AddAll(t.instanceMatrices, kInstanceMatrixNames, kShaderInstanceMatCount);
            AddAll(t.instanceVectors, kInstanceVectorNames, kShaderInstanceVecCount);
            // std::string orders by unsigned bytes, as strcmp does.
            for (NameTable* table : {&t.vectors, &t.matrices, &t.texEnvs, &t.instanceMatrices, &t.instanceVectors})
                std::sort(table->begin(), table->end());
            return t;
        }

        // Binary search, which relies on the table having been sorted after its last insertion.
        // The match is case-sensitive, and index is left untouched when the name is null or not
        // found.
        bool Find(const NameTable& table, const char* name, int& index)
        {
            if (name == nullptr)
                return false;
            auto it = std::lower_bound(table.begin(), table.end(), name,
                                       [](const NameIndex& entry, const char* key) { return entry.name < key; });
            // lower_bound stops at the first name not less than the key, which may be a different
            // name, so equality still has to be checked.
            if (it == table.end() || it->name != name)
                return false;
            index = it->index;
            return true;
        }

        // The limit is the size of the array passed in, so a negative index or one past the end
        // gives null.
        template<size_t N>
        const char* NameAt(const char* const (&names)[N], int index)
        {
            return index >= 0 && size_t(index) < N ? names[index] : nullptr;
        }
    }

    // These lookups give the bare table index, without the tag bits that a property id carries.
    bool GetBuiltinVectorParamIndex(const char* name, int& index) { return Find(Tables().vectors, name, index); }
    bool GetBuiltinMatrixParamIndex(const char* name, int& index) { return Find(Tables().matrices, name, index); }
    bool GetBuiltinTexEnvParamIndex(const char* name, int& index) { return Find(Tables().texEnvs, name, index); }
    bool GetShaderInstanceMatrixParamIndex(const char* name, int& index)
    {
        return Find(Tables().instanceMatrices, name, index);
    }
    bool GetShaderInstanceVectorParamIndex(const char* name, int& index)
    {
        return Find(Tables().instanceVectors, name, index);
    }

    void CleanupBuiltinShaderParamNames()
    {
        // Names handed out by index are string literals and stay valid after this.
        delete s_Tables;
        s_Tables = nullptr;
    }

    const char* GetBuiltinVectorParamName(int index) { return NameAt(kVectorNames, index); }
    const char* GetBuiltinMatrixParamName(int index) { return NameAt(kMatrixNames, index); }
    const char* GetBuiltinTexEnvParamName(int index) { return NameAt(kTexEnvNames, index); }
    const char* GetShaderInstanceMatrixParamName(int index) { return NameAt(kInstanceMatrixNames, index); }
    const char* GetShaderInstanceVectorParamName(int index) { return NameAt(kInstanceVectorNames, index); }

    const char* GetBuiltinParamNameForID(int id)
    {
        // Has to come first: the bits of -1 are all set and would otherwise pass as a texture
        // environment tag with index 0x3FFFFFFF.
        if (id == -1)
            return "<noninit>";
        // Unsigned, because ids with the top bit set are negative as int and would fail the
        // comparisons with the tags.
        const uint32_t bits = uint32_t(id);
        const int index = int(bits & kShaderPropBuiltinIndexMask);
        const char* name = nullptr;
        // The tags are tested from the highest down, since a larger tag also passes the smaller
        // tests. 0x80000002 fails the first, passes the second and gives matrix 2, nerra_MatrixVP.
        if (bits >= kShaderPropBuiltinTexEnvTag)
            name = GetBuiltinTexEnvParamName(index);
        else if (bits >= kShaderPropBuiltinMatrixTag)
            name = GetBuiltinMatrixParamName(index);
        else if (bits >= kShaderPropBuiltinVectorTag)
            name = GetBuiltinVectorParamName(index);
        else
            return nullptr;
        // A tagged id whose index lies past its table also reads as "<noninit>": 0xC000000E asks
        // for texture environment 14, while the last one is 13.
        return name ? name : "<noninit>";
    }

    BuiltinShaderParamValues::BuiltinShaderParamValues()
    {
        for (Matrix4x4f& m : m_Matrices)
            m.SetZero();
        // Covers all eight light positions, indices 8 to 15, and sets only x; the other components
        // stay as the Vector4f constructor leaves them.
        for (int i = 0; i < 8; ++i)
            m_Vectors[kShaderVecLightPosition0 + i].x = 1.0f;
    }

    namespace
    {
        // A borrowed pointer: setting it neither copies nor frees a store, so whoever set it must
        // clear it before the store is destroyed.
        BuiltinShaderParamValues* s_CurrentValues = nullptr;
    }

    BuiltinShaderParamValues* GetCurrentBuiltinParamValues() { return s_CurrentValues; }
    void SetCurrentBuiltinParamValues(BuiltinShaderParamValues* values) { s_CurrentValues = values; }
}
