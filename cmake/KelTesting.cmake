# kel_add_test_dir(<prefix> LIBS <libs...>)
# Every *_test.cpp in the calling folder becomes one test program <prefix>_<name>;
# every *_gltest.cpp likewise, labelled "gl", linked with the GL test window helper.
# A test program that exits 77 is reported as skipped (a GL test without a display).
set(KEL_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/cmake/lsan.supp)

function(kel_add_test_dir prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB plain CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB gl CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_gltest.cpp)
  foreach(src IN LISTS plain gl)
    get_filename_component(name ${src} NAME_WE)
    set(target ${prefix}_${name})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main ZLIB::ZLIB Threads::Threads)
    target_compile_definitions(${target} PRIVATE
      KEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
      KEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      KEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      SKIP_RETURN_CODE 77
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${KEL_LSAN_SUPPRESSIONS}:print_suppressions=0;MESA_EXTENSION_OVERRIDE=-GL_ARB_framebuffer_sRGB")
    if(src IN_LIST gl)
      target_link_libraries(${target} PRIVATE kel_testsupport)
      set_tests_properties(${target} PROPERTIES LABELS gl)
    endif()
  endforeach()
endfunction()
