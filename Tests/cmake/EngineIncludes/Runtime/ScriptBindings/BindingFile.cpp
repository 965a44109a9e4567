// The bindings build on the script host.
#include "../Mono/MonoBehaviour.h"
#include <mono/metadata/object.h>

int BindingFile() { return 0; }
