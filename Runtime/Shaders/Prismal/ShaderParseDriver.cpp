/*
 * Runs the generated-style scanner and parser over shader text and hands back the parse tree.
 * Parser actions and this code share one ShaderParserGlobals object, which ParseShaderText sets up
 * before the scan and empties afterwards, so a second parse can start only when the first has
 * ended. Shader states inherit through a stack of copies, and temporary strings come from an
 * allocator that lives for one parse.
 */
#include "Runtime/Shaders/Prismal/ShaderParseDriver.h"

#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Prismal/ShaderParserGlobals.h"
#include "Runtime/Shaders/Prismal/ShaderTag.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <cstring>

namespace Prismal
{
    namespace
    {
        // The spaces after "gles " and "glesdesktop " matter, as the names are searched as
        // substrings: without them "gles" would also be found in "glesdesktop".
        const char* PlatformName(int platform)
        {
            switch (platform)
            {
            case 0: return "opengl";
            case 1: return "d3d9";
            case 2: return "d3d11";
            case 3: return "ps3";
            case 6: return "xbox360";
            case 8: return "gles ";
            case 9: return "flash";
            case 10: return "glesdesktop ";
            case 12: return "psp2";
            case 13: return "ps4";
            case 14: return "xboxone";
            default: return nullptr;
            }
        }

        constexpr size_t kTempStringBlock = 32768;
    }

    ShaderParserGlobals& GetShaderParserGlobals()
    {
        static ShaderParserGlobals globals;
        return globals;
    }

    // The source needs no terminator, since length decides how much is copied. The memory comes
    // from the parse's allocator while one is set and from the heap otherwise, so a string must be
    // released under the same condition.
    char* CopyTempString(const char* text, size_t length)
    {
        StackAllocator* memory = GetShaderParserGlobals().tempStrings;
        char* copy = static_cast<char*>(memory ? memory->Allocate(length + 1, 1) : ::operator new(length + 1));
        std::memcpy(copy, text, length);
        copy[length] = '\0';
        return copy;
    }

    void ReleaseTempString(char* text)
    {
        if (text == nullptr)
            return;
        StackAllocator* memory = GetShaderParserGlobals().tempStrings;
        if (memory)
            memory->Deallocate(text);
        else
            ::operator delete(text);
    }

    // The copy lets a nested block start from the enclosing settings and change them freely. The
    // stack must not be empty.
    void PushParserState()
    {
        std::deque<ParserShaderState*>& stack = GetShaderParserGlobals().stateStack;
        stack.push_back(new ParserShaderState(*stack.back()));
    }

    // Only for records made by PushParserState: the bottom one is a local variable of
    // ParseShaderText and must not reach this delete.
    void PopParserState()
    {
        std::deque<ParserShaderState*>& stack = GetShaderParserGlobals().stateStack;
        delete stack.back();
        stack.pop_back();
    }

    void ClearPendingPrograms()
    {
        for (ParserProgram*& program : GetShaderParserGlobals().pendingPrograms)
        {
            delete program;
            // Cleared so that a second call finds nothing to delete.
            program = nullptr;
        }
    }

    bool SubProgramPlatformMismatch(int platform, const char* platformString)
    {
        const char* name = PlatformName(platform);
        // Without a platform list or a known platform name nothing is ruled out. Platform 8
        // against "d3d9 glesdesktop " does mismatch, as "gles " does not occur there.
        if (platformString == nullptr || name == nullptr)
            return false;
        return std::strstr(platformString, name) == nullptr;
    }

    ParserShader* ParseShaderText(const char* text, size_t length, int platform, ShaderErrors& errors)
    {
        ShaderParserGlobals& g = GetShaderParserGlobals();
        // Skips a UTF-8 byte order mark, which is not shader text.
        if (length > 2 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
        {
            text += 3;
            length -= 3;
        }
        g.platform = platform;

        // Every state pushed later descends from this one, so fog values a shader does not set
        // keep these property references.
        ParserShaderState bottom;
        bottom.fogStart.ref = InternPropertyName("nerra_FogStart");
        bottom.fogEnd.ref = InternPropertyName("nerra_FogEnd");
        bottom.fogDensity.ref = InternPropertyName("nerra_FogDensity");
        bottom.fogColor.ref = InternPropertyName("nerra_FogColor");
        bottom.fogMode = -1;
        g.stateStack.push_back(&bottom);

        std::string& currentName = GetCurrentShaderName();
        currentName.clear();
        currentName.reserve(99);
        g.errors = &errors;
        g.shader = new ParserShader();
        g.skipSubProgram = false;

        StackAllocator* memory = new StackAllocator(kTempStringBlock, "ALLOC_TEMP_STRINGS");
        g.tempStrings = memory;
        StartShaderScan(text, length);
        const int result = ParseShaderTokens();
        EndShaderScan();
        // Unset before the delete, so that no later string call reaches a freed allocator.
        g.tempStrings = nullptr;
        delete memory;

        ParserShader* shader = g.shader;
        g.shader = nullptr;
        g.errors = nullptr;
        // A parse that stops early can leave pushed states behind; the local bottom record is left
        // out and merely cleared from the stack.
        while (g.stateStack.size() > 1)
            PopParserState();
        g.stateStack.clear();
        g.skipSubProgram = false;

        // Nonzero means the parse failed and its partial tree goes. Reported errors can also
        // accompany a returned tree, which is why the caller checks the error list too.
        if (result != 0)
        {
            delete shader;
            return nullptr;
        }
        return shader;
    }

    void CleanupShaderParser()
    {
        ShaderParserGlobals& g = GetShaderParserGlobals();
        GetCurrentShaderName().clear();
        // Between parses the stack is empty; only records pushed during a parse are owned.
        g.stateStack.clear();
        ClearPendingPrograms();
    }
}

int ReportParseError(const char* message)
{
    Prismal::ShaderParserGlobals& g = Prismal::GetShaderParserGlobals();
    // The list is set only during a parse; a message outside one is dropped.
    if (g.errors != nullptr)
        AddShaderError(*g.errors, FormatString("Parse error: %s", message), g.line, false);
    return 0;
}

namespace Prismal
{
    void CleanupNameTables()
    {
        CleanupPropertyNames();
        CleanupShaderTags();
        CleanupShaderKeywords();
    }

    void CleanupGlobals()
    {
        // The global values go before the name tables that their keys come from.
        CleanupGlobalProperties();
        CleanupNameTables();
        CleanupShaderParser();
    }
}
