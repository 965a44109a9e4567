// One frame of the sample level (culling, shadow map, forward passes, GUI texture) as the player runs it,
// against the same frame's GL calls replayed raw: the engine's own buffers, programs, textures and shadow
// map, with the uniform values and buffer contents of the frame recorded. Each device runs in a child
// process of its own that starts the player on a freshly written data folder. Beside it, the same level's
// frame with its cameras on the deferred (pre-pass) path against the forward one, in the same run. And the
// game's steady home-screen frame (the rig, its panels and their batches, the stage's fighter) against its GL
// calls replayed raw, its saved player signed in at the game-server stand-in, with the managed bytes the
// frame allocates. And the same home frame as the player's application runs it, each frame presented to the
// screen's surface, with the frame's clearing and present as they are against as they were (every depth clear
// made where it is asked for, the present's texture copy), selected in the same process, in the same run;
// and that presented home frame against its GL calls replayed raw. And the steady fight frame (the HUD, both fighters exchanging blows, their effects and shadows), reached by
// the fight-win route's taps in the player's application, against its GL calls replayed raw, with the managed
// bytes and native allocations the frame makes. The application's frames present (the shell's switch to the screen's
// surface, its blit, discards and swap, sent straight to the GL and EGL libraries): the recording holds those
// calls too and the replay sends them, and the pixels compared are the screen's after the present. The player
// alone (the sample and home frames) presents nothing, on either side. Each frame ratio is printed with the
// preload step's 1 ms sleep as the player runs it, and with the sleep's own time taken out.
#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Benchmarks/Common/BenchTiming.h"
#include "Classes/Main/InputScript.h"
#include "Classes/Main/ShellProcess.h"
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/ShellViews.h"
#include "Classes/MyAppController.h"
#include "Classes/NerraApplication.h"
#include "Classes/RunLoop.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GfxDeviceGLES30.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/ShellCalls/ShellEngineCalls.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Tools/SampleData/SampleDataWriter.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    using Nerra::GLESFunctions;

    // The calls of one recorded frame, and whether it can be replayed as it stands.
    struct Recording
    {
        bool on = false;
        bool replayable = true;
        std::string refused;
        int draws = 0;
        int targetBinds = 0; // binds of a render target other than the surface
        int clears = 0;
        std::vector<std::function<void()>> calls;

        int refusedCalls = 0;

        void Refuse(const char* name)
        {
            refusedCalls += on;
            if (on && replayable)
            {
                replayable = false;
                refused = name;
            }
        }
    };
    Recording s_Recording;
    GLESFunctions s_Real;
    // Set when the engine deletes a GL object outside the recorded frame: the recording may name it (the
    // device deletes its immediate quad index buffer on every state invalidation, a render texture's release
    // included), and a name deleted or made again for another object must not be replayed.
    bool s_EngineDeleted = false;

    GLint Bound(GLenum binding)
    {
        GLint name = 0;
        s_Real.GetIntegerv(binding, &name);
        return name;
    }

    // Calls whose arguments are all values are recorded as they are; queries are not replayed; calls that
    // make, fill or delete objects, or point at memory the recording cannot size, spoil the frame.
    enum class Kind { kValues, kQuery, kRefused };

    template<auto Member> struct Hook;
    template<class R, class... A, R (*GLESFunctions::*Member)(A...)>
    struct Hook<Member>
    {
        static inline Kind kind = Kind::kValues;
        static inline const char* name = "";
        static inline bool deletes = false;
        static R Call(A... a)
        {
            if (deletes && !s_Recording.on)
                s_EngineDeleted = true;
            if (s_Recording.on)
            {
                constexpr bool values = (!std::is_pointer_v<A> && ...);
                if (kind == Kind::kRefused || (kind == Kind::kValues && !values))
                    s_Recording.Refuse(name);
                else if constexpr (values)
                {
                    if (kind == Kind::kValues)
                    {
                        s_Recording.calls.push_back([a...] { (s_Real.*Member)(a...); });
                    }
                }
            }
            return (s_Real.*Member)(a...);
        }
    };

    // Calls with pointers the recording copies.
    template<int kCount, auto Member, class T>
    void UniformVector(GLint location, GLsizei count, const T* values)
    {
        if (s_Recording.on)
        {
            std::vector<T> copy(values, values + size_t(count) * kCount);
            s_Recording.calls.push_back([location, count, copy] { (s_Real.*Member)(location, count, copy.data()); });
        }
        (s_Real.*Member)(location, count, values);
    }
    template<int kCount, auto Member>
    void UniformMatrix(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
    {
        if (s_Recording.on)
        {
            std::vector<GLfloat> copy(values, values + size_t(count) * kCount);
            s_Recording.calls.push_back(
                [location, count, transpose, copy] { (s_Real.*Member)(location, count, transpose, copy.data()); });
        }
        (s_Real.*Member)(location, count, transpose, values);
    }
    // The contents of the index buffers, for draws that read client vertices through one. Kept while the
    // engine's frames are timed too, as a frame recorded again may draw through a buffer made since.
    std::map<GLint, std::vector<char>> s_IndexBuffers;

    void NoteIndexData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data, bool whole)
    {
        if (target != GL_ELEMENT_ARRAY_BUFFER)
            return;
        std::vector<char>& contents = s_IndexBuffers[Bound(GL_ELEMENT_ARRAY_BUFFER_BINDING)];
        if (whole)
            contents.assign(size_t(size), 0);
        if (data != nullptr && size_t(offset + size) <= contents.size())
            std::memcpy(contents.data() + offset, data, size_t(size));
    }

    void BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
    {
        NoteIndexData(target, 0, size, data, true);
        if (s_Recording.on)
        {
            std::vector<char> copy;
            if (data != nullptr)
                copy.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
            s_Recording.calls.push_back([target, size, copy, usage, empty = data == nullptr] {
                s_Real.BufferData(target, size, empty ? nullptr : copy.data(), usage);
            });
        }
        s_Real.BufferData(target, size, data, usage);
    }
    void BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
    {
        NoteIndexData(target, offset, size, data, false);
        if (s_Recording.on)
        {
            std::vector<char> copy(static_cast<const char*>(data), static_cast<const char*>(data) + size);
            s_Recording.calls.push_back(
                [target, offset, size, copy] { s_Real.BufferSubData(target, offset, size, copy.data()); });
        }
        s_Real.BufferSubData(target, offset, size, data);
    }
    // Attributes from client memory: the draws that use them copy the vertices they read, and the replay
    // points the attribute at the copy before the draw.
    struct ClientAttribute
    {
        bool set = false;
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = 0;
        GLsizei stride = 0;
        const char* pointer = nullptr;
    };
    ClientAttribute s_ClientAttributes[16];

    size_t TypeSize(GLenum type)
    {
        switch (type)
        {
            case GL_BYTE: case GL_UNSIGNED_BYTE: return 1;
            case GL_SHORT: case GL_UNSIGNED_SHORT: case GL_HALF_FLOAT_OES: return 2;
            default: return 4;
        }
    }

    void VertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* p)
    {
        if (s_Recording.on)
        {
            if (Bound(GL_ARRAY_BUFFER_BINDING) != 0 || index >= 16)
            {
                if (index < 16)
                    s_ClientAttributes[index].set = false;
                s_Recording.calls.push_back([=] { s_Real.VertexAttribPointer(index, size, type, normalized, stride, p); });
            }
            else
                s_ClientAttributes[index] = { true, size, type, normalized, stride, static_cast<const char*>(p) };
        }
        s_Real.VertexAttribPointer(index, size, type, normalized, stride, p);
    }

    // Records copies of the enabled client attributes' first vertexCount vertices.
    void CopyClientVertices(size_t vertexCount)
    {
        for (GLuint index = 0; index < 16; ++index)
        {
            const ClientAttribute a = s_ClientAttributes[index];
            if (!a.set)
                continue;
            GLint enabled = 0;
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            if (!enabled || vertexCount == 0)
                continue;
            const size_t element = size_t(a.size) * TypeSize(a.type);
            const size_t stride = a.stride != 0 ? size_t(a.stride) : element;
            auto copy = std::make_shared<std::vector<char>>(a.pointer, a.pointer + (vertexCount - 1) * stride + element);
            s_Recording.calls.push_back([index, a, copy] {
                s_Real.VertexAttribPointer(index, a.size, a.type, a.normalized, a.stride, copy->data());
            });
        }
    }

    size_t VertexCount(const void* indices, GLsizei count, GLenum type)
    {
        size_t vertices = 0;
        for (GLsizei i = 0; i < count; ++i)
        {
            const size_t v = type == GL_UNSIGNED_BYTE    ? static_cast<const uint8_t*>(indices)[i]
                             : type == GL_UNSIGNED_SHORT ? static_cast<const uint16_t*>(indices)[i]
                                                         : static_cast<const uint32_t*>(indices)[i];
            vertices = std::max(vertices, v + 1);
        }
        return vertices;
    }

    void DrawArrays(GLenum mode, GLint first, GLsizei count)
    {
        if (s_Recording.on)
        {
            ++s_Recording.draws;
            CopyClientVertices(size_t(first) + size_t(count));
            s_Recording.calls.push_back([=] { s_Real.DrawArrays(mode, first, count); });
        }
        s_Real.DrawArrays(mode, first, count);
    }

    void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
    {
        if (s_Recording.on)
        {
            ++s_Recording.draws;
            bool client = false;
            for (GLuint index = 0; index < 16; ++index)
            {
                GLint enabled = 0;
                if (s_ClientAttributes[index].set)
                    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
                client = client || enabled;
            }
            const GLint indexBuffer = Bound(GL_ELEMENT_ARRAY_BUFFER_BINDING);
            const char* from = static_cast<const char*>(indices);
            if (indexBuffer != 0)
            {
                const auto known = s_IndexBuffers.find(indexBuffer);
                const size_t end = size_t(reinterpret_cast<uintptr_t>(indices)) + size_t(count) * TypeSize(type);
                if (client && (known == s_IndexBuffers.end() || known->second.size() < end))
                    s_Recording.Refuse("DrawElements from an unknown index buffer over client vertices");
                else if (client)
                    CopyClientVertices(VertexCount(known->second.data() + reinterpret_cast<uintptr_t>(indices), count, type));
                s_Recording.calls.push_back([=] { s_Real.DrawElements(mode, count, type, indices); });
            }
            else
            {
                CopyClientVertices(VertexCount(from, count, type));
                auto copy = std::make_shared<std::vector<char>>(from, from + size_t(count) * TypeSize(type));
                s_Recording.calls.push_back([=] { s_Real.DrawElements(mode, count, type, copy->data()); });
            }
        }
        s_Real.DrawElements(mode, count, type, indices);
    }
    void BindFramebuffer(GLenum target, GLuint framebuffer)
    {
        if (s_Recording.on)
        {
            s_Recording.targetBinds += framebuffer != 0;
            s_Recording.calls.push_back([=] { s_Real.BindFramebuffer(target, framebuffer); });
        }
        s_Real.BindFramebuffer(target, framebuffer);
    }
    void Clear(GLbitfield mask)
    {
        if (s_Recording.on)
        {
            ++s_Recording.clears;
            s_Recording.calls.push_back([=] { s_Real.Clear(mask); });
        }
        s_Real.Clear(mask);
    }
    void DrawBuffers(GLsizei n, const GLenum* buffers)
    {
        if (s_Recording.on)
        {
            std::vector<GLenum> copy(buffers, buffers + n);
            s_Recording.calls.push_back([n, copy] { s_Real.DrawBuffers(n, copy.data()); });
        }
        s_Real.DrawBuffers(n, buffers);
    }
    void InvalidateFramebuffer(GLenum target, GLsizei n, const GLenum* attachments)
    {
        if (s_Recording.on)
        {
            std::vector<GLenum> copy(attachments, attachments + n);
            s_Recording.calls.push_back([target, n, copy] { s_Real.InvalidateFramebuffer(target, n, copy.data()); });
        }
        s_Real.InvalidateFramebuffer(target, n, attachments);
    }

    // The shell sends the frame's present (the context's switch to the screen's surface, the blit or copy
    // of the frame to it, the discards and the swap) straight to the GL and EGL libraries rather than
    // through the device's table: the functions below stand in front of those libraries in this program,
    // so that the recording holds every call the frame sends, and the replay sends the present too.
    template<class R, class... A>
    R Direct(R (*real)(A...), A... a)
    {
        if (s_Recording.on)
            s_Recording.calls.push_back([real, a...] { real(a...); });
        return real(a...);
    }
    template<class F>
    F NextSymbol(const char* name)
    {
        return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
    }
    using DiscardFunction = void (*)(GLenum, GLsizei, const GLenum*);
    void RecordDiscard(DiscardFunction real, GLenum target, GLsizei n, const GLenum* attachments)
    {
        if (s_Recording.on)
        {
            std::vector<GLenum> copy(attachments, attachments + n);
            s_Recording.calls.push_back([real, target, n, copy] { real(target, n, copy.data()); });
        }
        real(target, n, attachments);
    }
    DiscardFunction s_RealDiscardEXT = nullptr;
    void DiscardFramebufferEXT(GLenum target, GLsizei n, const GLenum* attachments)
    {
        RecordDiscard(s_RealDiscardEXT, target, n, attachments);
    }
    using BlitFunction = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
    BlitFunction s_RealBlitNV = nullptr;
    void BlitFramebufferNV(GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield m, GLenum n)
    {
        Direct(s_RealBlitNV, a, b, c, d, e, f, g, h, m, n);
    }
}

