#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

/// One loader driven with arbitrary bytes. Returns 0, as libFuzzer wants.
using FuzzFunction = int (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTargetEntry
{
    const char* name_;
    FuzzFunction function_;
};

/// Every target linked into this program: one in a fuzzer, all of them in the replay test.
inline std::vector<FuzzTargetEntry>& FuzzTargets()
{
    static std::vector<FuzzTargetEntry> targets;
    return targets;
}

struct FuzzTargetRegistration
{
    FuzzTargetRegistration(const char* name, FuzzFunction function) { FuzzTargets().push_back({name, function}); }
};

/// Defines the body of the target `name`. Built as a fuzzer it is libFuzzer's entry point;
/// otherwise it registers itself for the replay of the saved inputs.
#ifdef TOLLARVIK_FUZZ_MAIN
#define FUZZ_TARGET(name)                                                                          \
    static int FuzzTarget_##name(const std::uint8_t* data, std::size_t size);                     \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)             \
    {                                                                                              \
        return FuzzTarget_##name(data, size);                                                     \
    }                                                                                              \
    static int FuzzTarget_##name(const std::uint8_t* data, std::size_t size)
#else
#define FUZZ_TARGET(name)                                                                          \
    static int FuzzTarget_##name(const std::uint8_t* data, std::size_t size);                     \
    static const FuzzTargetRegistration fuzzTargetRegistration_##name(#name, FuzzTarget_##name);  \
    static int FuzzTarget_##name(const std::uint8_t* data, std::size_t size)
#endif

/// A property of the loader that must hold for every input, beyond not crashing. A broken one is a
/// finding: the fuzzer stops on it as on a crash, and the replay of saved inputs fails.
inline void FuzzCheckFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", condition, file, line);
#ifdef TOLLARVIK_FUZZ_MAIN
    std::abort();
#endif
}

#define FUZZ_CHECK(condition)                                                                      \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
        {                                                                                          \
            FuzzCheckFailed(#condition, __FILE__, __LINE__);                                       \
            return 1;                                                                              \
        }                                                                                          \
    } while (false)
