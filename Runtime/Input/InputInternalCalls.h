#pragma once
// The script calls of NerraEngine.Input that read the touch slots.

void RegisterInputInternalCalls();
