#pragma once

// A loop of plain arithmetic marked with this is compiled for AVX-512, AVX2 and
// the baseline, and the widest the CPU has runs (chosen once, when the program is
// loaded). The shipped code itself needs nothing beyond SSE2. On 64-bit ARM the
// baseline already has AdvSIMD (NEON), the only vector unit there is.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    #define GLINTCRAFT_WIDEST_VECTORS __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#else
    #define GLINTCRAFT_WIDEST_VECTORS
#endif

// The three transcendental functions of the engine, applied in place to an array
// of floats: tanh (the exciter's saturation), log10 and 10^x (the sustain stage's
// decibel conversion and gain). Each has one implementation per instruction set.
// The scalar one calls the C library exactly as a per-sample loop would, and is
// the reference the vector ones are measured against; the vector ones run the
// single-precision functions of the SLEEF library, within a few units in the last
// place of it. The processor picks the fastest its host CPU offers: at run time
// on x86-64, at build time on 64-bit ARM, where every processor has AdvSIMD.
namespace VectorMath
{
enum class InstructionSet
{
    scalar, // any processor: the C library, one value at a time
    sse2,   // every x86-64 processor: 4 floats
    avx2,   // with FMA: 8 floats
    avx512, // AVX-512F: 16 floats
    neon    // every 64-bit ARM processor (AdvSIMD, with FMA): 4 floats
};

// Every vector set, the widest of each family first; isAvailable says which this CPU runs.
constexpr InstructionSet vectorInstructionSets[] { InstructionSet::avx512, InstructionSet::avx2, InstructionSet::sse2,
                                                   InstructionSet::neon };

struct Functions
{
    void (*tanh) (float* values, int numValues) noexcept;
    void (*log10) (float* values, int numValues) noexcept;
    void (*exp10) (float* values, int numValues) noexcept;
};

bool isAvailable (InstructionSet instructionSet) noexcept;
InstructionSet fastestAvailable() noexcept;
const char* getName (InstructionSet instructionSet) noexcept;

// The functions for an instruction set; for one the CPU lacks, the scalar ones.
const Functions& getFunctions (InstructionSet instructionSet) noexcept;
} // namespace VectorMath
