# JUCE's modules, compiled once into the static library `QuillmontJuce` with the plug-in's switches.
# Every library of the plug-in builds on it and takes its JUCE configuration from it; the plug-in
# target `Quillmont` adds only JUCE's plug-in client on top. The project's host in tools/ compiles a
# JUCE of its own and never links this one: one binary never holds two JUCE configurations.
add_library(QuillmontJuce STATIC)

find_library(FFTW3F_LIBRARY fftw3f REQUIRED)

target_compile_definitions(QuillmontJuce
    PRIVATE
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        # juce_dsp pulls in juce_audio_formats; no FLAC or Ogg Vorbis library is linked.
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        # juce::dsp::FFT runs on FFTW (single precision), linked as a shared library.
        JUCE_DSP_USE_STATIC_FFTW=1)

target_link_libraries(QuillmontJuce
    PRIVATE
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_gui_extra
        # Debian's JUCE decodes images with the system's libpng and libjpeg.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    PUBLIC
        ${FFTW3F_LIBRARY})

if(QUILLMONT_BUILD_FUZZ)
    target_compile_options(QuillmontJuce PRIVATE ${QUILLMONT_FUZZ_JUCE_COMPILE_OPTIONS})
endif()

quillmont_export_juce_config(QuillmontJuce)
