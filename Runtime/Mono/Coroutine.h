#pragma once
// The native record of a running script coroutine.

typedef struct _MonoObject MonoObject;
struct ScriptingMethod;
class MonoBehaviour;

// First form: the first step of an enumerator runs when it is started and nothing is scheduled after it,
// so no record outlives its start.
struct Coroutine;
