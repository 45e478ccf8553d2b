# Instruments everything the fuzz build compiles, JUCE's modules included, for coverage-guided
# fuzzing under AddressSanitizer and UndefinedBehaviorSanitizer. Any sanitizer report aborts the run.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUILLMONT_BUILD_FUZZ needs clang (libFuzzer); configure with CC=clang CXX=clang++")
endif()

set(QUILLMONT_SANITIZERS "address,undefined")
set(QUILLMONT_FUZZ_COMPILE_FLAGS
    "-fsanitize=fuzzer-no-link,${QUILLMONT_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer")

string(APPEND CMAKE_C_FLAGS " ${QUILLMONT_FUZZ_COMPILE_FLAGS}")
string(APPEND CMAKE_CXX_FLAGS " ${QUILLMONT_FUZZ_COMPILE_FLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=${QUILLMONT_SANITIZERS}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -fsanitize=${QUILLMONT_SANITIZERS}")
string(APPEND CMAKE_MODULE_LINKER_FLAGS " -fsanitize=${QUILLMONT_SANITIZERS}")
