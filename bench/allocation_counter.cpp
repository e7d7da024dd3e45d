// Replaces the global operator new and delete with ones that count, so that a benchmark can
// report how often the code under test allocates. On glibc malloc, calloc and realloc are
// counted as well, by interposing them in front of the C library's own.
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> allocations{0};

void count()
{
    allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#ifdef __GLIBC__
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);

void *malloc(std::size_t size)
{
    count();
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size)
{
    ::count();
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, std::size_t size)
{
    count();
    return __libc_realloc(pointer, size);
}
}

static void *rawAllocate(std::size_t size)
{
    return __libc_malloc(size == 0 ? 1 : size);
}
#else
static void *rawAllocate(std::size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}
#endif

std::uint64_t allocationCount()
{
    return allocations.load(std::memory_order_relaxed);
}

static void *countedNew(std::size_t size)
{
    count();
    void *pointer = rawAllocate(size);
    if (!pointer)
        throw std::bad_alloc();
    return pointer;
}

void *operator new(std::size_t size)
{
    return countedNew(size);
}

void *operator new[](std::size_t size)
{
    return countedNew(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    count();
    return rawAllocate(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    count();
    return rawAllocate(size);
}

void operator delete(void *pointer) noexcept
{
    std::free(pointer);
}

void operator delete[](void *pointer) noexcept
{
    std::free(pointer);
}

void operator delete(void *pointer, std::size_t) noexcept
{
    std::free(pointer);
}

void operator delete[](void *pointer, std::size_t) noexcept
{
    std::free(pointer);
}

void operator delete(void *pointer, const std::nothrow_t &) noexcept
{
    std::free(pointer);
}

void operator delete[](void *pointer, const std::nothrow_t &) noexcept
{
    std::free(pointer);
}
