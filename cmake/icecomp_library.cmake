# Each folder of src/ is one static library that sees only its own headers
# and those of the libraries it uses. A library's include root is a folder
# of the build tree holding one link, <root>/<folder> -> src/<folder>, so
# that every file spells its includes "folder/name.h" as before, while a
# header of a sibling or of a higher folder is simply not found.
#
#   icecomp_library(<folder> USES <libraries>... [PRIVATE <libraries>...])
#
# makes icecomp_<folder> from src/<folder>/*.cpp (a main.cpp is left for
# the program that holds it). USES are linked publicly: their roots (and,
# through them, the roots of what they use) become visible to the folder
# and to whoever uses it. PRIVATE are linked for the folder alone, for
# field libraries whose headers its own headers do not expose.
function(icecomp_library folder)
  cmake_parse_arguments(ARG "" "" "USES;PRIVATE" ${ARGN})
  set(target icecomp_${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${target} STATIC ${sources})
  icecomp_include_root(${target} ${folder} ${PROJECT_SOURCE_DIR}/src/${folder})
  target_link_libraries(${target} PUBLIC ${ARG_USES} PRIVATE ${ARG_PRIVATE})
endfunction()

# Gives `target` the include root include_roots/<name>, holding a link
# named after `source` (a folder or one header) that points at it.
function(icecomp_include_root target name source)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${name})
  get_filename_component(link ${source} NAME)
  get_filename_component(source ${source} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${source} ${root}/${link} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
