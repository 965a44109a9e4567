#pragma once
// The player's answers to what the game managers ask of the modules above them (EngineModuleCalls).

// Fills the table; InitializeEngine calls it before anything loads.
void InstallEngineModuleCalls();
