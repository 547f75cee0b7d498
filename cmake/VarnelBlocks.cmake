# Data blocks carried in the ".varnel.blocks" ELF section of program files by the build (see
# platform/ProgramBlocks.cpp).

# The catalogue block generated from resources/catalogue.txt by tools/.
set(VARNEL_CATALOGUE_BLOCK ${CMAKE_BINARY_DIR}/generated/catalogue.blk)

# A block file written by a build step names the target that writes it, so that every program
# embedding the file is built after it.
function(varnel_block_producer file producer)
  set_property(GLOBAL PROPERTY "VARNEL_BLOCK_PRODUCER:${file}" ${producer})
endfunction()

# The stripped copy of program <program> (a target) in the build tree, made once its file is built:
# what a program embeds of another one, which runs the same without its debug information and
# symbols. The program's own file stays as built.
function(varnel_stripped_program program out_var)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "varnel_stripped_program(${program}): no objcopy found (binutils)")
  endif()
  set(stripped ${CMAKE_BINARY_DIR}/stripped/${program})
  if(NOT TARGET varnel_stripped_${program})
    add_custom_command(OUTPUT ${stripped}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/stripped
      COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE:${program}> ${stripped}
      DEPENDS ${program} $<TARGET_FILE:${program}>
      COMMENT "Stripping a copy of ${program} to embed"
      VERBATIM)
    add_custom_target(varnel_stripped_${program} DEPENDS ${stripped})
    varnel_block_producer(${stripped} varnel_stripped_${program})
  endif()
  set(${out_var} ${stripped} PARENT_SCOPE)
endfunction()

# varnel_embed_blocks(<target> <id>=<file> ...): after each link of <target>, stores each file
# as the raw-data block <id> (language 1042) in the block section of the program file. A changed
# block file relinks the target, and so embeds again. <file> may be $<TARGET_FILE:other>: then the
# stripped copy of that program is embedded.
function(varnel_embed_blocks target)
  if(NOT ARGN)
    message(FATAL_ERROR "varnel_embed_blocks(${target}): no <id>=<file> given")
  endif()
  set(pairs)
  foreach(pair IN LISTS ARGN)
    if(NOT pair MATCHES "^([0-9]+)=(.+)$")
      message(FATAL_ERROR "varnel_embed_blocks(${target}): '${pair}' is not <id>=<file>")
    endif()
    set(id "${CMAKE_MATCH_1}")
    set(file "${CMAKE_MATCH_2}")
    if(file MATCHES "^\\$<TARGET_FILE:([^>]+)>$")
      varnel_stripped_program(${CMAKE_MATCH_1} file)
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${file}")
    get_property(producer GLOBAL PROPERTY "VARNEL_BLOCK_PRODUCER:${file}")
    if(producer)
      add_dependencies(${target} ${producer})
    endif()
    list(APPEND pairs "${id}=${file}")
  endforeach()
  add_dependencies(${target} embed-blocks)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND embed-blocks $<TARGET_FILE:${target}> ${pairs}
    COMMENT "Embedding data blocks into ${target}"
    VERBATIM)
endfunction()
