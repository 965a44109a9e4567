// The script host itself may use the script runtime.
#include <mono/jit/jit.h>
#include "Runtime/Mono/MonoBehaviour.h"

int HostFile() { return 0; }
