#pragma once
// The current values of shader properties keyed by property id: floats, vectors, float arrays,
// texture environments with their "_ST" and "_TexelSize" companions, and buffers. Program parameters
// resolve against a sheet, then the global sheet, then the device's built-in values.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Shaders/Properties/ThreadSharedObject.h"

#include <cstddef>
#include <map>
#include <set>

class Texture;

namespace Nerra
{
    class Material;
}

namespace Prismal
{
    struct ParserValue;
    struct PassVector;

    class PropertySheet : public ThreadSharedObject
    {
    public:
        struct TextureProperty
        {
            TexEnv* texEnv = nullptr;
            float* scaleOffsetValue = nullptr;   // the four floats of "<name>_ST"
            float* texelSizeValue = nullptr;     // the four floats of "<name>_TexelSize"
        };
        typedef std::map<int, float> Floats;
        typedef std::map<int, Vector4f> Vectors;
        typedef std::map<int, std::pair<int, int>> FloatArrays;   // offset, count in the storage
        typedef std::map<int, TextureProperty> Textures;
        typedef std::map<int, int> Buffers;

        PropertySheet() = default;
        // A copy with its own texture environments (joining their textures' users) and no owner.
        PropertySheet(const PropertySheet& source);
        ~PropertySheet() override;

        void SetFloat(int name, float value) { m_Floats[name] = value; }
        void SetVector(int name, const float value[4]);
        void SetVectorValues(int name, float x, float y, float z, float w);
        // An absent vector is created as (0, 0, 0, 0) with the one component set.
        void SetVectorComponent(int name, int index, float value);
        void SetFloatArray(int name, int count, const float* values);
        void SetTexture(int name, Texture* texture);
        void SetTextureByID(int name, Nerra::TextureID id, int width, int height, float texelWidth,
                            float texelHeight, float uvScaleX, float uvScaleY);
        void SetTextureWithScaleOffset(int name, Texture* texture, float scaleX, float scaleY, float offsetX,
                                       float offsetY);
        void SetTextureOffset(int name, float x, float y);
        void SetTextureScale(int name, float x, float y);
        void SetTextureScaleOffsetComponent(int name, int index, float value);
        // SetTexture, then the environment gets identity placement (matrix, scale and offset); the
        // environment set.
        TexEnv* SetTextureWithPlacement(Texture* texture, int name);
        void MarkColorProperty(int name) { m_ColorProperties.insert(name); }
        void SetBuffer(int name, int handle) { m_Buffers[name] = handle; }

        // Adds an environment that the sheet then owns, with its companions; an entry already held for the
        // name is destroyed first.
        TextureProperty& AddTexEnv(int name, TexEnv* env);
        TexEnv* FindTextureEnv(int name) const;
        const TextureProperty* FindTextureEntry(int name) const;
        const float* FindFloat(int name) const;
        const Vector4f* FindVector(int name) const;
        // The floats of an array and their count, or null.
        const float* GetFloatArray(int name, int& count) const;
        // The zero handle when absent.
        int GetBuffer(int name) const;
        const int* FindBuffer(int name) const
        {
            Buffers::const_iterator found = m_Buffers.find(name);
            return found == m_Buffers.end() ? nullptr : &found->second;
        }
        bool IsColorProperty(int name) const { return m_ColorProperties.count(name) != 0; }
        // Among floats, vectors, float arrays or textures.
        bool HasProperty(int name) const;
        size_t GetMemorySize() const;

        const Floats& GetFloats() const { return m_Floats; }
        const Vectors& GetVectors() const { return m_Vectors; }
        const FloatArrays& GetFloatArrays() const { return m_FloatArrays; }
        const Textures& GetTextures() const { return m_Textures; }
        const dynamic_array<float>& GetArrayStorage() const { return m_ArrayStorage; }

        Nerra::Material* GetOwner() const { return m_Owner; }
        void SetOwner(Nerra::Material* owner) { m_Owner = owner; }

        // What marks a material's properties changed when a texture's UV scale or mip bias moves under
        // one of its environments; the materials code installs it.
        typedef void (*OwnerChangedCallback)(Nerra::Material* owner);
        static void SetOwnerChangedCallback(OwnerChangedCallback callback);
        static void NotifyOwnerChanged(Nerra::Material* owner);

    private:
        TextureProperty& GetOrCreateTextureEntry(int name);
        void AttachTextureCompanions(int name, TextureProperty& entry);
        float* CompanionVector(const char* name, const Vector4f& initial);
        void AssignTexture(TextureProperty& entry, Texture* texture);
        void WriteScaleOffset(const TextureProperty& entry);
        void CheckDimension(int name, const TextureProperty& entry, const Texture* texture) const;

        Floats m_Floats;
        Vectors m_Vectors;
        FloatArrays m_FloatArrays;
        dynamic_array<float> m_ArrayStorage{kMemDynamicArray};
        Textures m_Textures;
        std::set<int> m_ColorProperties;
        Buffers m_Buffers;
        Nerra::Material* m_Owner = nullptr;
    };

    // Where a resolved value came from.
    enum PropertySource
    {
        kPropertySourceSheet = 0,
        kPropertySourceGlobal = 1,
        kPropertySourceBuiltin = 2,
        kPropertySourceNoName = 3,
        kPropertySourceNotFound = 4,
    };

    // Whether an id carries a device table tag; the device's built-in environment of a texture id (null
    // for other ids, past the table or without a device).
    bool IsBuiltinPropertyName(int name);
    TexEnv* GetBuiltinTexEnv(int name);

    // Resolution of program parameters and state values against a sheet, then the global sheet, then the
    // current device's built-in values; each reports where the value came from when source is given.
    float GetShaderPropertyValue(const PropertySheet* sheet, int name, int* source = nullptr);
    const Vector4f& GetShaderVectorValue(const PropertySheet* sheet, int name, int* source = nullptr);
    // The floats of a matrix value and, in delivered, how many of the requested floats they are.
    const float* GetShaderMatrixValue(const PropertySheet* sheet, int name, int requested, int& delivered,
                                      int* source = nullptr);
    TexEnv& GetShaderTextureEnv(const PropertySheet* sheet, int name, int dimension, int* source = nullptr);
    int GetShaderBufferValue(const PropertySheet* sheet, int name, int* source = nullptr);
    // The global sheet's float or buffer id of that name, or null.
    const float* FindGlobalFloat(int name);
    const int* FindGlobalBuffer(int name);

    // A value's own number when it names no property (-1), else the property's float from the sheet.
    float ResolvePassValue(const ParserValue& value, const PropertySheet* sheet);
    // The whole-vector property's value from the sheet, else the four values resolved one by one.
    Vector4f ResolvePassVector(const PassVector& vector, const PropertySheet* sheet);

    // (texture dimension, coordinate-generation mode), or (-1, -1) when no environment has the name.
    std::pair<int, int> GetShaderTextureInfo(const PropertySheet* sheet, int name);

    // The shader system's process-wide state: the global sheet, the default environment of each
    // dimension and the global maximum LOD. InitializeGlobals runs once; CleanupGlobalProperties frees the
    // sheet and the environments. CleanupGlobals undoes InitializeGlobals and frees the name tables and
    // the parser's state; it and CleanupNameTables are the shader code's (Prismal/ShaderParseDriver.cpp).
    void InitializeGlobals();
    void CleanupGlobalProperties();
    void CleanupGlobals();
    void CleanupNameTables();
    PropertySheet* GetGlobalProperties();
    TexEnv& GetDefaultTexEnv(int dimension);
    int GetGlobalMaximumLOD();
    void SetGlobalMaximumLOD(int lod);
}
