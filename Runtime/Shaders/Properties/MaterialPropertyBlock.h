#pragma once
// A small list of property values laid over a material for one renderer or one draw: descriptors and
// the value words they point into, appended and found by a linear scan. The device lays a block over the
// material's values (SetMaterialProperties).
//
// A block made on the heap is shared by reference count: it starts with one reference, every further
// holder adds one, and the holder whose Release drops the last one frees it (never delete it directly).
// The count changes atomically, so a managed finaliser may release on its own thread.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Shaders/Properties/ThreadSharedObject.h"

#include <cstdint>
#include <cstring>

struct ColorRGBAf;
class Matrix4x4f;

class MaterialPropertyBlock : public ThreadSharedObject
{
public:
    MaterialPropertyBlock() = default;
    MaterialPropertyBlock(const MaterialPropertyBlock&) = delete;
    MaterialPropertyBlock& operator=(const MaterialPropertyBlock&) = delete;

    struct Property
    {
        int32_t nameIndex;
        uint8_t rows;
        uint8_t cols;
        uint8_t texDim;
        int32_t arraySize;
        int32_t offset;
    };
    static_assert(sizeof(Property) == 16, "a descriptor is 16 bytes");

    // Appends a descriptor at the current value count and rows x columns x arraySize value words.
    void AddProperty(int name, const float* data, uint8_t rows, uint8_t cols, int arraySize)
    {
        const uint16_t words = uint16_t(rows * cols);
        const size_t count = size_t(words) * size_t(arraySize > 0 ? arraySize : 0);
        if (m_Properties.size() == m_Properties.capacity())
            m_Properties.reserve(m_Properties.empty() ? 1 : m_Properties.capacity() * 2);
        m_Properties.push_back(Property{name, rows, cols, 0, arraySize, int32_t(m_Buffer.size())});
        const size_t at = m_Buffer.size();
        m_Buffer.reserve(at + count);
        m_Buffer.resize_uninitialized(at + count);
        for (size_t i = 0; i < count; ++i)
            m_Buffer[at + i] = data[i];
    }
    void AddFloat(int name, float value) { AddProperty(name, &value, 1, 1, 1); }
    void AddVector(int name, const float vector[4]) { AddProperty(name, vector, 1, 4, 1); }
    // r, g and b go to linear space first when rendering is linear, whatever the shader declares.
    void AddColor(int name, const ColorRGBAf& colour);
    void AddMatrix(int name, const Matrix4x4f& matrix);
    // A texture of a dimension: one value word holding its id.
    void AddTexture(int name, uint32_t textureID, uint8_t dimension)
    {
        float word;
        static_assert(sizeof(word) == sizeof(textureID), "an id fits a value word");
        std::memcpy(&word, &textureID, sizeof(word));
        AddProperty(name, &word, 1, 1, 1);
        m_Properties.back().texDim = dimension;
    }

    // The value words of the first property with this name and shape, or null.
    const float* FindProperty(int name, int rows, int cols) const
    {
        for (const Property& p : m_Properties)
            if (p.nameIndex == name && p.rows == rows && p.cols == cols)
                return &m_Buffer[p.offset];
        return nullptr;
    }

    const float* FindFloat(int name) const { return FindProperty(name, 1, 1); }
    const float* FindVector(int name) const { return FindProperty(name, 1, 4); }
    // A 1 x 4 property, back in gamma space when rendering is linear; false when absent.
    bool GetColor(int name, ColorRGBAf& colour) const;

    // Each finds the first descriptor of the name and overwrites it, or appends when there is none; a
    // descriptor of another shape logs an error and changes nothing.
    void ReplaceTexture(int name, uint8_t dimension, uint32_t textureID);
    void ReplaceVector(int name, const float vector[4]);
    // Word index of a 1 x columns property; a new one holds zeros elsewhere.
    void ReplaceComponent(int name, float value, int columns, int index);
    void ReplaceFloat(int name, float value) { ReplaceComponent(name, value, 1, 0); }
    // The component goes to linear space when rendering is linear; alpha (index 3) is never converted.
    void ReplaceColorComponent(int name, float value, int columns, int index);

    // Replaces this block's descriptors and values with copies of the other's; the reference count stays.
    void CopyFrom(const MaterialPropertyBlock& other)
    {
        if (&other == this)
            return;
        m_Properties = other.m_Properties;
        m_Buffer = other.m_Buffer;
    }

    void Clear()
    {
        m_Properties.clear();
        m_Buffer.clear();
    }
    bool IsEmpty() const { return m_Properties.empty(); }

    const dynamic_array<Property>& GetProperties() const { return m_Properties; }
    const dynamic_array<float>& GetBuffer() const { return m_Buffer; }

private:
    // The first descriptor of the name, or null; logs the mismatch and answers null through mismatch
    // when it has another shape than rows x columns x 1.
    Property* FindForReplace(int name, int rows, int cols, bool& mismatch);

    dynamic_array<Property> m_Properties;
    dynamic_array<float> m_Buffer;
};