#define NERRA_BENCH_DIRECT(ret, name, params, ...)                                       \
    extern "C" ret name params                                                           \
    {                                                                                    \
        static const auto real = NextSymbol<ret(*) params>(#name);                       \
        return Direct(real, ##__VA_ARGS__);                                              \
    }
NERRA_BENCH_DIRECT(void, glBindFramebuffer, (GLenum t, GLuint f), t, f)
NERRA_BENCH_DIRECT(void, glBindRenderbuffer, (GLenum t, GLuint r), t, r)
NERRA_BENCH_DIRECT(void, glFramebufferRenderbuffer, (GLenum t, GLenum a, GLenum rt, GLuint r), t, a, rt, r)
NERRA_BENCH_DIRECT(void, glBlitFramebuffer,
    (GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield m, GLenum n),
    a, b, c, d, e, f, g, h, m, n)
NERRA_BENCH_DIRECT(void, glEnable, (GLenum c), c)
NERRA_BENCH_DIRECT(void, glDisable, (GLenum c), c)
NERRA_BENCH_DIRECT(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), x, y, w, h)
NERRA_BENCH_DIRECT(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), r, g, b, a)
NERRA_BENCH_DIRECT(void, glActiveTexture, (GLenum u), u)
NERRA_BENCH_DIRECT(void, glBindTexture, (GLenum t, GLuint n), t, n)
NERRA_BENCH_DIRECT(void, glCopyTexImage2D,
    (GLenum t, GLint l, GLenum f, GLint x, GLint y, GLsizei w, GLsizei h, GLint b), t, l, f, x, y, w, h, b)
NERRA_BENCH_DIRECT(void, glUseProgram, (GLuint p), p)
NERRA_BENCH_DIRECT(void, glUniform1i, (GLint l, GLint v), l, v)
NERRA_BENCH_DIRECT(void, glBindBuffer, (GLenum t, GLuint b), t, b)
NERRA_BENCH_DIRECT(void, glBindVertexArray, (GLuint a), a)
NERRA_BENCH_DIRECT(void, glVertexAttribPointer,
    (GLuint i, GLint s, GLenum t, GLboolean n, GLsizei st, const void* p), i, s, t, n, st, p)
NERRA_BENCH_DIRECT(void, glEnableVertexAttribArray, (GLuint i), i)
NERRA_BENCH_DIRECT(void, glDisableVertexAttribArray, (GLuint i), i)
NERRA_BENCH_DIRECT(void, glDrawArrays, (GLenum m, GLint f, GLsizei c), m, f, c)
NERRA_BENCH_DIRECT(EGLBoolean, eglMakeCurrent, (EGLDisplay d, EGLSurface r, EGLSurface w, EGLContext c), d, r, w, c)
NERRA_BENCH_DIRECT(EGLBoolean, eglSwapBuffers, (EGLDisplay d, EGLSurface s), d, s)
#undef NERRA_BENCH_DIRECT
extern "C" void glInvalidateFramebuffer(GLenum target, GLsizei n, const GLenum* attachments)
{
    static const auto real = NextSymbol<DiscardFunction>("glInvalidateFramebuffer");
    RecordDiscard(real, target, n, attachments);
}
// The extensions' entries the shell looks up hand out the recording ones.
extern "C" __eglMustCastToProperFunctionPointerType eglGetProcAddress(const char* name)
{
    static const auto real =
        NextSymbol<__eglMustCastToProperFunctionPointerType (*)(const char*)>("eglGetProcAddress");
    const auto found = real(name);
    if (found != nullptr && std::strcmp(name, "glDiscardFramebufferEXT") == 0)
    {
        s_RealDiscardEXT = reinterpret_cast<DiscardFunction>(found);
        return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&DiscardFramebufferEXT);
    }
    if (found != nullptr && std::strcmp(name, "glBlitFramebufferNV") == 0)
    {
        s_RealBlitNV = reinterpret_cast<BlitFunction>(found);
        return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&BlitFramebufferNV);
    }
    return found;
}

