// Preloaded into the standalone app by the live tests (LD_PRELOAD): counts the
// memory allocations made on JACK's process thread while it runs the app's
// process callback, and how many callbacks ran, and writes both to the file
// named by GLINTCRAFT_ALLOCATION_REPORT when the app exits. The first such
// allocation also writes its call stack to stderr.
//
// JUCE loads libjack itself and looks its functions up with dlsym, so this
// library answers dlsym for jack_set_process_callback with a wrapper that
// marks the thread while the real callback runs; malloc and its relatives
// count the calls made on a marked thread.
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <jack/jack.h>
#include <unistd.h>

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
}

namespace
{
thread_local bool inProcessCallback __attribute__ ((tls_model ("initial-exec"))) = false;
std::atomic<long> allocations { 0 };
std::atomic<long> callbacks { 0 };

struct Wrapped
{
    JackProcessCallback callback;
    void* argument;
};

// JUCE sets the callback on every open and close; a handful of slots is plenty.
std::array<Wrapped, 256> wrapped {};
std::atomic<std::size_t> nextSlot { 0 };

void noteAllocation()
{
    if (! inProcessCallback)
        return;

    if (allocations++ == 0)
    {
        inProcessCallback = false;
        static const char heading[] = "allocation on the audio thread:\n";
        [[maybe_unused]] auto written = write (2, heading, sizeof (heading) - 1);
        void* frames[64];
        backtrace_symbols_fd (frames, backtrace (frames, 64), 2);
        inProcessCallback = true;
    }
}

int markedCallback (jack_nframes_t numFrames, void* slot)
{
    auto& target = *static_cast<Wrapped*> (slot);
    ++callbacks;
    inProcessCallback = true;
    const auto result = target.callback (numFrames, target.argument);
    inProcessCallback = false;
    return result;
}

using SetProcessCallback = int (*) (jack_client_t*, JackProcessCallback, void*);
std::atomic<SetProcessCallback> realSetProcessCallback { nullptr };

int setProcessCallback (jack_client_t* client, JackProcessCallback callback, void* argument)
{
    if (callback == nullptr || argument == nullptr)
        return realSetProcessCallback.load() (client, callback, argument);

    auto& slot = wrapped[nextSlot++ % wrapped.size()];
    slot = { callback, argument };
    return realSetProcessCallback.load() (client, markedCallback, &slot);
}

using Dlsym = void* (*) (void*, const char*);

Dlsym realDlsym()
{
    static Dlsym real = []
    {
        for (const auto* version : { "GLIBC_2.34", "GLIBC_2.2.5" })
            if (auto* found = dlvsym (RTLD_NEXT, "dlsym", version))
                return reinterpret_cast<Dlsym> (found);
        return Dlsym {};
    }();
    return real;
}

struct Report
{
    ~Report()
    {
        if (const auto* path = std::getenv ("GLINTCRAFT_ALLOCATION_REPORT"))
        {
            if (auto* file = std::fopen (path, "w"))
            {
                std::fprintf (file, "allocations %ld callbacks %ld\n", allocations.load(), callbacks.load());
                std::fclose (file);
            }
        }
    }
} report;
} // namespace

extern "C"
{
void* dlsym (void* handle, const char* name)
{
    auto* found = realDlsym() (handle, name);

    if (found != nullptr && std::strcmp (name, "jack_set_process_callback") == 0)
    {
        realSetProcessCallback = reinterpret_cast<SetProcessCallback> (found);
        return reinterpret_cast<void*> (setProcessCallback);
    }

    return found;
}

void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}
}
