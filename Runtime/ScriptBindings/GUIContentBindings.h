#pragma once
// What the GUI binding files share: the managed GUIContent as native content, and the native styles that
// managed code hands back by address.

#include "Runtime/Scripting/ScriptingTypes.h"

struct GUIContent;
class GUIStyle;

// The shared temporary content made of a managed GUIContent, valid during the calling internal call.
// Null logs "GUIContent is null. Use GUIContent.none." and gives empty content.
GUIContent& MonoGUIContentToTempNative(MonoObject* content);

// Styles made by "NerraEngine.GUIStyle::Init" are registered until their Cleanup.
void RegisterLiveGUIStyle(GUIStyle* style);
bool UnregisterLiveGUIStyle(GUIStyle* style);
// The style at an address managed code handed over; an address that is no live style raises
// NullReferenceException "GetRef" and answers null (the caller returns at once).
GUIStyle* LiveGUIStyleOrRaise(const void* address);
