#pragma once
// The audio manager's view of what plays and shapes sound, so that it knows none of their classes. Sources,
// listeners and reverb zones put their list nodes into the manager's lists while active, script filters while
// they hold a DSP; the manager drives whatever it finds there, and every object of the audio classes it finds
// by class id, through these interfaces. Main thread only.

#include <cstdint>

#include "Kits/SoundKit/SoundKit.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioManager;

// Something that holds objects of the kit's system. Each call lets go of or remakes only what it holds; the
// defaults hold nothing.
class AudioKitUser
{
public:
    // Before the kit's system is released: DSPs and reverbs, which belong to the system.
    virtual void ReleaseSystemObjects() {}
    // Before the kit closes: channels, groups and sounds.
    virtual void ReleaseKitObjects() {}
    // After the kit started again.
    virtual void KitRestarted() {}

protected:
    ~AudioKitUser() = default;
};

// A source in the manager's lists of playing and manager-paused sources, or waiting for a scheduled start.
class AudioManagedSource : public AudioKitUser
{
public:
    // The per-frame and fixed-step audio refresh (the source's behaviour updates).
    virtual void Update() = 0;
    virtual void FixedUpdate() = 0;
    // The manager pauses: a playing source pauses into the manager's paused list; its one-shots pause.
    virtual void PauseWithManager(AudioManager& manager) = 0;
    // The manager's pause ended after `pausedSamples` output samples: a source of the paused list plays on and
    // moves its scheduled start and end by that much.
    virtual void ResumeWithManager(uint64_t pausedSamples) = 0;
    // One-shots follow the source's pause state again.
    virtual void SyncOneShotPause() = 0;
    // The output-clock sample a scheduled start begins at (0 at once).
    virtual void SetScheduledStart(uint64_t sample) = 0;

protected:
    ~AudioManagedSource() = default;
};

// A listener in the manager's list; the first one is the hearing point of the sources' 3D refresh.
class AudioManagedListener : public AudioKitUser
{
public:
    virtual void Update() = 0;
    virtual void FixedUpdate() = 0;

protected:
    ~AudioManagedListener() = default;
};

// An active reverb zone in the manager's list.
class AudioManagedReverbZone : public AudioKitUser
{
public:
    // The manager's audio update: the position and distances again.
    virtual void Update() = 0;

protected:
    ~AudioManagedReverbZone() = default;
};

// The kit's 3D rolloff callback the manager installs: the gain of the channel's source, 0 without one.
// Defined with the source.
float AudioSourceRolloffCallback(FMOD::Channel* channel, float distance);
