#pragma once
// Two-level segregated fit allocator over one caller-provided memory area.
// Constant-time allocate and free; 32 size classes per power of two; blocks 8-byte aligned.

#include <cstddef>

typedef struct tlsf_control* tlsf_t;

// Places the control structure at the start of mem and manages the rest as one pool.
// Returns null when bytes is too small for the control structure and one block.
tlsf_t tlsf_create(void* mem, size_t bytes);
void tlsf_destroy(tlsf_t tlsf);
// Bytes of mem taken by the control structure and the pool's bookkeeping.
size_t tlsf_overhead();

void* tlsf_malloc(tlsf_t tlsf, size_t size);
void tlsf_free(tlsf_t tlsf, void* ptr);
// Grows or shrinks in place when it can, else moves the block. On failure returns null and leaves
// ptr untouched. A null ptr allocates; size 0 frees and returns null.
void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size);
// Usable size of an allocated block (at least the size asked for).
size_t tlsf_block_size(void* ptr);

// True when ptr lies inside the pool's memory.
bool tlsf_pool_contains(tlsf_t tlsf, const void* ptr);

// Checks the pool's structure and its free lists; 0 when sound, else the number of faults found.
int tlsf_check(tlsf_t tlsf);
typedef void (*tlsf_walker)(void* ptr, size_t size, bool used, void* user);
// Visits every block of the pool in address order.
void tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user);
