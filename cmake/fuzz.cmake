# -DDEMO33_FUZZ=ON (with CC=clang CXX=clang++): every target is built with libFuzzer's coverage
# instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer, and fuzz/ adds the fuzz targets.
if(DEMO33_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DEMO33_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-Wno-unknown-warning-option -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
