#include "Runtime/Mono/ScriptInstanceTransfer.h"

// First form: no script field is serialized yet and no command cache is ever built.

void FreeSerializationCache(SerializationCache*) {}

void TransferScriptInstance(BinaryReadTransfer&, MonoObject*, MonoClass*, std::atomic<SerializationCache*>*) {}
void TransferScriptInstance(BinaryWriteTransfer&, MonoObject*, MonoClass*, std::atomic<SerializationCache*>*) {}
void TransferScriptInstance(TypeTreeTransfer&, MonoObject*, MonoClass*, std::atomic<SerializationCache*>*) {}
void TransferScriptInstance(PPtrRemapTransfer&, MonoObject*, MonoClass*, std::atomic<SerializationCache*>*) {}
