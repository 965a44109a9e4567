#pragma once
// The cache of generated text meshes. Laid-out text is kept by font, text and settings and reused while
// they stay the same; a glyph texture rebuild moves every glyph, so the whole cache is dropped.

#include <cstdint>

class TextMeshGenerator
{
public:
    // Destroys every cached generated text and empties the cache.
    static void Flush();
    // How many flushes the process has made.
    static uint64_t GetFlushCount();
};

// Every cached generated text is destroyed, so that all text is laid out again.
inline void FlushGeneratedTextCache() { TextMeshGenerator::Flush(); }
