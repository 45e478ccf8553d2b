# Instruments everything the fuzz build compiles, JUCE's modules included, for coverage-guided
# fuzzing under AddressSanitizer and UndefinedBehaviorSanitizer. Any sanitizer report aborts the run.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUILLMONT_BUILD_FUZZ needs clang (libFuzzer); configure with CC=clang CXX=clang++")
endif()

# "undefined" alone runs several times faster, for long runs beside an AddressSanitizer build.
set(QUILLMONT_SANITIZERS "address,undefined" CACHE STRING "Sanitizers of the fuzz build (clang's -fsanitize list)")
set(QUILLMONT_FUZZ_COMPILE_FLAGS
    "-fsanitize=fuzzer-no-link,${QUILLMONT_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer")

string(APPEND CMAKE_C_FLAGS " ${QUILLMONT_FUZZ_COMPILE_FLAGS}")
string(APPEND CMAKE_CXX_FLAGS " ${QUILLMONT_FUZZ_COMPILE_FLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=${QUILLMONT_SANITIZERS}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -fsanitize=${QUILLMONT_SANITIZERS}")
string(APPEND CMAKE_MODULE_LINKER_FLAGS " -fsanitize=${QUILLMONT_SANITIZERS}")

# JUCE's modules keep edge coverage but not comparison tracing: their string, stream and buffer
# loops would otherwise trace several comparisons per byte read, a third of each run, while the
# comparisons that steer inputs through the state checks are in the project's own code, traced.
set(QUILLMONT_FUZZ_JUCE_COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
