/*
 * Holds helpers for GLES rendering: render-state codes turned into GL enums, bookkeeping of GL
 * buffer memory, a pool of uniform buffers, cached program binding and the lookup of extension
 * functions. In the pool, Get creates a buffer, Find gives its index and sets its slot, SetData
 * changes the CPU copy, and Commit sends changed copies to GL and binds them. Program binding
 * relies on one shared DeviceStateGLES20, which stays right only if programs are switched through
 * UseProgramCached and forgotten through ForgetActiveProgram when deleted.
 */
#include "Runtime/GfxDevice/GLESUtilities.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/ShaderProgramCalls.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/StateValue.h"

#include <EGL/egl.h>

#include <cstring>

namespace Nerra
{
    namespace
    {
        // Interned at program start.
        const int s_FFTransformBlockName = InternPropertyName("_ffTransform");
        const int s_FFUVTransformBlockName = InternPropertyName("_ffUVTransform");

        // The result is a number in pointer form, not an address to read: buffer 5 gets
        // 0xC0000005. Registering and unregistering have to use the same key to meet.
        void* BufferAllocationKey(GLuint buffer) { return reinterpret_cast<void*>(uintptr_t(buffer | 0xC0000000u)); }

        // The tables are indexed by the engine's codes, so their order has to follow the enums.
        // Entry 0 doubles as the fallback in CodeToGL.
        const GLenum kCompareGL[kFuncCount] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                               GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
        const GLenum kBlendGL[kBlendCount] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR,
                                              GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA,
                                              GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
        const GLenum kBlendOpGL[kBlendOpCount] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,
                                                  GL_MAX};
        const GLenum kStencilOpGL[kStencilOpCount] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT,
                                                      GL_INCR_WRAP, GL_DECR_WRAP};

        // A code outside the table, negative or too large, gives entry 0: GL_ALWAYS for
        // comparisons, GL_ZERO for blend factors, GL_FUNC_ADD for blend operations and GL_KEEP for
        // stencil operations.
        template<size_t N>
        GLenum CodeToGL(const GLenum (&table)[N], int code)
        {
            return table[code >= 0 && size_t(code) < N ? code : 0];
        }
    }

    GLenum CompareFunctionToGL(int code) { return CodeToGL(kCompareGL, code); }
    GLenum BlendFactorToGL(int code) { return CodeToGL(kBlendGL, code); }
    GLenum BlendOpToGL(int code) { return CodeToGL(kBlendOpGL, code); }
    GLenum StencilOpToGL(int code) { return CodeToGL(kStencilOpGL, code); }

    void ResolveCombinerConstantColor(const ShaderTextureStage& stage, const Prismal::PropertySheet* sheet,
                                      float color[4])
    {
        const Vector4f value = Prismal::ResolvePassVector(stage.constantColor, sheet);
        color[0] = value.x, color[1] = value.y, color[2] = value.z, color[3] = value.w;
    }

    void RegisterGLBufferAllocation(GLuint buffer, size_t size, const void* owner, const char* file, int line)
    {
        if (buffer != 0)
            RegisterExternalAllocation(BufferAllocationKey(buffer), size, const_cast<void*>(owner), file, line);
    }

    void UnregisterGLBufferAllocation(GLuint buffer)
    {
        if (buffer != 0)
            UnregisterExternalAllocation(BufferAllocationKey(buffer));
    }

    int GetFFTransformBlockNameID() { return s_FFTransformBlockName; }
    int GetFFUVTransformBlockNameID() { return s_FFUVTransformBlockName; }

    ConstantBufferPool::~ConstantBufferPool()
    {
        // The GL buffers go with the context; only the CPU copies are ours to free here.
        for (Record& record : m_Records)
            FreeMemory(record.data, kMemGfxDevice);
    }

    // Answers the key and not an index; Find turns the name and size into an index. The size is
    // part of the key, so one name with two sizes gets two buffers. m_Records and m_Keys grow
    // together and have to stay parallel.
    uint32_t ConstantBufferPool::Get(int nameID, int size)
    {
        const uint32_t key = MakeKey(nameID, size);
        for (uint32_t existing : m_Keys)
            if (existing == key)
                return key;
        Record record;
        // At least one byte is allocated, so a record of size 0 still has memory of its own.
        record.data = static_cast<uint8_t*>(AllocateMemory(size_t(size > 0 ? size : 1), kMemGfxDevice));
        std::memset(record.data, 0, size_t(size > 0 ? size : 1));
        gGL.GenBuffers(1, &record.buffer);
        gGL.BindBuffer(GL_UNIFORM_BUFFER, record.buffer);
        gGL.BufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
        record.bindIndex = -1;
        // Starts dirty, so the first Commit uploads the zeroed copy even if SetData was not
        // called.
        record.dirty = true;
        RegisterGLBufferAllocation(record.buffer, size_t(size), this, __FILE__, __LINE__);
        m_Records.push_back(record);
        m_Keys.push_back(key);
        return key;
    }

    // A negative bindIndex is a plain lookup and leaves the slot set earlier as it is.
    int ConstantBufferPool::Find(int nameID, int bindIndex, int size)
    {
        const uint32_t key = MakeKey(nameID, size);
        for (size_t i = 0; i < m_Keys.size(); ++i)
            if (m_Keys[i] == key)
            {
                if (bindIndex >= 0)
                    m_Records[i].bindIndex = int16_t(bindIndex);
                return int(i);
            }
        return -1;
    }

    // Records without a slot are still uploaded by Commit when dirty, but no longer bound. m_Bound
    // is left alone, because the GL bindings themselves do not change here.
    void ConstantBufferPool::ResetBindings()
    {
        for (Record& record : m_Records)
            record.bindIndex = -1;
    }

    void ConstantBufferPool::SetData(int index, int offset, const void* source, int length)
    {
        if (index < 0 || size_t(index) >= m_Records.size() || source == nullptr || offset < 0 || length <= 0)
            return;
        const uint32_t size = m_Keys[index] >> 16;
        // Subtracting avoids an overflow that offset + length could have. With size 64, offset 48
        // and length 32, only 16 bytes are left and the call does nothing.
        if (uint32_t(offset) > size || uint32_t(length) > size - uint32_t(offset))
            return;
        Record& record = m_Records[index];
        uint8_t* destination = record.data + offset;
        // Equal data leaves the record clean, which spares the next Commit an upload.
        if (std::memcmp(destination, source, size_t(length)) == 0)
            return;
        std::memcpy(destination, source, size_t(length));
        record.dirty = true;
    }

    // Uploads the whole buffer of each dirty record, however little of it changed. Binding is a
    // separate step, so a clean record is still bound when its slot holds another buffer.
    void ConstantBufferPool::Commit()
    {
        for (size_t i = 0; i < m_Records.size(); ++i)
        {
            Record& record = m_Records[i];
            if (record.dirty)
            {
                gGL.BindBuffer(GL_UNIFORM_BUFFER, record.buffer);
                gGL.BufferData(GL_UNIFORM_BUFFER, GLsizeiptr(m_Keys[i] >> 16), record.data, GL_DYNAMIC_DRAW);
            }
            const int slot = record.bindIndex;
            if (slot >= 0 && slot < kBindingSlots && m_Bound[slot] != record.buffer && gGLExt->BindBufferBase)
            {
                gGLExt->BindBufferBase(GL_UNIFORM_BUFFER, GLuint(slot), record.buffer);
                m_Bound[slot] = record.buffer;
            }
            record.dirty = false;
        }
    }

    void ConstantBufferPool::Clear()
    {
        // The slots have to be forgotten along with the buffers: GL may reuse a deleted name, and
        // a stale entry would then make Commit skip a bind that is needed.
        for (GLuint& bound : m_Bound)
            bound = 0;
        for (Record& record : m_Records)
        {
            FreeMemory(record.data, kMemGfxDevice);
            record.data = nullptr;
            DeleteRegisteredGLBuffer(record.buffer);
        }
        m_Records.clear();
        m_Keys.clear();
    }

    // Sets the caller's variable to 0, so a second call with it does nothing.
    void DeleteRegisteredGLBuffer(GLuint& buffer)
    {
        if (buffer == 0)
            return;
        UnregisterGLBufferAllocation(buffer);
        gGL.DeleteBuffers(1, &buffer);
        buffer = 0;
    }

    DeviceStateGLES20& GetDeviceStateGLES20()
    {
        static DeviceStateGLES20 state;
        return state;
    }

    // A null length array tells GL that text is null-terminated. On failure the shader object
    // remains for the caller to inspect or delete.
    bool CompileGLShaderSource(GLuint shader, const char* text)
    {
        gGL.ShaderSource(shader, 1, &text, nullptr);
        gGL.CompileShader(shader);
        GLint compiled = 0;
        gGL.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        return compiled != 0;
    }

    void UseProgramCached(DeviceStateGLES20& state, GLuint program)
    {
        if (state.activeProgram == int(program))
            return;
        gGL.UseProgram(program);
        state.activeProgram = int(program);
    }

    // For use when a program is deleted. GL may give its name to a new program, and
    // UseProgramCached would then take that one for already bound. -1 stands for no known program,
    // so the next call binds.
    void ForgetActiveProgram(GLuint program)
    {
        DeviceStateGLES20& state = GetDeviceStateGLES20();
        if (state.activeProgram == int(program))
            state.activeProgram = -1;
    }

    void SetTopologyForKey(DeviceStateGLES20& state, int topology) { state.topology = topology; }

    // Without an active device the call is ignored.
    void SetVertexColorPresent(bool present)
    {
        if (IsGfxDevice())
            GetGfxDeviceGLES().SetVertexColorPresent(present);
    }

    void* LookupGLEntryPoint(const char* name)
    {
        return name ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
    }

    // A later name is tried only where the earlier one left the entry null, so the EXT timer
    // functions win over the NV ones.
    void LoadGLExtensionEntryPoints(GLExtensionFunctions& table, GLEntryPointLookup lookup)
    {
        ResolveGLEntryPoint(table.PushGroupMarkerEXT, lookup, "glPushGroupMarkerEXT");
        ResolveGLEntryPoint(table.PopGroupMarkerEXT, lookup, "glPopGroupMarkerEXT");
        ResolveGLEntryPoint(table.AlphaFuncQCOM, lookup, "glAlphaFuncQCOM");
        ResolveGLEntryPoint(table.QueryCounter, lookup, "glQueryCounterEXT");
        if (!table.QueryCounter)
            ResolveGLEntryPoint(table.QueryCounter, lookup, "glQueryCounterNV");
        ResolveGLEntryPoint(table.GetQueryObjectui64v, lookup, "glGetQueryObjectui64vEXT");
        if (!table.GetQueryObjectui64v)
            ResolveGLEntryPoint(table.GetQueryObjectui64v, lookup, "glGetQueryObjectui64vNV");
        ResolveGLEntryPoint(table.DebugMessageControl, lookup, "glDebugMessageControlKHR");
        ResolveGLEntryPoint(table.DebugMessageCallback, lookup, "glDebugMessageCallbackKHR");
        // The core names are tried only if both KHR functions are absent, so the pair is not mixed
        // from two sources.
        if (!table.DebugMessageControl && !table.DebugMessageCallback)
        {
            ResolveGLEntryPoint(table.DebugMessageControl, lookup, "glDebugMessageControl");
            ResolveGLEntryPoint(table.DebugMessageCallback, lookup, "glDebugMessageCallback");
        }
    }

    // Name 0 means that the texture has no GL name yet. The new name is stored in the map, so
    // later calls for the same TextureID find it.
    GLuint GetOrCreateGLTextureName(TextureID texture)
    {
        uint32_t name = TextureIdMap::QueryNativeTexture(texture);
        if (name == 0)
        {
            gGL.GenTextures(1, &name);
            TextureIdMap::UpdateTexture(texture, name);
        }
        return name;
    }

    // Creates the name on first use and writes it to the caller's variable. Without
    // render-to-texture support it stays 0, which in GL is the default framebuffer.
    GLuint EnsureFramebufferName(GLuint& name)
    {
        if (name == 0 && GetGraphicsCaps().hasRenderToTexture)
            gGL.GenFramebuffers(1, &name);
        return name;
    }
}
