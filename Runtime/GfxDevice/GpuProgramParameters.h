#pragma once
// The uniforms, textures and buffers a GPU program reads, and the flat value buffer a draw lays out
// from a property sheet, the global sheet and the device's built-in values.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Prismal
{
    class PropertySheet;
    class TexEnv;
}

namespace Nerra
{
    class GfxDevice;

    // One texture as a draw binds it: 80 bytes in the value buffer.
    struct TextureBindingRecord
    {
        enum : uint32_t
        {
            kDimensionMask = 0xFu,      // bits 0-3 texture dimension
            kTexGenShift = 4,           // bits 4-7 coordinate-generation mode
            kTexGenMask = 0xF0u,
            kIdentityMatrix = 0x100u,   // bit 8 identity texture matrix
        };

        TextureID textureID;
        uint32_t callerWord = 0;
        float mipBias = 0.0f;
        uint32_t flags = 0;
        float matrix[16] = {};

        int GetDimension() const { return int(flags & kDimensionMask); }
        int GetTexGen() const { return int((flags & kTexGenMask) >> kTexGenShift); }
        bool IsIdentityMatrix() const { return (flags & kIdentityMatrix) != 0; }
    };
    static_assert(sizeof(TextureBindingRecord) == 80, "a texture binding record is 80 bytes");

    enum ShaderParamType
    {
        kShaderParamFloat = 0,
        kShaderParamInt = 1,
        kShaderParamBool = 2,
    };

    // Value bytes each kind of parameter takes in the value buffer.
    enum
    {
        kVectorValueBytes = 16,
        kMatrixValueBytes = 4 + 16 * 4,
        kTextureValueBytes = 80,
        kBufferValueBytes = 4,
    };

    // What a shader gathers while its programs are made (its property names and their value bytes) and
    // what a value preparation records of the values that depend on global or built-in state.
    struct GpuProgramParameterCollector
    {
        std::set<int> names;
        int valueBytes = 0;

        struct ValueEntry
        {
            int name;
            const void* source;   // null when the value was not found
            int offset;           // of the first float in the value buffer
        };
        struct TextureEntry
        {
            int name;
            int companionName;    // "<name>_ST"
            const Prismal::TexEnv* env;
            int dimension;
            int offset;
            uint32_t flags;       // bit 0 texture, bit 1 companion from global or built-in state
        };
        std::vector<ValueEntry> floats, vectors, matrices, buffers;
        std::vector<TextureEntry> textures;
    };

    class GpuProgramParameters
    {
    public:
        struct ValueParameter
        {
            int name;
            int location;
            int arraySize;
            int type;        // ShaderParamType; 0 for matrices
            uint8_t rows;    // 1 for vectors
            uint8_t cols;

            bool IsSingleVector() const { return rows == 1 && arraySize == 1; }
        };
        typedef dynamic_array<ValueParameter> ValueParameterArray;

        struct NameToPosition
        {
            int name;
            uint32_t position;   // low 16 bits constant buffer (0xFFFF own list), high 16 bits index
        };
        struct TextureParameter
        {
            int name;
            int location;
            int samplerUnit;
            int dimension;
        };
        struct BufferParameter
        {
            int name;
            int location;
        };
        struct ConstantBuffer
        {
            int name;
            ValueParameterArray valueParams;
            int size;
            int bindIndex;
        };

        enum Status
        {
            kStatusNew = 0,
            kStatusChanged = 1,
            kStatusReady = 2,
        };

        GpuProgramParameters();

        void AddVectorParam(int location, int type, int columns, const char* name, int cbIndex,
                            GpuProgramParameterCollector* collector);
        void AddMatrixParam(int location, const char* name, int rows, int columns, int cbIndex,
                            GpuProgramParameterCollector* collector, int matrixStride = 0);
        void AddTextureParam(int location, int samplerUnit, const char* name, int dimension,
                             GpuProgramParameterCollector* collector);
        void AddBufferParam(int location, const char* name, GpuProgramParameterCollector* collector);
        // A uniform block: its name id, its size in bytes and its binding index.
        void AddConstantBuffer(int name, int size, int bindIndex);
        void ClearConstantBuffers() { m_ConstantBuffers.clear(); }
        void ReserveConstantBuffers(size_t count) { m_ConstantBuffers.reserve(count); }

        void MakeReady();
        // The record with the name and its constant buffer (-1 for the program's own list), or null.
        const ValueParameter* FindParam(int name, int* cbIndex = nullptr) const;
        const TextureParameter* FindTextureParam(int name, int dimension) const;

        // Writes the value buffer at output (bufferStart is where the whole buffer begins, for the
        // collector's offsets) and answers the end of what was written. missing is set when a texture is
        // found nowhere.
        uint8_t* PrepareValues(const Prismal::PropertySheet* sheet, uint8_t* output, const uint8_t* bufferStart,
                               GpuProgramParameterCollector* collector, bool* missing);

        const ValueParameterArray& GetValueParams() const { return m_ValueParams; }
        const dynamic_array<NameToPosition>& GetLookup() const { return m_Lookup; }
        const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
        const dynamic_array<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
        const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
        const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
        int GetValuesSize() const { return m_ValuesSize; }
        int GetStatus() const { return m_Status; }
        // The highest uniform location any parameter of the program's own list or table uses, -1 none.
        int GetHighestLocation() const { return m_HighestLocation; }

    private:
        ValueParameterArray& ListFor(int cbIndex);
        void Added(int location, int cbIndex);
        void WriteValues(const ValueParameterArray& params, const Prismal::PropertySheet* sheet, uint8_t*& out,
                         const uint8_t* bufferStart, GpuProgramParameterCollector* collector) const;

        ValueParameterArray m_ValueParams{kMemDynamicArray};
        dynamic_array<NameToPosition> m_Lookup{kMemDynamicArray};
        std::vector<TextureParameter> m_TextureParams;
        dynamic_array<BufferParameter> m_BufferParams{kMemDynamicArray};
        std::vector<ConstantBuffer> m_ConstantBuffers;
        BuiltinShaderParamIndices m_BuiltinParams;
        int m_ValuesSize = 0;
        int m_Status = kStatusNew;
        int m_HighestLocation = -1;
    };

    // Binds a record's texture on a unit of the fragment stage; units 0-7 also take its transform.
    void ApplyTextureBinding(GfxDevice& device, int unit, int samplerUnit, const TextureBindingRecord& record);
}
