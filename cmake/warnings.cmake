# Warnings for every target of the project (not for third-party code), in every build: native,
# sanitizers, fuzzing (clang) and the web (em++, which is clang). Included where the project's
# own targets start, after any third-party library is defined.
add_compile_options(-Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wshadow=local)  # clang has no such option
endif()
if(DEMO33_WERROR)
  add_compile_options(-Werror)
endif()
if(DEMO33_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
