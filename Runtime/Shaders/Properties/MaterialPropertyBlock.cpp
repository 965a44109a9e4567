/*
 * Holds the block operations that convert colours or overwrite stored values. A replacement writes
 * over the words at the descriptor's offset, so no other descriptor's offset changes.
 */
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Log.h"

void MaterialPropertyBlock::AddColor(int name, const ColorRGBAf& colour)
{
    const ColorRGBAf value = IsLinear() ? GammaToLinearSpace(colour) : colour;
    // Four floats are read from r onwards, which relies on r, g, b and a lying next to each other
    // in that order.
    AddProperty(name, &value.r, 1, 4, 1);
}

void MaterialPropertyBlock::AddMatrix(int name, const Matrix4x4f& matrix)
{
    AddProperty(name, matrix.m_Data, 4, 4, 1);
}

bool MaterialPropertyBlock::GetColor(int name, ColorRGBAf& colour) const
{
    const float* found = FindVector(name);
    if (found == nullptr)
        return false;
    colour = ColorRGBAf(found[0], found[1], found[2], found[3]);
    if (IsLinear())
        colour = LinearToGammaSpace(colour);
    return true;
}

MaterialPropertyBlock::Property* MaterialPropertyBlock::FindForReplace(int name, int rows, int cols, bool& mismatch)
{
    mismatch = false;
    for (Property& p : m_Properties)
    {
        if (p.nameIndex != name)
            continue;
        if (p.rows == rows && p.cols == cols && p.arraySize == 1)
            return &p;
        // The flag separates this null from the one for an absent name; without it the callers
        // would append a second descriptor under the same name.
        ErrorString("The material property is different from already stored property.");
        mismatch = true;
        return nullptr;
    }
    return nullptr;
}

void MaterialPropertyBlock::ReplaceTexture(int name, uint8_t dimension, uint32_t textureID)
{
    bool mismatch;
    Property* found = FindForReplace(name, 1, 1, mismatch);
    if (mismatch)
        return;
    if (found == nullptr)
        return AddTexture(name, textureID, dimension);
    // Copies the id's bits into the float word; an assignment would convert the number and lose
    // the id.
    std::memcpy(&m_Buffer[found->offset], &textureID, sizeof(textureID));
    found->texDim = dimension;
}

void MaterialPropertyBlock::ReplaceVector(int name, const float vector[4])
{
    bool mismatch;
    Property* found = FindForReplace(name, 1, 4, mismatch);
    if (mismatch)
        return;
    if (found == nullptr)
        return AddVector(name, vector);
    for (int i = 0; i < 4; ++i)
        m_Buffer[found->offset + i] = vector[i];
}

void MaterialPropertyBlock::ReplaceComponent(int name, float value, int columns, int index)
{
    // The upper bound of 4 matches the local array below, and index < columns keeps the write
    // inside the property's own words.
    if (columns < 1 || columns > 4 || index < 0 || index >= columns)
        return;
    bool mismatch;
    Property* found = FindForReplace(name, 1, columns, mismatch);
    if (mismatch)
        return;
    if (found != nullptr)
    {
        m_Buffer[found->offset + index] = value;
        return;
    }
    float words[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // For columns 3, index 1 and value 0.5 the new property holds 0, 0.5, 0.
    words[index] = value;
    AddProperty(name, words, 1, uint8_t(columns), 1);
}

void MaterialPropertyBlock::ReplaceColorComponent(int name, float value, int columns, int index)
{
    ReplaceComponent(name, IsLinear() ? GammaToLinearSpaceComponent(index, value) : value, columns, index);
}
