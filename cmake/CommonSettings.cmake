# One interface target carries the compile settings of every target of the project.
add_library(vellora_settings INTERFACE)
target_compile_features(vellora_settings INTERFACE cxx_std_20)
target_compile_options(vellora_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wformat=2 -Wimplicit-fallthrough)
target_compile_definitions(vellora_settings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_URL_CAST_FROM_STRING QT_NO_FOREACH QT_NO_KEYWORDS)
if(VELLORA_WERROR)
  target_compile_options(vellora_settings INTERFACE -Werror)
endif()
if(VELLORA_SANITIZE)
  target_compile_options(vellora_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vellora_settings INTERFACE -fsanitize=address,undefined)
endif()
if(VELLORA_FUZZ)
  # Everything is instrumented for the fuzzer's coverage; only the fuzz programs link its driver.
  target_compile_options(vellora_settings INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vellora_settings INTERFACE -fsanitize=address,undefined)
endif()
