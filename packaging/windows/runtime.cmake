# SPDX-License-Identifier: GPL-3.0-or-later
# Windows only: the DLLs and plugins that the program and the tests load at run time, laid out as Windows
# finds them: the DLLs beside the program, the plugins in subfolders named by kind. The build folder's bin/
# gets them so that the tests run where they are built; the install gets what the program needs, nothing else.

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

# The compiler's own DLLs, which the Qt DLLs need as well, from where the compiler keeps them.
set(KWPAGES_COMPILER_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The compiler has no ${dll}: is this a mingw-w64 compiler?")
  endif()
  file(REAL_PATH "${path}" path)
  list(APPEND KWPAGES_COMPILER_DLLS "${path}")
endforeach()

set(kwpages_program_dlls
  $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> ${KWPAGES_COMPILER_DLLS})
set(kwpages_test_dlls)
if(KWPAGES_BUILD_TESTS)
  set(kwpages_test_dlls $<TARGET_FILE:Qt6::Test>)
endif()
set(kwpages_program_platforms $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
set(kwpages_program_styles $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)

# Into the build folder, with the test DLL and the offscreen platform that the widget tests run on.
set(bin ${PROJECT_BINARY_DIR}/bin)
add_custom_target(windows_runtime ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/platforms ${bin}/styles
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${kwpages_program_dlls} ${kwpages_test_dlls} ${bin}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${kwpages_program_platforms} $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin> ${bin}/platforms
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${kwpages_program_styles} ${bin}/styles
  COMMENT "Copying the Qt and compiler DLLs beside the programs"
  VERBATIM)

# Into the install: beside keyword-pages.exe, which lies at the top of the install folder.
install(FILES ${kwpages_program_dlls} DESTINATION .)
install(FILES ${kwpages_program_platforms} DESTINATION platforms)
install(FILES ${kwpages_program_styles} DESTINATION styles)

# CPack installs stripped (CPACK_STRIP_FILES), but CMake strips only what it built itself. Debug sections are
# more than half of these DLLs (the folder shrinks from 58 MB to 25 MB), so they are stripped here alike. strip
# writes a time into each PE header it rewrites: SOURCE_DATE_EPOCH, which CPack has (packaging/CMakeLists.txt),
# else the time of stripping.
set(kwpages_installed_dlls
  $<TARGET_FILE_NAME:Qt6::Core> $<TARGET_FILE_NAME:Qt6::Gui> $<TARGET_FILE_NAME:Qt6::Widgets>
  platforms/$<TARGET_FILE_NAME:Qt6::QWindowsIntegrationPlugin>
  styles/$<TARGET_FILE_NAME:Qt6::QWindowsVistaStylePlugin>)
foreach(dll IN LISTS KWPAGES_COMPILER_DLLS)
  get_filename_component(name "${dll}" NAME)
  list(APPEND kwpages_installed_dlls ${name})
endforeach()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(dll ${kwpages_installed_dlls})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${dll}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
