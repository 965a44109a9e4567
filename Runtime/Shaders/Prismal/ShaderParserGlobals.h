#pragma once
// The process-wide state that the shader-text scanner, parser and parse driver share. One parse runs
// at a time; the driver sets everything up and tears it down.

#include "Runtime/Shaders/Prismal/ParserTree.h"

#include <cstddef>
#include <deque>

class ShaderErrors;
class StackAllocator;

namespace Prismal
{
    struct ShaderParserGlobals
    {
        ParserShader* shader = nullptr;
        ShaderErrors* errors = nullptr;
        int platform = 0;
        std::deque<ParserShaderState*> stateStack;
        ParserProgram* pendingPrograms[kParserProgramSlots] = {};
        bool skipSubProgram = false;
        StackAllocator* tempStrings = nullptr;   // token strings, alive for one parse
        int line = 1;
    };
    ShaderParserGlobals& GetShaderParserGlobals();

    // Token strings: copies in the parse's temporary memory, released by the rule that consumes them.
    char* CopyTempString(const char* text, size_t length);
    void ReleaseTempString(char* text);

    void PushParserState();
    void PopParserState();
    // Deletes the pending programs and clears their slots.
    void ClearPendingPrograms();
}

// The scanner: one token per call (0 at the end of input), its value in the parser's yylval.
int ScanShaderToken();
void StartShaderScan(const char* text, size_t length);
void EndShaderScan();
// The parser over the scanner's tokens: 0 success, 1 syntax error, 2 stack exhausted.
int ParseShaderTokens();
// Adds "Parse error: <message>" with the scanner's line as an error; answers 0.
int ReportParseError(const char* message);
