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
