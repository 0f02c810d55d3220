# What `cmake --install` puts under the prefix: the two shared libraries and
# their headers, a pkg-config module and a CMake package, both named lumora.
# blst is linked into libjava_lumora and installs nothing; oneTBB, OpenSSL and
# libsecp256k1 are the platform's shared libraries, found by the dynamic loader.

include(CMakePackageConfigHelpers)

set(LUMORA_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/lumora")

install(TARGETS java_lumora keyquill EXPORT lumora-targets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(FILES
  "${PROJECT_SOURCE_DIR}/bindings/c/include/lumora.h"
  "${PROJECT_SOURCE_DIR}/keyquill/include/keyquill.h"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")

install(EXPORT lumora-targets NAMESPACE lumora:: DESTINATION "${LUMORA_INSTALL_CMAKEDIR}")
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/lumora-config.cmake.in"
  "${PROJECT_BINARY_DIR}/lumora-config.cmake"
  INSTALL_DESTINATION "${LUMORA_INSTALL_CMAKEDIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/lumora-config-version.cmake"
  COMPATIBILITY SameMinorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/lumora-config.cmake"
  "${PROJECT_BINARY_DIR}/lumora-config-version.cmake"
  DESTINATION "${LUMORA_INSTALL_CMAKEDIR}")

# The module finds the prefix from its own place, so the tree is found
# wherever `cmake --install --prefix` put it, and can be moved.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(LUMORA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(LUMORA_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(LUMORA_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH up "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(LUMORA_PC_PREFIX "\${pcfiledir}/${up}")
  set(LUMORA_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(LUMORA_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file("${PROJECT_SOURCE_DIR}/cmake/lumora.pc.in" "${PROJECT_BINARY_DIR}/lumora.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/lumora.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
