# The Debian package: `cmake --install` lays out the line PC's files under /usr, and CPack makes
# varnel_<version>_amd64.deb of them (scripts/package). The sources of every file the package
# adds around the programs are in packaging/.

# The product version, as platform/ProductVersion.h gives it ("1,18,2187,66").
file(STRINGS ${PROJECT_SOURCE_DIR}/platform/ProductVersion.h version_line
  REGEX "kProductVersion\\[\\] = \"[0-9,]+\"")
if(NOT version_line MATCHES "\"([0-9]+),([0-9]+),([0-9]+),([0-9]+)\"")
  message(FATAL_ERROR "No product version in platform/ProductVersion.h")
endif()
set(VARNEL_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/ProductVersion.h)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)
# The programs' folder: they find the driver, the Device folder and each other beside themselves.
set(program_dir lib/varnel)

install(TARGETS Varnel varnelctl Tallwick RUNTIME DESTINATION ${program_dir})
install(TARGETS QuellinkUsb LIBRARY DESTINATION ${program_dir})
install(TARGETS Quellink LIBRARY DESTINATION ${program_dir}/simulator)
install(FILES ${PROJECT_SOURCE_DIR}/box-simulator/quellink-sim.json DESTINATION ${program_dir}/simulator)
install(DIRECTORY ${VARNEL_DIST_DIR}/Device/ DESTINATION ${program_dir}/Device)
# Its presence tells the programs that the package manager owns their folder.
file(WRITE ${generated}/package-managed "")
install(FILES ${generated}/package-managed DESTINATION ${program_dir})

file(MAKE_DIRECTORY ${generated}/bin)
foreach(program Varnel varnelctl Tallwick)
  string(TOLOWER ${program} command)
  file(CREATE_LINK ../${program_dir}/${program} ${generated}/bin/${command} SYMBOLIC)
  install(FILES ${generated}/bin/${command} DESTINATION bin)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/usb-driver/60-quellink.rules DESTINATION lib/udev/rules.d)
install(FILES ${packaging}/example.morwell.Varnel.desktop
  ${packaging}/example.morwell.Tallwick.desktop DESTINATION share/applications)
install(FILES ${packaging}/varnel.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${packaging}/example.morwell.Varnel.metainfo.xml DESTINATION share/metainfo)
install(FILES ${packaging}/varnelctl.bash-completion DESTINATION share/bash-completion/completions
  RENAME varnelctl)
install(FILES ${packaging}/copyright DESTINATION share/doc/varnel)
# For an administrator who makes the line database's table before the stations ship to it.
install(FILES ${PROJECT_SOURCE_DIR}/records/LineSchema.sql DESTINATION share/varnel RENAME line-schema.sql)

set(VARNEL_MAINTAINER "Morwell Varnel engineers <varnel@morwell.example>")
# Debian wants manual pages and the changelog compressed, reproducibly (gzip -n: no name or time).
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
set(compressed)
foreach(source ${generated}/changelog ${packaging}/varnel.1 ${packaging}/varnelctl.1 ${packaging}/tallwick.1)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${generated}/${name}.gz
    COMMAND gzip -9nc ${source} > ${generated}/${name}.gz
    DEPENDS ${source}
    VERBATIM)
  list(APPEND compressed ${generated}/${name}.gz)
endforeach()
add_custom_target(varnel_package_docs ALL DEPENDS ${compressed})
install(FILES ${generated}/changelog.gz DESTINATION share/doc/varnel)
install(FILES ${generated}/varnel.1.gz ${generated}/varnelctl.1.gz ${generated}/tallwick.1.gz
  DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnel)
set(CPACK_PACKAGE_VERSION ${VARNEL_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PC program of the Quellink production programmer box")
# CPack puts the summary above this, as the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Varnel loads device firmware images into the programmer box and programs,
verifies, blank-checks and erases the chips in its seven sockets, and manages
the NAND flash of a target board. varnelctl drives the box from scripts and
test stands, and Tallwick lists files with their checksums.
.
The package holds the USB driver, a simulated box for trying the programs
without hardware, and the udev rule that lets the group varnel use the box.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Korean texts need the Nanum fonts; postinst creates the group with addgroup.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-nanum, adduser")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging}/postinst ${packaging}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
