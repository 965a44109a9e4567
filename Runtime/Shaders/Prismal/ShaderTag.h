#pragma once
// Shader tags: tag names and values of shader text interned to ids, compared without letter case.

namespace Prismal
{
    typedef int ShaderTag;

    // The id of a tag text, interning it when new (a new text gets the number of texts held).
    ShaderTag GetShaderTag(const char* text);
    // The text of an id; "<unknown tag>" for an id that no text holds.
    const char* GetShaderTagName(ShaderTag tag);
    // Empties the table.
    void CleanupShaderTags();
}
