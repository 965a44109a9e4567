#pragma once
// Mentions Classes/Nerra/ShellGlue.h in a comment only, which the check lets through.
int Declared();
