#pragma once
// The internal calls that only the managed test host has (class Nerra.Tests.Host.Host and the probes
// of NerraScriptTestHost.dll).

#include <string>

// The frame clock of the host: real time stands still between driven frames.
void InstallHostClock();
// Generated files go below the scratch folder.
void RegisterHostInternalCalls(const std::string& scratchFolder);
// The comparison of the managed records with their native forms.
void RegisterRecordLayoutCalls();
// The web, image, log and build-settings calls; the server stops before the engine does.
void RegisterWebHostCalls();
void StopWebHostServer();
// The resource container, asset-bundle requests and the shell's keyboard, movies and notifications;
// installs the shell's keyboard and device calls.
void RegisterShellHostCalls();
// The stand-in game-centre service: its answers, its requests and its screens.
void RegisterGameCenterHostCalls();
// The stand-in store: what it sells and answers, its requests and queue.
void RegisterStoreHostCalls();
// The stand-in social client: its log-in and dialog outcomes, its graph address, what it was asked.
void RegisterSocialHostCalls();
// The stand-in ad networks and analytics client, the platform code scripts see, and the system log.
void RegisterAdsHostCalls();
// The capability and colour-space edits, the main surface size, the quality levels and the idle timer;
// installs the shell's idle-timer and density calls.
void RegisterGraphicsHostCalls();
// The shell's idle timer and screen density calls, as the app controller installs them.
void InstallHostScreenDeviceCalls();
// Recording forms of the gizmo line and the debugger break in place of the player's.
void RegisterDebugDrawHostCalls();
// The clip events and records of the animation tests.
void RegisterAnimationHostCalls();

// The renderer draw, the renderer animation bindings, a held property block and sorting layers.
void RegisterRenderingHostCalls();

// The built-in font, the text cache's flushes, the glyph texture's limit and the host's own glyphs.
void RegisterTextHostCalls();

// The native fields of a managed GUI style, the frame's draw count and the GUI text cache's generations.
void RegisterGUIStyleHostCalls();

// Blend shapes on meshes, skinned renderers made visible, and the bindings' property paths.
void RegisterSkinningHostCalls();

namespace Nerra
{
    class GfxDevice;
}
// The player's ES 2 or ES 3 device, made as the player makes it, with what its compute-buffer slots are
// handed noted for the immediate-drawing calls.
Nerra::GfxDevice* CreateHostGLESDevice(int majorVersion);
// The 3D physics settings' trigger flag and the hit record's hidden fields.
void RegisterPhysicsHostCalls();
// The 2D bodies' velocities, types and sleep; the 2D settings' delete flag and layer matrix.
void RegisterPhysics2DHostCalls();
// The device matrices and stacks, the skybox and the compute-buffer notes.
void RegisterImmediateHostCalls();

// The player's sound mixed into a capture device, the threads of its callbacks and the attach table's peak.
void RegisterAudioHostCalls();
// Counts the managed arrays made off the main thread; only before the script runtime starts.
void InstallHostArrayCounter();
// Ends the host's own mixing thread, before the engine stops.
void StopAudioHostMixing();