namespace
{

    Kind KindOf(const std::string& name)
    {
        for (const char* query : { "Get", "Finish", "Flush", "CheckFramebufferStatus" })
            if (name.rfind(query, 0) == 0)
                return Kind::kQuery;
        for (const char* maker : { "Gen", "Create", "Delete", "TexImage", "TexSubImage", "CompressedTex", "CopyTex",
                 "ShaderSource", "CompileShader", "LinkProgram", "AttachShader", "BindAttribLocation", "ReadPixels",
                 "RenderbufferStorage", "TransformFeedbackVaryings", "GenerateMipmap", "VertexAttribIPointer" })
            if (name.rfind(maker, 0) == 0)
                return Kind::kRefused;
        return Kind::kValues;
    }

    // Every table entry through the recorder; the entries with pointers the recorder copies get their own.
    void InstallRecorder()
    {
        s_Real = Nerra::gGL;
        // An entry the device left on the linked name reaches the stand-in above, which would record the
        // call a second time: the recorder calls the library's own.
#define NERRA_BENCH_LIBRARY_ENTRY(entry, type)                                                   \
    if (reinterpret_cast<void*>(s_Real.entry) == reinterpret_cast<void*>(&::gl##entry))           \
        if (const auto library = NextSymbol<type>("gl" #entry))                                   \
            s_Real.entry = library;
        NERRA_GLES_FUNCTIONS(NERRA_BENCH_LIBRARY_ENTRY)
#undef NERRA_BENCH_LIBRARY_ENTRY
#define NERRA_BENCH_HOOK(entry, type)                           \
    Hook<&GLESFunctions::entry>::kind = KindOf(#entry);         \
    Hook<&GLESFunctions::entry>::name = #entry;                 \
    Hook<&GLESFunctions::entry>::deletes = std::strncmp(#entry, "Delete", 6) == 0; \
    Nerra::gGL.entry = &Hook<&GLESFunctions::entry>::Call;
        NERRA_GLES_FUNCTIONS(NERRA_BENCH_HOOK)
#undef NERRA_BENCH_HOOK
        Nerra::gGL.Uniform1fv = &UniformVector<1, &GLESFunctions::Uniform1fv, GLfloat>;
        Nerra::gGL.Uniform2fv = &UniformVector<2, &GLESFunctions::Uniform2fv, GLfloat>;
        Nerra::gGL.Uniform3fv = &UniformVector<3, &GLESFunctions::Uniform3fv, GLfloat>;
        Nerra::gGL.Uniform4fv = &UniformVector<4, &GLESFunctions::Uniform4fv, GLfloat>;
        Nerra::gGL.Uniform1iv = &UniformVector<1, &GLESFunctions::Uniform1iv, GLint>;
        Nerra::gGL.Uniform2iv = &UniformVector<2, &GLESFunctions::Uniform2iv, GLint>;
        Nerra::gGL.Uniform3iv = &UniformVector<3, &GLESFunctions::Uniform3iv, GLint>;
        Nerra::gGL.Uniform4iv = &UniformVector<4, &GLESFunctions::Uniform4iv, GLint>;
        Nerra::gGL.UniformMatrix3fv = &UniformMatrix<9, &GLESFunctions::UniformMatrix3fv>;
        Nerra::gGL.UniformMatrix4fv = &UniformMatrix<16, &GLESFunctions::UniformMatrix4fv>;
        Nerra::gGL.BufferData = &BufferData;
        Nerra::gGL.BufferSubData = &BufferSubData;
        Nerra::gGL.VertexAttribPointer = &VertexAttribPointer;
        Nerra::gGL.DrawElements = &DrawElements;
        Nerra::gGL.DrawArrays = &DrawArrays;
        Nerra::gGL.DrawBuffers = &DrawBuffers;
        Nerra::gGL.Clear = &Clear;
        Nerra::gGL.BindFramebuffer = &BindFramebuffer;
        Nerra::gGL.InvalidateFramebuffer = &InvalidateFramebuffer;
    }

    // What a child reports back.
    struct Result
    {
        int status = 0; // 0: measured
        double engineNs = 0, rawNs = 0, engineCpuNs = 0, rawCpuNs = 0;
        double preloadNs = 0; // wall time of the engine frames' preload steps
        double preloadSleepNs = 0, preloadSleepCpuNs = 0; // wall and CPU time of the steps' sleeps
        double renderNs = 0;  // wall time from the frame's render step to the end of its GL work
        int frames = 0, calls = 0, draws = 0, targetBinds = 0, differingPixels = 0;
        int recordings = 0; // frames recorded for the replay: again after each block that deleted objects
        // Managed bytes allocated over the timed engine frames; -1 without the runtime's counter.
        double managedBytes = 0;
        // Blocks the engine's memory manager handed out over the timed engine frames (counted only once
        // CountNativeAllocations has put its counters in).
        double nativeAllocations = 0;
        char reason[200] = {};
        // The deferred measure: its frames and the forward ones, and the cameras the pre-pass path takes.
        double deferredNs = 0, forwardNs = 0;
        int cameras = 0, deferredCameras = 0;
        // One moment of the level drawn both ways: the largest difference of a channel and the pixels
        // that differ by more than 2 levels.
        int largestDifference = 0, pixelsBeyondTwoLevels = 0;
    };

    Nerra::HeadlessGLContext s_Context;
    int s_Major = 2;
    // Off for the measures that time the engine's frames only.
    bool s_InstallRecorder = true;
    // The player's portrait surface.
    constexpr int kWidth = 640, kHeight = 1136;
    // The part of the frame read back to compare the engine's picture with its replay's: the player's surface,
    // or the screen of the shell's application.
    int s_ReadWidth = kWidth, s_ReadHeight = kHeight;
    // The framebuffer the engine's picture is read from after its frame (0: the one bound then); the shell's
    // present leaves the screen's own bound, which a headless screen does not keep.
    GLuint s_EngineFramebuffer = 0;

    Nerra::GfxDevice* CreateBenchDevice()
    {
        std::string error;
        if (!Nerra::CreateHeadlessGLContext(s_Context, kWidth, kHeight, s_Major == 3, error) ||
            s_Context.majorVersion != s_Major)
            return nullptr;
        Nerra::ShellResetGLExtensions();
        Nerra::LoadGLESFunctions();
        Nerra::GraphicsCaps& caps = Nerra::GetGraphicsCaps();
        if (s_Major == 3)
            Nerra::InitGLES30Capabilities(caps);
        else
            Nerra::InitGLES20Capabilities(caps);
        Nerra::ApplyGraphicsCapsOverride(caps);
        Nerra::GfxDevice* device = s_Major == 3 ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20();
        // The device has filled the table by now.
        if (s_InstallRecorder)
            InstallRecorder();
        return device;
    }

    double s_Now = 0.0;
    double BenchClock() { return s_Now; }

    // Set while the engine's frames are measured: their preload steps and render steps are timed then.
    bool s_MeasuringEngine = false;
    // The player's own preload step: it sleeps 1 ms on every frame to leave the loading thread room, which
    // is a wait rather than work.
    double s_PreloadNs = 0;
    // The wall and CPU time of the step's sleep alone (its nanosleep, timed by the stand-in below).
    double s_PreloadSleepNs = 0, s_PreloadSleepCpuNs = 0;
    bool s_InPreloadStep = false;
    pthread_t s_PreloadThread;
    void TimedPreloading()
    {
        if (!s_MeasuringEngine)
        {
            PlayerLoopPhase::UpdatePreloading();
            return;
        }
        NerraBench::Stopwatch step;
        s_PreloadThread = pthread_self();
        s_InPreloadStep = true;
        PlayerLoopPhase::UpdatePreloading();
        s_InPreloadStep = false;
        s_PreloadNs += step.WallNanoseconds();
    }
}

extern "C" int nanosleep(const struct timespec* interval, struct timespec* left)
{
    static const auto real = NextSymbol<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
    if (!s_InPreloadStep || !pthread_equal(pthread_self(), s_PreloadThread))
        return real(interval, left);
    NerraBench::Stopwatch sleep;
    const int status = real(interval, left);
    s_PreloadSleepNs += sleep.WallNanoseconds();
    s_PreloadSleepCpuNs += sleep.CpuNanoseconds();
    return status;
}

namespace
{

    // The frame's render step (culling, shadow maps, the cameras' passes and what their scripts draw, the
    // GUI) runs from the hook just before it to the end of the frame's GL work.
    PlayerLoopHooks::Hook s_BeforeRender = nullptr;
    NerraBench::Stopwatch s_RenderStart;
    double s_RenderNs = 0;
    void MarkRenderStart()
    {
        if (s_BeforeRender)
            s_BeforeRender();
        s_RenderStart = NerraBench::Stopwatch();
    }

    // One frame as the measure runs it: the player loop by itself, or a turn of the shell's application.
    void (*s_FrameStep)() = &Nerra::ShellPlayerLoopOnce;

    void Frame()
    {
        s_Now += 1.0 / 60.0;
        s_FrameStep();
        Nerra::gGL.Finish();
        if (s_MeasuringEngine)
            s_RenderNs += s_RenderStart.WallNanoseconds();
    }

    // Starts the player on the data folder with a device of the given version: empty, or what failed.
    std::string StartPlayer(int major, const std::string& bundle)
    {
        s_Major = major;
        const char* argv[] = { "nerra-player", nullptr };
        Nerra::InitShellProcess();
        Nerra::ShellInitEngineStatics(1, argv);
        Nerra::RegisterMonoModulesAndPlugins();
        InstallPlayerShellCalls();
        SetApplicationBundlePath(bundle);
        TimeManager::SetRealTimeFunction(&BenchClock);
        Nerra::ShellInitApplicationNoGraphics(bundle.c_str());
        // The sample data's settings allow ES 2 only; the ES 3 run asks for ES 3.
        if (major == 3 && GetPlayerSettings() != nullptr)
            GetPlayerSettings()->targetGlesGraphics = 2;
        Nerra::GfxDeviceShellCalls deviceCalls = Nerra::GetGfxDeviceShellCalls();
        deviceCalls.createDevice = &CreateBenchDevice;
        Nerra::SetGfxDeviceShellCalls(deviceCalls);
        if (!Nerra::InitializeGfxDevice())
            return "no OpenGL ES " + std::to_string(major) + " device";
        if (!Nerra::GetShellEngineCalls().initEngineGraphics())
            return "engine graphics initialisation failed";
        Nerra::ShellLoadFirstLevel();
        return std::string();
    }

    void MeasureSteadyFrames(Result& result, int frames);

    // The screen the shell's application presents to (null: the player alone, which presents nothing).
    Nerra::CAEAGLLayer* s_PresentedLayer = nullptr;

    // The picture a frame leaves: what the screen shows after the present, or the engine's framebuffer.
    bool ReadFrame(std::vector<uint8_t>& pixels)
    {
        if (s_PresentedLayer != nullptr)
        {
            int w = 0, h = 0;
            return s_PresentedLayer->readPresentedPixels(pixels, w, h);
        }
        pixels.assign(size_t(s_ReadWidth) * s_ReadHeight * 4, 0);
        if (s_EngineFramebuffer != 0)
            s_Real.BindFramebuffer(GL_FRAMEBUFFER, s_EngineFramebuffer);
        s_Real.ReadPixels(0, 0, s_ReadWidth, s_ReadHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (s_EngineFramebuffer != 0)
            s_Real.BindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }

    Result MeasureInThisProcess(int major, const std::string& bundle, int frames)
    {
        Result result;
        auto fail = [&](const std::string& reason) {
            result.status = 1;
            std::snprintf(result.reason, sizeof(result.reason), "%s", reason.c_str());
            return result;
        };
        const std::string started = StartPlayer(major, bundle);
        if (!started.empty())
            return fail(started);
        // Warm up (programs linked, buffers and shadow map made, and the sample scripts past their one-off
        // steps, the last at their 60th update).
        for (int i = 0; i < 70; ++i)
            Frame();
        MeasureSteadyFrames(result, frames);
        return result;
    }

    // The blocks the memory manager's labelled allocators have handed out (the engine's operator new goes
    // through them; the threads' temporary stacks do not), counted by an allocator put in front of each.
    std::atomic<long long> s_NativeAllocations{0};
    class CountingAllocator : public BaseAllocator
    {
    public:
        explicit CountingAllocator(BaseAllocator* inner) : BaseAllocator("Counting"), m_Inner(inner) {}
        void* Allocate(size_t size, int align) override
        {
            s_NativeAllocations.fetch_add(1, std::memory_order_relaxed);
            return m_Inner->Allocate(size, align);
        }
        void* Reallocate(void* ptr, size_t size, int align) override
        {
            s_NativeAllocations.fetch_add(1, std::memory_order_relaxed);
            return m_Inner->Reallocate(ptr, size, align);
        }
        void Deallocate(void* ptr) override { m_Inner->Deallocate(ptr); }
        bool Contains(const void* ptr) override { return m_Inner->Contains(ptr); }
        bool TryDeallocate(void* ptr) override { return m_Inner->TryDeallocate(ptr); }
        bool IsAvailableOnThisThread() const override { return m_Inner->IsAvailableOnThisThread(); }
        size_t GetBlockSize(const void* ptr) const override { return m_Inner->GetBlockSize(ptr); }

    private:
        BaseAllocator* m_Inner;
    };
    void CountNativeAllocations()
    {
        MemoryManager& manager = GetMemoryManager();
        for (int id = 0; id < kMemLabelCount; ++id)
        {
            const MemoryLabel label(id);
            BaseAllocator* inner = id == kMemTempAllocId ? nullptr : manager.GetAllocator(label);
            if (inner != nullptr)
                manager.SetAllocator(label, new CountingAllocator(inner));
        }
    }

    // The bytes the managed runtime's collector has handed out since start-up (its allocation counter, which
    // counts a thread's small objects as it refills their free lists, so a few KB at a time); -1 when the
    // runtime's collector has none.
    double AllocatedManagedBytes()
    {
        using Counter = size_t (*)();
        static const Counter counter = reinterpret_cast<Counter>(dlsym(RTLD_DEFAULT, "GC_get_total_bytes"));
        return counter != nullptr ? double(counter()) : -1;
    }

    // On a warmed player: records a frame that makes nothing, checks its replay draws the same picture, then
    // times the engine's frames against the replay in alternate blocks.
    void MeasureSteadyFrames(Result& result, int frames)
    {
        auto fail = [&](const std::string& reason) {
            result.status = 1;
            std::snprintf(result.reason, sizeof(result.reason), "%s", reason.c_str());
        };
        GetPlayerLoopPhases().updatePreloading = &TimedPreloading;
        s_BeforeRender = GetPlayerLoopHooks().canvasBeforeRender;
        GetPlayerLoopHooks().canvasBeforeRender = &MarkRenderStart;
        std::vector<uint8_t> enginePixels(size_t(s_ReadWidth) * s_ReadHeight * 4), rawPixels(enginePixels.size());
        std::vector<std::function<void()>> calls;
        // Records a frame that makes nothing into calls (the picture into enginePixels); false when none of
        // 20 frames could be.
        auto record = [&] {
            for (int attempt = 0; attempt < 20; ++attempt)
            {
                s_Recording = Recording();
                for (ClientAttribute& a : s_ClientAttributes)
                    a = ClientAttribute();
                s_EngineDeleted = false;
                s_Recording.on = true;
                Frame();
                s_Recording.on = false;
                if (!s_Recording.replayable)
                    continue;
                if (!ReadFrame(enginePixels))
                {
                    s_Recording.refused = "its picture could not be read back";
                    return false;
                }
                calls = std::move(s_Recording.calls);
                result.draws = s_Recording.draws;
                result.targetBinds = s_Recording.targetBinds;
                ++result.recordings;
                return true;
            }
            return false;
        };
        if (!record())
            return fail("the frame cannot be replayed: " + s_Recording.refused);
        auto raw = [&] {
            for (const auto& call : calls)
                call();
            s_Real.Finish();
        };

        // The recorded frame drew something, and its replay draws the same picture (the most differing
        // pixels of all recordings).
        auto check = [&] {
            if (std::all_of(enginePixels.begin(), enginePixels.end(), [&](uint8_t v) { return v == enginePixels[0]; }))
                return false;
            raw();
            if (!ReadFrame(rawPixels) || rawPixels.size() != enginePixels.size())
                return false;
            int differing = 0;
            for (size_t i = 0; i < rawPixels.size(); i += 4)
                for (size_t c = 0; c < 3; ++c)
                    if (std::abs(int(rawPixels[i + c]) - int(enginePixels[i + c])) > 2)
                    {
                        ++differing;
                        break;
                    }
            result.differingPixels = std::max(result.differingPixels, differing);
            return true;
        };
        if (!check())
            return fail("the frame drew nothing");

        // Alternate blocks, so that neither side gains from running later.
        const int block = 10;
        for (int done = 0; done < frames; done += block)
        {
            s_MeasuringEngine = true;
            const double allocatedBefore = AllocatedManagedBytes();
            const long long nativeBefore = s_NativeAllocations.load();
            NerraBench::Stopwatch engine;
            for (int i = 0; i < block; ++i)
                Frame();
            result.engineNs += engine.WallNanoseconds();
            result.engineCpuNs += engine.CpuNanoseconds();
            const double allocatedAfter = AllocatedManagedBytes();
            result.nativeAllocations += double(s_NativeAllocations.load() - nativeBefore);
            if (allocatedBefore < 0 || allocatedAfter < 0 || result.managedBytes < 0)
                result.managedBytes = -1;
            else
                result.managedBytes += allocatedAfter - allocatedBefore;
            s_MeasuringEngine = false;
            // The engine deleted objects in these frames (its render textures' releases do, on a timer):
            // the replay takes a frame recorded after them.
            if (s_EngineDeleted)
            {
                if (!record())
                    return fail("the frame cannot be recorded again after the engine deleted objects: " +
                                s_Recording.refused);
                if (!check())
                    return fail("the frame recorded again drew nothing");
            }
            NerraBench::Stopwatch baseline;
            for (int i = 0; i < block; ++i)
                raw();
            result.rawNs += baseline.WallNanoseconds();
            result.rawCpuNs += baseline.CpuNanoseconds();
            result.frames += block;
        }
        result.calls = int(calls.size());
        result.preloadNs = s_PreloadNs;
        result.preloadSleepNs = s_PreloadSleepNs;
        result.preloadSleepCpuNs = s_PreloadSleepCpuNs;
        result.renderNs = s_RenderNs;
    }

    // Every camera of the level on the given path; the number that run it.
    int UseRenderingPath(int path)
    {
        std::vector<Camera*> cameras;
        GetCameraRegistry().GetAllCameras(cameras);
        int taking = 0;
        for (Camera* camera : cameras)
        {
            camera->SetRenderingPath(path);
            taking += camera->CalculateRenderingPath() == path;
        }
        return taking;
    }

    // The level's frames with its cameras deferred against the same frames forward, in alternate blocks.
    Result MeasureDeferredInThisProcess(int major, const std::string& bundle, int frames)
    {
        Result result;
        result.status = 1;
        s_InstallRecorder = false;
        const std::string started = StartPlayer(major, bundle);
        if (!started.empty())
        {
            std::snprintf(result.reason, sizeof(result.reason), "%s", started.c_str());
            return result;
        }
        std::vector<Camera*> cameras;
        GetCameraRegistry().GetAllCameras(cameras);
        result.cameras = int(cameras.size());
        result.deferredCameras = UseRenderingPath(kRenderPathPrePass);
        if (result.deferredCameras == 0)
        {
            std::snprintf(result.reason, sizeof(result.reason), "no camera of the level takes the deferred path");
            return result;
        }
        // Warm up both paths (programs linked, light buffers and shadow maps made, the scripts' one-off steps).
        for (int i = 0; i < 70; ++i)
        {
            UseRenderingPath(i % 2 == 0 ? kRenderPathPrePass : kRenderPathForward);
            Frame();
        }
        // The same moment both ways: the clock stands still between the two frames.
        {
            std::vector<uint8_t> deferred(size_t(kWidth) * kHeight * 4), forward(deferred.size());
            UseRenderingPath(kRenderPathPrePass);
            Nerra::ShellPlayerLoopOnce();
            Nerra::gGL.ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, deferred.data());
            UseRenderingPath(kRenderPathForward);
            Nerra::ShellPlayerLoopOnce();
            Nerra::gGL.ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, forward.data());
            for (size_t i = 0; i < forward.size(); i += 4)
            {
                int largest = 0;
                for (size_t c = 0; c < 3; ++c)
                    largest = std::max(largest, std::abs(int(forward[i + c]) - int(deferred[i + c])));
                result.largestDifference = std::max(result.largestDifference, largest);
                result.pixelsBeyondTwoLevels += largest > 2;
            }
        }
        const int block = 10;
        for (int done = 0; done < frames; done += block)
        {
            UseRenderingPath(kRenderPathPrePass);
            NerraBench::Stopwatch deferred;
            for (int i = 0; i < block; ++i)
                Frame();
            result.deferredNs += deferred.WallNanoseconds();
            UseRenderingPath(kRenderPathForward);
            NerraBench::Stopwatch forward;
            for (int i = 0; i < block; ++i)
                Frame();
            result.forwardNs += forward.WallNanoseconds();
            result.frames += block;
        }
        result.status = 0;
        return result;
    }

    // The run's folder, removed at exit.
    struct Scratch
    {
        std::string path;
        ~Scratch()
        {
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove_all(path, ignored);
        }
    };

    // The data folder, written once by a child so that no process that starts the player has made objects.
    const std::string& Bundle()
    {
        static Scratch folder;
        static const std::string bundle = [] {
            std::string scratch = (std::filesystem::temp_directory_path() / "nerra-scene-bench-XXXXXX").string();
            if (mkdtemp(scratch.data()) == nullptr)
                return std::string();
            folder.path = scratch;
            setenv("HOME", scratch.c_str(), 1);
            setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
            setenv("XDG_CACHE_HOME", (scratch + "/cache").c_str(), 1);
            std::fflush(nullptr);
            const pid_t child = fork();
            if (child == 0)
            {
                SampleData::Options options;
                options.dataFolder = scratch + "/Bundle/Data";
                options.managedSource = NerraBuild::Path("managed");
                std::string error;
                const bool written = SampleData::WriteSampleDataFolder(options, error);
                if (!written)
                    std::fprintf(stderr, "%s\n", error.c_str());
                std::fflush(nullptr);
                _exit(written ? 0 : 1);
            }
            int status = 0;
            const bool written = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                                 WEXITSTATUS(status) == 0;
            return written ? scratch + "/Bundle" : std::string();
        }();
        return bundle;
    }

    // Runs what a child does in a fork of this process: true when it exited with 0.
    template<class Work>
    bool InChild(Work work)
    {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            if (std::freopen("/dev/null", "w", stdout) == nullptr)
                _exit(1);
            const bool done = work();
            std::fflush(nullptr);
            _exit(done ? 0 : 1);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The game-server stand-in on a free loopback port with the run's answers, ended at exit.
    struct StandIn
    {
        pid_t pid = -1;
        int input = -1;
        int port = 0;
        ~StandIn()
        {
            if (pid <= 0)
                return;
            const bool asked = input >= 0 && write(input, "quit\n", 5) == 5;
            if (input >= 0)
                close(input);
            if (!asked)
                kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        bool Start(const std::string& log)
        {
            int toChild[2], fromChild[2];
            if (pipe(toChild) != 0 || pipe(fromChild) != 0)
                return false;
            const std::string program = NerraBuild::Path("build") + "/Managed/nerra-gameserver-standin.dll";
            const std::string answers = NerraBuild::SourcePath("Content/Server/run-answers.txt");
            std::fflush(nullptr);
            pid = fork();
            if (pid == 0)
            {
                dup2(toChild[0], 0);
                dup2(fromChild[1], 1);
                close(toChild[1]);
                close(fromChild[0]);
                execlp("mono", "mono", program.c_str(), "--port", "0", "--log", log.c_str(), "--answers",
                    answers.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            close(toChild[0]);
            close(fromChild[1]);
            input = toChild[1];
            if (pid < 0)
                return false;
            FILE* output = fdopen(fromChild[0], "r");
            char line[64] = {};
            const bool read = output != nullptr && std::fgets(line, sizeof(line), output) != nullptr &&
                              std::sscanf(line, "port %d", &port) == 1;
            if (output != nullptr)
                std::fclose(output);
            return read && port > 0;
        }
    };

    // The game's data folder pointed at the stand-in, with the saved player "u-1" in the run's own settings
    // (stored by the sample level SampleSavedPlayer, through the game's store code); empty when any step failed.
    std::string MakeGameBundle(bool allowES3);
    const std::string& GameBundle(bool allowES3 = false)
    {
        static const std::string es2 = MakeGameBundle(false);
        if (!allowES3)
            return es2;
        static const std::string es3 = MakeGameBundle(true);
        return es3;
    }

    StandIn& GameStandIn()
    {
        static StandIn standIn;
        return standIn;
    }

    std::string MakeGameBundle(bool allowES3)
    {
        static std::vector<std::unique_ptr<Scratch>> folders;
        folders.push_back(std::make_unique<Scratch>());
        Scratch& folder = *folders.back();
        StandIn& standIn = GameStandIn();
        return [&]() -> std::string {
            std::string scratch = (std::filesystem::temp_directory_path() / "nerra-home-bench-XXXXXX").string();
            if (mkdtemp(scratch.data()) == nullptr)
                return std::string();
            folder.path = scratch;
            if (standIn.pid <= 0 && !standIn.Start(scratch + "/requests.log"))
                return std::string();
            setenv("HOME", scratch.c_str(), 1);
            setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
            setenv("XDG_CACHE_HOME", (scratch + "/cache").c_str(), 1);
            const bool written = InChild([&] {
                SampleData::Options options;
                options.dataFolder = scratch + "/Bundle/Data";
                options.managedSource = NerraBuild::Path("managed");
                options.gameStartup = true;
                options.allowGLES3 = allowES3;
                // A release build's data, as the player's runs take (no development panels or tool menu).
                options.debugBuild = false;
                for (auto& setting : options.serviceSettings)
                    if (setting.first == "GameServerAddress")
                        setting.second = "http://127.0.0.1:" + std::to_string(standIn.port) + "/";
                SampleData::Options seed;
                seed.dataFolder = scratch + "/Seed/Data";
                seed.managedSource = options.managedSource;
                seed.scriptClass = "SampleSavedPlayer";
                std::string error;
                const bool done = SampleData::WriteSampleDataFolder(options, error) &&
                                  SampleData::WriteSampleDataFolder(seed, error);
                if (!done)
                    std::fprintf(stderr, "%s\n", error.c_str());
                return done;
            });
            const bool seeded = written && InChild([&] {
                s_InstallRecorder = false;
                if (!StartPlayer(2, scratch + "/Seed").empty())
                    return false;
                for (int i = 0; i < 60; ++i)
                    Frame();
                return true;
            });
            return seeded ? scratch + "/Bundle" : std::string();
        }();
    }

    // The flow's state entries the log has shown, in order.
    std::vector<int> s_States;
    void NoteStateEntry(LogType, const char* format, va_list args)
    {
        const std::string line = FormatStringV(format, args);
        int state = 0;
        if (std::sscanf(line.c_str(), "GameFlow: state %d", &state) == 1)
            s_States.push_back(state);
    }

    // Frames until the flow has entered the state (limit: frames); false past the limit.
    bool FramesUntilState(int state, int limit)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (std::find(s_States.begin(), s_States.end(), state) != s_States.end())
                return true;
            Frame();
        }
        return false;
    }

    // The same for a state that waits on another thread's answer: frames until the state is entered or the
    // seconds have passed (a loaded machine answers late, not never).
    bool FramesUntilStateWithin(int state, double seconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::find(s_States.begin(), s_States.end(), state) == s_States.end())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            Frame();
        }
        return true;
    }

    std::string StatesText()
    {
        std::string text;
        for (int state : s_States)
            text += (text.empty() ? "" : " ") + std::to_string(state);
        return text.empty() ? "none" : text;
    }

    // The game's static GameFlow.Advance, as the title's tap calls it.
    bool AdvanceFlow()
    {
        MonoManager& manager = GetMonoManager();
        for (int index = MonoManager::kFirstGameAssembly; index < MonoManager::kFirstGameAssembly + 4; ++index)
        {
            MonoImage* image = manager.GetAssemblyImage(index);
            MonoClass* flow = image ? mono_class_from_name(image, "", "GameFlow") : nullptr;
            MonoMethod* advance = flow ? mono_class_get_method_from_name(flow, "Advance", 0) : nullptr;
            if (advance == nullptr)
                continue;
            MonoObject* exception = nullptr;
            mono_runtime_invoke(advance, nullptr, nullptr, &exception);
            return exception == nullptr;
        }
        return false;
    }

    // The flow's states from the title through the saved player's sign-in to home.
    const std::vector<int> kTitleToHome = { 1, 2, 4 };

    // From the title on screen through the saved player's sign-in to a steady home screen: empty, or what
    // went wrong.
    std::string TitleToSteadyHome()
    {
        for (int i = 0; i < 30; ++i)
            Frame();
        if (!AdvanceFlow())
            return "GameFlow.Advance could not be called";
        // The sign-in waits for the stand-in's answers on another thread.
        if (!FramesUntilStateWithin(4, 120.0))
            return "the home screen did not show within 120 s (states: " + StatesText() + ")";
        // Warm up past the screen's tweens and one-off steps (as the sample frame: 70 frames and more).
        for (int i = 0; i < 240; ++i)
            Frame();
        if (s_States != kTitleToHome)
            return "the flow left home or took another way";
        return std::string();
    }

    // The player from the title through the saved player's sign-in to a steady home screen, then its frames.
    Result MeasureHomeInThisProcess(int major, const std::string& bundle, int frames)
    {
        Result result;
        auto fail = [&](const std::string& reason) {
            result.status = 1;
            std::snprintf(result.reason, sizeof(result.reason), "%s", reason.c_str());
            return result;
        };
        AddLogListener(&NoteStateEntry);
        const std::string started = StartPlayer(major, bundle);
        if (!started.empty())
            return fail(started);
        if (!FramesUntilState(1, 600))
            return fail("the title did not show");
        const std::string home = TitleToSteadyHome();
        if (!home.empty())
            return fail(home);
        MeasureSteadyFrames(result, frames);
        if (result.status == 0 && s_States != kTitleToHome)
            return fail("the flow left home while measured");
        return result;
    }

    // What the shell's run of the home frame reports: the frame's CPU and wall time with the frame's
    // clearing and presenting as they are (ours) and as they were (every depth clear made where it is asked
    // for, the present's texture copy: the baseline), and each side's draws and GL calls in a frame.
    struct ShellResult
    {
        int status = 0;
        int frames = 0;
        double oursCpuNs = 0, oursWallNs = 0, baselineCpuNs = 0, baselineWallNs = 0;
        int oursDraws = 0, oursCalls = 0, oursClears = 0, baselineDraws = 0, baselineCalls = 0, baselineClears = 0;
        bool presentsByCopy = true;
        // The screen's pixels whose colour differs between the two at one moment, of all its pixels.
        int differingPixels = 0, screenPixels = 0;
        // Managed bytes the timed frames of ours allocated; -1 without the runtime's counter. And the blocks
        // the engine's memory manager handed out in them.
        double managedBytes = 0, nativeAllocations = 0;
        char reason[200] = {};
    };

    Nerra::NerraApplication* s_App = nullptr;
    // Turns until the display link has fired: a frame of the game (the link may fire on every second refresh).
    void TurnApplication()
    {
        const Nerra::CADisplayLink* link = s_App->controller().nerraDisplayLink();
        const int before = link ? link->fireCount() : 0;
        for (int turn = 0; turn < 8; ++turn)
        {
            s_App->turn();
            link = s_App->controller().nerraDisplayLink();
            if (link == nullptr || link->fireCount() != before)
                return;
        }
    }

    // The baseline: every depth clear made where it is asked for, the present as it was before the ES 2 blit.
    void UseBaselinePaths(bool baseline)
    {
        Nerra::EAGLContext::setPresentAsBefore(baseline);
        if (Nerra::IsGfxDevice())
            static_cast<Nerra::GfxDeviceGLES20&>(Nerra::GetGfxDevice()).SetDeferredDepthClears(!baseline);
    }

    // The calls (those that make or delete objects too), draws and clears of one frame.
    void CountOneFrame(int& calls, int& draws, int& clears)
    {
        s_Recording = Recording();
        s_Recording.on = true;
        Frame();
        s_Recording.on = false;
        calls = int(s_Recording.calls.size()) + s_Recording.refusedCalls;
        draws = s_Recording.draws;
        clears = s_Recording.clears;
    }

    // The player's application (as nerra-player runs it, headless) launched on the data folder with a device
    // of the given version, the GL recorder in, from the title through the saved player's sign-in to a steady
    // home screen: empty, or what went wrong.
    std::string LaunchToSteadyHome(int major, const std::string& bundle)
    {
        AddLogListener(&NoteStateEntry);
        const char* argv[] = { "nerra-player", nullptr };
        Nerra::InitShellProcess();
        if (Nerra::ShellInitEngineStatics(1, argv) != 1 || !Nerra::RegisterMonoModulesAndPlugins())
            return "the engine did not start";
        InstallPlayerShellCalls();
        SetApplicationBundlePath(bundle);
        TimeManager::SetRealTimeFunction(&BenchClock);
        Nerra::NerraApplicationOptions options;
        options.bundlePath = bundle;
        SetDeviceScreenScale(options.screenScale);
        // The process ends without the application's clean-up, as the player's does.
        auto* app = new Nerra::NerraApplication(std::make_unique<Nerra::MyAppController>(), options);
        std::string error;
        if (!app->launch(error))
            return "the application did not launch: " + error;
        s_App = app;
        s_FrameStep = &TurnApplication;
        if (!FramesUntilState(1, 600))
            return "the title did not show";
        if (!Nerra::IsGfxDevice() || Nerra::GetGfxDevice().GetRenderer() !=
                (major == 3 ? Nerra::kGfxRendererOpenGLES30 : Nerra::kGfxRendererOpenGLES20))
            return "the application made no OpenGL ES " + std::to_string(major) + " device";
        s_Real = Nerra::gGL;
        InstallRecorder();
        return TitleToSteadyHome();
    }

    // The player's application (as nerra-player runs it, headless) from the title through the saved player's
    // sign-in to a steady home screen; then its frames with ours and the baseline's paths in alternate blocks.
    ShellResult MeasureHomeThroughShell(int major, const std::string& bundle, int frames)
    {
        ShellResult result;
        auto fail = [&](const std::string& reason) {
            result.status = 1;
            std::snprintf(result.reason, sizeof(result.reason), "%s", reason.c_str());
            return result;
        };
        const std::string home = LaunchToSteadyHome(major, bundle);
        if (!home.empty())
            return fail(home);
        Nerra::NerraApplication* app = s_App;
        CountNativeAllocations();
        // The same moment both ways (the clock stands still between the frames): the screen shows the same
        // picture.
        Nerra::DisplayConnection* screen = app->controller().mainDisplay();
        if (screen == nullptr || screen->surface.layer == nullptr)
            return fail("the application has no screen");
        std::vector<uint8_t> ours, theirs;
        int w = 0, h = 0;
        Frame();
        UseBaselinePaths(false);
        s_FrameStep();
        const bool readOurs = screen->surface.layer->readPresentedPixels(ours, w, h);
        UseBaselinePaths(true);
        s_FrameStep();
        if (!readOurs || !screen->surface.layer->readPresentedPixels(theirs, w, h) || ours.size() != theirs.size())
            return fail("the screen could not be read back");
        for (size_t i = 0; i < ours.size(); i += 4)
            result.differingPixels += ours[i] != theirs[i] || ours[i + 1] != theirs[i + 1] || ours[i + 2] != theirs[i + 2];
        result.screenPixels = w * h;

        UseBaselinePaths(true);
        Frame();
        CountOneFrame(result.baselineCalls, result.baselineDraws, result.baselineClears);
        UseBaselinePaths(false);
        Frame();
        CountOneFrame(result.oursCalls, result.oursDraws, result.oursClears);
        if (Nerra::DisplayConnection* screen = app->controller().mainDisplay(); screen && screen->surface.context)
            result.presentsByCopy = screen->surface.context->presentsByCopy();

        // Alternate blocks, so that neither side gains from running later; each block starts after a frame
        // of its own paths.
        const int block = 10;
        auto timeBlock = [&](bool baseline, double& cpu, double& wall) {
            UseBaselinePaths(baseline);
            Frame();
            const double allocatedBefore = AllocatedManagedBytes();
            const long long nativeBefore = s_NativeAllocations.load();
            const double cpuBefore = NerraBench::ProcessCpuNanoseconds();
            const auto start = NerraBench::Clock::now();
            for (int i = 0; i < block; ++i)
                Frame();
            wall += NerraBench::Seconds(start) * 1e9;
            cpu += NerraBench::ProcessCpuNanoseconds() - cpuBefore;
            const double allocatedAfter = AllocatedManagedBytes();
            if (!baseline)
            {
                result.nativeAllocations += double(s_NativeAllocations.load() - nativeBefore);
                if (allocatedBefore < 0 || allocatedAfter < 0 || result.managedBytes < 0)
                    result.managedBytes = -1;
                else
                    result.managedBytes += allocatedAfter - allocatedBefore;
            }
        };
        for (int done = 0; done < frames; done += block)
        {
            timeBlock(false, result.oursCpuNs, result.oursWallNs);
            timeBlock(true, result.baselineCpuNs, result.baselineWallNs);
            result.frames += block;
        }
        UseBaselinePaths(false);
        if (s_States != kTitleToHome)
            return fail("the flow left home while measured");
        return result;
    }

    // The taps of the fight-win route from a steady home screen (home's challenge button, then the list's one
    // row's action button: the fight), on to the frames after the fighters' walk-in, when they exchange blows.
    // Frames here are 1/60 s, the route's 1/30 s.
    const char* const kHomeToFight =
        "60 tap 0 698 50\n"
        "after GameFlow: state 3 1400\n"
        "140 tap 0 737 280\n"
        "after GameFlow: state 7 1400\n"
        "after BattleReplay: the fighters' bodies are shown at 1400\n"
        "60 end\n";
    const std::vector<int> kTitleToFight = { 1, 2, 4, 3, 7 };

    Nerra::InputScript* s_FightScript = nullptr;
    void ShowLogToFightScript(LogType, const char* format, va_list args)
    {
        if (s_FightScript != nullptr)
            s_FightScript->ObserveLogLine(FormatStringV(format, args));
    }

    // From a steady home screen through the route's taps to the fight's exchange of blows: empty, or what
    // went wrong.
    std::string HomeToSteadyFight()
    {
        static Nerra::InputScript script;
        std::string error;
        if (!script.Parse(kHomeToFight, error))
            return error;
        s_FightScript = &script;
        AddLogListener(&ShowLogToFightScript);
        for (int frame = 1; error.empty(); ++frame)
        {
            if (!script.FeedFrame(frame, s_App->controller().nerraView(), std::string(), error) || script.Ended())
                break;
            Frame();
        }
        RemoveLogListener(&ShowLogToFightScript);
        s_FightScript = nullptr;
        if (!error.empty())
            return error;
        if (s_States != kTitleToFight)
            return "the flow took another way to the fight";
        return std::string();
    }

    // The application's frames once the walk has reached its screen, each presented, against their GL and EGL
    // calls replayed raw; the flow must stay on the walk's states while they are measured.
    Result MeasurePresented(const std::string& reached, int frames, const std::vector<int>& walkStates,
        const char* leftWhileMeasured)
    {
        Result result;
        auto fail = [&](const std::string& reason) {
            result.status = 1;
            std::snprintf(result.reason, sizeof(result.reason), "%s", reason.c_str());
            return result;
        };
        if (!reached.empty())
            return fail(reached);
        Nerra::DisplayConnection* screen = s_App->controller().mainDisplay();
        if (screen == nullptr || screen->surface.layer == nullptr)
            return fail("the application has no screen");
        s_ReadWidth = int(screen->surface.systemW);
        s_ReadHeight = int(screen->surface.systemH);
        s_EngineFramebuffer = screen->surface.systemFB;
        s_PresentedLayer = screen->surface.layer;
        CountNativeAllocations();
        MeasureSteadyFrames(result, frames);
        if (result.status == 0 && s_States != walkStates)
            return fail(leftWhileMeasured);
        return result;
    }

    // The player's application from the title through the saved player's sign-in and home's challenge list to
    // the fight; then its steady fight frames against their GL calls replayed raw.
    Result MeasureFightThroughShell(int major, const std::string& bundle, int frames)
    {
        std::string reached = LaunchToSteadyHome(major, bundle);
        if (reached.empty())
            reached = HomeToSteadyFight();
        return MeasurePresented(reached, frames, kTitleToFight, "the fight ended while measured");
    }

    // The player's application from the title through the saved player's sign-in to a steady home screen;
    // then its frames, each presented, against their GL and EGL calls replayed raw.
    Result MeasureHomeAsPlayed(int major, const std::string& bundle, int frames)
    {
        return MeasurePresented(
            LaunchToSteadyHome(major, bundle), frames, kTitleToHome, "the flow left home while measured");
    }

    template<class Result>
    Result MeasureInChild(Result (*measure)(int major, const std::string& bundle, int frames), int major, int frames,
        const std::string& bundle)
    {
        Result result;
        result.status = 1;
        if (bundle.empty())
        {
            std::snprintf(result.reason, sizeof(result.reason), "the data folder could not be written");
            return result;
        }
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return result;
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            close(pipeEnds[0]);
            // The home and settings folders of the bundle's own run (a bundle made later moved them).
            const std::string scratch = std::filesystem::path(bundle).parent_path().string();
            setenv("HOME", scratch.c_str(), 1);
            setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
            setenv("XDG_CACHE_HOME", (scratch + "/cache").c_str(), 1);
            // The player's log stays out of the benchmark's table.
            if (std::freopen("/dev/null", "w", stdout) == nullptr)
                _exit(1);
            const Result measured = measure(major, bundle, frames);
            const bool sent = write(pipeEnds[1], &measured, sizeof(measured)) == ssize_t(sizeof(measured));
            _exit(sent ? 0 : 1);
        }
        close(pipeEnds[1]);
        const bool read = child > 0 && ::read(pipeEnds[0], &result, sizeof(result)) == ssize_t(sizeof(result));
        close(pipeEnds[0]);
        int status = 0;
        if (child > 0)
            waitpid(child, &status, 0);
        if (!read)
        {
            result = Result();
            result.status = 1;
            std::snprintf(result.reason, sizeof(result.reason), "the player's child process ended without a result");
        }
        return result;
    }

    enum class Measured { kSampleScene, kHome, kHomeAsPlayed, kFight };

    void Report(benchmark::State& state, int major, Measured measured = Measured::kSampleScene)
    {
        Result result;
        for (auto _ : state)
        {
            if (measured == Measured::kFight)
                result = MeasureInChild(&MeasureFightThroughShell, major, 200, GameBundle(major == 3));
            else if (measured == Measured::kHomeAsPlayed)
                result = MeasureInChild(&MeasureHomeAsPlayed, major, 200, GameBundle(major == 3));
            else if (measured == Measured::kHome)
                result = MeasureInChild(&MeasureHomeInThisProcess, major, 200, GameBundle());
            else
                result = MeasureInChild(&MeasureInThisProcess, major, 200, Bundle());
            if (result.status != 0)
                break;
            state.SetIterationTime(result.engineNs * 1e-9 / result.frames);
        }
        if (result.status != 0)
        {
            state.SkipWithError(result.reason);
            return;
        }
        state.counters["engine_ns_per_frame"] = result.engineNs / result.frames;
        state.counters["raw_gl_ns_per_frame"] = result.rawNs / result.frames;
        state.counters["engine_over_raw_gl_frame_time"] = result.rawNs > 0 ? result.engineNs / result.rawNs : 0;
        state.counters["engine_over_raw_gl_cpu_time"] = result.rawCpuNs > 0 ? result.engineCpuNs / result.rawCpuNs : 0;
        state.counters["engine_cpu_ns_per_frame"] = result.engineCpuNs / result.frames;
        state.counters["raw_gl_cpu_ns_per_frame"] = result.rawCpuNs / result.frames;
        // The frame without the preload step's wait, beside the frame as the player runs it.
        state.counters["preload_step_ns_per_frame"] = result.preloadNs / result.frames;
        state.counters["engine_less_preload_step_over_raw_gl_frame_time"] =
            result.rawNs > 0 ? (result.engineNs - result.preloadNs) / result.rawNs : 0;
        // And without the step's 1 ms sleep alone (the player keeps it): its CPU and wall time taken out.
        state.counters["preload_sleep_cpu_ns_per_frame"] = result.preloadSleepCpuNs / result.frames;
        state.counters["engine_less_preload_sleep_over_raw_gl_cpu_time"] =
            result.rawCpuNs > 0 ? (result.engineCpuNs - result.preloadSleepCpuNs) / result.rawCpuNs : 0;
        state.counters["engine_less_preload_sleep_over_raw_gl_frame_time"] =
            result.rawNs > 0 ? (result.engineNs - result.preloadSleepNs) / result.rawNs : 0;
        // The render step alone: what the raw replay draws, without the frame's scripts, animation and
        // skinning before it.
        state.counters["engine_render_step_over_raw_gl_frame_time"] =
            result.rawNs > 0 ? result.renderNs / result.rawNs : 0;
        state.counters["gl_calls_per_frame"] = result.calls;
        state.counters["draws_per_frame"] = result.draws;
        state.counters["render_target_binds_per_frame"] = result.targetBinds;
        state.counters["replay_differing_pixels"] = result.differingPixels;
        state.counters["replay_recordings"] = result.recordings;
        state.counters["managed_bytes_per_frame"] = result.managedBytes < 0 ? -1 : result.managedBytes / result.frames;
        if (measured == Measured::kFight || measured == Measured::kHomeAsPlayed)
            state.counters["native_allocations_per_frame"] = result.nativeAllocations / result.frames;
    }

    void ReportDeferred(benchmark::State& state, int major)
    {
        Result result;
        for (auto _ : state)
        {
            result = MeasureInChild(&MeasureDeferredInThisProcess, major, 200, Bundle());
            if (result.status != 0)
                break;
            state.SetIterationTime(result.deferredNs * 1e-9 / result.frames);
        }
        if (result.status != 0)
        {
            state.SkipWithError(result.reason);
            return;
        }
        state.counters["deferred_ns_per_frame"] = result.deferredNs / result.frames;
        state.counters["forward_ns_per_frame"] = result.forwardNs / result.frames;
        state.counters["deferred_over_forward_frame_time"] = result.forwardNs > 0 ? result.deferredNs / result.forwardNs : 0;
        state.counters["cameras"] = result.cameras;
        state.counters["deferred_cameras"] = result.deferredCameras;
        state.counters["deferred_vs_forward_largest_level_difference"] = result.largestDifference;
        state.counters["deferred_vs_forward_pixels_beyond_2_levels"] = result.pixelsBeyondTwoLevels;
    }

    // The home frame through the shell: ours against the baseline's paths (see ShellResult).
    void ReportShell(benchmark::State& state, int major)
    {
        ShellResult result;
        for (auto _ : state)
        {
            result = MeasureInChild(&MeasureHomeThroughShell, major, 200, GameBundle(major == 3));
            if (result.status != 0)
                break;
            state.SetIterationTime(result.oursWallNs * 1e-9 / result.frames);
        }
        if (result.status != 0)
        {
            state.SkipWithError(result.reason);
            return;
        }
        const double frames = result.frames;
        state.counters["cpu_ns_per_frame"] = result.oursCpuNs / frames;
        state.counters["wall_ns_per_frame"] = result.oursWallNs / frames;
        state.counters["baseline_cpu_ns_per_frame"] = result.baselineCpuNs / frames;
        state.counters["baseline_wall_ns_per_frame"] = result.baselineWallNs / frames;
        state.counters["cpu_over_baseline"] = result.baselineCpuNs > 0 ? result.oursCpuNs / result.baselineCpuNs : 0;
        state.counters["wall_over_baseline"] = result.baselineWallNs > 0 ? result.oursWallNs / result.baselineWallNs : 0;
        state.counters["draws_per_frame"] = result.oursDraws;
        state.counters["gl_calls_per_frame"] = result.oursCalls;
        state.counters["gl_clears_per_frame"] = result.oursClears;
        state.counters["baseline_draws_per_frame"] = result.baselineDraws;
        state.counters["baseline_gl_calls_per_frame"] = result.baselineCalls;
        state.counters["baseline_gl_clears_per_frame"] = result.baselineClears;
        state.counters["presents_by_copy"] = result.presentsByCopy;
        state.counters["screen_pixels"] = result.screenPixels;
        state.counters["ours_vs_baseline_differing_pixels"] = result.differingPixels;
        state.counters["managed_bytes_per_frame"] = result.managedBytes < 0 ? -1 : result.managedBytes / frames;
        state.counters["native_allocations_per_frame"] = result.nativeAllocations / frames;
    }
    void BM_GameHomeFrameThroughShellES2(benchmark::State& state) { ReportShell(state, 2); }
    void BM_GameHomeFrameThroughShellES3(benchmark::State& state) { ReportShell(state, 3); }
    BENCHMARK(BM_GameHomeFrameThroughShellES2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_GameHomeFrameThroughShellES3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

    void BM_SampleSceneFrameES2(benchmark::State& state) { Report(state, 2); }
    void BM_SampleSceneFrameES3(benchmark::State& state) { Report(state, 3); }
    BENCHMARK(BM_SampleSceneFrameES2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_SampleSceneFrameES3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    // The game's steady home screen (goal: at most 1.5 times the raw replay, and no managed bytes a frame).
    void BM_GameHomeFrameES2(benchmark::State& state) { Report(state, 2, Measured::kHome); }
    BENCHMARK(BM_GameHomeFrameES2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    // The same home screen as the player's application runs it, each frame presented (the same goal).
    void BM_GameHomeFramePresentedES2(benchmark::State& state) { Report(state, 2, Measured::kHomeAsPlayed); }
    void BM_GameHomeFramePresentedES3(benchmark::State& state) { Report(state, 3, Measured::kHomeAsPlayed); }
    BENCHMARK(BM_GameHomeFramePresentedES2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_GameHomeFramePresentedES3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    // The fight's steady frames (its HUD, both fighters, their effects and shadows) as the player's application
    // runs them (goal: at most 1.3 times the raw replay, and no managed bytes a frame).
    void BM_GameFightFrameES2(benchmark::State& state) { Report(state, 2, Measured::kFight); }
    void BM_GameFightFrameES3(benchmark::State& state) { Report(state, 3, Measured::kFight); }
    BENCHMARK(BM_GameFightFrameES2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_GameFightFrameES3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    void BM_SampleSceneDeferredFrameES2(benchmark::State& state) { ReportDeferred(state, 2); }
    void BM_SampleSceneDeferredFrameES3(benchmark::State& state) { ReportDeferred(state, 3); }
    BENCHMARK(BM_SampleSceneDeferredFrameES2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_SampleSceneDeferredFrameES3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
