# nubivex_module(NAME [DEPS targets...] [EXCLUDE files...] [EXTRA files...])
# A module is one folder of src/: every .cpp in it (but EXCLUDE'd files) makes the static library nubivex_NAME.
function(nubivex_module name)
  cmake_parse_arguments(M "" "" "DEPS;EXCLUDE;EXTRA" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS M_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  list(APPEND srcs ${M_EXTRA})
  add_library(nubivex_${name} STATIC ${srcs})
  target_include_directories(nubivex_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(nubivex_${name} PUBLIC ${M_DEPS})
endfunction()

# nubivex_test(NAME [GUI] LIBS...): one GoogleTest program per tests/ folder, from every .cpp in it.
function(nubivex_test name)
  cmake_parse_arguments(T "GUI" "" "LIBS;ENV" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    NUBIVEX_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    NUBIVEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(env ${T_ENV})
  if(T_GUI)
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${env}" TIMEOUT 120)
endfunction()
