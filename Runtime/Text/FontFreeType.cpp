// The FreeType library's set-up and the class callbacks of Font.
#include <ft2build.h>
#include FT_MODULE_H

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    constexpr int kFontMemoryAlignment = 16;

    // Stays null when creation failed, and the face code checks for that before it opens anything.
    FT_Library s_Library = nullptr;
    bool s_LibrarySetUp = false;

    // The copied memory record of a library, linked into a list so that the library's record can be found
    // again when it is released (FreeType does not hand it out).
    struct LibraryMemory
    {
        // FreeType keeps the pointer it was given, so the record must stay at one address for the
        // library's whole life.
        FT_MemoryRec_ record;
        FT_Library library;
        LibraryMemory* next;
    };
    LibraryMemory* s_LibraryMemories = nullptr;
    // Goes up whenever a library is created or destroyed. A FaceCache with another number leaves
    // its faces alone.
    unsigned s_LibraryGeneration = 1;

    // FreeType reports a refused block itself, so its requests may fail without stopping the player.
    void* FontAllocate(FT_Memory, long size)
    {
        return AllocateMemoryWithOptions(size_t(size), kFontMemoryAlignment, kMemFont, kAllocateOptionMayFail);
    }

    void FontFree(FT_Memory, void* block)
    {
        FreeMemory(block, kMemFont);
    }

    void* FontReallocate(FT_Memory, long, long newSize, void* block)
    {
        return ReallocateMemory(block, size_t(newSize), kFontMemoryAlignment, kMemFont, kAllocateOptionMayFail);
    }
}

FT_MemoryRec_ MakeFontMemoryRecord()
{
    FT_MemoryRec_ record;
    record.user = nullptr;
    record.alloc = &FontAllocate;
    record.free = &FontFree;
    record.realloc = &FontReallocate;
    return record;
}

int CreateFreeTypeLibrary(FT_Library& library, const FT_MemoryRec_& record)
{
    library = nullptr;
    LibraryMemory* memory = static_cast<LibraryMemory*>(
        AllocateMemoryWithOptions(sizeof(LibraryMemory), kFontMemoryAlignment, kMemFont, kAllocateOptionMayFail));
    if (memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Unimplemented_Feature;
    }
    memory->record = record;
    // The library is built on the copy in the node; the caller's record may be a temporary, as in
    // Font::InitializeClass.
    const FT_Error error = FT_New_Library(&memory->record, &library);
    if (error != 0)
    {
        library = nullptr;
        FreeMemory(memory, kMemFont);
        return error;
    }
    memory->library = library;
    ++s_LibraryGeneration;
    memory->next = s_LibraryMemories;
    s_LibraryMemories = memory;
    // FT_New_Library gives a library without modules. Until the font drivers are added, no font
    // file can be opened.
    FT_Add_Default_Modules(library);
    return 0;
}

int DestroyFreeTypeLibrary(FT_Library library)
{
    if (library == nullptr)
        return 0;
    LibraryMemory* memory = nullptr;
    // Walks the links and not the nodes, so the first node is unlinked the same way as a later
    // one.
    for (LibraryMemory** link = &s_LibraryMemories; *link != nullptr; link = &(*link)->next)
        if ((*link)->library == library)
        {
            memory = *link;
            *link = memory->next;
            break;
        }
    // Releasing the library closes every face still open in it.
    FT_Done_Library(library);
    ++s_LibraryGeneration;
    // Comes after FT_Done_Library, which still frees its blocks through the functions in this
    // record.
    FreeMemory(memory, kMemFont);
    return 0;
}

FT_Library GetFontFreeTypeLibrary()
{
    return s_Library;
}

void Font::InitializeClass()
{
    CreateSystemFontGlobals();
    // A failure is logged and not fatal: the handle stays null, and clean-up still works because
    // DestroyFreeTypeLibrary accepts null.
    if (CreateFreeTypeLibrary(s_Library, MakeFontMemoryRecord()) != 0)
        ErrorString("Could not initialize FreeType");
    s_LibrarySetUp = true;
}

void Font::CleanupClass()
{
    // Must come before the library is destroyed, since the bitmap's buffer is freed through it.
    ReleaseGlyphConversionBitmap();
    if (s_LibrarySetUp)
    {
        DestroyFreeTypeLibrary(s_Library);
        s_Library = nullptr;
        s_LibrarySetUp = false;
    }
    DestroySystemFaceIndex();
    DestroySystemFontGlobals();
}

unsigned GetFreeTypeLibraryGeneration()
{
    return s_LibraryGeneration;
}

FaceCache::~FaceCache()
{
    // Destroying the library has already closed its faces, so closing them here again would touch
    // freed memory. Matching generations mean that no library was created or destroyed in between.
    if (m_Generation != s_LibraryGeneration || s_Library == nullptr)
        return;
    for (auto& [key, face] : m_Faces)
        if (face != nullptr)
            FT_Done_Face(face);
}
