/*
 * Keeps one heap-allocated cursor record, made by the first set call even if that call has no
 * texture, and kept until release; a later set call makes a fresh one.
 */
#include "Runtime/BaseClasses/Cursor.h"

#include <new>

#include "Runtime/BaseClasses/Object.h"

namespace
{
    CursorRecord* s_Cursor = nullptr;
}

void SetCursorFromPlayerSettings(Object* texture, float hotSpotX, float hotSpotY)
{
    if (s_Cursor == nullptr)
        s_Cursor = new (AllocateMemory(sizeof(CursorRecord), kMemManager, 16, "", __LINE__)) CursorRecord();
    // A null texture leaves the stored cursors and the changed flag as they were.
    if (texture == nullptr)
        return;
    CursorInfo info;
    info.textureInstanceID = texture->GetInstanceID();
    info.hotSpotX = hotSpotX;
    info.hotSpotY = hotSpotY;
    s_Cursor->defaultCursor = info;
    s_Cursor->current = info;
    s_Cursor->changed = true;
}

const CursorRecord* GetCursorRecord()
{
    return s_Cursor;
}

void ReleaseCursorRecord()
{
    if (s_Cursor == nullptr)
        return;
    s_Cursor->~CursorRecord();
    FreeMemory(s_Cursor, kMemManager);
    s_Cursor = nullptr;
}
