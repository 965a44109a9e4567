#pragma once
// The player's answers to what the game managers ask of the graphics modules (GraphicsModuleCalls).

// Fills the table; InitializeEngine calls it before anything loads.
void InstallGraphicsModuleCalls();
