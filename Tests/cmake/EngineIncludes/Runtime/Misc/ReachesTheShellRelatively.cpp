// An engine file that reaches the shell through a relative path; its other includes stay in the engine.
#include "../Platform/Declared.h"
#include "../BaseClasses/ClassIDs.h"
#include "../../Classes/Nerra/ShellGlue.h"
#include "./../../Runtime/../Classes/Nerra/AppDelegate.h"

int ReachesTheShellRelatively() { return 0; }
