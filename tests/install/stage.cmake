# cmake -DBUILD=dir -DSTAGE=dir -P stage.cmake: installs the build into a fresh staging folder,
# as a package build does (prefix /usr below DESTDIR).
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
                        ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install into ${STAGE} failed: ${status}")
endif()
