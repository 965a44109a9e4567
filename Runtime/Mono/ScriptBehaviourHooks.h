#pragma once
// Connects the component rules, destruction and cloning of game objects to script behaviours.

// Installed by the script behaviour class at class initialisation; cleared at its clean-up.
void InstallScriptBehaviourHooks();
void RemoveScriptBehaviourHooks();
