/*
 * Gathers the parameters a shader program uses and packs their current values into one byte
 * buffer. The Add methods append to lists, MakeReady sorts the value lists by name and builds the
 * table FindParam searches, and PrepareValues writes own values, constant buffer values, textures
 * and buffers, in that order. The buffer carries no names, so a reader has to walk the same lists
 * in the same order. An optional collector notes where values taken from shared state landed in
 * it.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderProgramCalls.h"

#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Nerra
{
    namespace
    {
        // Low half of a lookup position: this value means the program's own list, any other a
        // constant buffer index. The high half is the index within that list, so entry 5 of
        // constant buffer 2 is 0x00050002 and entry 3 of the own list 0x0003FFFF. Neither index
        // may outgrow its 16 bits.
        const uint32_t kOwnList = 0xFFFFu;

        bool FromSharedState(int source)
        {
            return source == Prismal::kPropertySourceGlobal || source == Prismal::kPropertySourceBuiltin;
        }

        bool Collects(int source)
        {
            return FromSharedState(source) || source == Prismal::kPropertySourceNotFound;
        }

        void CollectName(GpuProgramParameterCollector* collector, int name, int bytes)
        {
            // The insert succeeds only for a name the collector doesn't have yet, so a property
            // used several times adds its bytes once.
            if (collector && !Prismal::IsBuiltinPropertyName(name) && collector->names.insert(name).second)
                collector->valueBytes += bytes;
        }

        int Offset(const uint8_t* at, const uint8_t* bufferStart) { return int(at - bufferStart); }
    }

    GpuProgramParameters::GpuProgramParameters() = default;

    // cbIndex is a position in m_ConstantBuffers, so AddConstantBuffer has to run before
    // parameters are added to that buffer; an index with no buffer yet lands in the program's own
    // list, as -1 does.
    GpuProgramParameters::ValueParameterArray& GpuProgramParameters::ListFor(int cbIndex)
    {
        if (cbIndex >= 0 && size_t(cbIndex) < m_ConstantBuffers.size())
            return m_ConstantBuffers[size_t(cbIndex)].valueParams;
        return m_ValueParams;
    }

    void GpuProgramParameters::Added(int location, int cbIndex)
    {
        if (cbIndex < 0)
            m_HighestLocation = std::max(m_HighestLocation, location);
    }

    void GpuProgramParameters::AddVectorParam(int location, int type, int columns, const char* name, int cbIndex,
                                              GpuProgramParameterCollector* collector)
    {
        int instance = 0;
        // Per-instance built-ins go into a fixed table, vectors after the matrices, and return
        // before any list, size or status changes. They take no room in the value buffer, and
        // PrepareValues doesn't write them.
        if (GetShaderInstanceVectorParamIndex(name, instance))
        {
            BuiltinShaderParamIndex& entry = m_BuiltinParams.entries[kShaderInstanceMatCount + instance];
            entry.gpuIndex = location;
            entry.rows = 1;
            entry.cols = uint16_t(columns);
            entry.cbID = cbIndex;
            Added(location, cbIndex);
            return;
        }
        const int id = InternPropertyName(name);
        ListFor(cbIndex).push_back(ValueParameter{id, location, 1, type, 1, uint8_t(columns)});
        m_ValuesSize += kVectorValueBytes;
        // Makes the next PrepareValues sort again, which may change the layout: buffers packed
        // earlier, and offsets collected for them, fit only the former order.
        m_Status = kStatusChanged;
        Added(location, cbIndex);
        CollectName(collector, id, kVectorValueBytes);
    }

    void GpuProgramParameters::AddMatrixParam(int location, const char* name, int rows, int columns, int cbIndex,
                                              GpuProgramParameterCollector* collector, int matrixStride)
    {
        int instance = 0;
        if (GetShaderInstanceMatrixParamIndex(name, instance))
        {
            BuiltinShaderParamIndex& entry = m_BuiltinParams.entries[instance];
            entry.gpuIndex = location;
            entry.rows = uint16_t(rows);
            entry.cols = uint16_t(columns);
            entry.cbID = cbIndex;
            entry.matrixStride = cbIndex >= 0 ? matrixStride : 0;
            Added(location, cbIndex);
            return;
        }
        const int id = InternPropertyName(name);
        ListFor(cbIndex).push_back(ValueParameter{id, location, 1, kShaderParamFloat, uint8_t(rows), uint8_t(columns)});
        m_ValuesSize += kMatrixValueBytes;
        m_Status = kStatusChanged;
        Added(location, cbIndex);
        CollectName(collector, id, kMatrixValueBytes);
    }

    void GpuProgramParameters::AddTextureParam(int location, int samplerUnit, const char* name, int dimension,
                                               GpuProgramParameterCollector* collector)
    {
        const int id = InternPropertyName(name);
        m_TextureParams.push_back(TextureParameter{id, location, samplerUnit, dimension});
        m_ValuesSize += kTextureValueBytes;
        m_Status = kStatusChanged;
        CollectName(collector, id, kTextureValueBytes);
    }

    void GpuProgramParameters::AddBufferParam(int location, const char* name, GpuProgramParameterCollector* collector)
    {
        const int id = InternPropertyName(name);
        m_BufferParams.push_back(BufferParameter{id, location});
        m_ValuesSize += kBufferValueBytes;
        m_Status = kStatusChanged;
        CollectName(collector, id, kBufferValueBytes);
    }

    void GpuProgramParameters::AddConstantBuffer(int name, int size, int bindIndex)
    {
        ConstantBuffer buffer{name, ValueParameterArray(kMemDynamicArray), size, bindIndex};
        m_ConstantBuffers.push_back(buffer);
        m_Status = kStatusChanged;
    }

    // The order of steps matters: each list is sorted before its entries go into the lookup, which
    // stores indices into the sorted lists. Own parameters enter ahead of those in constant
    // buffers and the last sort is stable, so a name present in both is found in the own list
    // first.
    void GpuProgramParameters::MakeReady()
    {
        if (m_Status == kStatusChanged)
        {
            auto byName = [](const ValueParameter& a, const ValueParameter& b) { return a.name < b.name; };
            m_Lookup.clear();
            std::stable_sort(m_ValueParams.begin(), m_ValueParams.end(), byName);
            for (size_t i = 0; i < m_ValueParams.size(); ++i)
                m_Lookup.push_back(NameToPosition{m_ValueParams[i].name, kOwnList | (uint32_t(i) << 16)});
            for (size_t cb = 0; cb < m_ConstantBuffers.size(); ++cb)
            {
                ValueParameterArray& params = m_ConstantBuffers[cb].valueParams;
                std::stable_sort(params.begin(), params.end(), byName);
                for (size_t i = 0; i < params.size(); ++i)
                    m_Lookup.push_back(NameToPosition{params[i].name, uint32_t(cb) | (uint32_t(i) << 16)});
            }
            std::stable_sort(m_Lookup.begin(), m_Lookup.end(),
                             [](const NameToPosition& a, const NameToPosition& b) { return a.name < b.name; });
        }
        m_Status = kStatusReady;
    }

    // Reads the table of the last MakeReady, so parameters added since are not found. The first
    // match wins. cbIndex is written only on a match, with -1 for the own list. The pointer leads
    // into a list that adding or sorting may rearrange, so it isn't for keeping.
    const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(int name, int* cbIndex) const
    {
        for (const NameToPosition& entry : m_Lookup)
        {
            if (entry.name != name)
                continue;
            const uint32_t list = entry.position & 0xFFFFu;
            const size_t index = entry.position >> 16;
            if (cbIndex)
                *cbIndex = list == kOwnList ? -1 : int(list);
            if (list == kOwnList)
                return index < m_ValueParams.size() ? &m_ValueParams[index] : nullptr;
            if (list >= m_ConstantBuffers.size() || index >= m_ConstantBuffers[list].valueParams.size())
                return nullptr;
            return &m_ConstantBuffers[list].valueParams[index];
        }
        return nullptr;
    }

    const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(int name, int dimension) const
    {
        for (const TextureParameter& param : m_TextureParams)
            if (param.name == name && param.dimension == dimension)
                return &param;
        return nullptr;
    }

    // Writes one record per parameter and moves out past it, so the next call continues where this
    // one stopped. Values go through memcpy because a matrix record, 4 bytes plus 4 per float, can
    // leave the next one aligned to no more than four bytes.
    void GpuProgramParameters::WriteValues(const ValueParameterArray& params, const Prismal::PropertySheet* sheet,
                                           uint8_t*& out, const uint8_t* bufferStart,
                                           GpuProgramParameterCollector* collector) const
    {
        for (const ValueParameter& param : params)
        {
            int source = Prismal::kPropertySourceSheet;
            if (param.rows != 1 || param.arraySize > 1)
            {
                // At least 16 floats are asked for, even for a 3x4 matrix with its 12. What comes
                // back is limited to 16 and written after its count, so 12 delivered floats take 4
                // + 48 = 52 bytes, and none delivered leaves just the count.
                const int requested = std::max(16, int(param.rows) * param.arraySize * int(param.cols));
                int delivered = 0;
                const float* values = Prismal::GetShaderMatrixValue(sheet, param.name, requested, delivered, &source);
                delivered = std::clamp(delivered, 0, 16);
                const int32_t count = delivered;
                std::memcpy(out, &count, 4);
                std::memcpy(out + 4, values, size_t(delivered) * 4);
                // The offset skips the count and points at the first float. A null address marks a
                // value that was not found.
                if (collector && Collects(source))
                    collector->matrices.push_back(GpuProgramParameterCollector::ValueEntry{
                        param.name, FromSharedState(source) ? values : nullptr, Offset(out + 4, bufferStart)});
                out += 4 + 4 * delivered;
            }
            else if (param.cols == 1)
            {
                const float value = Prismal::GetShaderPropertyValue(sheet, param.name, &source);
                // A lone float is padded with zeros to four words, so it advances the buffer as
                // far as a vector does.
                const float words[4] = {value, 0.0f, 0.0f, 0.0f};
                std::memcpy(out, words, sizeof(words));
                if (collector && Collects(source))
                {
                    // value is a local copy, so the address of the shared float has to be looked
                    // up; for a built-in it is the x of the vector of that name.
                    const void* address = nullptr;
                    if (source == Prismal::kPropertySourceGlobal)
                        address = Prismal::FindGlobalFloat(param.name);
                    else if (source == Prismal::kPropertySourceBuiltin)
                        address = &Prismal::GetShaderVectorValue(sheet, param.name).x;
                    collector->floats.push_back(
                        GpuProgramParameterCollector::ValueEntry{param.name, address, Offset(out, bufferStart)});
                }
                out += kVectorValueBytes;
            }
            else
            {
                const Vector4f& value = Prismal::GetShaderVectorValue(sheet, param.name, &source);
                std::memcpy(out, &value.x, kVectorValueBytes);
                if (collector && Collects(source))
                    collector->vectors.push_back(GpuProgramParameterCollector::ValueEntry{
                        param.name, FromSharedState(source) ? &value.x : nullptr, Offset(out, bufferStart)});
                out += kVectorValueBytes;
            }
        }
    }

    // Collected offsets count from bufferStart, not output: a vector written first into an output
    // 256 bytes in is noted at 256. output must have room for all records. The return value is the
    // end of what was written, which can't be told beforehand since matrix records vary in length.
    // missing is set to true for a texture not found and never cleared, so the caller must
    // initialise it.
    uint8_t* GpuProgramParameters::PrepareValues(const Prismal::PropertySheet* sheet, uint8_t* output,
                                                 const uint8_t* bufferStart, GpuProgramParameterCollector* collector,
                                                 bool* missing)
    {
        if (m_Status != kStatusReady)
            MakeReady();
        uint8_t* out = output;
        WriteValues(m_ValueParams, sheet, out, bufferStart, collector);
        for (const ConstantBuffer& buffer : m_ConstantBuffers)
            WriteValues(buffer.valueParams, sheet, out, bufferStart, collector);

        for (const TextureParameter& param : m_TextureParams)
        {
            int source = Prismal::kPropertySourceSheet;
            Prismal::TexEnv& env = Prismal::GetShaderTextureEnv(sheet, param.name, param.dimension, &source);
            TextureBindingRecord record;
            Prismal::PrepareTexEnvBinding(env, 0, -1, sheet, record);
            std::memcpy(out, &record, sizeof(record));
            if (source == Prismal::kPropertySourceNotFound && missing)
                *missing = true;
            if (collector)
            {
                // The companion vector, "_MainTex_ST" for "_MainTex", can come from another place
                // than the texture, so its source is queried separately; its value isn't used
                // here.
                const std::string companion = std::string(GetPropertyNameString(param.name)) + "_ST";
                const int companionName = InternPropertyName(companion.c_str());
                int companionSource = Prismal::kPropertySourceSheet;
                Prismal::GetShaderVectorValue(sheet, companionName, &companionSource);
                // Bit 0 stands for a texture from shared state, bit 1 for such a companion: a
                // sheet texture with a global companion gives 2. With neither, the texture isn't
                // collected, even when it was not found.
                const uint32_t flags = (FromSharedState(source) ? 1u : 0u) | (FromSharedState(companionSource) ? 2u : 0u);
                if (flags)
                    collector->textures.push_back(GpuProgramParameterCollector::TextureEntry{
                        param.name, companionName, &env, param.dimension, Offset(out, bufferStart), flags});
            }
            out += kTextureValueBytes;
        }

        for (const BufferParameter& param : m_BufferParams)
        {
            int source = Prismal::kPropertySourceSheet;
            const int32_t id = Prismal::GetShaderBufferValue(sheet, param.name, &source);
            std::memcpy(out, &id, 4);
            // Narrower than Collects: a built-in source isn't noted for buffers.
            if (collector && (source == Prismal::kPropertySourceGlobal || source == Prismal::kPropertySourceNotFound))
                collector->buffers.push_back(GpuProgramParameterCollector::ValueEntry{
                    param.name,
                    source == Prismal::kPropertySourceGlobal ? Prismal::FindGlobalBuffer(param.name) : nullptr,
                    Offset(out, bufferStart)});
            out += kBufferValueBytes;
        }
        return out;
    }

    void ApplyTextureBinding(GfxDevice& device, int unit, int samplerUnit, const TextureBindingRecord& record)
    {
        device.SetTexture(kShaderFragment, unit, samplerUnit, record.textureID, record.GetDimension(), record.mipBias);
        // Only units 0 to 7 get a transform; a texture on unit 9, say, is bound without one.
        if (unit >= 0 && unit < 8)
            device.SetTextureTransform(unit, record.GetDimension(), record.GetTexGen(), record.IsIdentityMatrix(),
                                       record.matrix);
    }
}
