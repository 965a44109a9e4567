#include "Runtime/Input/TouchInput.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GameControllers.h"
#include "Runtime/Input/InputEventQueue.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    struct TouchSlot
    {
        TouchRecord record;
        const OSTouch* osTouch;
        uint32_t frameStamp;
        float lastTimestamp;
        int pendingPhase;
    };

    TouchSlot s_Slots[kTouchSlotCount];
    // Read by the accelerometer's thread.
    std::atomic<uint32_t> s_FrameCounter{ 0 };
    std::set<const void*> s_IgnoredViews;
    std::set<const void*> s_MainViewViews;

    struct AccelerationStore
    {
        Mutex mutex;
        std::vector<AccelerationEvent> events;
        Vector3f last;
        double previousTimestamp = -1.0;
        uint32_t frame = 0;
    };
    AccelerationStore& Accelerations()
    {
        static AccelerationStore store;
        return store;
    }

    // The store as at start: the next sample's delta is 0 whatever clock the previous samples came from.
    void RestartAccelerations()
    {
        AccelerationStore& store = Accelerations();
        store.mutex.Lock();
        ClearAccelerationEvents();
        store.previousTimestamp = -1.0;
        store.frame = 0;
        store.mutex.Unlock();
    }

    // A view without extent on an axis places every touch at that axis' origin instead of at infinity.
    float FractionOf(float coordinate, float extent)
    {
        return extent > 0.0f ? coordinate / extent : 0.0f;
    }

    bool IsFinished(int phase)
    {
        return phase == kTouchEnded || phase == kTouchCanceled;
    }

    bool Holds(const TouchSlot& slot)
    {
        return slot.osTouch != nullptr;
    }

    // The key of a view in the mode sets: the address of the whole object.
    const void* ViewKey(const TouchView* view)
    {
        return view ? dynamic_cast<const void*>(view) : nullptr;
    }

    void ResetSlots()
    {
        for (int i = 0; i < kTouchSlotCount; ++i)
        {
            TouchSlot& slot = s_Slots[i];
            slot.record.fingerId = i;
            slot.osTouch = nullptr;
            slot.frameStamp = 0;
            slot.record.phase = kTouchCanceled;
            slot.pendingPhase = 0;
        }
    }

    TouchSlot* FindSlot(const OSTouch* touch, uint32_t frame)
    {
        for (TouchSlot& slot : s_Slots)
        {
            if (slot.osTouch != touch || IsFinished(slot.pendingPhase))
                continue;
            if (slot.frameStamp >= frame && IsFinished(slot.record.phase))
                continue;
            return &slot;
        }
        for (TouchSlot& slot : s_Slots)
        {
            if (!Holds(slot))
            {
                slot.osTouch = touch;
                return &slot;
            }
        }
        return nullptr;
    }

    void ApplyTouch(TouchSlot& slot, const OSTouch& touch, uint32_t frame, const TouchView* mainView)
    {
        const int phase = touch.GetPhase();
        TouchRecord& record = slot.record;
        if (phase == kTouchBegan)
            slot.lastTimestamp = float(touch.GetTimestamp());
        if (phase == kTouchBegan || slot.frameStamp < frame)
        {
            record.positionDelta = Vector2f(0.0f, 0.0f);
            record.timeDelta = 0.0f;
            record.tapCount = 0;
            record.phase = phase;
            slot.pendingPhase = 0;
        }
        else if (IsFinished(phase))
        {
            if (record.phase == kTouchBegan)
                slot.pendingPhase = phase;
            else
                record.phase = phase;
        }
        else if (phase == kTouchMoved && record.phase == kTouchStationary)
            record.phase = kTouchMoved;

        const TouchView* view = touch.GetView();
        const TouchView* reference = s_MainViewViews.count(ViewKey(view)) != 0 && mainView ? mainView : view;
        if (reference)
        {
            const Vector2f location = touch.GetLocationInView(*reference);
            const Vector2f previous = touch.GetPreviousLocationInView(*reference);
            record.position = ConvertTouchLocation(location.x, location.y, *reference);
            record.rawPosition = location;
            const Vector2f before = ConvertTouchLocation(previous.x, previous.y, *reference);
            record.positionDelta.x += record.position.x - before.x;
            record.positionDelta.y += record.position.y - before.y;
        }
        record.tapCount = touch.GetTapCount();

        const double timestamp = touch.GetTimestamp();
        record.timeDelta += float(std::max(0.0, timestamp - double(slot.lastTimestamp)));
        slot.frameStamp = frame;
        record.timeDelta = std::max(0.0f, record.timeDelta);
        slot.lastTimestamp = std::max(0.0f, float(timestamp));
    }
}

