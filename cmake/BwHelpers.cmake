# bw_precompile_headers(TARGET SET)
# With BW_PRECOMPILED_HEADERS, TARGET's files get the headers of cmake/pch/<SET>Pch.h (Core,
# Widgets or Test) precompiled once for the target. Only the large targets take a set: building
# a precompiled header costs about as much as a few files save.
function(bw_precompile_headers target set)
    if(BW_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${set}Pch.h)
    endif()
endfunction()

# bw_add_library(NAME folder [PRECOMPILED SET] SOURCES ... DEPENDS ...)
# One static library per folder of src/, named bw_<name>; SET as bw_precompile_headers takes it.
function(bw_add_library name)
    cmake_parse_arguments(ARG "AUTOMOC" "PRECOMPILED" "SOURCES;DEPENDS" ${ARGN})
    add_library(bw_${name} STATIC ${ARG_SOURCES})
    target_include_directories(bw_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(bw_${name} PUBLIC ${ARG_DEPENDS})
    if(ARG_AUTOMOC)
        set_target_properties(bw_${name} PROPERTIES AUTOMOC ON)
    endif()
    if(ARG_PRECOMPILED)
        bw_precompile_headers(bw_${name} ${ARG_PRECOMPILED})
    endif()
endfunction()

# bw_add_test(NAME SOURCES ... DEPENDS ...)
# One GoogleTest executable per tested library. ctest runs each of its tests as a test of its
# own (found by running the executable with --gtest_list_tests before the tests run), under the
# offscreen Qt platform, so widget tests need no display and `ctest -j` spreads them over the
# cores.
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
    list(LENGTH ARG_SOURCES count)
    if(count GREATER 4)
        bw_precompile_headers(test_${name} Test)
    endif()
    # Listing the tests when ctest starts rather than after each link keeps an edit-build cycle
    # short; the listing reruns only when the executable changed.
    # Parameterised tests keep their index in the name (Prefix/Suite.Test/0).
    gtest_discover_tests(test_${name} TEST_LIST bw_${name}_tests DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES NO_PRETTY_TYPES)
    # The tests' properties are set by a script of our own once ctest knows their names (a list
    # such as ENVIRONMENT does not survive gtest_discover_tests' PROPERTIES), written when the
    # folder is done, so that it has the folder's bw_system_tests.
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
                 ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_properties.cmake)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL bw_write_test_properties ${name})")
endfunction()

# bw_system_tests(NAME LABEL PATTERN...)
# Labels the tests of test_NAME whose full names (Suite.Test, or Prefix/Suite.Test/Param) match
# one of the regular expressions PATTERN with LABEL and "system". System tests start a server
# ("cups": the printing scheduler, "postgres": a PostgreSQL server) or run other programs
# ("programs": the built tools, poppler's, a browser); they are the slow ones, so ctest starts
# them first, and `ctest -LE system` leaves them out. Call it in the folder of the bw_add_test.
function(bw_system_tests name label)
    list(JOIN ARGN "|" patterns)
    set_property(DIRECTORY APPEND PROPERTY BW_SYSTEM_TESTS_${name} "${label}" "^(${patterns})$")
endfunction()

function(bw_write_test_properties name)
    get_property(rules DIRECTORY PROPERTY BW_SYSTEM_TESTS_${name})
    set(environment "QT_QPA_PLATFORM=offscreen"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
        "BW_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    string(CONCAT code
        "# Written by bw_add_test: the properties of the tests of test_${name}.\n"
        "foreach(test IN LISTS bw_${name}_tests)\n"
        "    set(labels)\n")
    while(rules)
        list(POP_FRONT rules label pattern)
        string(APPEND code
            "    if(test MATCHES [[${pattern}]])\n"
            "        list(APPEND labels system ${label})\n"
            "    endif()\n")
    endwhile()
    string(APPEND code
        "    set(cost 1)\n"
        "    if(labels)\n"
        "        list(REMOVE_DUPLICATES labels)\n"
        "        set(cost 10)\n"
        "    endif()\n"
        "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"\${labels}\" COST \${cost}\n"
        "        ENVIRONMENT [[${environment}]])\n"
        "endforeach()\n")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_properties.cmake "${code}")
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
