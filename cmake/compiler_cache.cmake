# Compiles through ccache when it is there, with paths taken relative to the source tree
# and the build folder left out of the hash: a clone in another folder (CI's) then hits
# the cache that this machine's own builds filled. Set CMAKE_CXX_COMPILER_LAUNCHER to
# choose another launcher, or to an empty string for none.
if(NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(WOBBLE_CCACHE ccache)
  if(WOBBLE_CCACHE)
    get_filename_component(WOBBLE_CACHE_BASE "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    # pch_defines and time_macros let precompiled headers be cached; include_file_mtime and
    # include_file_ctime let a header written by a fresh checkout count as the same file.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${WOBBLE_CACHE_BASE} CCACHE_NOHASHDIR=true
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${WOBBLE_CCACHE})
  endif()
endif()
