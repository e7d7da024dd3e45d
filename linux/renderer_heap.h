#ifndef ORRERY_LINUX_RENDERER_HEAP_H
#define ORRERY_LINUX_RENDERER_HEAP_H

// llvmpipe bins every frame into fresh heap blocks and frees them when the next frame starts.
// With glibc's default trimming the freed top of the heap goes back to the system each time and
// every frame faults its pages in anew, which more than doubled the CPU time of a small
// window's frame. Keeping up to RendererHeapKept bytes of freed heap avoids that. Call once,
// before the first GL call.
constexpr int RendererHeapKept = 64 << 20;

void keepFreedRendererHeap();

#endif
