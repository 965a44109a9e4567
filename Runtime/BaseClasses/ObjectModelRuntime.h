#pragma once
// Runtime initialisation and clean-up of the object model's global tables: the class maps, the
// instance id -> object map, the event pool and the built-in name table.

void InitializeObjectModelRuntime();
void CleanupObjectModelRuntime();
