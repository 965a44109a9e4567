#pragma once
// The shell's touch store: sixteen touch slots that the OS touch events fill and that scripts read once
// per frame, the acceleration samples of the current frame, and the view touch modes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

// The record scripts receive as NerraEngine.Touch.
struct TouchRecord
{
    int32_t fingerId;
    Vector2f position;      // engine pixels, origin bottom left
    Vector2f rawPosition;   // the reference view's points, origin top left
    Vector2f positionDelta; // engine pixels moved over this frame's events
    float timeDelta;        // seconds between this frame's events
    int32_t tapCount;
    int32_t phase;
};
static_assert(sizeof(TouchRecord) == 40, "the script touch record is 40 bytes");

enum
{
    kTouchSlotCount = 16,
};

// A view touches are measured in.
class TouchView
{
public:
    virtual ~TouchView() = default;
    // The width and height of the view's bounds, in points.
    virtual Vector2f GetTouchBoundsSize() const = 0;
};

// What the touch routine reads of one OS touch. The same object follows a finger from began to its end.
class OSTouch
{
public:
    virtual ~OSTouch() = default;
    virtual const TouchView* GetView() const = 0;
    virtual int GetPhase() const = 0;
    virtual int GetTapCount() const = 0;
    virtual double GetTimestamp() const = 0; // seconds
    // The touch's location and its previous one, in the given view's points (origin top left).
    virtual Vector2f GetLocationInView(const TouchView& view) const = 0;
    virtual Vector2f GetPreviousLocationInView(const TouchView& view) const = 0;
};

// Main thread. changed: the touches of this event; all: every touch the event knows; mainView: the main GL
// view, that touches on main-view-mode views are measured in.
void ProcessTouchEvents(const OSTouch* const* changed, size_t changedCount, const OSTouch* const* all,
    size_t allCount, const TouchView* mainView);
// Once per frame before the player loop: ages the slots, closes the frame, emulates the mouse from the
// touches and polls the game controllers.
void UpdateTouchSlots();
// Graphics start-up: counter 1, every slot free, the acceleration store as at start.
void ResetTouchSlots();
void ShutdownTouchInput();
void TouchInputBeforeLevelLoad();
void TouchInputOnResume();

// The slots updated in the frame UpdateTouchSlots last closed.
int GetActiveTouchCount();
// Copies the index-th counted slot; false when there are not that many.
bool GetTouch(int index, TouchRecord& touch);
// Slots holding a touch that has neither ended nor been canceled, whatever their frame.
int CountHeldTouches();
uint32_t GetTouchFrameCounter();

Vector2f ConvertTouchLocation(float x, float y, const TouchView& view);

// Mode 0: the view's touches are ignored; 1: they are measured in the main view; any other mode only
// removes the view from both. Views are keyed by address.
void SetViewTouchMode(const void* view, int mode);
void ForgetViewTouchMode(const void* view);

struct AccelerationEvent
{
    Vector3f acceleration;
    float deltaTime; // seconds since the previous sample
};
// Any thread (the accelerometer's queue).
void AppendAccelerationEvent(float x, float y, float z, double timestamp);
void ClearAccelerationEvents();
// The current frame's samples and the last one (copies taken under the list's lock).
std::vector<AccelerationEvent> GetAccelerationEvents();
Vector3f GetLastAcceleration();

// Nothing on this platform starts the device's orientation notifications: there is nothing to stop.
void StopDeviceOrientationNotifications();
