#pragma once
// The cursor record the player settings fill: current and default cursor and a changed flag.

class Object;

struct CursorInfo
{
    int textureInstanceID = 0;
    float hotSpotX = 0.0f;
    float hotSpotY = 0.0f;
};

struct CursorRecord
{
    CursorInfo current;
    CursorInfo defaultCursor;
    bool changed = false;
};

// Creates the record when needed; a given texture becomes both the default and the current cursor.
void SetCursorFromPlayerSettings(Object* texture, float hotSpotX, float hotSpotY);
// Null until first used.
const CursorRecord* GetCursorRecord();
void ReleaseCursorRecord();
