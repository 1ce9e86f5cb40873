# Every target of ours calls kelvora_warnings(<target>) so that the same
# warning set, and the optional sanitizers, apply across the tree.
function(kelvora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(KELVORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(NOT KELVORA_DEBUG_INFO)
    target_compile_options(${target} PRIVATE -g0)
  endif()
  if(KELVORA_SANITIZE)
    # GCC's "undefined" leaves out float-cast-overflow: a double converted to an
    # integer it does not fit (a JSON number such as 1e20 read as an id).
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined,float-cast-overflow
      -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined,float-cast-overflow)
  endif()
endfunction()
