# SIMD kernels are compiled per file with their own instruction set and chosen at
# run time. Source properties belong to one directory, so every directory that
# compiles the kernels calls this itself.
function(sorvane_simd_flags)
  foreach(src IN LISTS ARGN)
    if(src MATCHES "_ssse3\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-mssse3")
    elseif(src MATCHES "_avx512\\.cpp$")
      set(isa -mavx512f -mavx512bw -mavx512vbmi)
      # Nor 64-byte aligned for the spills of 512-bit registers.
      if(WIN32)
        list(APPEND isa -Wa,-muse-unaligned-vector-move)
      endif()
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "${isa}")
    elseif(src MATCHES "_avx2\\.cpp$")
      if(WIN32)
        # MinGW does not keep the stack 32-byte aligned; never emit aligned AVX moves.
        set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-mavx2;-Wa,-muse-unaligned-vector-move")
      else()
        set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-mavx2")
      endif()
    endif()
  endforeach()
endfunction()
