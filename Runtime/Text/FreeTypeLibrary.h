#pragma once
// The process's one FreeType library, over a memory record whose functions allocate through the engine's
// memory manager under the label "Font". For the font code and its tests.

#include <ft2build.h>
#include FT_FREETYPE_H

// The memory record that Font::InitializeClass hands to CreateFreeTypeLibrary: user word 0 and the three
// functions (allocate and reallocate with alignment 16; a failed reallocation keeps the old block).
FT_MemoryRec_ MakeFontMemoryRecord();

// Copies the record under "Font" and creates the library on the copy with FreeType's default modules.
// A refused copy logs "FT_Init_FreeType: cannot allocate memory manager" and answers 7.
int CreateFreeTypeLibrary(FT_Library& library, const FT_MemoryRec_& record);
// Releases the library and its record; nothing for a null handle. Answers 0.
int DestroyFreeTypeLibrary(FT_Library library);

// The library Font::InitializeClass created; null before, after clean-up or when it could not be created.
FT_Library GetFontFreeTypeLibrary();
