#pragma once
// Serialization of a script instance's own fields, after its behaviour's fields. The cache slot is the
// script class's MonoScriptCache::serializationCache; without a slot the commands are made per call.

#include <atomic>

typedef struct _MonoClass MonoClass;
typedef struct _MonoObject MonoObject;
class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;
class PPtrRemapTransfer;
struct SerializationCache;

void FreeSerializationCache(SerializationCache* cache);

void TransferScriptInstance(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* klass,
    std::atomic<SerializationCache*>* slot);
void TransferScriptInstance(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* klass,
    std::atomic<SerializationCache*>* slot);
void TransferScriptInstance(TypeTreeTransfer& transfer, MonoObject* instance, MonoClass* klass,
    std::atomic<SerializationCache*>* slot);
void TransferScriptInstance(PPtrRemapTransfer& transfer, MonoObject* instance, MonoClass* klass,
    std::atomic<SerializationCache*>* slot);
