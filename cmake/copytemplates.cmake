# Puts the shipped report templates into the program folder without undoing the shop's own
# designs: a template goes in when the folder has none of that name, or when the folder's copy
# is still the one the last build put there. A copy changed since (saved from the designer) is
# kept, and the build says so. The copies last put in are kept in SHIPPED, outside the folder.
#
#   cmake -DSOURCE=<templates> -DTARGET=<program folder> -DSHIPPED=<record folder> -P copytemplates.cmake
foreach(var SOURCE TARGET SHIPPED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "copytemplates.cmake needs -D${var}=<folder>")
  endif()
endforeach()

file(MAKE_DIRECTORY "${TARGET}" "${SHIPPED}")
file(GLOB shipped_templates RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(name IN LISTS shipped_templates)
  set(source "${SOURCE}/${name}")
  set(target "${TARGET}/${name}")
  set(last "${SHIPPED}/${name}")
  if(IS_DIRECTORY "${source}")
    continue()
  endif()
  file(SHA256 "${source}" source_hash)
  if(EXISTS "${target}")
    file(SHA256 "${target}" target_hash)
    if(target_hash STREQUAL source_hash)
      # Already as shipped.
      file(COPY_FILE "${source}" "${last}" ONLY_IF_DIFFERENT)
      continue()
    endif()
    set(last_hash "")
    if(EXISTS "${last}")
      file(SHA256 "${last}" last_hash)
    endif()
    if(NOT target_hash STREQUAL last_hash)
      message(STATUS "Keeping ${target}: changed in the program folder since the build put it there "
                     "(the shipped version is ${source})")
      continue()
    endif()
  endif()
  file(COPY_FILE "${source}" "${target}")
  file(COPY_FILE "${source}" "${last}")
endforeach()
