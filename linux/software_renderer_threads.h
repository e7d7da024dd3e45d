#ifndef ORRERY_LINUX_SOFTWARE_RENDERER_THREADS_H
#define ORRERY_LINUX_SOFTWARE_RENDERER_THREADS_H

// Mesa's software renderer, llvmpipe, starts one rasteriser thread per core. For frames this
// small their synchronisation costs more than it saves: measured at 1920x1080 and 312x213, no
// rasteriser thread at all (0: the drawing thread rasterises) cost the least CPU at both sizes
// and still made about 100 frames a second. Only llvmpipe reads LP_NUM_THREADS, so setting it
// leaves other drivers alone.
constexpr int SoftwareRendererThreads = 0;

// Sets LP_NUM_THREADS to SoftwareRendererThreads unless the user has set it (to anything, even
// empty). Call before the first GL call: llvmpipe reads it when the driver starts.
void limitSoftwareRendererThreads();

#endif
