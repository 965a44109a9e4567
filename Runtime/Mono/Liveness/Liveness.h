#pragma once
// The object-liveness walker: finds the managed objects reachable from the static fields of the
// loaded script classes and from given roots, and reports those of a filter class in batches.
// Only the runtime's public embedding interface is used; marks live in a visited set of our own, so
// no object header is touched and growing the walk's arrays needs no resume of the world.

#include <cstdint>

typedef struct _MonoClass MonoClass;
typedef struct _MonoObject MonoObject;

struct LivenessState;

// Receives up to kLivenessReportBatch reported values: an object's address, with bit 0 set when
// its class carries the asset-collection flag.
typedef void (*LivenessReportCallback)(void* const* objects, int count, void* userData);

inline constexpr int kLivenessReportBatch = 64;

// Waits for the pending finalizers, then closes the gate that other threads hold while they run
// managed code (see EnterManagedCodeOffMainThread), so the graph cannot change until End.
// The filter null reports every reached object. Call on a thread that holds no share of the gate.
LivenessState* LivenessCalculationBegin(MonoClass* filter, uint32_t maximumObjectCount,
    LivenessReportCallback callback, void* userData);
// Walks from the static fields (thread-static ones skipped) of the classes of the loaded
// assemblies, the core library and the runtime's own framework assemblies excepted, closed generic
// classes included.
void LivenessCalculationFromStatics(LivenessState* state);
// Has the runtime tell the walker of every closed generic class it makes; once, right after the
// runtime started, before any script class is used.
void StartGenericInstanceTracking();
// Walks from one object; the root itself is neither marked nor reported. Objects an earlier walk
// of the same state reached are not reported again.
void LivenessCalculationFromRoot(MonoObject* root, LivenessState* state);
// Opens the gate and frees the state.
void LivenessCalculationEnd(LivenessState* state);

// The number of objects the state has marked so far (for tests and reports).
uint32_t LivenessVisitedCount(const LivenessState* state);

// Objects of the class (exactly that class) are reported with bit 0 set, whatever the filter.
void MarkClassForAssetGarbageCollection(MonoClass* klass);
bool IsClassMarkedForAssetGarbageCollection(MonoClass* klass);

bool ClassIsInterfaceOrGenericParameter(MonoClass* klass);
bool ClassIsAbstract(MonoClass* klass);

// The level the runtime's own code-access checks read; the script manager sets 0 at start-up.
void SetRuntimeSecurityLevel(int level);
int GetRuntimeSecurityLevel();

// The gate of the walk. A thread other than the main thread holds a share of it while it runs
// managed code (ScopedThreadAttach does so for its scope); nested entries on one thread count.
void EnterManagedCodeOffMainThread();
void LeaveManagedCodeOffMainThread();

// The runtime's own two internal calls: its name as a managed string, and writing a managed
// string to the standard output.
void RegisterRuntimeInternalCalls();