void ProcessTouchEvents(const OSTouch* const* changed, size_t changedCount, const OSTouch* const* all,
    size_t allCount, const TouchView* mainView)
{
    const uint32_t frame = s_FrameCounter.load(std::memory_order_relaxed);
    for (TouchSlot& slot : s_Slots)
    {
        if (slot.frameStamp < frame && IsFinished(slot.record.phase))
            slot.osTouch = nullptr;
    }

    for (size_t i = 0; i < changedCount; ++i)
    {
        const OSTouch* touch = changed[i];
        if (touch == nullptr || s_IgnoredViews.count(ViewKey(touch->GetView())) != 0)
            continue;
        TouchSlot* slot = FindSlot(touch, frame);
        // A seventeenth simultaneous touch is dropped.
        if (slot == nullptr)
            continue;
        ApplyTouch(*slot, *touch, frame, mainView);
    }

    for (TouchSlot& slot : s_Slots)
    {
        if (!Holds(slot) || IsFinished(slot.record.phase) || IsFinished(slot.pendingPhase))
            continue;
        const OSTouch* const* end = all + allCount;
        if (std::find(all, end, slot.osTouch) != end)
            continue;
        slot.record.phase = kTouchCanceled;
        ErrorString("Stale touch detected!");
    }
}

void UpdateTouchSlots()
{
    const uint32_t frame = s_FrameCounter.load(std::memory_order_relaxed);
    for (TouchSlot& slot : s_Slots)
    {
        if (slot.frameStamp >= frame || !Holds(slot) || IsFinished(slot.record.phase))
            continue;
        if (IsFinished(slot.pendingPhase))
        {
            slot.record.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
        }
        else
            slot.record.phase = kTouchStationary;
        slot.record.positionDelta = Vector2f(0.0f, 0.0f);
        slot.frameStamp = frame;
    }
    s_FrameCounter.store(frame + 1, std::memory_order_relaxed);

    if (InputManager* input = GetInputManagerPtr())
    {
        UpdateMouseFromTouches();
        PollGameControllers(GetGameControllerSource(), *input);
    }
}

void ResetTouchSlots()
{
    s_FrameCounter.store(1, std::memory_order_relaxed);
    ResetSlots();
    RestartAccelerations();
}

void ShutdownTouchInput()
{
    ResetSlots();
    ClearAccelerationEvents();
    StopDeviceOrientationNotifications();
}

void TouchInputBeforeLevelLoad()
{
}

void TouchInputOnResume()
{
}

int GetActiveTouchCount()
{
    const uint32_t shown = s_FrameCounter.load(std::memory_order_relaxed) - 1;
    int count = 0;
    for (const TouchSlot& slot : s_Slots)
        count += Holds(slot) && slot.frameStamp == shown ? 1 : 0;
    return count;
}

bool GetTouch(int index, TouchRecord& touch)
{
    const uint32_t shown = s_FrameCounter.load(std::memory_order_relaxed) - 1;
    int counted = 0;
    for (const TouchSlot& slot : s_Slots)
    {
        if (!Holds(slot) || slot.frameStamp != shown)
            continue;
        if (counted == index)
        {
            touch = slot.record;
            return true;
        }
        ++counted;
    }
    return false;
}

int CountHeldTouches()
{
    int count = 0;
    for (const TouchSlot& slot : s_Slots)
        count += Holds(slot) && !IsFinished(slot.record.phase) ? 1 : 0;
    return count;
}

uint32_t GetTouchFrameCounter()
{
    return s_FrameCounter.load(std::memory_order_relaxed);
}

Vector2f ConvertTouchLocation(float x, float y, const TouchView& view)
{
    const Vector2f bounds = view.GetTouchBoundsSize();
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    if (Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr())
    {
        screenWidth = float(screen->GetWidth());
        screenHeight = float(screen->GetHeight());
    }
    return Vector2f(FractionOf(x, bounds.x) * screenWidth, (1.0f - FractionOf(y, bounds.y)) * screenHeight);
}

void SetViewTouchMode(const void* view, int mode)
{
    ForgetViewTouchMode(view);
    if (mode == 0)
        s_IgnoredViews.insert(view);
    else if (mode == 1)
        s_MainViewViews.insert(view);
}

void ForgetViewTouchMode(const void* view)
{
    s_IgnoredViews.erase(view);
    s_MainViewViews.erase(view);
}

void AppendAccelerationEvent(float x, float y, float z, double timestamp)
{
    AccelerationStore& store = Accelerations();
    store.mutex.Lock();
    const uint32_t frame = s_FrameCounter.load(std::memory_order_relaxed);
    if (frame != store.frame)
        ClearAccelerationEvents();
    AccelerationEvent event;
    event.acceleration = Vector3f(x, y, z);
    event.deltaTime = store.previousTimestamp > 0.0 ? float(timestamp - store.previousTimestamp) : 0.0f;
    store.events.push_back(event);
    store.last = event.acceleration;
    store.previousTimestamp = timestamp;
    store.frame = frame;
    store.mutex.Unlock();
}

void ClearAccelerationEvents()
{
    AccelerationStore& store = Accelerations();
    store.mutex.Lock();
    store.events.clear();
    store.last = Vector3f(0.0f, 0.0f, 0.0f);
    store.mutex.Unlock();
}

std::vector<AccelerationEvent> GetAccelerationEvents()
{
    AccelerationStore& store = Accelerations();
    store.mutex.Lock();
    std::vector<AccelerationEvent> events = store.events;
    store.mutex.Unlock();
    return events;
}

Vector3f GetLastAcceleration()
{
    AccelerationStore& store = Accelerations();
    store.mutex.Lock();
    const Vector3f last = store.last;
    store.mutex.Unlock();
    return last;
}

void StopDeviceOrientationNotifications()
{
}
