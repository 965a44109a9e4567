#pragma once
// The built-in shader parameter names that property names resolve to tagged ids. The name tables are the
// device's: it defines these functions (BuiltinShaderParams.cpp), which take no device.

#include <cstdint>

namespace Nerra
{
    // Tags in the top two bits of a property id; the low 30 bits are the index in the tagged table.
    enum : uint32_t
    {
        kShaderPropBuiltinVectorTag = 0x40000000u,
        kShaderPropBuiltinMatrixTag = 0x80000000u,
        kShaderPropBuiltinTexEnvTag = 0xC0000000u,
        kShaderPropBuiltinIndexMask = 0x3FFFFFFFu,
    };

    // Lookups in the sorted name tables (built on the first call); false when the name is not there.
    bool GetBuiltinVectorParamIndex(const char* name, int& index);
    bool GetBuiltinMatrixParamIndex(const char* name, int& index);
    bool GetBuiltinTexEnvParamIndex(const char* name, int& index);
    // Frees the tables; a later lookup builds them again.
    void CleanupBuiltinShaderParamNames();
    // The name of a tagged id, or null when the id carries no tag; "<noninit>" for -1.
    const char* GetBuiltinParamNameForID(int id);
}
