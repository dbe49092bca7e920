# bw_add_library(NAME folder SOURCES ... DEPENDS ...)
# One static library per folder of src/, named bw_<name>.
function(bw_add_library name)
    cmake_parse_arguments(ARG "AUTOMOC" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(bw_${name} STATIC ${ARG_SOURCES})
    target_include_directories(bw_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(bw_${name} PUBLIC ${ARG_DEPENDS})
    if(ARG_AUTOMOC)
        set_target_properties(bw_${name} PROPERTIES AUTOMOC ON)
    endif()
endfunction()

# bw_add_test(NAME SOURCES ... DEPENDS ...)
# One GoogleTest executable per tested library; ctest runs it as one test under the offscreen
# Qt platform, so widget tests need no display.
function(bw_add_test name)
    cmake_parse_arguments(ARG "AUTOMOC" "" "SOURCES;DEPENDS" ${ARGN})
    if(NOT ARG_SOURCES)
        return() # a test folder without tests yet
    endif()
    add_executable(test_${name} ${ARG_SOURCES})
    target_link_libraries(test_${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock
                          bw_testsupport)
    if(ARG_AUTOMOC)
        set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
    endif()
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;BW_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# bw_add_man_page(TARGET SUMMARY TEXT [GROUPS])
# The program's man page, section 1, made from its --help text whenever the program is built
# (GROUPS: add each command group's --help too), and installed.
function(bw_add_man_page target)
    cmake_parse_arguments(ARG "GROUPS" "SUMMARY" "" ${ARGN})
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
    add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
                ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${target}
                "-DSUMMARY=${ARG_SUMMARY}" -DVERSION=${PROJECT_VERSION} -DOUTPUT=${page}
                -DGROUPS=${ARG_GROUPS} -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
        DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
        COMMENT "Writing the man page of ${target}" VERBATIM)
    add_custom_target(${target}_man_page ALL DEPENDS ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
