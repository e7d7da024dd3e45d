/*
 * Sets glibc's trim threshold and top padding to the same size.
 */
#include "renderer_heap.h"

#include <malloc.h>

void keepFreedRendererHeap()
{
    mallopt(M_TRIM_THRESHOLD, RendererHeapKept);
    mallopt(M_TOP_PAD, RendererHeapKept);
}
