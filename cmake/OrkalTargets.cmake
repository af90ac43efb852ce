include(${CMAKE_CURRENT_LIST_DIR}/LayeringCheck.cmake)

# Shared compile settings for the project's own targets.
# orkal_target_defaults(target [WIDGETS]): WIDGETS lets the target link Qt Widgets (see LayeringCheck).
function(orkal_target_defaults target)
  cmake_parse_arguments(ARG "WIDGETS" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ORKAL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(ORKAL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(ARG_WIDGETS)
    orkal_allow_widgets(${target})
  endif()
endfunction()

# orkal_library(name [WIDGETS] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(orkal_library name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  orkal_target_defaults(${name})
  if(ARG_WIDGETS)
    orkal_allow_widgets(${name})
  endif()
  if(ORKAL_SANITIZE)
    target_link_options(${name} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# orkal_test(name [WIDGETS] SOURCES ... LIBS ...): one GoogleTest binary, discovered by CTest.
# Tests find the sources and built programs in $ORKAL_SOURCE_DIR and $ORKAL_BIN_DIR.
function(orkal_test name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_compile_definitions(${name} PRIVATE
    ORKAL_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}" ORKAL_BIN_DIR_DEFAULT="${CMAKE_BINARY_DIR}/bin")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  orkal_target_defaults(${name})
  if(ARG_WIDGETS)
    orkal_allow_widgets(${name})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  include(GoogleTest)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
endfunction()
