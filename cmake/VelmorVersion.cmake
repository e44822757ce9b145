# Run at every build (cmake -P): writes the version text of both programs, with the commit the
# tree was built from when it is a git checkout. The file is replaced only when the text changes,
# so an unchanged tree relinks nothing.
#   -DVERSION=1.32 -DSOURCE_DIR=... -DOUTPUT=.../buildversion.cpp
set(text "${VERSION}")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed AND commit)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" diff --quiet HEAD --
                    RESULT_VARIABLE modified OUTPUT_QUIET ERROR_QUIET)
    if(modified)
      set(text "${text} (commit ${commit}, with local changes)")
    else()
      set(text "${text} (commit ${commit})")
    endif()
  endif()
endif()
file(WRITE "${OUTPUT}.new" "// Written at build time by cmake/VelmorVersion.cmake.\n"
                           "#include \"common/buildversion.h\"\n\n"
                           "const char* buildVersion() { return \"${text}\"; }\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
