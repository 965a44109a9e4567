#pragma once
// Pieces both OpenGL ES devices and the program code share: the cached program binding, the draw-time
// flags for the fixed-function key, the pool of uniform buffers, the lookup of optional entry points,
// GL texture names of texture ids and framebuffer names made on demand. Main thread only.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

namespace Prismal
{
    class PropertySheet;
}

namespace Nerra
{
    // Uniform buffers behind uniform blocks, one record per (name id, size).
    class ConstantBufferPool
    {
    public:
        enum { kBindingSlots = 16 };

        struct Record
        {
            uint8_t* data = nullptr;   // CPU copy, the buffer's size
            GLuint buffer = 0;
            int16_t bindIndex = -1;    // -1: not bound
            bool dirty = false;
        };

        ConstantBufferPool() = default;
        ~ConstantBufferPool();
        ConstantBufferPool(const ConstantBufferPool&) = delete;
        ConstantBufferPool& operator=(const ConstantBufferPool&) = delete;

        static uint32_t MakeKey(int nameID, int size) { return (uint32_t(nameID) & 0xFFFFu) | (uint32_t(size) << 16); }

        // The key of the record for (name id, size), made with its GL buffer when new.
        uint32_t Get(int nameID, int size);
        // The index of the record for (name id, size), or -1; a bind index of 0 or more is stored in it.
        int Find(int nameID, int bindIndex, int size);
        void ResetBindings();
        // A slot bound behind the pool's back: the next commit binds its record's buffer again.
        void ForgetBinding(int slot)
        {
            if (slot >= 0 && slot < kBindingSlots)
                m_Bound[slot] = 0;
        }
        // Copies into the CPU copy; the record turns dirty only when the bytes change. Out-of-range
        // writes are ignored.
        void SetData(int index, int offset, const void* source, int length);
        // Uploads dirty records and binds bound ones whose slot holds another buffer.
        void Commit();
        // Frees every record and deletes its GL buffer.
        void Clear();
        size_t GetCount() const { return m_Records.size(); }
        uint32_t GetKey(size_t index) const { return m_Keys[index]; }
        const Record& GetRecord(size_t index) const { return m_Records[index]; }

    private:
        dynamic_array<uint32_t> m_Keys;
        dynamic_array<Record> m_Records;
        GLuint m_Bound[kBindingSlots] = {};
    };

    // The ES 2 device's state record that the shared code reads and writes.
    struct DeviceStateGLES20
    {
        Matrix4x4f world;
        Matrix4x4f projection;
        int activeProgram = -1;   // the GL program in use; -1 unknown
        int topology = 0;         // of the next draw (5 = points)
        ConstantBufferPool constantBuffers;
    };
    // The process-wide state of the OpenGL ES 2 device.
    DeviceStateGLES20& GetDeviceStateGLES20();

    // GL values of the device's state codes; a code out of range gives the table's first entry. Compare
    // code 0 (disabled) is GL_ALWAYS where a GL function is needed.
    GLenum CompareFunctionToGL(int code);
    GLenum BlendFactorToGL(int code);
    GLenum BlendOpToGL(int code);
    GLenum StencilOpToGL(int code);

    void UseProgramCached(DeviceStateGLES20& state, GLuint program);
    // Sets the shader's source and compiles it; whether it compiled.
    bool CompileGLShaderSource(GLuint shader, const char* text);
    // Before deleting a program: the device's cached active program is forgotten when it is this one.
    void ForgetActiveProgram(GLuint program);
    void SetTopologyForKey(DeviceStateGLES20& state, int topology);
    // Whether the next draw on the active device supplies per-vertex colour.
    void SetVertexColorPresent(bool present);

    typedef void* (*GLEntryPointLookup)(const char* name);
    // An entry point by name through eglGetProcAddress, or null. Mesa answers a stub for any "gl" name, so
    // an optional entry counts only together with its extension.
    void* LookupGLEntryPoint(const char* name);
    // One entry of a table by name; null when the lookup has none.
    template<class T>
    void ResolveGLEntryPoint(T& entry, GLEntryPointLookup lookup, const char* name)
    {
        entry = reinterpret_cast<T>(lookup(name));
    }
    // The group marker, QCOM alpha test, debug output and timer entries of the table.
    void LoadGLExtensionEntryPoints(GLExtensionFunctions& table, GLEntryPointLookup lookup = &LookupGLEntryPoint);

    // GL buffers are registered as external GPU memory under their name with the two top bits set; name 0
    // is never registered.
    void RegisterGLBufferAllocation(GLuint buffer, size_t size, const void* owner, const char* file, int line);
    void UnregisterGLBufferAllocation(GLuint buffer);
    // Unregisters and deletes a registered GL buffer and zeroes the name; nothing for name 0.
    void DeleteRegisteredGLBuffer(GLuint& buffer);

    // The key under which a texture's device memory is registered as an external allocation.
    inline void* GetTextureAllocationKey(TextureID texture) { return reinterpret_cast<void*>(uintptr_t(texture.m_ID)); }
    // The GL name of a texture id, generated and registered when it has none.
    GLuint GetOrCreateGLTextureName(TextureID texture);
    // The name, generated first when it is 0 and render textures are supported.
    GLuint EnsureFramebufferName(GLuint& name);

    // The constant colour of a texture stage: its colour property, else each component's literal or
    // float property.
    void ResolveCombinerConstantColor(const ShaderTextureStage& stage, const Prismal::PropertySheet* sheet,
                                      float color[4]);

    // The interned names of the fixed-function shaders' uniform blocks ("_ffTransform", "_ffUVTransform").
    int GetFFTransformBlockNameID();
    int GetFFUVTransformBlockNameID();
}
