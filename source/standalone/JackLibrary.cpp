#include "JackLibrary.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace JackLibrary
{
void silenceErrorOutput()
{
#if JUCE_LINUX || JUCE_BSD
    // The name JUCE's JACK devices load; the handle stays open, as theirs does.
    auto* library = dlopen ("libjack.so.0", RTLD_LAZY);
    if (library == nullptr)
        return;

    using ErrorFunction = void (*) (const char*);
    using SetErrorFunction = void (*) (ErrorFunction);

    if (auto* setErrorFunction = reinterpret_cast<SetErrorFunction> (dlsym (library, "jack_set_error_function")))
        setErrorFunction ([] (const char*) {});
#endif
}
} // namespace JackLibrary
