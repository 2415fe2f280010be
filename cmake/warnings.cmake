# Warnings for every target of the project (not for third-party code).
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor)
if(DEMO33_WERROR)
  add_compile_options(-Werror)
endif()
if(DEMO33_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
