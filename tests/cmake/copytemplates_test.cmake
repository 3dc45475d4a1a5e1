# The build's template copy (cmake/copytemplates.cmake): shipped templates reach the program
# folder, a newer shipped version replaces an untouched copy, and a template the shop changed
# in the designer outlives every later build.
#
#   cmake -DSCRIPT=<copytemplates.cmake> -DWORK=<scratch folder> -P copytemplates_test.cmake
set(src "${WORK}/templates")
set(program "${WORK}/program")
set(shipped "${WORK}/shipped")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${src}")

function(build)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${src} -DTARGET=${program} -DSHIPPED=${shipped} -P ${SCRIPT}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the copy failed: ${out}")
  endif()
endfunction()

function(expect name text)
  file(READ "${program}/${name}" actual)
  if(NOT actual STREQUAL text)
    message(FATAL_ERROR "${name}: expected \"${text}\", found \"${actual}\"")
  endif()
endfunction()

file(WRITE "${src}/XSDJ.chm" "shipped 1")
file(WRITE "${src}/CGDJ.chm" "shipped 1")
build()
expect(XSDJ.chm "shipped 1")
expect(CGDJ.chm "shipped 1")

# The shop designs its sales slip; then the project ships new versions of both.
file(WRITE "${program}/XSDJ.chm" "designed by the shop")
file(WRITE "${src}/XSDJ.chm" "shipped 2")
file(WRITE "${src}/CGDJ.chm" "shipped 2")
build()
expect(XSDJ.chm "designed by the shop")
expect(CGDJ.chm "shipped 2")
build()
expect(XSDJ.chm "designed by the shop")

# A template removed from the folder comes back.
file(REMOVE "${program}/CGDJ.chm")
build()
expect(CGDJ.chm "shipped 2")

# A copy the build has no record of (a folder made before the record was kept) is the shop's.
file(REMOVE_RECURSE "${shipped}")
file(WRITE "${program}/CGDJ.chm" "older")
build()
expect(CGDJ.chm "older")

# A copy equal to the shipped one is the build's, record or not (put there by hand, or before
# the record was kept): the build records it, so the next shipped version replaces it.
file(WRITE "${src}/XSTHDJ.chm" "shipped 1")
file(WRITE "${program}/XSTHDJ.chm" "shipped 1")
build()
file(WRITE "${src}/XSTHDJ.chm" "shipped 2")
build()
expect(XSTHDJ.chm "shipped 2")
