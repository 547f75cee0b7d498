# Data blocks appended to program files by the build (see platform/ProgramBlocks.cpp).

# The catalogue block generated from resources/catalogue.txt by tools/.
set(VARNEL_CATALOGUE_BLOCK ${CMAKE_BINARY_DIR}/generated/catalogue.blk)

# A block file written by a build step names the target that writes it, so that every program
# embedding the file is built after it.
function(varnel_block_producer file producer)
  set_property(GLOBAL PROPERTY "VARNEL_BLOCK_PRODUCER:${file}" ${producer})
endfunction()

# varnel_embed_blocks(<target> <id>=<file> ...): after each link of <target>, stores each file
# as the raw-data block <id> (language 1042) of the program file. A changed block file relinks
# the target, and so embeds again. <file> may be $<TARGET_FILE:other>.
function(varnel_embed_blocks target)
  if(NOT ARGN)
    message(FATAL_ERROR "varnel_embed_blocks(${target}): no <id>=<file> given")
  endif()
  foreach(pair IN LISTS ARGN)
    if(NOT pair MATCHES "^([0-9]+)=(.+)$")
      message(FATAL_ERROR "varnel_embed_blocks(${target}): '${pair}' is not <id>=<file>")
    endif()
    set(file "${CMAKE_MATCH_2}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${file}")
    if(file MATCHES "^\\$<TARGET_FILE:([^>]+)>$")
      add_dependencies(${target} ${CMAKE_MATCH_1})
    else()
      get_property(producer GLOBAL PROPERTY "VARNEL_BLOCK_PRODUCER:${file}")
      if(producer)
        add_dependencies(${target} ${producer})
      endif()
    endif()
  endforeach()
  add_dependencies(${target} embed-blocks)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND embed-blocks $<TARGET_FILE:${target}> ${ARGN}
    COMMENT "Embedding data blocks into ${target}"
    VERBATIM)
endfunction()
