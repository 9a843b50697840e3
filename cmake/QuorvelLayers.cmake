# Each library publishes only its own headers, so an include of a layer the library does not link
# fails to compile. A library's include folder lives in the build tree
# (${CMAKE_BINARY_DIR}/include/<target>) and holds symbolic links named like the source folders
# ("common" -> src/common), so includes keep their "common/status.h" form; a target linking another
# sees the folders of what it links (transitively through PUBLIC links) and nothing else.
#
# quorvel_publish_headers(<target> [FOLDERS <folder>...] [HEADERS <glob>...] [EXCEPT <header>...])
#   FOLDERS: whole folders under src/ ("witsml", "ui/wellselect"), one link each.
#   HEADERS: the headers of a folder that other targets share ("db/*.h"), one link per header;
#            for folders whose sub-folders or some files belong to another target (db and
#            db/stored, ui and its window seams), so the other target's headers stay out.
#   EXCEPT:  headers (paths under src/) the globs must leave to another target.
# Added or removed headers re-run the configure step (CONFIGURE_DEPENDS); the folder is made anew
# on every configure so a header moved to another target does not stay behind.
function(quorvel_publish_headers target)
  cmake_parse_arguments(P "" "" "FOLDERS;HEADERS;EXCEPT" ${ARGN})
  set(src ${CMAKE_SOURCE_DIR}/src)
  set(dir ${CMAKE_BINARY_DIR}/include/${target})
  # Removes the links, never what they point at.
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(folder IN LISTS P_FOLDERS)
    get_filename_component(parent ${dir}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${src}/${folder} ${dir}/${folder} SYMBOLIC)
  endforeach()
  foreach(pattern IN LISTS P_HEADERS)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${src} ${src}/${pattern})
    if(P_EXCEPT)
      list(REMOVE_ITEM headers ${P_EXCEPT})
    endif()
    foreach(header IN LISTS headers)
      get_filename_component(parent ${dir}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${src}/${header} ${dir}/${header} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} PUBLIC ${dir})
endfunction()
