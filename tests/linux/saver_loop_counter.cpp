// Loaded into the saver with LD_PRELOAD by the end-to-end test: counts the frames the saver shows
// (its XSync calls, one a frame) and the times it waits with a time limit between them (poll with a
// timeout above 0; Xlib's own waits have none). When the process ends it writes "FRAMES WAITS"
// to the new file that ORRERY_LOOP_COUNT names; once it has shown ORRERY_LOOP_MARK_AT frames it
// makes the file that ORRERY_LOOP_MARK names, which the test waits for however slow the machine.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace {

std::atomic<long> frames{ 0 };
std::atomic<long> timedWaits{ 0 };

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int createFile(const char *path)
{
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

struct CountWriter
{
    ~CountWriter()
    {
        const char *path = std::getenv("ORRERY_LOOP_COUNT");
        if (!path)
            return;
        int fd = createFile(path);
        if (fd < 0)
            return;
        std::string text = std::to_string(frames.load()) + " " + std::to_string(timedWaits.load()) + "\n";
        (void)!write(fd, text.data(), text.size());
        close(fd);
    }
} countWriter;

void markAt(long frame)
{
    static const char *at = std::getenv("ORRERY_LOOP_MARK_AT");
    static const char *path = std::getenv("ORRERY_LOOP_MARK");
    if (at && path && frame == std::atol(at)) {
        int fd = createFile(path);
        if (fd >= 0)
            close(fd);
    }
}

} // namespace

extern "C" int XSync(Display *display, Bool discard)
{
    static auto real = next<int (*)(Display *, Bool)>("XSync");
    const int result = real(display, discard);
    markAt(++frames);
    return result;
}

extern "C" int poll(struct pollfd *fds, nfds_t count, int timeoutMs)
{
    static auto real = next<int (*)(struct pollfd *, nfds_t, int)>("poll");
    if (timeoutMs > 0)
        ++timedWaits;
    return real(fds, count, timeoutMs);
}
