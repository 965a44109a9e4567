#pragma once
// Records the graphics device's GL calls while alive: every entry of the device's call table, and every
// present entry of the active optional-entry table, is swapped for a recorder that notes the name and the
// arguments, then makes the real call. The tables are put back on destruction (an optional entry only
// when it still holds the recorder). One recorder at a time, main thread only.

#include "Runtime/GfxDevice/GLESFunctions.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace NerraTest
{
    struct GLCall
    {
        std::string name;                // "glClear"
        std::vector<std::string> args;   // integers in decimal, floats as printed by ostream, pointers as "ptr"
    };

    class GLESCallRecorder
    {
    public:
        GLESCallRecorder()
        {
            Real() = Nerra::gGL;
            Current() = this;
#define NERRA_GLES_RECORD_ENTRY(name, type) Nerra::gGL.name = &Recorded<Tag_##name, type>::Call;
            NERRA_GLES_FUNCTIONS(NERRA_GLES_RECORD_ENTRY)
#undef NERRA_GLES_RECORD_ENTRY
            m_Extensions = Nerra::gGLExt;
            RealExt() = *m_Extensions;
#define NERRA_GLEXT_RECORD_ENTRY(name, type) \
            if (m_Extensions->name) \
                m_Extensions->name = &RecordedExt<ExtTag_##name, type>::Call;
            NERRA_GL_EXTENSION_FUNCTIONS(NERRA_GLEXT_RECORD_ENTRY)
#undef NERRA_GLEXT_RECORD_ENTRY
        }
        ~GLESCallRecorder()
        {
            Nerra::gGL = Real();
#define NERRA_GLEXT_RESTORE_ENTRY(name, type) \
            if (m_Extensions->name == &RecordedExt<ExtTag_##name, type>::Call) \
                m_Extensions->name = RealExt().name;
            NERRA_GL_EXTENSION_FUNCTIONS(NERRA_GLEXT_RESTORE_ENTRY)
#undef NERRA_GLEXT_RESTORE_ENTRY
            Current() = nullptr;
        }
        GLESCallRecorder(const GLESCallRecorder&) = delete;
        GLESCallRecorder& operator=(const GLESCallRecorder&) = delete;

        const std::vector<GLCall>& Calls() const { return m_Calls; }
        void Clear() { m_Calls.clear(); }
        std::vector<std::string> Names() const
        {
            std::vector<std::string> names;
            for (const GLCall& call : m_Calls)
                names.push_back(call.name);
            return names;
        }
        // The calls of one entry point, in order.
        std::vector<GLCall> CallsTo(const std::string& name) const
        {
            std::vector<GLCall> calls;
            std::copy_if(m_Calls.begin(), m_Calls.end(), std::back_inserter(calls),
                         [&](const GLCall& call) { return call.name == name; });
            return calls;
        }

    private:
        static GLESCallRecorder*& Current()
        {
            static GLESCallRecorder* current = nullptr;
            return current;
        }
        static Nerra::GLESFunctions& Real()
        {
            static Nerra::GLESFunctions real;
            return real;
        }
        static Nerra::GLExtensionFunctions& RealExt()
        {
            static Nerra::GLExtensionFunctions real;
            return real;
        }

        template<class T>
        static std::string Format(T value)
        {
            if constexpr (std::is_pointer_v<T>)
                return value ? "ptr" : "null";
            else if constexpr (std::is_floating_point_v<T>)
            {
                std::ostringstream out;
                out << value;
                return out.str();
            }
            else
                return std::to_string(static_cast<long long>(value));
        }

        template<class Tag, class F>
        struct Recorded;
        template<class Tag, class R, class... A>
        struct Recorded<Tag, R (*)(A...)>
        {
            static R Call(A... args)
            {
                if (GLESCallRecorder* recorder = Current())
                    recorder->m_Calls.push_back(GLCall{Tag::Name(), {Format(args)...}});
                return (Real().*Tag::Member())(args...);
            }
        };

        template<class Tag, class F>
        struct RecordedExt;
        template<class Tag, class R, class... A>
        struct RecordedExt<Tag, R (*)(A...)>
        {
            static R Call(A... args)
            {
                if (GLESCallRecorder* recorder = Current())
                    recorder->m_Calls.push_back(GLCall{Tag::Name(), {Format(args)...}});
                return (RealExt().*Tag::Member())(args...);
            }
        };

#define NERRA_GLEXT_RECORD_TAG(name, type) \
        struct ExtTag_##name \
        { \
            static const char* Name() { return "gl" #name; } \
            static constexpr type Nerra::GLExtensionFunctions::*Member() { return &Nerra::GLExtensionFunctions::name; } \
        };
        NERRA_GL_EXTENSION_FUNCTIONS(NERRA_GLEXT_RECORD_TAG)
#undef NERRA_GLEXT_RECORD_TAG

#define NERRA_GLES_RECORD_TAG(name, type) \
        struct Tag_##name \
        { \
            static const char* Name() { return "gl" #name; } \
            static constexpr type Nerra::GLESFunctions::*Member() { return &Nerra::GLESFunctions::name; } \
        };
        NERRA_GLES_FUNCTIONS(NERRA_GLES_RECORD_TAG)
#undef NERRA_GLES_RECORD_TAG

        std::vector<GLCall> m_Calls;
        Nerra::GLExtensionFunctions* m_Extensions = nullptr;
    };
}
