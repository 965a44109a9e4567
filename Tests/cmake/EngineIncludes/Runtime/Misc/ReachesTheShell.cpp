// An engine file that breaks the layering: it names a header of the shell.
#include "Runtime/Platform/Platform.h"
  #  include <Classes/Nerra/ShellGlue.h>

int ReachesTheShell() { return 0; }
