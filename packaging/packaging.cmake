# Installing and packaging: two Debian packages from one build, the game (sortsmash) and the
# server (sortsmash-server), made by CPack's DEB generator, one component each. scripts/package
# makes both; the packaging test makes the server's from the test build.
set(packaging_dir ${CMAKE_SOURCE_DIR}/packaging)

# What Debian asks of every package: a copyright file, a changelog and a manual page per
# binary, compressed as dpkg keeps them (gzip -9n: no name or time inside, so builds repeat).
set(package_docs_dir ${CMAKE_BINARY_DIR}/package-docs)
function(sortsmash_gzip_doc source output)
  add_custom_command(OUTPUT ${package_docs_dir}/${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${package_docs_dir}
                     COMMAND gzip -9nc ${source} > ${package_docs_dir}/${output}
                     DEPENDS ${source} VERBATIM)
endfunction()
sortsmash_gzip_doc(${packaging_dir}/common/changelog changelog.gz)
sortsmash_gzip_doc(${packaging_dir}/server/sortsmash-server.1 sortsmash-server.1.gz)
sortsmash_gzip_doc(${packaging_dir}/game/sortsmash.6 sortsmash.6.gz)
add_custom_target(package_docs ALL DEPENDS ${package_docs_dir}/changelog.gz
                  ${package_docs_dir}/sortsmash-server.1.gz ${package_docs_dir}/sortsmash.6.gz)

# The server: the binary, its systemd unit and its configuration (a conffile).
install(TARGETS sortsmash-server RUNTIME DESTINATION bin COMPONENT server)
install(FILES ${packaging_dir}/server/sortsmash-server.service DESTINATION lib/systemd/system COMPONENT server)

# The browser game's built files (scripts/web), where they have been built: served at /play/ by
# the packaged configuration, whose web-root line then points at them. Without them the package
# is made all the same, its web-root left at the default (no /play/).
set(SORTSMASH_WEB_DIST ${CMAKE_SOURCE_DIR}/build-web/dist
    CACHE PATH "the browser game's files (scripts/web), packaged with the server when present")
set(server_web_root /usr/share/sortsmash-server/web)
set(server_conf ${packaging_dir}/server/server.conf)
if(EXISTS ${SORTSMASH_WEB_DIST}/index.html)
  install(DIRECTORY ${SORTSMASH_WEB_DIST}/ DESTINATION share/sortsmash-server/web COMPONENT server
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  install(FILES ${packaging_dir}/server/lintian-overrides-web DESTINATION share/lintian/overrides
          RENAME sortsmash-server COMPONENT server)
  file(READ ${server_conf} conf_text)
  string(REGEX REPLACE "\n# web-root = \"\"[^\n]*"
                       "\n# the browser game, from this package, at /play/ (default \"\": none)\nweb-root = ${server_web_root}"
                       conf_text "${conf_text}")
  set(server_conf ${package_docs_dir}/server.conf)
  file(WRITE ${server_conf} "${conf_text}")
  set(SORTSMASH_PACKAGE_HAS_WEB ON)
else()
  set(SORTSMASH_PACKAGE_HAS_WEB OFF)
endif()
install(FILES ${server_conf} DESTINATION /etc/sortsmash COMPONENT server)
install(FILES ${package_docs_dir}/sortsmash-server.1.gz DESTINATION share/man/man1 COMPONENT server)
install(FILES ${packaging_dir}/common/copyright ${package_docs_dir}/changelog.gz
        DESTINATION share/doc/sortsmash-server COMPONENT server)

# The game: the binary where Debian keeps games, the assets where it looks for them from there,
# a desktop entry and its icon. Fonts come from fonts-dejavu-core.
if(TARGET sortsmash)
  install(TARGETS sortsmash RUNTIME DESTINATION ${SORTSMASH_INSTALL_GAME_DIR} COMPONENT game)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${SORTSMASH_INSTALL_ASSETS_DIR} COMPONENT game)
  install(FILES ${packaging_dir}/game/sortsmash.desktop DESTINATION share/applications COMPONENT game)
  install(FILES ${packaging_dir}/game/sortsmash.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT game)
  install(FILES ${package_docs_dir}/sortsmash.6.gz DESTINATION share/man/man6 COMPONENT game)
  install(FILES ${packaging_dir}/common/copyright ${package_docs_dir}/changelog.gz
          DESTINATION share/doc/sortsmash COMPONENT game)
  set(package_components game server)
else()
  set(package_components server)
endif()

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE deb_architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT deb_architecture)
  set(deb_architecture amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sortsmash)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "SortSmash")
set(CPACK_PACKAGE_CONTACT "SortSmash developers <dev@sortsmash.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${package_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_architecture})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries' packages, as dpkg-shlibdeps finds them
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME sortsmash)
set(CPACK_DEBIAN_GAME_FILE_NAME sortsmash_${PROJECT_VERSION}_${deb_architecture}.deb)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "AR arcade game about sorting waste\nProps ride a conveyor belt; let the good ones through and smash the\nrest, alone or in rooms of up to five players.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME sortsmash-server)
set(CPACK_DEBIAN_SERVER_FILE_NAME sortsmash-server_${PROJECT_VERSION}_${deb_architecture}.deb)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)  # a network daemon; the game is in games
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, init-system-helpers (>= 1.54~)")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    "${packaging_dir}/server/conffiles;${packaging_dir}/server/postinst;${packaging_dir}/server/prerm;${packaging_dir}/server/postrm")
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "SortSmash game server: rooms, accounts and leaderboards\nThe room service over ENet (UDP) and the account service and\nleaderboards over HTTP/JSON in one process, with SQLite as its store.\nRuns as the systemd service sortsmash-server under its own user; its\nsettings are in /etc/sortsmash/server.conf.")

include(CPack)
